#pragma once

#include "platform/MessageBoxes.h"
#include "platform/OpenFileDialog.h"
#include "platform/SaveFileDialog.h"
#include "platform/ShellOpener.h"
#include "ui/windows/MainWindow.h"

#include <QString>

#include <memory>

// The program's start, in the steps around the application object, and its services, shared
// by main() and the benchmarks so that the benchmarks measure the real program.

// Before the application object exists: the program's fontconfig file, and only for the
// benchmark's "old mode" (OSTRELHTML_SHARE_OPENGL_CONTEXTS=1) the shared OpenGL contexts
// attribute. `programFolder` empty: the running program's folder.
void prepareProcess(const QString &programFolder = QString());

// After the application object exists: the Song face aliases, the names, and Qt's own
// dialogs in Chinese.
void prepareApplication();

// The services the desktop gives the program: its message boxes, file dialogs and shell.
struct ProgramServices
{
    platform::SystemMessageBoxes messageBoxes;
    platform::SystemSaveFileDialog saveDialog;
    platform::DesktopShellOpener shellOpener;
    platform::SystemOpenFileDialog openDialog;

    Services services() { return Services{messageBoxes, saveDialog, shellOpener, openDialog}; }
};

// The main window on those services, shown and active. Work starts in `workFolder`, by
// default the program's folder, or the documents folder for an installed copy.
std::unique_ptr<MainWindow> startMainWindow(ProgramServices &services,
                                            const QString &workFolder = QString());

// After the event loop has ended, while the application object still exists: what the
// program put on the clipboard stays there for the member to paste (see
// platform/ClipboardKeeper.h).
void finishApplication();
