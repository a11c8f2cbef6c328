#include "Settings.h"

#include "FileEntries.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>

namespace platform {

namespace {

// Missing, a regular file, or a link to one (a member may keep settings elsewhere).
bool isPlainOrMissing(const QString &path)
{
    switch (lookAtEntry(path).kind) {
    case EntryKind::Missing:
    case EntryKind::RegularFile:
    case EntryKind::Unreadable: // QSettings fails to open it without waiting
        return true;
    case EntryKind::SymbolicLink: {
        const EntryKind target = lookAtTarget(path).kind;
        return target == EntryKind::Missing || target == EntryKind::RegularFile;
    }
    default:
        return false;
    }
}

} // namespace

QString programSettingsFile()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/ostrelhtml/OstrelHTML.conf"));
}

bool programSettingsFileUsable()
{
    const QString file = programSettingsFile();
    const bool usable = isPlainOrMissing(file) && isPlainOrMissing(file + QStringLiteral(".lock"));
    static bool told = false;
    if (!usable && !told) {
        told = true;
        std::fprintf(stderr,
                     "OstrelHTML: %s (or its lock file) is not a regular file; settings are "
                     "not read or kept this time.\n",
                     QFile::encodeName(QDir::toNativeSeparators(file)).constData());
    }
    return usable;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// The file named directly, since QSettings would otherwise look into further files too;
// an empty name keeps the values in this object alone and touches no file.
ProgramSettings::ProgramSettings()
    : QSettings(programSettingsFileUsable() ? programSettingsFile() : QString(),
                QSettings::IniFormat)
{
}
#else
ProgramSettings::ProgramSettings()
    : QSettings(QStringLiteral("ostrelhtml"), QStringLiteral("OstrelHTML"))
{
}
#endif

} // namespace platform
