#include "PreviewFile.h"

#include "platform/DraftStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace {

// A leftover preview page larger than this is not read to be recognised; it is then left
// alone like any file that is not ours.
constexpr qint64 LargestRecognisedPage = 64 * 1024 * 1024;

// The record is small: one line per preview file still on disk. A larger one is not read.
constexpr qint64 LargestRecord = 1024 * 1024;
// Beyond this many files (previews closed with Esc in many folders) the oldest are forgotten;
// a forgotten file is then left alone like a foreign one.
constexpr int KeptRecordEntries = 500;

const QByteArray RecordHeader = QByteArrayLiteral("ostrelhtml preview files 1");

// What the record knows of one preview file this user's program wrote.
struct WrittenFile
{
    QString path; // absolute
    platform::FileIdentity identity;
    qint64 size = 0;
    qint64 modified = 0;
    QByteArray hash; // SHA-256 of its bytes

    bool sameFile(const WrittenFile &o) const
    {
        return path == o.path && identity == o.identity && size == o.size &&
               modified == o.modified && hash == o.hash;
    }
};

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QString absolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// A record that cannot be read, or a line that does not parse, counts for nothing: what it
// would have named is then left alone.
QList<WrittenFile> readRecord()
{
    QList<WrittenFile> files;
    const platform::Result<platform::FileContents> read =
        platform::readRegularFile(PreviewFile::recordPath(), LargestRecord);
    if (!read)
        return files;
    const QList<QByteArray> lines = read->bytes.split('\n');
    if (lines.isEmpty() || lines.first() != RecordHeader)
        return files;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split(' ');
        if (fields.size() != 6)
            continue;
        WrittenFile file;
        bool ok[4] = {};
        file.hash = QByteArray::fromHex(fields.at(0));
        file.identity = {true, fields.at(1).toULongLong(&ok[0]), fields.at(2).toULongLong(&ok[1])};
        file.size = fields.at(3).toLongLong(&ok[2]);
        file.modified = fields.at(4).toLongLong(&ok[3]);
        const auto path =
            QByteArray::fromBase64Encoding(fields.at(5), QByteArray::AbortOnBase64DecodingErrors);
        file.path = QString::fromUtf8(path.decoded);
        if (ok[0] && ok[1] && ok[2] && ok[3] && file.hash.size() == 32 && path &&
            QDir::isAbsolutePath(file.path))
            files.append(file);
    }
    return files;
}

// Keeps the entries whose files are still there as they were written, and writes the record
// anew, atomically: never through a link put in its place.
void writeRecord(QList<WrittenFile> files)
{
    files.removeIf([](const WrittenFile &f) {
        const platform::EntryInfo now = platform::lookAtEntry(f.path);
        return now.kind != platform::EntryKind::RegularFile || now.identity != f.identity ||
               now.size != f.size || now.modified != f.modified;
    });
    if (files.size() > KeptRecordEntries)
        files.erase(files.begin(), files.end() - KeptRecordEntries);
    QByteArray bytes = RecordHeader + '\n';
    for (const WrittenFile &f : files)
        bytes += f.hash.toHex() + ' ' + QByteArray::number(f.identity.device) + ' ' +
                 QByteArray::number(f.identity.inode) + ' ' + QByteArray::number(f.size) + ' ' +
                 QByteArray::number(f.modified) + ' ' + f.path.toUtf8().toBase64() + '\n';
    // Without the record a leftover is merely not recognised, so a failure here costs a
    // temp-1.htm at the next preview, nothing more.
    // The state folder is the user's alone, as the XDG rules ask.
    const QString folder = platform::draftFolder();
    if (!QFileInfo(folder).isDir() && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    platform::replaceWithNewFile(PreviewFile::recordPath(), bytes);
}

// What the file at `path` is now, read without following a link; nothing when it cannot be
// read.
std::optional<WrittenFile> describe(const QString &path)
{
    const platform::Result<platform::FileContents> read =
        platform::readRegularFile(path, LargestRecognisedPage);
    if (!read)
        return std::nullopt;
    return WrittenFile{absolute(path), read->identity, read->bytes.size(), read->modified,
                       sha256(read->bytes)};
}

void remember(const QString &path, const platform::FileIdentity &identity, const QByteArray &page)
{
    const std::optional<WrittenFile> now = describe(path);
    // Only what is there now, as written: a file swapped in meanwhile is not recorded.
    if (!now || now->identity != identity || now->hash != sha256(page))
        return;
    QList<WrittenFile> files = readRecord();
    files.removeIf([&](const WrittenFile &f) { return f.path == now->path; });
    files.append(*now);
    writeRecord(files);
}

void forget(const QString &path)
{
    QList<WrittenFile> files = readRecord();
    const QString key = absolute(path);
    if (files.removeIf([&](const WrittenFile &f) { return f.path == key; }) > 0)
        writeRecord(files);
}

// The files this run has written, by path. A page saved over one of them is byte for byte a
// preview page when its code starts with a blank line; this tells the two apart.
QHash<QString, platform::FileIdentity> &writtenThisRun()
{
    static QHash<QString, platform::FileIdentity> written;
    return written;
}

// Whether the file at `path` is still, byte for byte and as a file, one this user's program
// wrote as a preview page and recorded. A lookalike (a page saved as temp.htm whose code starts
// with a blank line is byte for byte a preview page) is not in the record; a preview page
// edited since no longer matches it.
bool isRecorded(const QString &path)
{
    const std::optional<WrittenFile> now = describe(path);
    if (!now)
        return false;
    const QList<WrittenFile> files = readRecord();
    return std::any_of(files.cbegin(), files.cend(),
                       [&](const WrittenFile &f) { return f.sameFile(*now); });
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
    return isRecorded(path);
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
        remember(candidate, *identity, page);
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

QString PreviewFile::recordPath()
{
    return QDir(platform::draftFolder()).filePath(QStringLiteral("preview-files"));
}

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
                                           &folderError) == Outcome::Written) {
        file.m_pageHash = sha256(page);
        return file;
    }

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
    file.m_pageHash = sha256(page);
    file.m_path = path;
    file.m_privateFolder = std::move(privateFolder);
    return file;
}

void PreviewFile::remove()
{
    if (m_path.isEmpty())
        return;
    // A page edited in place since (the same file, other bytes) is the user's now.
    const std::optional<WrittenFile> now = describe(m_path);
    if (!now || now->identity != m_identity || now->hash != m_pageHash)
        return;
    if (platform::deleteSameFile(m_path, m_identity) && !m_privateFolder)
        forget(m_path);
}
