#pragma once

#include "platform/DraftStore.h"

#include <QMutex>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <optional>

namespace platform {
class MessageBoxes;
class ScintillaEditor;
} // namespace platform

// Keeps the editor's text in a draft, so that nothing typed is lost when the window closes,
// the session ends or the program dies: written shortly after typing pauses and when the
// program ends, and restored at the next start.
//
// The writing runs on a thread of its own, so a large text never makes typing wait for the
// disk; the text goes to it in pieces of PieceBytes, each copied between two turns of the
// event loop, so no whole copy of a large text is made and none blocks the window. An edit
// between two pieces gives that draft up; the pause after the edit writes the next one.
//
// Drafts up to MaxDraftSize are kept and restored: more than a file may have to be opened
// to hold, since a paste has no limit. A longer text is not written (it could not come
// back), which the member is told as of any draft that cannot be written.
class DraftKeeper : public QObject
{
    Q_OBJECT

public:
    static constexpr int PauseMs = 1000;   // typing has paused
    static constexpr int MaxWaitMs = 1500; // typing on: so at most about 2 s are ever unwritten
    static constexpr int RetryMs = 10000;  // after a failed write
    static constexpr qint64 PieceBytes = 4 << 20;
    static constexpr qint64 MaxDraftSize = qint64(128) << 20;

    DraftKeeper(platform::ScintillaEditor &editor, platform::MessageBoxes &messageBoxes,
                const QString &folder = platform::draftFolder(), QObject *parent = nullptr);
    ~DraftKeeper() override;

    // Takes the newest session draft no running copy holds into the editor: the caret where
    // it was and in view, no selection (the first key must not replace the post), the undo
    // history empty. False when there was none. A draft that opening a file would refuse
    // (too large, no regular file) is not taken; a NUL in one comes back as U+FFFD.
    bool restore();

    // Writes the draft now unless it already holds the text. True when it holds it.
    bool flush();

    // flush() on the way out of the window: false when the text could not be kept, so that
    // closing would lose it.
    bool flushBeforeClose() { return flush(); }
    // Why the text is not kept, and where drafts go, for the question before a close.
    QString notKeptMessage() const;

    // Before the editor's text is replaced by a file: the draft so far stays on disk as an
    // older draft, offered but not restored at a start, and the new text gets a draft of its
    // own.
    void keepAsOlderDraft();

    // An older draft as the list of them shows it.
    struct Offered
    {
        platform::DraftFiles files;
        QDateTime written;
        qint64 size = 0;
        QString firstLine;
    };
    // The older drafts that could be opened, the newest first.
    QList<Offered> olderDrafts() const;
    // Puts an older draft's text into the editor as one undo step, keeping the text so far as
    // an older draft. Fails, leaving the editor as it was, when it can no longer be read.
    platform::Result<void> openOlderDraft(const platform::DraftFiles &files);

    const platform::DraftStore &store() const { return m_store; }

    // The longest wait while typing goes on; 0 writes only at pauses (the benchmark's
    // reference for what the waiting costs typing).
    void setMaxWait(int ms) { m_maxWaitMs = ms; }

private:
    struct Finished
    {
        quint64 generation;
        platform::DraftPlace place;
        platform::Result<void> result;
    };

    bool dirty() const { return m_generation != m_written; }
    platform::DraftPlace place() const;
    platform::Result<void> fitsInADraft() const;
    platform::DraftFiles files();
    void onEdited();
    void startWrite();
    void writeNextPiece();
    void dropPieces();
    void collectWrite();
    bool takeFinished();
    void settle(const Finished &finished);
    void tellUser(const QString &advice);
    void showPlace(const platform::DraftPlace &place);

    platform::ScintillaEditor &m_editor;
    platform::MessageBoxes &m_messageBoxes;
    platform::DraftStore m_store;
    QTimer m_pause;
    QTimer m_maxWait; // runs from the first edit that no write under way holds
    int m_maxWaitMs = MaxWaitMs;
    QTimer m_retry;
    QThreadPool m_writer;
    QMutex m_finishedLock;
    std::optional<Finished> m_finished; // handed from the writer thread, under the lock
    quint64 m_generation = 0;           // counts the edits
    quint64 m_written = 0;              // the edit count the draft on disk holds
    platform::DraftPlace m_writtenPlace;
    bool m_writing = false;
    // The draft being written in pieces: the edit count and place it is of, how far the
    // text has been handed over, and which write it is (a piece asked for by a write given
    // up is not written).
    std::shared_ptr<platform::DraftWriter> m_pieces;
    quint64 m_piecesGeneration = 0;
    platform::DraftPlace m_piecesPlace;
    long m_piecesDone = 0;
    quint64 m_writeId = 0;
    bool m_failing = false;
    bool m_told = false; // the user knows the draft cannot be written, while typing
    QString m_lastError;
};
