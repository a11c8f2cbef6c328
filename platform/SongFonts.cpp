/*
 * Sets up the fonts for Han text in two stages. Before the application object exists,
 * useProgramFontconfig points FONTCONFIG_FILE at a fontconfig file found beside the program. After
 * the application object exists, substituteSongFaces maps the Song face names to a Noto serif face
 * in Qt's own matching, and preferSimplifiedChineseFaces appends the Simplified Chinese sans face
 * to the application font's families.
 */
#include "SongFonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QStringList>

namespace platform {

void useProgramFontconfig(const QString &programFolder)
{
#ifdef Q_OS_LINUX
    // A value already set by whoever started the program wins, and no file is looked for.
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        return;
    // The application object, which knows the program's folder, does not exist yet.
    const QDir programDir =
        !programFolder.isEmpty()
            ? QDir(programFolder)
            : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
                  .absoluteDir();
    // The build tree's file is tried first, so a program run from the build uses its own even
    // where an installed one exists.
    const QStringList candidates{
        programDir.filePath(QStringLiteral("ostrelhtml-fonts.conf")),       // build tree
        programDir.filePath(QStringLiteral(OHE_INSTALLED_FONTCONFIG_FILE)), // installed
    };
    for (const QString &candidate : candidates) {
        const QFileInfo file(candidate);
        if (file.isFile()) {
            // The canonical path is absolute, with links resolved, so readers started in another
            // working folder still find the file.
            qputenv("FONTCONFIG_FILE", QFile::encodeName(file.canonicalFilePath()));
            return;
        }
    }
#endif
}

void substituteSongFaces()
{
    const QStringList song{QStringLiteral("Noto Serif CJK SC")};
    for (const QString &name :
         {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun")})
        QFont::insertSubstitutions(name, song);
}

void preferSimplifiedChineseFaces()
{
    const QString simplified = QStringLiteral("Noto Sans CJK SC");
    QFont font = QGuiApplication::font();
    QStringList families = font.families();
    // families() can be empty when only a single family was set; that family is kept first so the
    // appended face only adds to it.
    if (families.isEmpty())
        families << font.family();
    // A second call adds nothing.
    if (families.contains(simplified))
        return;
    families << simplified;
    font.setFamilies(families);
    QGuiApplication::setFont(font);
}

} // namespace platform
