/*
 * Starts the editor: the process is prepared before QApplication exists and the application after,
 * the system message boxes, save dialog and shell opener are put into Services by pointer, and the
 * main window is built and shown. The window is declared after those objects, so it is destroyed
 * before anything Services points at. Any std::exception thrown while building the window ends the
 * program with -1 before the event loop starts.
 */
#include "MainWindow.h"
#include "Startup.h"
#include "platform/MessageBoxes.h"
#include "platform/SaveFileDialog.h"
#include "platform/ShellOpener.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

int main(int argc, char *argv[])
{
    prepareProcess();
    QApplication app(argc, argv);
    prepareApplication();

    platform::SystemMessageBoxes messageBoxes;
    Services services;
    services.messageBoxes = &messageBoxes;
    platform::SystemSaveFileDialog saveDialog;
    services.saveDialog = &saveDialog;
    platform::DesktopShellOpener shellOpener;
    services.shellOpener = &shellOpener;

    std::unique_ptr<MainWindow> window;
    try {
        window = std::make_unique<MainWindow>(services);
    } catch (const std::exception &) {
        QMessageBox::critical(nullptr, QStringLiteral("错误"),
                              QStringLiteral("加载启动窗口失败。"));
        return -1;
    }
    window->show();
    window->activateWindow();
    return app.exec();
}
