#include "DraftStore.h"

#include "FileSystem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace platform {

namespace {

const QString DraftPattern = QStringLiteral("draft-*.txt");

// Drafts are the user's own words: the folder is the user's alone, as the XDG rules ask of
// the state folder.
bool makePrivateFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir().mkpath(path))
        return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

std::unique_ptr<QLockFile> lockFile(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    // A copy may keep its draft for days: only a dead holder makes a lock stale, not its age.
    lock->setStaleLockTime(0);
    return lock;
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
            QFile file(path);
            if (file.exists() && !file.remove())
                return failure(file.errorString());
        }
        return {};
    }
    const QString folder = QFileInfo(files.text).absolutePath();
    if (!makePrivateFolder(folder))
        return failure(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder)));
    const Result<void> text = writeFileAtomically(files.text, draft.text);
    if (!text)
        return text;
    return writeDraftPlace(files, draft.place);
}

Result<void> writeDraftPlace(const DraftFiles &files, const DraftPlace &place)
{
    // No place without a text to place it in.
    if (!QFileInfo::exists(files.text))
        return {};
    const QByteArray numbers = QByteArray::number(qint64(place.caret)) + ' ' +
                               QByteArray::number(qint64(place.anchor)) + ' ' +
                               QByteArray::number(qint64(place.firstLine)) + '\n';
    return writeFileAtomically(files.place, numbers);
}

Result<Draft> readDraft(const DraftFiles &files)
{
    QFile text(files.text);
    if (!text.open(QIODevice::ReadOnly))
        return failure(text.errorString(), Error::Kind::Unreadable);
    Draft draft;
    draft.text = text.readAll();
    if (text.error() != QFileDevice::NoError)
        return failure(text.errorString(), Error::Kind::Unreadable);
    QFile place(files.place);
    if (place.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> numbers = place.read(256).simplified().split(' ');
        if (numbers.size() == 3) {
            draft.place.caret = long(numbers[0].toLongLong());
            draft.place.anchor = long(numbers[1].toLongLong());
            draft.place.firstLine = long(numbers[2].toLongLong());
        }
    }
    return draft;
}

DraftStore::DraftStore(const QString &folder) : m_folder(folder) {}

DraftStore::~DraftStore()
{
    release();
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
    return makePrivateFolder(m_folder);
}

void DraftStore::release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_id.clear();
}

std::optional<Draft> DraftStore::claimNewest()
{
    release();
    std::optional<Draft> claimed;
    if (ensureFolder()) {
        const QFileInfoList drafts =
            QDir(m_folder).entryInfoList({DraftPattern}, QDir::Files, QDir::Time);
        for (const QFileInfo &file : drafts) {
            const QString id = file.completeBaseName();
            std::unique_ptr<QLockFile> lock = lockFile(lockPathOf(id));
            if (lock->tryLock(0)) {
                if (Result<Draft> read = readDraft(filesOf(id))) {
                    claimed = std::move(*read);
                    m_id = id;
                    m_lock = std::move(lock);
                    break;
                }
            } else if (lock->error() == QLockFile::PermissionError) {
                // A folder this copy cannot write to: the newest draft is still shown, but
                // nothing can be kept.
                if (Result<Draft> read = readDraft(filesOf(id))) {
                    claimed = std::move(*read);
                    break;
                }
            }
        }
    }
    if (m_id.isEmpty())
        startNew();
    pruneOlderDrafts();
    return claimed;
}

void DraftStore::startNew()
{
    release();
    ensureFolder();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const qint64 pid = QCoreApplication::applicationPid();
    // A name no draft has had: the pid is another copy's after a restart now and then.
    QString id;
    do {
        id = QStringLiteral("draft-%1-%2-%3").arg(stamp).arg(pid).arg(++m_started);
    } while (QFileInfo::exists(filesOf(id).text) || QFileInfo::exists(lockPathOf(id)));
    m_id = id;
    std::unique_ptr<QLockFile> lock = lockFile(lockPathOf(m_id));
    if (lock->tryLock(0))
        m_lock = std::move(lock);
}

void DraftStore::pruneOlderDrafts()
{
    const QDir dir(m_folder);
    int kept = 0;
    for (const QFileInfo &file : dir.entryInfoList({DraftPattern}, QDir::Files, QDir::Time)) {
        const QString id = file.completeBaseName();
        if (id == m_id)
            continue;
        std::unique_ptr<QLockFile> lock = lockFile(lockPathOf(id));
        if (!lock->tryLock(0))
            continue; // a running copy's own
        if (++kept > KeptOlderDrafts) {
            QFile::remove(filesOf(id).text);
            QFile::remove(filesOf(id).place);
        }
        // Unlocking removes the lock file.
    }
    // What copies that died before their first draft, or between its two files, left behind.
    const QStringList leftovers{QStringLiteral("draft-*.lock"), QStringLiteral("draft-*.caret")};
    for (const QFileInfo &file : dir.entryInfoList(leftovers, QDir::Files)) {
        const QString id = file.completeBaseName();
        if (id == m_id || QFileInfo::exists(filesOf(id).text))
            continue;
        std::unique_ptr<QLockFile> lock = lockFile(lockPathOf(id));
        if (lock->tryLock(0))
            QFile::remove(filesOf(id).place);
    }
}

} // namespace platform
