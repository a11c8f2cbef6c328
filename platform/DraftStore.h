#pragma once

#include "Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QLockFile;

namespace platform {

// Where drafts live: $XDG_STATE_HOME/ostrelhtml, or ~/.local/state/ostrelhtml when the
// variable is unset, empty or not an absolute path (as the XDG base directory rules say).
QString draftFolder();

// Where the caret and the view were.
struct DraftPlace
{
    long caret = 0;
    long anchor = 0;
    long firstLine = 0; // the first document line in view
    bool operator==(const DraftPlace &o) const
    {
        return caret == o.caret && anchor == o.anchor && firstLine == o.firstLine;
    }
    bool operator!=(const DraftPlace &o) const { return !(*this == o); }
};

// The editor's text in the editor's own encoding (UTF-8), and its place.
struct Draft
{
    QByteArray text;
    DraftPlace place;
};

// The two files of one draft: the text alone, so that an older draft opens like any text
// file, and a small file with the caret, the anchor and the first line in view.
struct DraftFiles
{
    QString text;
    QString place;
};

// Writes a draft atomically: the text file, then its place file, each a new file renamed over
// the old entry, so a link put in a draft's place is replaced, never written through. An
// empty text removes both instead, since an empty editor has nothing to keep. Makes the
// folder (0700) when it is missing and refuses one that is a link. Touches nothing but the
// two files, so it may run on any thread.
Result<void> writeDraft(const DraftFiles &files, const Draft &draft);

class NewFileBeside;

// writeDraft for a text handed over in pieces, so that no copy of the whole text is needed:
// the text file is replaced only by commit(), which then writes the place; dropped before,
// the draft on disk stays as it was. May move between threads between calls.
class DraftWriter
{
public:
    explicit DraftWriter(const DraftFiles &files);
    ~DraftWriter();
    Result<void> append(const QByteArray &piece);
    // An empty text removes the draft, as writeDraft does.
    Result<void> commit(const DraftPlace &place);

private:
    DraftFiles m_files;
    std::unique_ptr<NewFileBeside> m_text;
    qint64 m_size = 0;
    bool m_folderMade = false;
};

// Writes the place alone, for a caret that moved while the text stayed.
Result<void> writeDraftPlace(const DraftFiles &files, const DraftPlace &place);

// Reads a draft whose text is a regular file of at most `maxSize` bytes, without following a
// link or waiting on a FIFO or a device; a missing or unreadable place file leaves caret and
// view at the start. A NUL in the text (no text the editor takes holds one; a draft of an
// older version might) comes back as U+FFFD, so the draft is kept, visibly, never skipped.
Result<Draft> readDraft(const DraftFiles &files, qint64 maxSize);

// A draft text with each NUL as U+FFFD.
QByteArray withNulsShown(QByteArray text);

// A draft on disk that no running copy holds, other than this copy's own.
struct OlderDraft
{
    DraftFiles files;
    QDateTime written;
    qint64 size = 0;
    // Its first StartBytes bytes, NULs shown as U+FFFD: enough for a list to show, however
    // large the draft.
    QByteArray start;
    static constexpr qint64 StartBytes = 4096;
};

// The drafts of every copy of the program in one folder. A running copy holds its draft with
// a lock file, so two copies never write the same draft and a starting copy never takes one
// that is in use; the lock of a copy that died (a crash, kill -9) is stale and taken over.
class DraftStore
{
public:
    // Drafts no running copy holds beyond this many, the newest first, are removed.
    static constexpr int KeptOlderDrafts = 5;

    // A draft larger than `maxSize` bytes is no draft of this program's and is never read.
    explicit DraftStore(const QString &folder = draftFolder(), qint64 maxSize = 64 << 20);
    ~DraftStore();
    DraftStore(const DraftStore &) = delete;
    DraftStore &operator=(const DraftStore &) = delete;

    // Claims the newest session draft that no running copy holds and returns it; when there
    // is none, starts a new draft and returns nothing. Then removes the older drafts beyond
    // the kept ones on a thread of its own, so that thousands of them do not delay the
    // window. Drafts kept by keepAsOlder() are never claimed: they are only offered.
    // A draft that `acceptable` refuses is passed over like an unreadable one.
    std::optional<Draft>
    claimNewest(const std::function<bool(const QByteArray &)> &acceptable = nullptr);

    // Lets go of the current draft, which stays on disk as an older draft that no start
    // claims, and starts a new one.
    void keepAsOlder();

    // Lets go of the current draft and starts a new one.
    void startNew();

    // The drafts that may be offered, the newest first: the kept ones and those of sessions
    // that no running copy holds.
    QList<OlderDraft> olderDrafts() const;

    // The files this copy writes its draft to; empty before a draft was claimed or started.
    DraftFiles files() const;
    bool hasDraft() const { return !m_id.isEmpty(); }
    QString folder() const { return m_folder; }
    qint64 maxSize() const { return m_maxSize; }

    // The removal of old drafts starts this long after claimNewest(), so that the window's
    // first frame does not share the machine with it.
    static constexpr int PruningDelayMs = 3000;
    // Waits until the removal of old drafts that claimNewest() started has finished, starting
    // it now if it is still waiting.
    void waitForPruning();

private:
    DraftFiles filesOf(const QString &id) const;
    QString lockPathOf(const QString &id) const;
    std::unique_ptr<QLockFile> tryLockOf(const QString &id, bool *heldElsewhere = nullptr) const;
    bool ensureFolder() const;
    void release();
    void startPruning();
    void stopPruning();
    bool pruningStopped();

    QString m_folder;
    qint64 m_maxSize;
    QString m_id;
    std::unique_ptr<QLockFile> m_lock;
    int m_started = 0;
    std::mutex m_pruningLock;
    std::condition_variable m_pruningStop;
    bool m_stopPruning = false; // these two under m_pruningLock
    bool m_pruneNow = false;
    std::thread m_pruning;
};

} // namespace platform
