#include "MainWindow.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxes.h"
#include "platform/ShellOpener.h"
#include "platform/SongFonts.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

int main(int argc, char *argv[])
{
    // The preview's browser shares OpenGL contexts; this must be set before the
    // application object exists, even though the browser is loaded only later.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Before anything reads fontconfig, the preview's browser included.
    platform::useProgramFontconfig();
    QApplication app(argc, argv);
    platform::substituteSongFaces();
    QApplication::setApplicationName(QStringLiteral("OstrelHTML"));
    QApplication::setApplicationDisplayName(QString());

    platform::setCurrentDirectory(platform::startFolder(QCoreApplication::applicationDirPath()));

    platform::SystemMessageBoxes messageBoxes;
    Services services;
    services.messageBoxes = &messageBoxes;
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
