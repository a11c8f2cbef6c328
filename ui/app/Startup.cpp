#include "Startup.h"

#include "platform/ClipboardKeeper.h"
#include "platform/FileSystem.h"
#include "platform/SongFonts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void prepareProcess(const QString &programFolder)
{
    // No OpenGL at start: the browser module sets itself up for software rendering on the
    // first preview. A benchmark aid starts the program the old way, with the shared OpenGL
    // contexts attribute that brings up OpenGL at start, to compare the two in one run.
    if (qEnvironmentVariableIntValue("OSTRELHTML_SHARE_OPENGL_CONTEXTS") == 1)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Before anything reads fontconfig, the preview's browser included.
    platform::useProgramFontconfig(programFolder);
}

void prepareApplication()
{
    platform::substituteSongFaces();
    platform::preferSimplifiedChineseFaces();
    QApplication::setApplicationName(QStringLiteral("OstrelHTML"));
    QApplication::setApplicationDisplayName(QString());
    // Settings go to ~/.config/ostrelhtml/OstrelHTML.conf, beside the drafts' folder name;
    // without an organisation QSettings would file them under "Unknown Organization".
    QApplication::setOrganizationName(QStringLiteral("ostrelhtml"));
    // The desktop ties the windows to ostrelhtml.desktop (its icon and name in the dock).
    QGuiApplication::setDesktopFileName(QStringLiteral("ostrelhtml"));

    // The whole interface is Chinese, whatever the desktop's language, so Qt's own dialogs
    // (save, colour, message boxes) speak Chinese too.
    auto *qtTranslator = new QTranslator(qApp);
    if (qtTranslator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                           QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtTranslator);
}

std::unique_ptr<MainWindow> startMainWindow(ProgramServices &services, const QString &workFolder)
{
    auto window = std::make_unique<MainWindow>(
        services.services(), workFolder.isEmpty()
                                 ? platform::startFolder(QCoreApplication::applicationDirPath())
                                 : workFolder);
    window->show();
    window->activateWindow();
    return window;
}

void finishApplication()
{
    platform::keepClipboardAfterExit();
}
