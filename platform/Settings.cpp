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

namespace {
// Settings that live in this process alone: a format of its own reads nothing and writes
// nothing, so QSettings never opens the file that is no file.
QSettings::Format inMemoryFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(
        QStringLiteral("not-kept"), [](QIODevice &, QSettings::SettingsMap &) { return true; },
        [](QIODevice &, const QSettings::SettingsMap &) { return false; });
    return format;
}
} // namespace

// QSettings finds the file itself, as it always has (it fixes its folder at first use).
ProgramSettings::ProgramSettings()
    : QSettings(programSettingsFileUsable() ? QSettings::NativeFormat : inMemoryFormat(),
                QSettings::UserScope, QStringLiteral("ostrelhtml"), QStringLiteral("OstrelHTML"))
{
}

} // namespace platform
