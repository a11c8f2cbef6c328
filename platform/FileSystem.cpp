#include "FileSystem.h"

#include "FileEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform {

QString currentDirectory()
{
    return QDir::toNativeSeparators(QDir::currentPath());
}

bool setCurrentDirectory(const QString &path)
{
    return QDir::setCurrent(path);
}

WriteResult writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return {false, QStringLiteral("文件名为空")};
    // The new file would take the place of a device, a FIFO, a socket or a folder; what the
    // name leads to is left as it is.
    const EntryKind existing = lookAtTarget(path).kind;
    if (existing != EntryKind::Missing && existing != EntryKind::RegularFile &&
        existing != EntryKind::Unreadable)
        return {
            false,
            QStringLiteral("这是一个%1，不是普通文件，不会被替换。").arg(entryKindName(existing))};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    // A short write sets no error; the next write then fails and says why (a full disk, a
    // file-size limit).
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString why = file.errorString();
            file.cancelWriting();
            return {false, why};
        }
        done += written;
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

bool deleteFile(const QString &path)
{
    return !path.isEmpty() && QFile::remove(path);
}

ReadResult readFile(const QString &path, qint64 maxSize)
{
    ReadResult result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.status = ReadResult::Missing;
        return result;
    }
    if (!info.isFile()) {
        result.status = ReadResult::NotAFile;
        return result;
    }
    result.size = info.size();
    if (result.size > maxSize) {
        result.status = ReadResult::TooLarge;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    // Read in pieces up to one byte more than allowed, which tells a file that grew since it
    // was looked at (and a /proc file, whose size reads 0).
    result.bytes.reserve(qsizetype(result.size));
    while (result.bytes.size() <= maxSize) {
        const QByteArray piece =
            file.read(qMin<qint64>(1 << 20, maxSize + 1 - result.bytes.size()));
        if (piece.isEmpty())
            break;
        result.bytes += piece;
    }
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        result.bytes.clear();
        return result;
    }
    result.size = result.bytes.size();
    if (result.size > maxSize) {
        result.status = ReadResult::TooLarge;
        result.bytes.clear();
        return result;
    }
    result.status = ReadResult::Read;
    return result;
}

namespace {
bool isWritableFolder(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isDir() && info.isWritable();
}
} // namespace

QString startFolder(const QString &programFolder)
{
    if (isWritableFolder(programFolder))
        return programFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (isWritableFolder(documents))
        return documents;
    return QDir::homePath();
}

} // namespace platform
