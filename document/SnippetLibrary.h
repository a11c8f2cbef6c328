#pragma once

#include "platform/FileEntries.h"
#include "platform/Result.h"

#include <QCache>
#include <QList>
#include <QString>
#include <QStringList>

// 我的片段 on disk: one plain UTF-8 file per snippet in one folder, named after the snippet,
// so members share snippets by copying files; their order in a small hidden index file. Files
// put there by hand appear after the ordered ones. A file that cannot be used (not UTF-8, too
// large, not a regular file) is listed with the reason and never written over unasked.
//
// Names become file names by writing the characters that a file name cannot hold (or that
// would hide it) as %XX, the same for '%' itself, and adding ".html"; file names map back by
// dropping ".html", ".htm" or ".txt" and decoding %XX.
//
// Listing the folder reads no snippet: a file's text is read when it is shown, inserted,
// searched or exported, and only small texts are kept (up to KeptTextBytes in all), so a
// library of hundreds of large files costs the memory of the few in use.
struct SnippetEntry
{
    QString name;
    QString fileName; // in the library's folder
    qint64 size = 0;
    // Why the file cannot be used, in Chinese; empty when it can, as far as is known: the
    // kind and size of the file from the listing, its bytes once they were read.
    QString problem;
    bool usable() const { return problem.isEmpty(); }
};

class SnippetLibrary
{
public:
    static constexpr qint64 MaxSnippetBytes = 1024 * 1024;
    // The texts kept after reading, in characters; the rest are read again when needed.
    static constexpr qint64 KeptTextBytes = 4 * 1024 * 1024;
    static constexpr qint64 KeptTextSize = 64 * 1024; // a larger text is never kept
    static constexpr int MaxNameLength = 80;
    // The index of the order, hidden so that copying "*.html" leaves it behind.
    static QString indexFileName() { return QStringLiteral(".index"); }

    // $XDG_DATA_HOME/ostrelhtml/snippets (~/.local/share/ostrelhtml/snippets by default).
    static QString defaultFolder();

    // A folder other than the default one was chosen and is used wherever it is; the default
    // one is refused when it leads (through a link) outside the home and data folders.
    explicit SnippetLibrary(const QString &folder = defaultFolder());

    QString folder() const { return m_folder; }

    // Reads the folder afresh. The first use (no index yet) makes the folder and copies the
    // starting templates into it, once: a member who deletes them does not get them back.
    platform::Result<void> reload();

    const QList<SnippetEntry> &entries() const { return m_entries; }
    int indexOf(const QString &name) const;

    // The text of the snippet at `index`, read now unless kept. A file found unusable fails
    // with the reason, which its entry keeps from then on.
    platform::Result<QString> text(int index);
    // Whether the snippet's name or text holds `words`, ignoring case (in a text too large
    // to keep, the case of ASCII letters only). An unusable text holds nothing.
    bool matches(int index, const QString &words);
    // Whether `name` is taken: by a snippet, or by any file the name's file would replace.
    bool isNameTaken(const QString &name) const;

    // Why a name typed for a snippet cannot be taken, or an empty string when it can.
    static QString nameProblem(const QString &name);
    static QString fileNameFor(const QString &name);
    static QString nameFromFileName(const QString &fileName);

    // Saves `text` under `name`, atomically. Without `replace` it fails as NameTaken when the
    // library or the folder has anything of that name; with it, the snippet's file is
    // replaced in its place in the order. A new snippet goes last.
    platform::Result<void> save(const QString &name, const QString &text, bool replace);
    platform::Result<void> rename(int index, const QString &newName);
    platform::Result<void> move(int index, int delta);

    // A deleted snippet's file, put aside (not yet gone) so that restore() brings it back
    // exactly as it was; discard() deletes it for good.
    struct Removed
    {
        SnippetEntry entry;
        int position = -1;
        QString asidePath;
    };
    platform::Result<Removed> remove(int index);
    platform::Result<void> restore(const Removed &removed);
    static void discard(const Removed &removed);

    // What an import or export did: the names done, and a Chinese line for each file that
    // could not be.
    struct Transfer
    {
        QStringList done;
        QStringList failed;
    };
    // Takes every .html, .htm and .txt file of `folder` in as a new snippet; a name that is
    // taken gets a number ("名称 (2)").
    Transfer importFrom(const QString &folder);
    // Writes every usable snippet into `folder` as a new file, never over one that is there:
    // a name that is taken gets a number.
    Transfer exportTo(const QString &folder) const;

private:
    platform::Result<void> checkPlace() const;
    platform::Result<void> ensureFolder() const;
    platform::Result<void> writeIndex() const;
    QString pathOf(const QString &fileName) const;
    QString freeName(const QString &name) const;
    void installStartingTemplates();

    QString m_folder;
    bool m_chosen = false;
    QList<SnippetEntry> m_entries;
    QCache<QString, QString> m_texts{int(KeptTextBytes)}; // by file name, cost in characters
};
