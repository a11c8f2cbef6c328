/*
 * Finds the guide by trying the installed documents folder relative to the program folder, then
 * the source-tree path fixed at build time, and returns the absolute path of the first one that is
 * a file, or an empty string.
 */
#include "Guide.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef OHE_SOURCE_GUIDE
#error "OHE_SOURCE_GUIDE names the guide in the source tree"
#endif

QString guideFile(const QString &programFolder)
{
    const QString folder =
        programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    // The order sets the preference: an installed copy wins over the source tree's.
    const QStringList candidates{
        QDir(folder).filePath(QStringLiteral("../share/doc/ostrelhtml/使用说明.md")),
        QString::fromUtf8(OHE_SOURCE_GUIDE)};
    for (const QString &candidate : candidates)
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    return QString();
}
