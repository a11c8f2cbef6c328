#pragma once

#include "TextSearch.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class ScintillaEditor;
}

// 查找 / 替换: a small tool window beside the editor. Every match of what is typed in the find
// box is marked in the editor as one types, the nearest one from the selection on is selected,
// and the window says which match of how many it is. Large documents are searched off the UI
// thread on a copy of the text, and at most MarkCap matches are counted and marked, in slices,
// so typing never waits for the document.
class FindReplace : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MatchIndicator = 10; // 8 and 9 are the checker's
    static constexpr int ScopeIndicator = 11; // the selection 在选区内 searches
    static constexpr int MarkCap = 10000;
    static constexpr int HistorySize = 10;
    // From this size (bytes) on, a search runs off the UI thread.
    static constexpr qint64 BackgroundFrom = 2 * 1024 * 1024;

    FindReplace(platform::ScintillaEditor &editor, QWidget *mainWindow);
    ~FindReplace() override;

    // Shows the window with the find box focused, holding the editor's selection when that is
    // on one line; a selection over lines becomes the range 在选区内 searches. openReplace()
    // shows the 替换 row too.
    void openFind();
    void openReplace();
    // Hides the window and gives the focus back to the editor (Esc).
    void closeAndReturn();

    void findNext();
    void findPrevious();
    // Replaces the selected match and goes to the next one.
    void replaceOne();
    // Replaces every match as one undo step.
    void replaceAll();

    // What the window says under its options.
    QString status() const;
    // Matches counted (at most MarkCap), and whether there are more.
    int matchCount() const { return int(m_matches.size()); }
    bool isCapped() const { return m_capped; }
    // A search or its marking is still under way.
    bool isBusy() const;
    // Where background searching starts, for a test that runs small documents through it.
    void setBackgroundFrom(qint64 bytes) { m_backgroundFrom = bytes; }

protected:
    void hideEvent(QHideEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

public:
    // One search's result, made on whichever thread ran it.
    struct Outcome
    {
        quint64 generation = 0;
        quint64 editVersion = 0;
        QByteArray bytes; // the text searched, as the editor held it
        QString text;
        qint64 scopeStart = 0, scopeEnd = 0; // bytes
        FoundMatches found;
    };

private:
    void buildWidgets();
    void open(bool replace);
    SearchOptions options() const;
    void updateScopeOption();
    bool scope(long &start, long &end) const;

    // Searches for the find box's text; `selectNearest` selects the first match from the
    // selection's start on (the typing case), else only counts and marks.
    void search(bool selectNearest);
    // The search itself, once the text is copied; `origin` >= 0 selects the nearest match.
    void start(QByteArray bytes, QString text, qint64 origin);
    void copySlice();
    bool searching() const;
    void releaseText();
    // Drops the futures of finished searches, and `watched`, on a worker.
    void releaseFinishedSearches(QFuture<Outcome> watched);
    void applyOutcome(Outcome outcome, bool selectNearest, qint64 origin);
    void cancelSearch();
    void clearMarks();
    void markSlice();
    // Runs `action` on results of the text as it stands, searching first if needed.
    void withFreshResults(std::function<void()> action);
    bool resultsFresh() const;
    void go(bool forward);
    // The first match from a byte on, the last one before it.
    std::optional<ByteRange> firstFrom(qint64 byte) const;
    std::optional<ByteRange> lastBefore(qint64 byte) const;
    qsizetype scopeEnd16() const;
    static std::optional<ByteRange> nearestMatch(const Outcome &o, const QRegularExpression &re,
                                                 qint64 origin);
    // One replacement of ours, as one undo step; the scope follows by hand.
    void replaceRange(long start, long end, const QByteArray &utf8);
    void setScope(long start, long end);
    void select(const ByteRange &match, const QString &note = QString());
    int indexOfSelection() const;
    void showCount(const QString &note = QString());
    void setStatus(const QString &text);

    void remember(const QString &pattern);
    void loadHistory();

    platform::ScintillaEditor &m_editor;
    QPointer<QWidget> m_mainWindow;
    QComboBox *m_findBox = nullptr;
    QLabel *m_replaceLabel = nullptr;
    QLineEdit *m_replaceBox = nullptr;
    QCheckBox *m_caseSensitive = nullptr;
    QCheckBox *m_wholeWord = nullptr;
    QCheckBox *m_regex = nullptr;
    QCheckBox *m_inSelection = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QPushButton *m_replaceAllButton = nullptr;
    QLabel *m_status = nullptr;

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

    quint64 m_generation = 0;
    std::shared_ptr<std::atomic_bool> m_cancel;
    QFutureWatcher<Outcome> m_watcher;
    std::vector<QFuture<Outcome>> m_futures; // waited for at the end, cancelled ones too
    std::function<void()> m_pending;         // run once the running search is done
    qint64 m_backgroundFrom = BackgroundFrom;

    QTimer m_copyTimer;
    QByteArray m_copy;
    qint64 m_copied = 0;
    quint64 m_copyVersion = 0;
    qint64 m_copyOrigin = -1;
    QTimer m_markTimer;
    size_t m_marked = 0;
    QTimer m_refreshTimer; // re-counts when typing in the editor pauses
};
