// Must not build: the check layer reaching up into ui/.
#include "ui/windows/MainWindow.h"
