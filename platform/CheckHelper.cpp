/*
 * Finds the check helper program: a file set with setCheckHelperFile replaces the search,
 * otherwise two paths are built from the program's folder, and findCheckHelper returns the first
 * that is an executable regular file.
 */
#include "CheckHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef OHE_CHECK_HELPER_NAME
#define OHE_CHECK_HELPER_NAME "ostrelhtml-check"
#endif
#ifndef OHE_CHECK_HELPER_INSTALL_DIR
#define OHE_CHECK_HELPER_INSTALL_DIR "../libexec/ostrelhtml"
#endif

namespace platform {
namespace {

// A function-local static, so the override starts empty and lasts the whole run; empty means
// search.
QString &explicitHelperFile()
{
    static QString file;
    return file;
}

} // namespace

QStringList checkHelperCandidates()
{
    if (!explicitHelperFile().isEmpty())
        return {explicitHelperFile()};
    const QDir programFolder(QCoreApplication::applicationDirPath());
#ifdef Q_OS_WIN
    const QString name = QStringLiteral(OHE_CHECK_HELPER_NAME ".exe");
#else
    const QString name = QStringLiteral(OHE_CHECK_HELPER_NAME);
#endif
    // With the defaults on Unix and the program in /opt/x/bin, the second path is
    // /opt/x/libexec/ostrelhtml/ostrelhtml-check once cleanPath folds the "..".
    return {programFolder.filePath(name),
            QDir::cleanPath(programFolder.filePath(QStringLiteral(OHE_CHECK_HELPER_INSTALL_DIR) +
                                                   QLatin1Char('/') + name))};
}

QString findCheckHelper(QStringList *tried)
{
    const QStringList candidates = checkHelperCandidates();
    for (const QString &file : candidates) {
        const QFileInfo info(file);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    // The list is filled only when nothing was found; on success `tried` is left as it was.
    if (tried) {
        tried->clear();
        for (const QString &file : candidates)
            *tried << QDir::toNativeSeparators(file);
    }
    return {};
}

void setCheckHelperFile(const QString &file)
{
    explicitHelperFile() = file;
}

} // namespace platform
