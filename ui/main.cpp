#include "MainWindow.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxes.h"
#include "platform/SaveFileDialog.h"
#include "platform/ShellOpener.h"
#include "platform/SongFonts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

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

    // The whole interface is Chinese, whatever the desktop's language, so Qt's own dialogs
    // (save, colour, message boxes) speak Chinese too.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    platform::setCurrentDirectory(platform::startFolder(QCoreApplication::applicationDirPath()));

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
