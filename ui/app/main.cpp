#include "platform/MessageBoxes.h"
#include "platform/OpenFileDialog.h"
#include "platform/SaveFileDialog.h"
#include "platform/ShellOpener.h"
#include "platform/TerminationSignals.h"
#include "ui/app/CommandLine.h"
#include "ui/app/Startup.h"
#include "ui/windows/MainWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Help and version need no display, so they are answered before Qt looks for one.
    if (const CommandLineRequest early = parseCommandLine(argumentsOf(argc, argv));
        early.answersAtOnce())
        return answerWithoutWindow(early);

    prepareProcess();
    QApplication app(argc, argv);
    // Qt has taken its own options (-platform, -style, ...) off the list by now; whatever is
    // left and unknown is refused before any window opens. Parsed before the start moves the
    // current directory, so a relative file is found where the user meant it.
    const CommandLineRequest request = parseCommandLine(QCoreApplication::arguments());
    if (request.action != CommandLineRequest::Action::Run)
        return answerWithoutWindow(request);
    prepareApplication();
    platform::quitOnTerminationSignals();

    platform::SystemMessageBoxes messageBoxes;
    platform::SystemSaveFileDialog saveDialog;
    platform::DesktopShellOpener shellOpener;
    platform::SystemOpenFileDialog openDialog;
    MainWindow window(Services{messageBoxes, saveDialog, shellOpener, openDialog});
    window.show();
    window.activateWindow();
    if (!request.file.isEmpty())
        window.openFile(request.file);
    return app.exec();
}
