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
