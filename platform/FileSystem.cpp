#include "FileSystem.h"

#include "BrowserModule.h"
#include "FileEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace platform {

QString userDataFolder()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data);
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
}

Result<void> writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return failure(QStringLiteral("文件名为空"));
    // The new file would take the place of a device, a FIFO, a socket or a folder; what the
    // name leads to is left as it is.
    const EntryKind existing = lookAtTarget(path).kind;
    if (existing != EntryKind::Missing && existing != EntryKind::RegularFile &&
        existing != EntryKind::Unreadable)
        return failure(
            QStringLiteral("这是一个%1，不是普通文件，不会被替换。").arg(entryKindName(existing)),
            Error::Kind::NotAFile);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(file.errorString());
    // A short write sets no error; the next write then fails and says why (a full disk, a
    // file-size limit).
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString why = file.errorString();
            file.cancelWriting();
            return failure(why);
        }
        done += written;
    }
    if (!file.commit())
        return failure(file.errorString());
    return {};
}

Result<QByteArray> readFile(const QString &path, qint64 maxSize)
{
    const QFileInfo info(path);
    if (!info.exists())
        return failure(QStringLiteral("找不到文件。"), Error::Kind::Missing);
    if (!info.isFile())
        return failure(QStringLiteral("这不是一个普通文件。"), Error::Kind::NotAFile);
    const auto tooLarge = [maxSize](qint64 size) {
        return failure(QStringLiteral("文件有 %1 MB，超过了 %2 MB 的上限。")
                           .arg(double(size) / (1024 * 1024), 0, 'f', 1)
                           .arg(maxSize / (1024 * 1024)),
                       Error::Kind::TooLarge);
    };
    if (info.size() > maxSize)
        return tooLarge(info.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(file.errorString(), Error::Kind::Unreadable);
    // Read in pieces up to one byte more than allowed, which tells a file that grew since it
    // was looked at (and a /proc file, whose size reads 0).
    QByteArray bytes;
    bytes.reserve(qsizetype(info.size()));
    while (bytes.size() <= maxSize) {
        const QByteArray piece = file.read(qMin<qint64>(1 << 20, maxSize + 1 - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (file.error() != QFileDevice::NoError)
        return failure(file.errorString(), Error::Kind::Unreadable);
    if (bytes.size() > maxSize)
        return tooLarge(bytes.size());
    return bytes;
}

namespace {
bool isWritableFolder(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isDir() && info.isWritable();
}

// Whether the browser module is at this place, a path without the platform's prefix and
// suffix for a module ("…/ostrelhtml_webengine" for ".../libostrelhtml_webengine.so").
bool hasModuleAt(const QString &candidate)
{
    const QFileInfo place(candidate);
    const QStringList names = place.dir().entryList(
        {QLatin1Char('*') + place.fileName() + QLatin1Char('*')}, QDir::Files | QDir::System);
    return std::any_of(names.begin(), names.end(),
                       [](const QString &name) { return QLibrary::isLibrary(name); });
}

} // namespace

bool runsFromInstall(const QString &programFolder)
{
    if (!isWritableFolder(programFolder))
        return true;
    if (QDir(programFolder).dirName().compare(QLatin1String("bin"), Qt::CaseInsensitive) == 0)
        return true;
    const QStringList modules = browserModuleCandidates(programFolder);
    return !hasModuleAt(modules.first()) && hasModuleAt(modules.last());
}

QString startFolder(const QString &programFolder)
{
    if (!runsFromInstall(programFolder))
        return programFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (isWritableFolder(documents))
        return documents;
    return QDir::homePath();
}

} // namespace platform
