#include "platform/GraphicalDisplay.h"
#include "platform/TerminationSignals.h"
#include "ui/app/CommandLine.h"
#include "ui/app/Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Help, version and wrong options need no display, so they are answered before Qt looks
    // for one (without one it would abort); Qt's own options are set aside for this.
    if (const CommandLineRequest early =
            parseCommandLine(withoutToolkitOptions(argumentsOf(argc, argv)));
        early.answersAtOnce())
        return answerWithoutWindow(early);
    // Without a display Qt would abort with advice to reinstall; say what is missing instead.
    if (!platform::graphicalDisplayAvailable(argumentsOf(argc, argv)))
        return answerWithoutDisplay();

    prepareProcess();
    QApplication app(argc, argv);
    // Qt has taken its own options (-platform, -style, ...) off the list by now; whatever is
    // left and unknown is refused before any window opens.
    const CommandLineRequest request = parseCommandLine(QCoreApplication::arguments());
    if (request.action != CommandLineRequest::Action::Run)
        return answerWithoutWindow(request);
    prepareApplication();
    platform::quitOnTerminationSignals();

    ProgramServices services;
    const std::unique_ptr<MainWindow> window = startMainWindow(services);
    if (!request.file.isEmpty())
        window->openFile(request.file);
    const int exitCode = app.exec();
    finishApplication();
    return exitCode;
}
