#include "Startup.h"

#include "platform/FileSystem.h"
#include "platform/SongFonts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void prepareProcess(const QString &programFolder)
{
    // The preview's browser shares OpenGL contexts; this must be set before the
    // application object exists, even though the browser is loaded only later.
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

    platform::setCurrentDirectory(platform::startFolder(QCoreApplication::applicationDirPath()));
}
