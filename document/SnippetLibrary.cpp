/*
 * Keeps a folder of snippets, each a UTF-8 file whose name is derived from the snippet's name by
 * escaping, plus an index file that holds their order. reload() checks where the folder really
 * leads, installs the starting templates on first use and fills the entry list; the other calls
 * work on that list. Texts are read on demand and short ones are kept in a cache keyed by file
 * name. Each change (save, rename, move, remove, restore) first changes the folder, then the list,
 * then rewrites the index. Removed files are moved aside into ".deleted", where restore() takes
 * them back and discard() deletes them.
 */
#include "SnippetLibrary.h"

#include "platform/FileSystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using platform::EntryKind;
using platform::Error;
using platform::failure;
using platform::Result;

namespace {

// The starting templates, compiled into the program, in their first order.
const char *const startingTemplates[] = {"音画诗框", "居中图片配文字", "全屏DIV配音乐"};

// An index above this size is not read, and reload() then orders every file by name.
constexpr qint64 MaxIndexBytes = 256 * 1024;

// The decoded text is stored even when decoding fails, so a caller that rejects the bytes must
// clear it.
bool isUtf8(const QByteArray &bytes, QString *text)
{
    // Stateless: a sequence cut off at the end is an error, not something kept for later.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = decoder(bytes);
    return !decoder.hasError();
}

// Why a snippet file's bytes cannot be used as a snippet, or an empty string; the text in
// `text` when they can.
QString contentProblem(const QByteArray &bytes, QString *text)
{
    // A NUL cuts the post short wherever 8-bit text goes (the clipboard, the forum), and
    // opening a file refuses one.
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        return QStringLiteral("文件里有空字节（NUL，第 %1 个字节），这不是文本，无法当作片段使用。")
            .arg(nul + 1);
    if (!isUtf8(bytes, text)) {
        // Cleared so a rejected file never hands back the part decoded before the error.
        text->clear();
        return QStringLiteral("文件不是 UTF-8 文本（或在一个字的中间断了），无法当作片段使用。");
    }
    return QString();
}

// Only the part before the first dot counts, trimmed and upper-cased: "com3.txt" gives "COM3",
// which is a device name; "COM0" and "COMX" are not.
bool isDeviceName(const QString &name)
{
    // Windows takes these (with any extension) for devices, not files.
    const QString base = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList plain = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                      QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (plain.contains(base))
        return true;
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base[3] >= QLatin1Char('1') && base[3] <= QLatin1Char('9');
}

QString escaped(QChar c)
{
    // A percent sign and the code point in upper-case hex, at least two digits: ':' (0x3A) gives
    // "%3A".
    return QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
}

// An entry as the listing tells it: no byte of the file is read.
SnippetEntry listEntry(const QString &folder, const QString &fileName)
{
    SnippetEntry e;
    e.fileName = fileName;
    e.name = SnippetLibrary::nameFromFileName(fileName);
    // Looked up without being read, so the size comes from the listing and a link is seen as a
    // link.
    const platform::EntryInfo info = platform::lookAtEntry(QDir(folder).filePath(fileName));
    e.size = info.size;
    // A folder, link or oversized file still becomes an entry; it carries its problem text and is
    // not dropped.
    if (info.kind != EntryKind::RegularFile)
        e.problem =
            QStringLiteral("这是一个%1，不是片段文件。").arg(platform::entryKindName(info.kind));
    else if (info.size > SnippetLibrary::MaxSnippetBytes)
        e.problem = QStringLiteral("文件太大（%1 字节，片段最多 %2 字节）。")
                        .arg(info.size)
                        .arg(SnippetLibrary::MaxSnippetBytes);
    return e;
}

// A snippet file's text, or why it cannot be used.
Result<QString> readSnippetText(const QString &folder, const QString &fileName)
{
    // The entry is checked again just before reading, so a file that changed kind or grew since
    // the listing is refused with the same message.
    const SnippetEntry listed = listEntry(folder, fileName);
    if (!listed.usable())
        return failure(listed.problem);
    const Result<platform::FileContents> read =
        platform::readRegularFile(QDir(folder).filePath(fileName), SnippetLibrary::MaxSnippetBytes);
    if (!read)
        return failure(QStringLiteral("无法读取：%1").arg(read.error().message));
    QString text;
    const QString problem = contentProblem(read->bytes, &text);
    if (!problem.isEmpty())
        return failure(problem);
    return text;
}

} // namespace

QString SnippetLibrary::defaultFolder()
{
    // The constructor compares a given folder against this path to decide whether checkPlace()
    // applies.
    return QDir::cleanPath(platform::userDataFolder() + QStringLiteral("/ostrelhtml/snippets"));
}

SnippetLibrary::SnippetLibrary(const QString &folder)
    : m_folder(folder), m_chosen(QDir::cleanPath(folder) != defaultFolder())
{
}

QString SnippetLibrary::pathOf(const QString &fileName) const
{
    return QDir(m_folder).filePath(fileName);
}

int SnippetLibrary::indexOf(const QString &name) const
{
    // The first entry whose name matches exactly, including case; -1 when there is none.
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name == name)
            return i;
    return -1;
}

Result<QString> SnippetLibrary::text(int index)
{
    // An index outside the list fails with the Missing kind, as in rename() and remove().
    if (index < 0 || index >= m_entries.size())
        return failure(QStringLiteral("没有这个片段。"), Error::Kind::Missing);
    SnippetEntry &e = m_entries[index];
    if (!e.usable())
        return failure(e.problem);
    if (const QString *kept = m_texts.object(e.fileName))
        return *kept;
    const Result<QString> read = readSnippetText(m_folder, e.fileName);
    if (!read) {
        // The read error is stored on the entry as its problem, so the list can show why the
        // snippet failed.
        e.problem = read.error().message;
        return read;
    }
    if (read->size() <= KeptTextSize)
        m_texts.insert(e.fileName, new QString(*read), int(qMax<qsizetype>(1, read->size())));
    return read;
}

bool SnippetLibrary::matches(int index, const QString &words)
{
    if (index < 0 || index >= m_entries.size())
        return false;
    const SnippetEntry &e = m_entries[index];
    // The name is tried first, so an entry whose file is unusable can still match by its name.
    if (e.name.contains(words, Qt::CaseInsensitive))
        return true;
    if (!e.usable())
        return false;
    if (const QString *kept = m_texts.object(e.fileName))
        return kept->contains(words, Qt::CaseInsensitive);
    // A text too large to keep is searched in its bytes, neither decoded nor kept: a filter
    // over hundreds of large files costs a read of each, not a decoded copy. ASCII letters
    // match in either case here, other letters as written.
    const Result<platform::FileContents> read =
        platform::readRegularFile(pathOf(e.fileName), MaxSnippetBytes);
    // A file with a NUL never matches by content, just as text() would refuse it.
    if (!read || read->bytes.contains('\0'))
        return false;
    // Both sides are lower-cased as bytes: "Div" matches a file containing "<DIV>".
    return read->bytes.toLower().contains(words.toUtf8().toLower());
}

bool SnippetLibrary::isNameTaken(const QString &name) const
{
    // Any entry at the derived file name counts, a file added after reload() included, so a save
    // never lands on it.
    return indexOf(name) >= 0 ||
           platform::lookAtEntry(pathOf(fileNameFor(name))).kind != EntryKind::Missing;
}

QString SnippetLibrary::nameProblem(const QString &name)
{
    // Checked in this order: blank, control characters (below 0x20, and DEL), then length in
    // UTF-16 units.
    if (name.trimmed().isEmpty())
        return QStringLiteral("请输入片段的名称。");
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("名称里不能有换行或控制字符。");
    if (name.size() > MaxNameLength)
        return QStringLiteral("名称太长了，最多 %1 个字。").arg(MaxNameLength);
    return QString();
}

QString SnippetLibrary::fileNameFor(const QString &name)
{
    // '%' is escaped as well, so decoding stays unambiguous: "50%" becomes "50%25.html".
    static const QString unsafe = QStringLiteral("%/\\:*?\"<>|");
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool first = i == 0;
        const bool last = i == name.size() - 1;
        // A leading dot hides the file; Windows drops a trailing dot or blank.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || unsafe.contains(c) ||
            (first && c == QLatin1Char('.')) ||
            (last && (c == QLatin1Char('.') || c == QLatin1Char(' '))) ||
            (first && isDeviceName(name)))
            out += escaped(c);
        else
            out += c;
    }
    // Always ".html", even when the snippet came from a ".htm" or ".txt" file.
    return out + QStringLiteral(".html");
}

QString SnippetLibrary::nameFromFileName(const QString &fileName)
{
    QString base = fileName;
    for (const char *suffix : {".html", ".htm", ".txt"}) {
        // A suffix is removed only when something is left, so a file named just ".html" keeps that
        // name.
        if (base.endsWith(QLatin1String(suffix), Qt::CaseInsensitive) &&
            base.size() > qsizetype(qstrlen(suffix))) {
            base.chop(qstrlen(suffix));
            break;
        }
    }
    QString name;
    for (qsizetype i = 0; i < base.size(); ++i) {
        // Exactly two hex digits must follow; "a%2Fb" decodes to "a/b", while "%E4" and "%4G" stay
        // as written because only codes below 0x80 are decoded.
        if (base[i] == QLatin1Char('%') && i + 2 < base.size()) {
            bool ok = false;
            const uint code = base.mid(i + 1, 2).toUInt(&ok, 16);
            if (ok && code < 0x80) {
                name += QChar(code);
                i += 2;
                continue;
            }
        }
        name += base[i];
    }
    return name;
}

namespace {

bool isWithin(const QString &path, const QString &folder)
{
    // `path` is expected to be canonical already; the folder is made canonical here, and a folder
    // that does not exist yet contains nothing.
    const QString f = QFileInfo(folder).canonicalFilePath();
    return !f.isEmpty() &&
           (path == f || path.startsWith(f + QLatin1Char('/')) || f == QLatin1String("/"));
}

} // namespace

Result<void> SnippetLibrary::checkPlace() const
{
    // A folder the caller chose is used as given; only the default folder is checked.
    if (m_chosen)
        return {};
    // Where the folder, or a link on the way to it, really leads. A link to a system folder
    // would have the starting templates and every save written there (as root, anywhere).
    QString existing = m_folder;
    // On first use the folder may not exist yet, so the nearest existing parent is the one
    // resolved.
    while (!existing.isEmpty() && !QFileInfo::exists(existing) && existing != QLatin1String("/"))
        existing = QFileInfo(existing).path();
    const QString real = QFileInfo(existing).canonicalFilePath();
    // Inside the home folder or the user data folder passes; anything else is refused with the
    // NotAFile kind.
    if (real.isEmpty() || isWithin(real, QDir::homePath()) ||
        isWithin(real, platform::userDataFolder()))
        return {};
    return failure(QStringLiteral("片段文件夹 %1 实际在主文件夹以外（%2），为了安全不使用它。\n"
                                  "如果这是有意的，请把它换成主文件夹里的文件夹。")
                       .arg(QDir::toNativeSeparators(m_folder), QDir::toNativeSeparators(real)),
                   Error::Kind::NotAFile);
}

Result<void> SnippetLibrary::reload()
{
    // Cleared before any check, so a failed reload leaves an empty list and no stale cached texts.
    m_entries.clear();
    m_texts.clear();
    if (const Result<void> place = checkPlace(); !place)
        return place;
    // A missing index, of any kind, is what marks the first use.
    const bool firstUse = platform::lookAtEntry(pathOf(indexFileName())).kind == EntryKind::Missing;
    if (firstUse) {
        const Result<void> made = ensureFolder();
        if (!made)
            return made;
        installStartingTemplates();
    }
    m_entries.clear();
    // The target is looked at through links, so a link to a folder is accepted as the folder.
    if (platform::lookAtTarget(m_folder).kind != EntryKind::Folder)
        return failure(
            QStringLiteral("片段文件夹 %1 不是文件夹。").arg(QDir::toNativeSeparators(m_folder)),
            Error::Kind::NotAFile);

    // Hidden entries (the index, what deleting puts aside) are not snippets.
    QStringList files = QDir(m_folder).entryList(
        QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QStringList ordered;
    const Result<platform::FileContents> index =
        platform::readRegularFile(pathOf(indexFileName()), MaxIndexBytes);
    if (index) {
        QString text;
        // An unreadable or non-UTF-8 index is ignored as a whole and the order falls back to
        // names.
        if (isUtf8(index->bytes, &text)) {
            for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const QString fileName = line.trimmed();
                // Lines naming a file that is gone, or one named earlier in the index, are
                // dropped: index "b.html, a.html, b.html, x.html" over files a, b and c gives b,
                // a, c.
                if (files.contains(fileName) && !ordered.contains(fileName))
                    ordered << fileName;
            }
        }
    }
    // Files added by hand follow the ordered ones, by name.
    for (const QString &fileName : files)
        if (!ordered.contains(fileName))
            ordered << fileName;
    for (const QString &fileName : ordered) {
        SnippetEntry e = listEntry(m_folder, fileName);
        // Two files for one name ("a.html", "a.txt"): the later is named by its file name.
        if (indexOf(e.name) >= 0)
            e.name = fileName;
        // Every listed file gets an entry, usable or not.
        m_entries << e;
    }
    return {};
}

void SnippetLibrary::installStartingTemplates()
{
    QStringList installed;
    for (const char *name : startingTemplates) {
        const QString qName = QString::fromUtf8(name);
        // A template missing from the resources is skipped.
        QFile shipped(QStringLiteral(":/starting-snippets/%1.html").arg(qName));
        if (!shipped.open(QIODevice::ReadOnly))
            continue;
        // Never over a file of the member's own of that name.
        const QString fileName = fileNameFor(qName);
        // createNewFile does not write over an existing file, so such a file is kept, left out of
        // the index and listed after the templates, by name.
        if (platform::createNewFile(pathOf(fileName), shipped.readAll()))
            installed << fileName;
    }
    // Their order, which also marks the first use as done.
    platform::replaceWithNewFile(pathOf(indexFileName()),
                                 (installed.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

Result<void> SnippetLibrary::ensureFolder() const
{
    if (const Result<void> place = checkPlace(); !place)
        return place;
    // A link the member made to a folder elsewhere (a synced one, say) is taken as the folder.
    if (platform::lookAtTarget(m_folder).kind == EntryKind::Folder)
        return {};
    // Made only when no folder is reachable at that path.
    return platform::makePrivateFolder(m_folder);
}

Result<void> SnippetLibrary::writeIndex() const
{
    QStringList lines;
    // One file name per line, in the list's order, with a newline at the end.
    for (const SnippetEntry &e : m_entries)
        lines << e.fileName;
    // The folder may have been removed since reload(), so it is made again before the write.
    const Result<void> made = ensureFolder();
    if (!made)
        return made;
    const Result<platform::FileIdentity> written = platform::replaceWithNewFile(
        pathOf(indexFileName()), (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!written)
        return failure(QStringLiteral("无法写入片段的顺序：%1").arg(written.error().message));
    return {};
}

Result<void> SnippetLibrary::save(const QString &name, const QString &text, bool replace)
{
    const QString problem = nameProblem(name);
    if (!problem.isEmpty())
        return failure(problem);
    // Refused here for the same reason readSnippetText refuses a NUL in a file.
    if (text.contains(QChar(0)))
        return failure(QStringLiteral("代码里有空字节（NUL），无法存为片段。"));
    const int i = indexOf(name);
    // An existing entry keeps its own file, which may be a ".txt" or a hand-named file and not the
    // derived name.
    const QString fileName = i >= 0 ? m_entries[i].fileName : fileNameFor(name);
    const QString path = pathOf(fileName);
    // Without `replace`, an unlisted file at the derived name also refuses the save; with
    // `replace`, that file is overwritten and a new entry added.
    if (!replace && isNameTaken(name))
        return failure(QStringLiteral("已有名为「%1」的片段。").arg(name), Error::Kind::NameTaken);
    const Result<void> made = ensureFolder();
    if (!made)
        return made;
    const Result<platform::FileIdentity> written =
        platform::replaceWithNewFile(path, text.toUtf8());
    if (!written)
        return failure(QStringLiteral("无法保存片段「%1」：%2").arg(name, written.error().message));
    // The cached text is dropped so the next text() reads the new bytes.
    m_texts.remove(fileName);
    // The size is in UTF-8 bytes, the same measure the listing reports.
    const qint64 size = text.toUtf8().size();
    if (i >= 0) {
        m_entries[i].size = size;
        m_entries[i].problem.clear();
    } else {
        m_entries << SnippetEntry{name, fileName, size, QString()};
    }
    return writeIndex();
}

Result<void> SnippetLibrary::rename(int index, const QString &newName)
{
    if (index < 0 || index >= m_entries.size())
        return failure(QStringLiteral("没有这个片段。"), Error::Kind::Missing);
    const QString problem = nameProblem(newName);
    if (!problem.isEmpty())
        return failure(problem);
    SnippetEntry &e = m_entries[index];
    const int other = indexOf(newName);
    // Giving an entry its own name again is allowed; only another entry with that name refuses the
    // change.
    if (other >= 0 && other != index)
        return failure(QStringLiteral("已有名为「%1」的片段。").arg(newName),
                       Error::Kind::NameTaken);
    const QString newFile = fileNameFor(newName);
    // The file takes the derived name, so an entry from "a.txt" renamed to "b" becomes "b.html";
    // the rename refuses when anything already sits there.
    if (newFile != e.fileName) {
        if (platform::lookAtEntry(pathOf(newFile)).kind != EntryKind::Missing)
            return failure(QStringLiteral("片段文件夹里已有文件 %1。").arg(newFile),
                           Error::Kind::NameTaken);
        if (!QDir(m_folder).rename(e.fileName, newFile))
            return failure(QStringLiteral("无法把「%1」改名为「%2」。").arg(e.name, newName));
    }
    // Cached under the old file name, so it is dropped before the name changes.
    m_texts.remove(e.fileName);
    e.name = newName;
    e.fileName = newFile;
    return writeIndex();
}

Result<void> SnippetLibrary::move(int index, int delta)
{
    // delta -1 moves an entry up by one; the first entry with -1 has no target and fails.
    const int to = index + delta;
    if (index < 0 || index >= m_entries.size() || to < 0 || to >= m_entries.size())
        return failure(QStringLiteral("无法再移动了。"));
    m_entries.move(index, to);
    return writeIndex();
}

Result<SnippetLibrary::Removed> SnippetLibrary::remove(int index)
{
    if (index < 0 || index >= m_entries.size())
        return failure(QStringLiteral("没有这个片段。"), Error::Kind::Missing);
    Removed r;
    r.entry = m_entries[index];
    r.position = index;
    const QString path = pathOf(r.entry.fileName);
    // A file already gone leaves only its line in the list.
    if (platform::lookAtEntry(path).kind != EntryKind::Missing) {
        const QString aside = pathOf(QStringLiteral(".deleted"));
        const Result<void> made = platform::makePrivateFolder(aside);
        if (!made)
            return made.error();
        // The counter tells apart removals made within the same millisecond, giving names of the
        // form "<milliseconds>-<counter>".
        static int counter = 0;
        // Not named after the snippet: a long name in a prefix would pass the 255 bytes a
        // file name may have. The entry keeps the name that restore() gives back.
        r.asidePath = QDir(aside).filePath(
            QStringLiteral("%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++counter));
        // If the move fails the list and the index are left as they were.
        if (!QDir().rename(path, r.asidePath))
            return failure(QStringLiteral("无法删除片段「%1」。").arg(r.entry.name));
    }
    m_texts.remove(r.entry.fileName);
    m_entries.removeAt(index);
    // The file is already aside when this runs, so a failed index write still leaves the snippet
    // removed on disk.
    const Result<void> indexed = writeIndex();
    if (!indexed)
        return indexed.error();
    return r;
}

Result<void> SnippetLibrary::restore(const Removed &removed)
{
    const QString path = pathOf(removed.entry.fileName);
    // Refused when the name is listed again or anything sits at the old file path, so a restore
    // never overwrites.
    if (indexOf(removed.entry.name) >= 0 || platform::lookAtEntry(path).kind != EntryKind::Missing)
        return failure(
            QStringLiteral("已有名为「%1」的片段，无法撤销删除。").arg(removed.entry.name),
            Error::Kind::NameTaken);
    // An entry whose file was already gone has no aside path and cannot be restored.
    if (removed.asidePath.isEmpty() || !QDir().rename(removed.asidePath, path))
        return failure(QStringLiteral("无法找回片段「%1」。").arg(removed.entry.name));
    // The position is clamped to the current list: position 7 in a list of 3 inserts at the end,
    // index 3.
    m_entries.insert(qBound(0, removed.position, int(m_entries.size())), removed.entry);
    return writeIndex();
}

void SnippetLibrary::discard(const Removed &removed)
{
    if (removed.asidePath.isEmpty())
        return;
    // A folder put there by hand stays aside; everything else goes as an entry.
    if (platform::lookAtEntry(removed.asidePath).kind != EntryKind::Folder)
        QFile::remove(removed.asidePath);
}

QString SnippetLibrary::freeName(const QString &name) const
{
    auto isFree = [this](const QString &candidate) { return !isNameTaken(candidate); };
    if (isFree(name))
        return name;
    // "Note" taken leads to "Note (2)", then "Note (3)", until a name is free.
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
        if (isFree(candidate))
            return candidate;
    }
}

namespace {

bool sameFolder(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    // A folder that does not exist never counts as the same, even compared with itself.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

SnippetLibrary::Transfer SnippetLibrary::importFrom(const QString &folder)
{
    Transfer t;
    if (sameFolder(folder, m_folder)) {
        t.failed << QStringLiteral("这就是片段文件夹本身，里面的片段已经都在了。");
        return t;
    }
    const QStringList files = QDir(folder).entryList(
        {QStringLiteral("*.html"), QStringLiteral("*.htm"), QStringLiteral("*.txt")},
        QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString &fileName : files) {
        // Hidden files are listed by the filter, so dot-names are skipped here.
        if (fileName.startsWith(QLatin1Char('.')))
            continue;
        // Each file passes the same kind, size, NUL and UTF-8 checks as a snippet file.
        const Result<QString> read = readSnippetText(folder, fileName);
        if (!read) {
            t.failed << QStringLiteral("%1：%2").arg(fileName, read.error().message);
            continue;
        }
        QString name = nameFromFileName(fileName).left(MaxNameLength);
        // A decoded name can still fail: "a%0Ab.txt" decodes to a name with a line break.
        if (!nameProblem(name).isEmpty()) {
            t.failed << QStringLiteral("%1：%2").arg(fileName, nameProblem(name));
            continue;
        }
        // A clash gets a new name instead of a failure: "a.html" imported beside a snippet "a"
        // arrives as "a (2)".
        name = freeName(name);
        const Result<void> saved = save(name, *read, false);
        if (saved)
            t.done << name;
        else
            t.failed << QStringLiteral("%1：%2").arg(fileName, saved.error().message);
    }
    return t;
}

SnippetLibrary::Transfer SnippetLibrary::exportTo(const QString &folder) const
{
    Transfer t;
    if (sameFolder(folder, m_folder)) {
        t.failed << QStringLiteral("这就是片段文件夹本身，请选另一个文件夹。");
        return t;
    }
    const QDir target(folder);
    for (const SnippetEntry &e : m_entries) {
        // Read one at a time, none kept: an export of the whole library holds one text.
        const Result<QString> text = e.usable() ? readSnippetText(m_folder, e.fileName)
                                                : Result<QString>(failure(e.problem));
        if (!text) {
            t.failed << QStringLiteral("「%1」：%2").arg(e.name, text.error().message);
            continue;
        }
        QString fileName = fileNameFor(e.name);
        // The first free file name in the target is taken: "a.html" taken gives "a (2).html".
        for (int n = 2; platform::lookAtEntry(target.filePath(fileName)).kind != EntryKind::Missing;
             ++n)
            fileName = fileNameFor(QStringLiteral("%1 (%2)").arg(e.name).arg(n));
        const Result<platform::FileIdentity> written =
            platform::createNewFile(target.filePath(fileName), text->toUtf8());
        if (written)
            t.done << fileName;
        else
            t.failed << QStringLiteral("「%1」：%2").arg(e.name, written.error().message);
    }
    return t;
}
