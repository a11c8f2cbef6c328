// Must not build: the snippets layer reaching up into export/.
#include "export/Page.h"
