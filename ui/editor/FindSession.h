#pragma once

#include "TextSearch.h"
#include "platform/LatestRun.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace platform {
class ScintillaEditor;
}

// One find-and-replace over the editor's text, without a window: what to search for, the
// matches counted and marked in the editor, where the selection goes next, and the
// replacements. Every search runs off the UI thread, on a copy of the text, within bounds (see
// BoundedSearch): a newer search, an edit of the text or stop() ends the one under way at once,
// and a pattern that backtracks without end or a search past its time limit is given up and
// says so in the status. At most MarkCap matches are counted and marked, in slices, so the
// window answers while they are; 下一个 and 上一个 past them search the text again.
class FindSession : public QObject
{
    Q_OBJECT

public:
    static constexpr int MatchIndicator = 10; // 8 and 9 are the checker's
    static constexpr int ScopeIndicator = 11; // the selection 在选区内 searches
    static constexpr int MarkCap = 10000;
    // From this size (bytes) on, the text is copied for a search in slices.
    static constexpr qint64 CopyInSlicesFrom = 2 * 1024 * 1024;

    explicit FindSession(platform::ScintillaEditor &editor, QObject *parent = nullptr);
    ~FindSession() override;

    // What to search for; search() looks for it.
    void setQuery(const QString &pattern, const SearchOptions &options);
    void setReplacement(const QString &replacement) { m_replacement = replacement; }

    // The selection as the range to search: a selection over lines becomes it (marked, the
    // caret at its start); a range marked before stays. Tells which.
    enum class Scope
    {
        None,
        Kept,
        Taken,
    };
    Scope takeSelectionAsScope();
    // Whether the search keeps to the marked range (在选区内), when there is one.
    void setInScope(bool inScope) { m_inScope = inScope; }
    bool hasScope() const;

    // Searches for the query; `selectNearest` selects the first match from the selection's
    // start on (the typing case), else only counts and marks.
    void search(bool selectNearest);
    // Searches again when the text changes, after a pause in typing.
    void setFollowingEdits(bool follow) { m_followEdits = follow; }
    void findNext() { go(true); }
    void findPrevious() { go(false); }
    // Replaces the selected match and goes to the next one.
    void replaceOne();
    // Replaces every match as one undo step.
    void replaceAll();
    // Ends whatever is under way, takes the marks and the range away and lets the copy go.
    void stop();

    QString status() const { return m_status; }
    bool patternUsable() const { return m_patternUsable; }
    // Matches counted (at most MarkCap), and whether there are more.
    int matchCount() const { return int(m_matches.size()); }
    bool isCapped() const { return m_capped; }
    // A search, a replacement or the marking is still under way.
    bool isBusy() const;
    // Where copying in slices starts, for a test that runs small documents through it.
    void setCopyInSlicesFrom(qint64 bytes) { m_copyInSlicesFrom = bytes; }
    // The time limit of each search, for a test of what happens past it.
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }

    // One search's result, made on the worker that ran it.
    struct Outcome
    {
        quint64 editVersion = 0;
        QByteArray bytes; // the text searched, as the editor held it
        QString text;
        qint64 scopeStart = 0, scopeEnd = 0; // bytes
        FoundMatches found;
        std::optional<ByteRange> nearest;
    };

signals:
    void statusChanged(const QString &status);

private:
    bool scope(long &start, long &end) const;
    void copySlice();
    void start(QByteArray bytes, QString text, qint64 origin);
    void applyOutcome(Outcome outcome, qint64 origin);
    void cancelSearch();
    void clearMarks();
    void markSlice();
    void releaseText();
    // Runs `action` on results of the text as it stands, searching first if needed.
    void withFreshResults(std::function<void()> action);
    bool resultsFresh() const;
    bool searching() const { return m_counting || m_copyTimer.isActive(); }
    void go(bool forward);
    // The counted matches from a byte on, and before it.
    std::optional<ByteRange> countedFrom(qint64 byte) const;
    std::optional<ByteRange> countedBefore(qint64 byte) const;
    // Past the counted matches: the text searched again on a worker, `found` run with what it
    // found (or nothing) unless the search was given up.
    void searchBeyondCount(std::function<FoundMatch(const SearchBounds &)> find,
                           std::function<void(std::optional<ByteRange>)> found);
    void replaceRange(long start, long end, const QByteArray &utf8);
    void setScopeRange(long start, long end);
    void select(const ByteRange &match, const QString &note = QString());
    int indexOfSelection() const;
    void showCount(const QString &note = QString());
    void showEnded(SearchEnd end, const QString &before = QString());
    void setStatus(const QString &text);

    platform::ScintillaEditor &m_editor;
    QString m_pattern;
    SearchOptions m_options;
    QString m_replacement;
    bool m_inScope = false;
    bool m_followEdits = false;

    QRegularExpression m_re;
    bool m_patternUsable = false;
    quint64 m_editVersion = 1;    // counts the editor's changes
    bool m_ownEdit = false;       // a replacement of ours is being made
    quint64 m_resultsVersion = 0; // the edit version the results are of
    QByteArray m_bytes;           // the text the results are of
    QString m_text;
    qint64 m_scopeStart = 0, m_scopeEnd = 0;
    std::vector<ByteRange> m_matches;
    bool m_capped = false;
    SearchEnd m_searchEnd = SearchEnd::Finished;
    QString m_status;

    platform::LatestRun m_runs;
    bool m_counting = false;         // the latest run counts the matches
    std::function<void()> m_pending; // run once the count is done
    qint64 m_copyInSlicesFrom = CopyInSlicesFrom;
    int m_timeLimitMs = SearchBounds::TimeLimitMs;

    QTimer m_busyNote; // says the search is under way, once it takes a while
    QTimer m_copyTimer;
    QByteArray m_copy;
    qint64 m_copied = 0;
    quint64 m_copyVersion = 0;
    qint64 m_copyOrigin = -1;
    QTimer m_markTimer;
    size_t m_marked = 0;
    QTimer m_refreshTimer; // re-counts when typing in the editor pauses
};
