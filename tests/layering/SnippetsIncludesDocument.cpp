// Must not build: the snippets layer reaching up into document/.
#include "document/Page.h"
