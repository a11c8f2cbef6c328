#include "DraftStore.h"

#include "FileEntries.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

const QString DraftPattern = QStringLiteral("draft-*.txt");
// Drafts kept when the editor's text was replaced: offered, never taken back at a start.
const QString KeptPattern = QStringLiteral("kept-*.txt");
const QString KeptPrefix = QStringLiteral("kept-");
// A lock file holds a pid and two names; anything larger, or anything but a regular file, is
// none of this program's, and QLockFile would read it to its end (or wait on it forever).
constexpr qint64 MaxLockFileSize = 4096;
constexpr qint64 MaxPlaceFileSize = 256;

std::unique_ptr<QLockFile> lockFile(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    // A copy may keep its draft for days: only a dead holder makes a lock stale, not its age.
    lock->setStaleLockTime(0);
    return lock;
}

bool isRegularFile(const QString &path)
{
    return lookAtEntry(path).kind == EntryKind::RegularFile;
}

struct Listed
{
    QString id; // the file name without its extension
    QString path;
    EntryInfo entry;
};

// The entries of `folder` that match `patterns`, the newest first. Sorted on the stamps the
// entries give, not in QDir's time order, which makes two local times for each comparison:
// over a second for 10,000 drafts, at every start.
QList<Listed> newestFirst(const QString &folder, const QStringList &patterns)
{
    QList<Listed> listed;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(patterns, QDir::Files | QDir::System, QDir::NoSort)) {
        const QString path = dir.filePath(name);
        listed.append({QFileInfo(name).completeBaseName(), path, lookAtEntry(path)});
    }
    std::stable_sort(listed.begin(), listed.end(), [](const Listed &a, const Listed &b) {
        return a.entry.modified > b.entry.modified;
    });
    return listed;
}

// Whether a running copy holds the lock at `path`, found out without taking it: a removal
// that locked every draft it looks at would, for that moment, hide drafts it keeps from a
// copy starting meanwhile.
bool lockIsHeld(const QString &path)
{
    const EntryInfo entry = lookAtEntry(path);
    if (entry.kind == EntryKind::Missing)
        return false;
    if (entry.kind != EntryKind::RegularFile || entry.size > MaxLockFileSize)
        return true; // none of this program's: left alone
    qint64 pid = 0;
    QString host, application;
    if (!QLockFile(path).getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    if (host != QSysInfo::machineHostName())
        return true; // another machine's copy, on a shared home: it cannot be asked
#ifdef Q_OS_UNIX
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    return true;
#endif
}

} // namespace

QString draftFolder()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state + QStringLiteral("/ostrelhtml"));
#else
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/drafts");
#endif
}

Result<void> writeDraft(const DraftFiles &files, const Draft &draft)
{
    if (draft.text.isEmpty()) {
        for (const QString &path : {files.text, files.place}) {
            // The entry itself goes, a link included; never what it leads to.
            QFile file(path);
            if (lookAtEntry(path).kind != EntryKind::Missing && !file.remove())
                return failure(file.errorString());
        }
        return {};
    }
    const Result<void> folder = makePrivateFolder(QFileInfo(files.text).absolutePath());
    if (!folder)
        return folder;
    const Result<FileIdentity> text = replaceWithNewFile(files.text, draft.text);
    if (!text)
        return failure(text.error().message);
    return writeDraftPlace(files, draft.place);
}

DraftWriter::DraftWriter(const DraftFiles &files)
    : m_files(files), m_text(std::make_unique<NewFileBeside>(files.text))
{
}

DraftWriter::~DraftWriter() = default;

Result<void> DraftWriter::append(const QByteArray &piece)
{
    if (piece.isEmpty())
        return {};
    if (!m_folderMade) {
        const Result<void> folder = makePrivateFolder(QFileInfo(m_files.text).absolutePath());
        if (!folder)
            return folder;
        m_folderMade = true;
    }
    m_size += piece.size();
    return m_text->append(piece);
}

Result<void> DraftWriter::commit(const DraftPlace &place)
{
    if (m_size == 0)
        return writeDraft(m_files, Draft{QByteArray(), place});
    const Result<FileIdentity> text = m_text->commit();
    if (!text)
        return failure(text.error().message);
    return writeDraftPlace(m_files, place);
}

Result<void> writeDraftPlace(const DraftFiles &files, const DraftPlace &place)
{
    // No place without a text to place it in.
    if (!isRegularFile(files.text))
        return {};
    const QByteArray numbers = QByteArray::number(qint64(place.caret)) + ' ' +
                               QByteArray::number(qint64(place.anchor)) + ' ' +
                               QByteArray::number(qint64(place.firstLine)) + '\n';
    const Result<FileIdentity> written = replaceWithNewFile(files.place, numbers);
    if (!written)
        return failure(written.error().message);
    return {};
}

QByteArray withNulsShown(QByteArray text)
{
    if (text.contains('\0'))
        text.replace(QByteArray(1, '\0'), QByteArray("\xEF\xBF\xBD"));
    return text;
}

Result<Draft> readDraft(const DraftFiles &files, qint64 maxSize)
{
    Result<FileContents> text = readRegularFile(files.text, maxSize);
    if (!text)
        return failure(text.error().message, Error::Kind::Unreadable);
    Draft draft;
    draft.text = withNulsShown(std::move(text->bytes));
    if (const Result<FileContents> place = readRegularFile(files.place, MaxPlaceFileSize)) {
        const QList<QByteArray> numbers = place->bytes.simplified().split(' ');
        if (numbers.size() == 3) {
            draft.place.caret = long(numbers[0].toLongLong());
            draft.place.anchor = long(numbers[1].toLongLong());
            draft.place.firstLine = long(numbers[2].toLongLong());
        }
    }
    return draft;
}

DraftStore::DraftStore(const QString &folder, qint64 maxSize) : m_folder(folder), m_maxSize(maxSize)
{
}

DraftStore::~DraftStore()
{
    stopPruning();
    release();
}

void DraftStore::stopPruning()
{
    {
        const std::lock_guard<std::mutex> lock(m_pruningLock);
        m_stopPruning = true;
    }
    m_pruningStop.notify_all();
    if (m_pruning.joinable())
        m_pruning.join();
}

void DraftStore::waitForPruning()
{
    // The delay ends, the removal runs to its end.
    {
        const std::lock_guard<std::mutex> lock(m_pruningLock);
        m_pruneNow = true;
    }
    m_pruningStop.notify_all();
    if (m_pruning.joinable())
        m_pruning.join();
}

bool DraftStore::pruningStopped()
{
    const std::lock_guard<std::mutex> lock(m_pruningLock);
    return m_stopPruning;
}

DraftFiles DraftStore::filesOf(const QString &id) const
{
    return {m_folder + QLatin1Char('/') + id + QStringLiteral(".txt"),
            m_folder + QLatin1Char('/') + id + QStringLiteral(".caret")};
}

QString DraftStore::lockPathOf(const QString &id) const
{
    return m_folder + QLatin1Char('/') + id + QStringLiteral(".lock");
}

DraftFiles DraftStore::files() const
{
    return m_id.isEmpty() ? DraftFiles{} : filesOf(m_id);
}

bool DraftStore::ensureFolder() const
{
    return makePrivateFolder(m_folder).has_value();
}

std::unique_ptr<QLockFile> DraftStore::tryLockOf(const QString &id, bool *heldElsewhere) const
{
    const QString path = lockPathOf(id);
    const EntryInfo entry = lookAtEntry(path);
    if (entry.kind != EntryKind::Missing &&
        (entry.kind != EntryKind::RegularFile || entry.size > MaxLockFileSize)) {
        // Not a lock of this program's: the draft is left alone as if a copy held it.
        if (heldElsewhere)
            *heldElsewhere = true;
        return nullptr;
    }
    std::unique_ptr<QLockFile> lock = lockFile(path);
    if (lock->tryLock(0))
        return lock;
    if (heldElsewhere)
        *heldElsewhere = lock->error() != QLockFile::PermissionError;
    return nullptr;
}

void DraftStore::release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_id.clear();
}

std::optional<Draft>
DraftStore::claimNewest(const std::function<bool(const QByteArray &)> &acceptable)
{
    stopPruning();
    release();
    std::optional<Draft> claimed;
    if (ensureFolder()) {
        for (const Listed &file : newestFirst(m_folder, {DraftPattern})) {
            const QString &id = file.id;
            bool held = false;
            std::unique_ptr<QLockFile> lock = tryLockOf(id, &held);
            if (held)
                continue;
            // Without a lock, a folder this copy cannot write to: the newest draft is still
            // shown, but nothing can be kept.
            Result<Draft> read = readDraft(filesOf(id), m_maxSize);
            if (read && (!acceptable || acceptable(read->text))) {
                claimed = std::move(*read);
                if (lock) {
                    m_id = id;
                    m_lock = std::move(lock);
                }
                break;
            }
        }
    }
    if (m_id.isEmpty())
        startNew();
    startPruning();
    return claimed;
}

void DraftStore::keepAsOlder()
{
    if (!m_id.isEmpty()) {
        const DraftFiles current = filesOf(m_id);
        const QString kept = KeptPrefix + m_id;
        if (isRegularFile(current.text) && !isRegularFile(filesOf(kept).text))
            QFile::rename(current.text, filesOf(kept).text);
        // An offered draft opens at its start; its place is not kept.
        if (lookAtEntry(current.place).kind != EntryKind::Missing)
            QFile::remove(current.place);
    }
    startNew();
}

QList<OlderDraft> DraftStore::olderDrafts() const
{
    QList<OlderDraft> drafts;
    if (lookAtEntry(m_folder).kind != EntryKind::Folder)
        return drafts;
    for (const Listed &file : newestFirst(m_folder, {DraftPattern, KeptPattern})) {
        const QString &id = file.id;
        const EntryInfo &entry = file.entry;
        if (id == m_id || entry.kind != EntryKind::RegularFile)
            continue;
        if (!id.startsWith(KeptPrefix)) {
            bool held = false;
            const std::unique_ptr<QLockFile> lock = tryLockOf(id, &held);
            if (held)
                continue; // a running copy's own
        }
        // The start only: a list has no use for the rest of a 10 MB draft.
        const Result<QByteArray> start = readRegularFileStart(file.path, OlderDraft::StartBytes);
        drafts.append({filesOf(id), QDateTime::fromMSecsSinceEpoch(entry.modified / 1000000),
                       entry.size, start ? withNulsShown(*start) : QByteArray()});
    }
    return drafts;
}

void DraftStore::startNew()
{
    release();
    const bool usable = ensureFolder();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const qint64 pid = QCoreApplication::applicationPid();
    // A name no draft has had: the pid is another copy's after a restart now and then.
    QString id;
    do {
        id = QStringLiteral("draft-%1-%2-%3").arg(stamp).arg(pid).arg(++m_started);
    } while (lookAtEntry(filesOf(id).text).kind != EntryKind::Missing ||
             lookAtEntry(lockPathOf(id)).kind != EntryKind::Missing);
    m_id = id;
    if (usable)
        m_lock = tryLockOf(m_id);
}

void DraftStore::startPruning()
{
    // One at a time; a second claim stops the first removal.
    stopPruning();
    m_stopPruning = false;
    m_pruneNow = false;
    // Never in a folder that is a link: what would go is wherever the link leads.
    if (lookAtEntry(m_folder).kind != EntryKind::Folder)
        return;
    // Only files, this copy's id and the stop cross over: the thread touches nothing else of
    // the store's, and the destructor stops it between two files.
    m_pruning = std::thread([this, own = m_id] {
        {
            // Until the delay ends, waitForPruning() wakes it or the store stops it.
            std::unique_lock<std::mutex> lock(m_pruningLock);
            m_pruningStop.wait_for(lock, std::chrono::milliseconds(PruningDelayMs),
                                   [this] { return m_stopPruning || m_pruneNow; });
            if (m_stopPruning)
                return;
        }
#ifdef Q_OS_LINUX
        // Below the window's thread: removing thousands of files is no hurry.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 19);
#endif
        const QDir dir(m_folder);
        const QDir::Filters filters = QDir::Files | QDir::System;
        int kept = 0;
        for (const Listed &file : newestFirst(m_folder, {DraftPattern})) {
            if (pruningStopped())
                return;
            const QString &id = file.id;
            if (id == own || lockIsHeld(lockPathOf(id)))
                continue; // a running copy's own, this one's new draft included
            if (++kept <= KeptOlderDrafts)
                continue;
            // Locked while it goes, so that no copy starting now takes it; unlocking
            // removes the lock file.
            if (const std::unique_ptr<QLockFile> lock = tryLockOf(id)) {
                // Removing a link removes the link, never what it leads to.
                QFile::remove(filesOf(id).text);
                QFile::remove(filesOf(id).place);
            }
        }
        kept = 0;
        for (const Listed &file : newestFirst(m_folder, {KeptPattern})) {
            if (pruningStopped())
                return;
            if (++kept > KeptOlderDrafts)
                QFile::remove(file.path);
        }
        // What copies that died before their first draft, or between its two files, left.
        const QStringList leftovers{QStringLiteral("draft-*.lock"),
                                    QStringLiteral("draft-*.caret")};
        for (const QFileInfo &file : dir.entryInfoList(leftovers, filters)) {
            if (pruningStopped())
                return;
            const QString id = file.completeBaseName();
            if (id == own || lookAtEntry(filesOf(id).text).kind != EntryKind::Missing)
                continue;
            if (const std::unique_ptr<QLockFile> lock = tryLockOf(id))
                QFile::remove(filesOf(id).place);
        }
    });
}

} // namespace platform
