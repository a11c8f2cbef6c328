// Must not build: the platform layer reaching up into snippets/.
#include "snippets/Builders.h"
