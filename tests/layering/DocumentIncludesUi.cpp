// Must not build: the document layer reaching up into ui/.
#include "ui/windows/MainWindow.h"
