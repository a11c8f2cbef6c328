#include "Settings.h"

#include "FileEntries.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

namespace platform {

namespace {

// Missing, a regular file of a settings file's size, or a link to one (a member may keep
// settings elsewhere).
bool isPlainOrMissing(const QString &path)
{
    const EntryInfo entry = lookAtEntry(path);
    switch (entry.kind) {
    case EntryKind::Missing:
    case EntryKind::Unreadable: // QSettings fails to open it without waiting
        return true;
    case EntryKind::RegularFile:
        return entry.size <= ProgramSettings::MaxSettingsFileSize;
    case EntryKind::SymbolicLink: {
        const EntryInfo target = lookAtTarget(path);
        return target.kind == EntryKind::Missing ||
               (target.kind == EntryKind::RegularFile &&
                target.size <= ProgramSettings::MaxSettingsFileSize);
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
                     "OstrelHTML: %s (or its lock file) is not a regular file of a settings "
                     "file's size; settings are not read or kept this time.\n",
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

namespace {
std::unique_ptr<ProgramSettings> &theSettings()
{
    static std::unique_ptr<ProgramSettings> settings;
    return settings;
}
} // namespace

// The file named outright, in the format QSettings gives it on Linux; with nothing of
// QSettings' fallbacks (the organisation's file beside it, the system's in /etc/xdg).
ProgramSettings::ProgramSettings(const QString &file) : QSettings(file, QSettings::IniFormat) {}

// A format of its own has a file name of its own ("OstrelHTML.not-kept"), which nothing makes,
// so the file that is no file is never opened.
ProgramSettings::ProgramSettings(Format notKept)
    : QSettings(notKept, QSettings::UserScope, QStringLiteral("ostrelhtml"),
                QStringLiteral("OstrelHTML"))
{
}

ProgramSettings &programSettings()
{
    std::unique_ptr<ProgramSettings> &settings = theSettings();
    if (!settings)
        settings.reset(programSettingsFileUsable() ? new ProgramSettings(programSettingsFile())
                                                   : new ProgramSettings(inMemoryFormat()));
    return *settings;
}

void reopenProgramSettings()
{
    theSettings().reset();
}

} // namespace platform
