// Must not build: the export layer reaching up into check/.
#include "check/FragmentCheck.h"
