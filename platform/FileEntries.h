#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace platform {

// What a name in a folder stands for.
enum class EntryKind
{
    Missing,
    RegularFile,
    SymbolicLink,
    Folder,
    Device,
    Fifo,
    Socket,
    Other,
    Unreadable, // the name cannot be looked at (a folder without search rights, say)
};

// The user's word for a kind of entry, as messages name it: "设备文件", "文件夹", ...
QString entryKindName(EntryKind kind);

// Which file an entry is, whatever its name is by now. Two identities are equal only when
// both are valid and name the same file of the same file system.
struct FileIdentity
{
    bool valid = false;
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const FileIdentity &o) const
    {
        return valid && o.valid && device == o.device && inode == o.inode;
    }
    bool operator!=(const FileIdentity &o) const { return !(*this == o); }
};

struct EntryInfo
{
    EntryKind kind = EntryKind::Missing;
    FileIdentity identity;
    bool ownedByUser = false; // owned by the user this program runs as
    qint64 size = 0;          // a regular file's size in bytes
    qint64 modified = 0;      // the last change of its bytes, in nanoseconds since the epoch
};

// The entry itself: a link is reported as a link, not followed.
EntryInfo lookAtEntry(const QString &path);
// What the name leads to once links are followed: the file a write would change.
EntryInfo lookAtTarget(const QString &path);

// A regular file's bytes, and which file they were read from.
struct FileContents
{
    QByteArray bytes;
    FileIdentity identity;
    qint64 modified = 0; // as EntryInfo::modified, at the time of the read
};

// Reads a regular file's bytes, at most `limit` of them, without following a link and without
// waiting on a FIFO or a device. Fails when the entry is anything but a regular file, is
// larger than `limit`, or cannot be read.
Result<FileContents> readRegularFile(const QString &path, qint64 limit);

// The first `count` bytes of a regular file (all of a shorter one), read as readRegularFile
// reads: no link followed, no wait on a FIFO or a device.
Result<QByteArray> readRegularFileStart(const QString &path, qint64 count);

// Creates `path` as a new regular file holding `bytes` and gives its identity. Fails, touching
// nothing, when the name is taken by anything at all, a dangling link included.
Result<FileIdentity> createNewFile(const QString &path, const QByteArray &bytes);

// Writes `bytes` to a new file beside `path` and renames it to `path`: whatever had that name
// is replaced as an entry, never written through (a link is replaced, not its target).
Result<FileIdentity> replaceWithNewFile(const QString &path, const QByteArray &bytes);

// replaceWithNewFile in pieces, for bytes too many to hold in one piece: the new file beside
// `path` is made by the first append() and renamed to `path` by commit(). Until then `path`
// is untouched, and the new file is removed when this is dropped without a commit. Not
// shared between threads; it may move to another thread between calls.
class NewFileBeside
{
public:
    explicit NewFileBeside(const QString &path);
    ~NewFileBeside();
    NewFileBeside(const NewFileBeside &) = delete;
    NewFileBeside &operator=(const NewFileBeside &) = delete;

    Result<void> append(const char *bytes, qint64 size);
    Result<void> append(const QByteArray &bytes) { return append(bytes.constData(), bytes.size()); }
    // What was appended, under `path`; an empty file when nothing was.
    Result<FileIdentity> commit();

private:
    struct Open;
    Result<void> open();
    QString m_path;
    std::unique_ptr<Open> m_open;
    bool m_failed = false;
};

// Makes `path` a folder only its owner may enter (0700), with the folders above it as needed.
// An existing folder is taken as it is; a link in its place (even to a folder) is refused,
// since whatever is kept there would go where the link leads.
Result<void> makePrivateFolder(const QString &path);

// Deletes `path` only while it is still the file with `identity`: not a link put in its place,
// not another file that has taken its name since.
bool deleteSameFile(const QString &path, const FileIdentity &identity);

} // namespace platform
