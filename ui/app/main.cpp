#include "platform/MessageBoxes.h"
#include "platform/SaveFileDialog.h"
#include "platform/ShellOpener.h"
#include "ui/app/Startup.h"
#include "ui/windows/MainWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    prepareProcess();
    QApplication app(argc, argv);
    prepareApplication();

    platform::SystemMessageBoxes messageBoxes;
    platform::SystemSaveFileDialog saveDialog;
    platform::DesktopShellOpener shellOpener;
    MainWindow window(Services{messageBoxes, saveDialog, shellOpener});
    window.show();
    window.activateWindow();
    return app.exec();
}
