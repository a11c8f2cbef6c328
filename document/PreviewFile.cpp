#include "PreviewFile.h"

#include "Page.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>

namespace {

// A leftover preview page larger than this is not read to be recognised; it is then left
// alone like any file that is not ours.
constexpr qint64 LargestRecognisedPage = 64 * 1024 * 1024;

// The files this run has written, by path. A page saved over one of them is byte for byte a
// preview page when its code starts with a blank line; this tells the two apart.
QHash<QString, platform::FileIdentity> &writtenThisRun()
{
    static QHash<QString, platform::FileIdentity> written;
    return written;
}

// A preview page of an earlier preview (or an earlier run) by this user, which a new preview
// may replace. Anything else with the name is someone's own.
bool isOurLeftover(const QString &path, const platform::EntryInfo &entry)
{
    if (entry.kind != platform::EntryKind::RegularFile || !entry.ownedByUser)
        return false;
    const auto written = writtenThisRun().constFind(path);
    if (written != writtenThisRun().cend() && *written != entry.identity)
        return false;
    const platform::Result<platform::FileContents> read =
        platform::readRegularFile(path, LargestRecognisedPage);
    return read && read->identity == entry.identity && isPreviewPage(read->bytes);
}

enum class Outcome
{
    Written,
    FolderUnusable,
};

Outcome writeInFolder(const QString &folder, const QByteArray &page, QString *path,
                      platform::FileIdentity *identity, QString *error)
{
    for (const QString &name : PreviewFile::candidateNames()) {
        const QString candidate = folder + QDir::separator() + name;
        const platform::EntryInfo entry = platform::lookAtEntry(candidate);
        platform::Result<platform::FileIdentity> written = platform::failure(QString());
        if (entry.kind == platform::EntryKind::Missing) {
            written = platform::createNewFile(candidate, page);
            // Someone took the name in the meantime: try the next one.
            if (!written && platform::lookAtEntry(candidate).kind != platform::EntryKind::Missing)
                continue;
        } else if (isOurLeftover(candidate, entry)) {
            written = platform::replaceWithNewFile(candidate, page);
        } else {
            continue;
        }
        if (!written) {
            *error = written.error().message;
            return Outcome::FolderUnusable;
        }
        *identity = *written;
        writtenThisRun().insert(candidate, *identity);
        *path = candidate;
        return Outcome::Written;
    }
    *error = QStringLiteral("文件夹里这些名字都已被其他文件占用：%1")
                 .arg(PreviewFile::candidateNames().join(QStringLiteral("、")));
    return Outcome::FolderUnusable;
}

} // namespace

PreviewFile::PreviewFile() = default;
PreviewFile::PreviewFile(PreviewFile &&other) noexcept = default;
PreviewFile &PreviewFile::operator=(PreviewFile &&other) noexcept = default;
PreviewFile::~PreviewFile() = default;

QStringList PreviewFile::candidateNames()
{
    QStringList names{QStringLiteral("temp.htm")};
    for (int i = 1; i <= 20; ++i)
        names << QStringLiteral("temp-%1.htm").arg(i);
    return names;
}

platform::Result<PreviewFile> PreviewFile::write(const QString &folder, const QByteArray &page)
{
    PreviewFile file;
    QString folderError;
    if (!folder.isEmpty() && writeInFolder(folder, page, &file.m_path, &file.m_identity,
                                           &folderError) == Outcome::Written)
        return file;

    // Relative addresses cannot resolve from here, but the preview still shows the page.
    // QDir::tempPath() is empty when the temporary folder does not exist; a relative name
    // would then put the page wherever the process happens to be.
    const QString temporary = QDir::tempPath();
    auto privateFolder = temporary.isEmpty()
                             ? nullptr
                             : std::make_unique<QTemporaryDir>(QDir(temporary).filePath(
                                   QStringLiteral("ostrelhtml-preview-XXXXXX")));
    if (!privateFolder || !privateFolder->isValid()) {
        const QString why =
            privateFolder ? privateFolder->errorString() : QStringLiteral("临时文件夹不存在。");
        return platform::failure(folderError.isEmpty() ? why
                                                       : folderError + QLatin1Char('\n') + why);
    }
    const QString path =
        QDir::toNativeSeparators(QDir(privateFolder->path()).filePath(QStringLiteral("temp.htm")));
    const platform::Result<platform::FileIdentity> written = platform::createNewFile(path, page);
    if (!written)
        return written.error();
    file.m_identity = *written;
    file.m_path = path;
    file.m_privateFolder = std::move(privateFolder);
    return file;
}

void PreviewFile::remove()
{
    if (!m_path.isEmpty())
        platform::deleteSameFile(m_path, m_identity);
}
