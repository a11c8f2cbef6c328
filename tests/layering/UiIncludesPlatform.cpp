// Must build: the ui layer reaching down to every layer below it.
#include "check/FragmentCheck.h"
#include "document/Page.h"
#include "platform/ScintillaEditor.h"
#include "snippets/Builders.h"
#include "ui/windows/MainWindow.h"
