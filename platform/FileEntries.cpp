/*
 * Looks at, reads and writes folder entries so that a link, a special file or a name taken
 * meanwhile is never written through: on Unix with stat, lstat and open using O_NOFOLLOW and
 * O_EXCL, elsewhere with QFileInfo, QFile and QTemporaryFile. Each look yields an EntryInfo whose
 * FileIdentity lets deleteSameFile check that a name still names the file written earlier. New
 * bytes reach a name by being written under a hidden name in the same folder and then renamed, in
 * one call by replaceWithNewFile or in pieces by NewFileBeside, whose first append opens the file
 * and whose commit renames it.
 */
#include "FileEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QDateTime>
#include <QDir>
#include <QTemporaryFile>
#endif

namespace platform {

// Other and Unreadable share the generic wording with any value outside the enum, so every kind
// gets a name.
QString entryKindName(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Missing:
        return QStringLiteral("不存在的文件");
    case EntryKind::RegularFile:
        return QStringLiteral("普通文件");
    case EntryKind::SymbolicLink:
        return QStringLiteral("符号链接");
    case EntryKind::Folder:
        return QStringLiteral("文件夹");
    case EntryKind::Device:
        return QStringLiteral("设备文件");
    case EntryKind::Fifo:
        return QStringLiteral("命名管道（FIFO）");
    case EntryKind::Socket:
        return QStringLiteral("套接字文件");
    case EntryKind::Other:
    case EntryKind::Unreadable:
        break;
    }
    return QStringLiteral("无法识别的文件");
}

#ifdef Q_OS_UNIX

namespace {

// Turns an errno value into the C library's message, decoded from the local 8-bit encoding.
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The mode tests run in this order and the first match wins; a mode none of them matches becomes
// Other.
EntryInfo fromStat(const struct stat &st)
{
    EntryInfo info;
    if (S_ISREG(st.st_mode))
        info.kind = EntryKind::RegularFile;
    else if (S_ISLNK(st.st_mode))
        info.kind = EntryKind::SymbolicLink;
    else if (S_ISDIR(st.st_mode))
        info.kind = EntryKind::Folder;
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        info.kind = EntryKind::Device;
    else if (S_ISFIFO(st.st_mode))
        info.kind = EntryKind::Fifo;
    else if (S_ISSOCK(st.st_mode))
        info.kind = EntryKind::Socket;
    else
        info.kind = EntryKind::Other;
    // Valid because a successful stat stands behind it; device and inode together tell one file
    // from another.
    info.identity = {true, quint64(st.st_dev), quint64(st.st_ino)};
    // Compared with the effective user id, the one the program acts as.
    info.ownedByUser = st.st_uid == ::geteuid();
    info.size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
    // Seconds and nanoseconds joined into one count: 2 s and 500 ns give 2000000500.
    info.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    return info;
}

EntryInfo look(const QString &path, bool followLinks)
{
    // An empty path gives the default EntryInfo, kind Missing, with an invalid identity.
    if (path.isEmpty())
        return {};
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    const int rc = followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st);
    if (rc != 0) {
        EntryInfo info;
        // ENOTDIR counts as Missing too: "a.txt/b" cannot exist when a.txt is a regular file.
        // Other errors, such as EACCES, leave existence unknown, hence Unreadable.
        info.kind =
            (errno == ENOENT || errno == ENOTDIR) ? EntryKind::Missing : EntryKind::Unreadable;
        return info;
    }
    return fromStat(st);
}

// Loops because write may take fewer bytes than asked, as 6 of 10 and then the other 4; EINTR is
// retried.
bool writeAll(int fd, const QByteArray &bytes, int *error)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 with bytes left is reported as ENOSPC, so a caller always gets a nonzero
        // error.
        if (n <= 0) {
            *error = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

// Writes a new file under `name`, created exclusively: O_EXCL refuses any existing entry,
// and with it a link, which it never follows.
Result<FileIdentity> createExclusively(const QByteArray &name, const QByteArray &bytes,
                                       int *openError = nullptr)
{
    // O_CLOEXEC keeps the descriptor from child programs; the mode 0666 is narrowed by the process
    // umask.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        if (openError)
            *openError = error;
        // EEXIST becomes NameTaken so replaceWithNewFile can tell a taken name from other failures
        // and try the next name.
        return failure(systemError(error),
                       error == EEXIST ? Error::Kind::NameTaken : Error::Kind::Other);
    }
    int error = 0;
    struct stat st = {};
    bool ok = writeAll(fd, bytes, &error);
    // fstat on the descriptor gives the identity of the very file written, whatever the name holds
    // by now.
    if (ok && ::fstat(fd, &st) != 0) {
        error = errno;
        ok = false;
    }
    // close can report a delayed write error, so its failure counts; only the first error is kept.
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(name.constData());
        return failure(systemError(error));
    }
    return fromStat(st).identity;
}

// Reads into the whole of `into` unless the file ends first; how many bytes it read.
qint64 readUpTo(int fd, QByteArray &into)
{
    qint64 done = 0;
    while (done < into.size()) {
        const ssize_t n = ::read(fd, into.data() + done, size_t(into.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // End of file and an error both end the loop; the caller judges by the count alone.
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

EntryInfo lookAtEntry(const QString &path)
{
    return look(path, false);
}

EntryInfo lookAtTarget(const QString &path)
{
    return look(path, true);
}

Result<FileContents> readRegularFile(const QString &path, qint64 limit)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; a regular file ignores it.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failure(systemError(errno), Error::Kind::Unreadable);
    struct stat st = {};
    // Type and size come from fstat on the open descriptor, so the file checked is the file read.
    // With limit 100, a 150-byte file fails before any read.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit;
    QByteArray read;
    if (ok) {
        read.resize(qsizetype(st.st_size));
        // A file that shrank after fstat gives a short count and fails; one that grew is read only
        // up to its fstat size.
        ok = readUpTo(fd, read) == read.size();
    }
    ::close(fd);
    if (!ok)
        return failure(QStringLiteral("这不是一个可读的普通文件，或者超过了大小上限。"),
                       Error::Kind::Unreadable);
    // Identity and modification time come from the same fstat as the size.
    const EntryInfo info = fromStat(st);
    return FileContents{read, info.identity, info.modified};
}

Result<QByteArray> readRegularFileStart(const QString &path, qint64 count)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failure(systemError(errno), Error::Kind::Unreadable);
    struct stat st = {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    QByteArray read;
    if (ok) {
        // No size limit here; the buffer is the smaller of count and the file size, and truncate
        // keeps what was read: count 4 on a 2-byte file gives 2 bytes, and a short read is no
        // failure.
        read.resize(qsizetype(qMin<qint64>(count, st.st_size)));
        read.truncate(qsizetype(readUpTo(fd, read)));
    }
    ::close(fd);
    if (!ok)
        return failure(QStringLiteral("这不是一个可读的普通文件。"), Error::Kind::Unreadable);
    return read;
}

Result<FileIdentity> createNewFile(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return failure(QStringLiteral("文件名为空"));
    return createExclusively(QFile::encodeName(path), bytes);
}

Result<FileIdentity> replaceWithNewFile(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return failure(QStringLiteral("文件名为空"));
    const QByteArray target = QFile::encodeName(path);
    // A hidden name beside the target, on the same file system, so the rename is atomic.
    const int slash = target.lastIndexOf('/');
    const QByteArray folder = target.left(slash + 1);
    const QByteArray base = target.mid(slash + 1);
    Result<FileIdentity> result = failure(QString());
    // Only EEXIST moves on to the next name; after 100 taken names the last NameTaken failure is
    // returned.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray beside = folder + '.' + base + '.' + QByteArray::number(::getpid()) + '-' +
                                  QByteArray::number(attempt);
        int openError = 0;
        result = createExclusively(beside, bytes, &openError);
        if (!result) {
            if (openError == EEXIST)
                continue;
            return result;
        }
        // rename replaces the target entry as a whole; if it fails the hidden file is unlinked so
        // nothing stays beside the target.
        if (::rename(beside.constData(), target.constData()) != 0) {
            const int error = errno;
            ::unlink(beside.constData());
            return failure(systemError(error));
        }
        return result;
    }
    return result;
}

bool deleteSameFile(const QString &path, const FileIdentity &identity)
{
    const EntryInfo now = lookAtEntry(path);
    // lookAtEntry does not follow links, so a link in the file's place is refused; an invalid
    // identity never compares equal.
    if (now.kind != EntryKind::RegularFile || now.identity != identity)
        return false;
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

// The descriptor and hidden name kept between appends; it exists only from the first append until
// commit.
struct NewFileBeside::Open
{
    int fd = -1;
    QByteArray name;
};

NewFileBeside::NewFileBeside(const QString &path) : m_path(path) {}

// Dropped without a commit: the hidden file is closed and unlinked. After commit m_open is empty
// and nothing happens.
NewFileBeside::~NewFileBeside()
{
    if (m_open) {
        ::close(m_open->fd);
        ::unlink(m_open->name.constData());
    }
}

Result<void> NewFileBeside::open()
{
    if (m_path.isEmpty())
        return failure(QStringLiteral("文件名为空"));
    // Named as replaceWithNewFile names its file, after what is taken already.
    const QByteArray target = QFile::encodeName(m_path);
    const int slash = target.lastIndexOf('/');
    // Names end in "-p" and the attempt, as "dir/.page.htm.4321-p0", so they never meet
    // replaceWithNewFile's "-0" names.
    const QByteArray stem = target.left(slash + 1) + '.' + target.mid(slash + 1) + '.' +
                            QByteArray::number(::getpid()) + "-p";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = stem + QByteArray::number(attempt);
        const int fd =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_open = std::make_unique<Open>(Open{fd, name});
            return {};
        }
        if (errno != EEXIST)
            return failure(systemError(errno));
    }
    return failure(systemError(EEXIST));
}

Result<void> NewFileBeside::append(const char *bytes, qint64 size)
{
    // m_failed makes a failure final: once opening or writing fails, every later append and commit
    // fails without touching the file.
    if (m_failed)
        return failure(QStringLiteral("写入已经失败"));
    if (!m_open) {
        if (Result<void> opened = open(); !opened) {
            m_failed = true;
            return opened;
        }
    }
    int error = 0;
    // An empty append, as commit makes, loops zero times in writeAll and only opens the file.
    if (!writeAll(m_open->fd, QByteArray::fromRawData(bytes, qsizetype(size)), &error)) {
        m_failed = true;
        return failure(systemError(error));
    }
    return {};
}

Result<FileIdentity> NewFileBeside::commit()
{
    // With nothing appended, an empty append opens the file, so an empty file is committed.
    if (!m_open && !m_failed) {
        if (Result<void> opened = append(nullptr, 0); !opened)
            return failure(opened.error().message);
    }
    if (m_failed)
        return failure(QStringLiteral("写入已经失败"));
    // Moving m_open out means the destructor will not close or unlink again, whatever follows.
    const std::unique_ptr<Open> open = std::move(m_open);
    struct stat st = {};
    // fstat comes before close and rename so the identity is that of the descriptor written.
    int error = ::fstat(open->fd, &st) != 0 ? errno : 0;
    if (::close(open->fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(open->name.constData(), QFile::encodeName(m_path).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(open->name.constData());
        m_failed = true;
        return failure(systemError(error));
    }
    return fromStat(st).identity;
}

Result<void> makePrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return failure(QStringLiteral("文件夹名为空"));
    const QString name = QDir::toNativeSeparators(path);
    EntryInfo info = lookAtEntry(path);
    // Only a missing name is created; an existing folder is taken with the mode it has.
    if (info.kind == EntryKind::Missing) {
        const QString parent = QFileInfo(path).absolutePath();
        // The check skips creating a parent that is the path itself.
        if (parent != path && !QDir().mkpath(parent))
            return failure(
                QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(parent)));
        // Made private from the first moment: no window in which another user could look in.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
            return failure(QStringLiteral("无法创建文件夹 %1：%2").arg(name, systemError(errno)));
        info = lookAtEntry(path);
    }
    // A link, even to a folder, is a SymbolicLink here since lookAtEntry does not follow it, and
    // is refused with the other kinds.
    if (info.kind == EntryKind::Folder)
        return {};
    return failure(QStringLiteral("%1 是一个%2，不是文件夹，不会用来存放文件。")
                       .arg(name, entryKindName(info.kind)),
                   Error::Kind::NotAFile);
}

#else // not Q_OS_UNIX: what Qt can tell portably, without device and inode numbers.

namespace {

EntryInfo look(const QString &path, bool followLinks)
{
    EntryInfo info;
    if (path.isEmpty())
        return info;
    const QFileInfo fi(path);
    // Checked before exists(), which follows links, so a dangling link is still reported as a
    // link; there is no Unreadable here.
    if (!followLinks && fi.isSymLink())
        info.kind = EntryKind::SymbolicLink;
    else if (!fi.exists())
        return info;
    else if (fi.isDir())
        info.kind = EntryKind::Folder;
    else if (fi.isFile())
        info.kind = EntryKind::RegularFile;
    else
        info.kind = EntryKind::Other;
    // Writability is used in place of ownership here.
    info.ownedByUser = fi.isWritable();
    info.size = fi.isFile() ? fi.size() : 0;
    // Milliseconds scaled to nanoseconds: 1500 ms become 1500000000; finer precision is not
    // available here.
    info.modified = fi.lastModified().toMSecsSinceEpoch() * 1000000;
    // The path's canonical form stands in for the identity here.
    const QByteArray key = fi.canonicalFilePath().toUtf8();
    // A missing target gives an empty canonical path, and so an invalid identity.
    info.identity = {!key.isEmpty(), 0, qHash(key)};
    return info;
}

} // namespace

EntryInfo lookAtEntry(const QString &path)
{
    return look(path, false);
}

EntryInfo lookAtTarget(const QString &path)
{
    return look(path, true);
}

Result<FileContents> readRegularFile(const QString &path, qint64 limit)
{
    const EntryInfo info = lookAtEntry(path);
    QFile file(path);
    if (info.kind != EntryKind::RegularFile || file.size() > limit ||
        !file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("这不是一个可读的普通文件，或者超过了大小上限。"),
                       Error::Kind::Unreadable);
    return FileContents{file.readAll(), info.identity, info.modified};
}

Result<QByteArray> readRegularFileStart(const QString &path, qint64 count)
{
    QFile file(path);
    if (lookAtEntry(path).kind != EntryKind::RegularFile || !file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("这不是一个可读的普通文件。"), Error::Kind::Unreadable);
    // read returns at most count bytes, fewer for a shorter file.
    return file.read(count);
}

Result<FileIdentity> createNewFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // NewOnly refuses any existing name; on a failed write the partial file is removed.
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failure(path.isEmpty() ? QStringLiteral("文件名为空") : file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString why = file.errorString();
        file.remove();
        return failure(why);
    }
    file.close();
    return lookAtEntry(path).identity;
}

Result<FileIdentity> replaceWithNewFile(const QString &path, const QByteArray &bytes)
{
    // The template's X characters are replaced by random ones, keeping the file in the target's
    // folder.
    QTemporaryFile beside(path + QStringLiteral(".XXXXXX"));
    if (!beside.open())
        return failure(beside.errorString());
    if (beside.write(bytes) != bytes.size() || !beside.flush())
        return failure(beside.errorString());
    beside.close();
    // The old entry is removed first because QFile's rename does not overwrite an existing name.
    QFile::remove(path);
    if (!beside.rename(path))
        return failure(beside.errorString());
    // Without this the renamed file would be deleted when beside goes out of scope; on the earlier
    // returns it removes itself.
    beside.setAutoRemove(false);
    return lookAtEntry(path).identity;
}

bool deleteSameFile(const QString &path, const FileIdentity &identity)
{
    const EntryInfo now = lookAtEntry(path);
    return now.kind == EntryKind::RegularFile && now.identity == identity && QFile::remove(path);
}

struct NewFileBeside::Open
{
    QTemporaryFile file;
};

NewFileBeside::NewFileBeside(const QString &path) : m_path(path) {}

// The temporary file removes itself unless committed.
NewFileBeside::~NewFileBeside() = default;

Result<void> NewFileBeside::open()
{
    auto open = std::make_unique<Open>();
    open->file.setFileTemplate(m_path + QStringLiteral(".XXXXXX"));
    if (m_path.isEmpty() || !open->file.open())
        return failure(m_path.isEmpty() ? QStringLiteral("文件名为空") : open->file.errorString());
    m_open = std::move(open);
    return {};
}

Result<void> NewFileBeside::append(const char *bytes, qint64 size)
{
    if (m_failed)
        return failure(QStringLiteral("写入已经失败"));
    if (!m_open) {
        if (Result<void> opened = open(); !opened) {
            m_failed = true;
            return opened;
        }
    }
    // A size of 0 skips the write, so append(nullptr, 0) only opens the file.
    if (size > 0 && m_open->file.write(bytes, size) != size) {
        m_failed = true;
        return failure(m_open->file.errorString());
    }
    return {};
}

Result<FileIdentity> NewFileBeside::commit()
{
    if (!m_open && !m_failed) {
        if (Result<void> opened = append(nullptr, 0); !opened)
            return failure(opened.error().message);
    }
    if (m_failed)
        return failure(QStringLiteral("写入已经失败"));
    QTemporaryFile &file = m_open->file;
    // Flushing first reports buffered write errors before anything under m_path is removed.
    if (!file.flush()) {
        m_failed = true;
        return failure(file.errorString());
    }
    file.close();
    QFile::remove(m_path);
    if (!file.rename(m_path)) {
        m_failed = true;
        return failure(file.errorString());
    }
    file.setAutoRemove(false);
    // Reset only after auto-removal is off, so destroying the temporary keeps the renamed file.
    m_open.reset();
    return lookAtEntry(m_path).identity;
}

Result<void> makePrivateFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return failure(
            QStringLiteral("%1 不是文件夹，不会用来存放文件。").arg(QDir::toNativeSeparators(path)),
            Error::Kind::NotAFile);
    if (!info.exists() && !QDir().mkpath(path))
        return failure(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(path)));
    // Unlike on Unix, an existing folder has its permissions narrowed to the owner too.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return {};
}

#endif

} // namespace platform
