// Must not build: the document layer reaching up into check/.
#include "check/FragmentCheck.h"
