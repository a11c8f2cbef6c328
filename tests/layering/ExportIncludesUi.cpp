// Must not build: the export layer reaching up into ui/.
#include "ui/windows/MainWindow.h"
