/*
 * Runs the find window's searches. The editor's bytes are copied, in timed slices when the text is
 * large. A worker converts them to QString, finds the match nearest the selection and then up to
 * MarkCap matches. The outcome returns to this object's thread, which marks the matches in slices.
 * m_runs (LatestRun) makes each new search stale its predecessor. m_editVersion, raised on every
 * edit, tells whether the held text and m_matches still belong to the editor's text. Next,
 * previous and replace go through withFreshResults, which searches first when needed and keeps the
 * action in m_pending until the outcome arrives.
 */
#include "FindSession.h"

#include "platform/ScintillaEditor.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include <algorithm>
#include <utility>

namespace {

constexpr unsigned MatchColour = 0x0080FF; // orange, 0x00BBGGRR
constexpr unsigned ScopeColour = 0xE0A040; // light blue
// Also the length of each copy slice in copySlice.
constexpr int MarkSliceMs = 5;
constexpr int RefreshPauseMs = 300;
// A search that answers sooner shows no "under way" in between, so the status does not flicker.
constexpr int BusyNoteMs = 150;

// A scope end at or past the last byte maps to the whole text's UTF-16 length, so no offset beyond
// the bytes is converted.
qsizetype scopeEnd16(const QByteArray &bytes, const QString &text, qint64 scopeEnd)
{
    return scopeEnd >= bytes.size() ? text.size() : utf16OffsetOf(bytes, scopeEnd);
}

// The first match from a byte on (from a character's start), as a byte range.
std::optional<ByteRange> firstAt(const QByteArray &bytes, const QString &text,
                                 const QRegularExpression &re, qint64 byte, qint64 scopeEnd,
                                 const SearchBounds &bounds, SearchEnd *end)
{
    // Skips UTF-8 continuation bytes (10xxxxxx): a start at byte 1 of a three-byte character at
    // bytes 0..2 moves to byte 3.
    while (byte < bytes.size() && (bytes.at(byte) & 0xC0) == 0x80)
        ++byte;
    const qsizetype at16 = utf16OffsetOf(bytes, byte);
    const QRegularExpressionMatch m =
        firstMatchFrom(text, re, at16, scopeEnd16(bytes, text, scopeEnd), bounds, end);
    if (!m.hasMatch())
        return std::nullopt;
    // Match offsets are UTF-16; the walk turns them back into bytes, starting from the known pair
    // (at16, byte).
    Utf8Walk walk(text, at16, byte);
    const qint64 start = walk.byteAt(m.capturedStart());
    return ByteRange{start, walk.byteAt(m.capturedEnd()) - start};
}

// One search, on whichever thread runs it: the text as QString, the nearest match from
// `origin` on (wrapping round to the scope's start) and every match up to the cap.
FindSession::Outcome runSearch(FindSession::Outcome o, const QRegularExpression &re, qint64 origin,
                               const SearchBounds &bounds,
                               const std::function<void(const ByteRange &)> &nearestFound)
{
    // A null text means the caller had no converted copy, so the conversion happens here, on the
    // worker.
    if (o.text.isNull())
        o.text = QString::fromUtf8(o.bytes);
    // An origin of -1 means no nearest match is wanted, only the count.
    if (origin >= 0) {
        SearchEnd end = SearchEnd::Finished;
        // A caret before the scope starts the search at the scope's start: origin 10 with
        // scopeStart 50 searches from 50.
        o.nearest =
            firstAt(o.bytes, o.text, re, std::max(origin, o.scopeStart), o.scopeEnd, bounds, &end);
        // It wraps round only when the first pass finished without a match, not when it was
        // stopped or ran out of time or steps.
        if (!o.nearest && end == SearchEnd::Finished)
            o.nearest = firstAt(o.bytes, o.text, re, o.scopeStart, o.scopeEnd, bounds, &end);
        // The nearest match is handed over before counting starts, so it is selected while a long
        // count runs.
        if (o.nearest)
            nearestFound(*o.nearest);
    }
    const qsizetype from = utf16OffsetOf(o.bytes, o.scopeStart);
    // The scope's start is passed as the byte base, so the ranges found are byte positions in the
    // whole text.
    o.found = findMatches(o.text, re, from, scopeEnd16(o.bytes, o.text, o.scopeEnd), o.scopeStart,
                          FindSession::MarkCap, bounds);
    return o;
}

// index is -1 when the selection is not a counted match. For example, index 2 of 5 uncapped gives
// "第 3 处，共 5 处", and a capped count says "超过".
QString countText(int index, int count, bool capped)
{
    if (count == 0 && !capped)
        return QStringLiteral("找不到");
    if (capped) {
        return index >= 0 ? QStringLiteral("第 %1 处，共超过 %2 处").arg(index + 1).arg(count)
                          : QStringLiteral("超过 %1 处").arg(count);
    }
    return index >= 0 ? QStringLiteral("第 %1 处，共 %2 处").arg(index + 1).arg(count)
                      : QStringLiteral("共 %1 处").arg(count);
}

QString endText(SearchEnd end, int timeLimitMs)
{
    switch (end) {
    case SearchEnd::TooManySteps:
        return QStringLiteral("正则表达式回溯过多，已放弃查找");
    case SearchEnd::OutOfTime:
        // The limit is shown in seconds: 2500 ms reads as 2.5.
        return QStringLiteral("查找超过 %1 秒，已放弃").arg(timeLimitMs / 1000.0);
    case SearchEnd::Finished:
    case SearchEnd::Stopped:
        break;
    }
    return QString();
}

} // namespace

FindSession::FindSession(platform::ScintillaEditor &editor, QObject *parent)
    : QObject(parent), m_editor(editor)
{
    m_editor.setBoxIndicator(MatchIndicator, MatchColour, 70, 200);
    m_editor.setBoxIndicator(ScopeIndicator, ScopeColour, 40, 0);

    // The "under way" note appears only when a search still runs after BusyNoteMs.
    m_busyNote.setSingleShot(true);
    m_busyNote.setInterval(BusyNoteMs);
    connect(&m_busyNote, &QTimer::timeout, this, [this] {
        if (m_runs.isRunning())
            setStatus(QStringLiteral("正在查找…"));
    });
    // With interval 0, the mark and copy timers run one slice on each pass of the event loop.
    m_markTimer.setInterval(0);
    connect(&m_markTimer, &QTimer::timeout, this, &FindSession::markSlice);
    m_copyTimer.setInterval(0);
    connect(&m_copyTimer, &QTimer::timeout, this, &FindSession::copySlice);
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(RefreshPauseMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { search(false); });
    connect(&m_editor, &platform::ScintillaEditor::textEdited, this, [this] {
        // Raised on every edit, the session's own included, so held results are stale after a
        // replacement too.
        ++m_editVersion;
        // The session's own replacements neither cancel nor schedule a refresh; the next action
        // finds the results stale and searches again.
        if (m_ownEdit)
            return;
        // Whatever is under way is of the old text: it ends now, not when it would finish.
        if (m_runs.isRunning())
            cancelSearch();
        // Restarting the single-shot timer searches RefreshPauseMs after the last edit, with
        // search(false) so the selection is not moved.
        if (m_followEdits)
            m_refreshTimer.start();
    });
}

// A search under way sees its stop flag (m_runs) and ends on its worker; nothing waits for it.
FindSession::~FindSession() = default;

void FindSession::setQuery(const QString &pattern, const SearchOptions &options)
{
    m_pattern = pattern;
    m_options = options;
}

FindSession::Scope FindSession::takeSelectionAsScope()
{
    const long start = m_editor.selectionStart();
    const long end = m_editor.selectionEnd();
    if (m_editor.lineFromPosition(start) != m_editor.lineFromPosition(end)) {
        setScopeRange(start, end);
        m_inScope = true;
        // The search starts at the scope's start, not inside the selection.
        m_editor.setCaretPosition(start);
        return Scope::Taken;
    }
    if (hasScope())
        return Scope::Kept;
    m_inScope = false;
    return Scope::None;
}

// True whenever a scope is marked, whether or not 在选区内 is on.
bool FindSession::hasScope() const
{
    long s = 0, e = 0;
    return m_editor.firstIndicatorRun(ScopeIndicator, s, e);
}

// Reports a scope only while 在选区内 is on, so an unchecked box searches the whole text.
bool FindSession::scope(long &start, long &end) const
{
    return m_inScope && m_editor.firstIndicatorRun(ScopeIndicator, start, end);
}

void FindSession::stop()
{
    cancelSearch();
    m_followEdits = false;
    m_refreshTimer.stop();
    clearMarks();
    m_editor.clearIndicator(ScopeIndicator);
    m_matches.clear();
    releaseText();
    // With m_bytes released as well, the next search takes a new copy of the text.
    m_resultsVersion = 0;
}

void FindSession::setStatus(const QString &text)
{
    // Stopping the timer keeps a late "正在查找…" from covering the answer. An unchanged status emits
    // nothing.
    m_busyNote.stop();
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged(m_status);
}

bool FindSession::isBusy() const
{
    return m_runs.isRunning() || m_copyTimer.isActive() || m_markTimer.isActive();
}

void FindSession::cancelSearch()
{
    // Advancing the run makes a search under way stale, and m_pending drops any action waiting for
    // its result.
    m_runs.advance();
    m_counting = false;
    m_pending = nullptr;
    m_busyNote.stop();
    m_markTimer.stop();
    m_copyTimer.stop();
}

void FindSession::clearMarks()
{
    m_markTimer.stop();
    m_editor.clearIndicator(MatchIndicator);
    m_marked = 0;
}

// The clock is checked every 64 matches. With 10,000 matches, a slice stops at the first multiple
// of 64 reached after 5 ms, and the timer continues from m_marked.
void FindSession::markSlice()
{
    // Marks in slices of a few milliseconds, so the window answers between them.
    QElapsedTimer clock;
    clock.start();
    while (m_marked < m_matches.size()) {
        const ByteRange &m = m_matches[m_marked++];
        m_editor.fillIndicator(MatchIndicator, long(m.start), long(m.length));
        if ((m_marked & 63) == 0 && clock.elapsed() >= MarkSliceMs)
            return;
    }
    m_markTimer.stop();
}

// Resets the previous search's state first, so an empty pattern or a compile error leaves no old
// marks or count. The error's message becomes the status.
void FindSession::search(bool selectNearest)
{
    cancelSearch();
    m_refreshTimer.stop();
    clearMarks();
    m_matches.clear();
    m_capped = false;
    m_searchEnd = SearchEnd::Finished;
    m_patternUsable = false;
    if (m_pattern.isEmpty()) {
        setStatus(QString());
        return;
    }
    platform::Result<QRegularExpression> compiled = compileSearch(m_pattern, m_options);
    if (!compiled) {
        setStatus(compiled.error().message);
        return;
    }
    m_re = *compiled;
    m_patternUsable = true;

    // The selection's start when the nearest match is to be selected, -1 otherwise.
    const qint64 origin = selectNearest ? m_editor.selectionStart() : -1;
    // Typing in the find box changes no text: the copy the last search took serves again.
    if (m_resultsVersion == m_editVersion && !m_bytes.isNull())
        return start(m_bytes, m_text, origin);
    // Below the threshold, the text is copied in one call and the worker converts it.
    if (m_editor.length() < m_copyInSlicesFrom)
        return start(m_editor.rawText(), QString(), origin);
    // A large text is copied in slices, so the window answers while it is taken.
    setStatus(QStringLiteral("正在查找…"));
    m_copy = QByteArray();
    m_copyOrigin = origin;
    m_copyVersion = 0;
    // copySlice takes over from here; m_copyVersion 0 makes its first slice allocate the buffer.
    m_copyTimer.start();
}

void FindSession::copySlice()
{
    // 256 KiB per editor call, repeated until the slice's 5 ms are used.
    constexpr long Chunk = 256 * 1024;
    // Any version other than the one the buffer was started at discards it and starts again from
    // byte 0.
    if (m_copyVersion != m_editVersion) {
        // Started, or the text changed under the copy: from the start.
        m_copyVersion = m_editVersion;
        // The old buffer is moved into a pool task, so freeing it does not hold up this thread.
        QThreadPool::globalInstance()->start([old = std::exchange(m_copy, QByteArray())] {});
        // Left uninitialized because the slices fill every byte before the buffer is used.
        m_copy = QByteArray(m_editor.length(), Qt::Uninitialized);
        m_copied = 0;
    }
    QElapsedTimer clock;
    clock.start();
    while (m_copied < m_copy.size() && clock.elapsed() < MarkSliceMs) {
        const long n = std::min<long>(Chunk, long(m_copy.size() - m_copied));
        m_editor.copyRawTextRange(long(m_copied), n, m_copy.data() + m_copied);
        m_copied += n;
    }
    if (m_copied < m_copy.size())
        return;
    m_copyTimer.stop();
    // The finished copy moves into the search with the origin search() stored.
    start(std::exchange(m_copy, QByteArray()), QString(), m_copyOrigin);
}

void FindSession::start(QByteArray bytes, QString text, qint64 origin)
{
    Outcome request;
    request.editVersion = m_editVersion;
    request.bytes = std::move(bytes);
    request.text = std::move(text);
    long start = 0, end = 0;
    // A scope is used only while 在选区内 is on and a scope is marked; otherwise the range is the
    // whole text.
    if (scope(start, end)) {
        request.scopeStart = start;
        request.scopeEnd = end;
    } else {
        request.scopeEnd = request.bytes.size();
    }
    // A large text shows "正在查找…" at once; a small one only if it is still running after
    // BusyNoteMs.
    if (request.bytes.size() >= m_copyInSlicesFrom)
        setStatus(QStringLiteral("正在查找…"));
    else
        m_busyNote.start();
    m_runs.start(
        this,
        [this, request = std::move(request), re = m_re, origin,
         limit = m_timeLimitMs](const platform::LatestRun::Run &run) mutable {
            SearchBounds b;
            // The run's stop flag and the deadline bound this search's steps and time.
            b.stop = run.stop.get();
            b.deadline = QDeadlineTimer(limit);
            // The nearest match is selected as soon as it is found, before the count.
            const auto nearestFound = [this, &run, origin](const ByteRange &nearest) {
                // The selection is handed back through LatestRun::post, because the editor is
                // touched only on this object's thread.
                platform::LatestRun::post(this, run, [this, nearest] {
                    m_editor.selectAndShow(long(nearest.start), long(nearest.end()));
                    setStatus(QStringLiteral("正在计数…"));
                });
            };
            return runSearch(std::move(request), re, origin, b, nearestFound);
        },
        [this, origin](Outcome outcome) { applyOutcome(std::move(outcome), origin); });
    m_counting = true;
}

// Keeps the searched copy as m_bytes and m_text, so typing in the find box reuses it, and next,
// previous and replace read it. The first mark slice runs now; the timer does the rest. The
// nearest match is selected again, because an edit may have moved the selection since
// nearestFound.
void FindSession::applyOutcome(Outcome o, qint64 origin)
{
    m_counting = false;
    // The previous copies go to a worker before the new ones replace them.
    releaseText();
    m_bytes = std::move(o.bytes);
    m_text = std::move(o.text);
    m_resultsVersion = o.editVersion;
    m_scopeStart = o.scopeStart;
    m_scopeEnd = o.scopeEnd;
    m_matches = std::move(o.found.ranges);
    m_capped = o.found.capped;
    m_searchEnd = o.found.end;
    clearMarks();
    markSlice();
    if (m_marked < m_matches.size())
        m_markTimer.start();
    if (origin >= 0 && o.nearest)
        m_editor.selectAndShow(long(o.nearest->start), long(o.nearest->end()));
    showCount();
    // Moved out before it runs, because the action may search again and set a new m_pending.
    if (m_pending) {
        std::function<void()> pending = std::move(m_pending);
        m_pending = nullptr;
        withFreshResults(std::move(pending));
    }
}

// Relies on m_matches being in text order. With starts [4, 10, 20], byte 10 gives the match at 10,
// byte 11 the one at 20, and byte 21 none.
std::optional<ByteRange> FindSession::countedFrom(qint64 byte) const
{
    const auto it = std::lower_bound(m_matches.begin(), m_matches.end(), byte,
                                     [](const ByteRange &m, qint64 b) { return m.start < b; });
    if (it != m_matches.end())
        return *it;
    return std::nullopt;
}

// The last counted match starting before `byte`: with starts [4, 10, 20], byte 10 gives 4 and byte
// 4 none.
std::optional<ByteRange> FindSession::countedBefore(qint64 byte) const
{
    const auto it = std::lower_bound(m_matches.begin(), m_matches.end(), byte,
                                     [](const ByteRange &m, qint64 b) { return m.start < b; });
    if (it == m_matches.begin())
        return std::nullopt;
    return *(it - 1);
}

void FindSession::releaseText()
{
    // Freeing hundreds of megabytes takes the system a while: a worker does it.
    QThreadPool::globalInstance()->start(
        [bytes = std::exchange(m_bytes, QByteArray()), text = std::exchange(m_text, QString())] {});
}

bool FindSession::resultsFresh() const
{
    return !searching() && m_patternUsable && m_resultsVersion == m_editVersion;
}

// Does nothing without a usable pattern. Stale results start search(false), which leaves the
// selection alone. While a search runs, the action waits in m_pending and replaces any action
// already there, so only the latest one runs.
void FindSession::withFreshResults(std::function<void()> action)
{
    if (!m_patternUsable)
        return;
    if (!resultsFresh() && !searching())
        search(false);
    if (searching()) {
        m_pending = std::move(action);
        return;
    }
    action();
}

// Runs `find` on a worker within the usual bounds. A search that ends early shows the capped count
// with its reason; otherwise `found` gets the range on this object's thread.
void FindSession::searchBeyondCount(std::function<FoundMatch(const SearchBounds &)> find,
                                    std::function<void(std::optional<ByteRange>)> found)
{
    m_busyNote.start();
    m_runs.start(
        this,
        [find = std::move(find), limit = m_timeLimitMs](const platform::LatestRun::Run &run) {
            SearchBounds b;
            b.stop = run.stop.get();
            b.deadline = QDeadlineTimer(limit);
            return find(b);
        },
        [this, found = std::move(found)](FoundMatch beyond) {
            if (beyond.end != SearchEnd::Finished)
                return showEnded(beyond.end, countText(indexOfSelection(), matchCount(), true));
            found(beyond.range);
        });
}

void FindSession::go(bool forward)
{
    withFreshResults([this, forward] {
        const long selStart = m_editor.selectionStart();
        const long selEnd = m_editor.selectionEnd();
        // The text, the pattern and the scope as the worker sees them; shared, not copied.
        const QByteArray bytes = m_bytes;
        const QString text = m_text;
        const QRegularExpression re = m_re;
        const qint64 scopeEnd = m_scopeEnd;
        if (forward) {
            std::optional<ByteRange> m = countedFrom(selEnd);
            // An empty match that is the selection already: the one after it.
            if (m && m->start == selStart && m->end() == selEnd)
                m = countedFrom(selEnd + 1);
            if (m)
                return select(*m);
            const auto wrap = [this] {
                if (const std::optional<ByteRange> first = countedFrom(m_scopeStart))
                    return select(*first, QStringLiteral("已从头开始"));
                showCount();
            };
            // Uncapped, every match is counted, so having none after the selection means wrapping
            // round.
            if (!m_capped)
                return wrap();
            // Past the counted matches: searched for in the text itself.
            return searchBeyondCount(
                [=](const SearchBounds &b) {
                    FoundMatch next;
                    next.range = firstAt(bytes, text, re, selEnd, scopeEnd, b, &next.end);
                    if (next.range && next.range->start == selStart && next.range->end() == selEnd)
                        next.range = firstAt(bytes, text, re, selEnd + 1, scopeEnd, b, &next.end);
                    return next;
                },
                [this, wrap](std::optional<ByteRange> next) {
                    if (next)
                        return select(*next);
                    wrap();
                });
        }
        // The last counted match; past it, matches are known only when the count was capped.
        const std::optional<ByteRange> last =
            m_matches.empty() ? std::nullopt : std::optional<ByteRange>(m_matches.back());
        // The last match before `byte`, searched for past the counted ones when there are more.
        const auto before = [=](qint64 byte, const QString &note) {
            // The counted list answers when it holds everything, when it is empty, or when `byte`
            // lies within it.
            if (!m_capped || !last || byte <= last->start) {
                if (const std::optional<ByteRange> m = countedBefore(byte))
                    return select(*m, note), true;
                return false;
            }
            // Otherwise the last match between the last counted match's end and `byte` is searched
            // for on a worker; if none is found, the last counted match is selected.
            searchBeyondCount(
                [=](const SearchBounds &b) {
                    const qsizetype from16 = utf16OffsetOf(bytes, last->end());
                    const qsizetype to16 =
                        std::min(scopeEnd16(bytes, text, scopeEnd), utf16OffsetOf(bytes, byte));
                    return lastMatchIn(text, re, from16, to16, last->end(), b);
                },
                [this, last, note](std::optional<ByteRange> m) { select(m ? *m : *last, note); });
            return true;
        };
        if (before(selStart, QString()))
            return;
        // scopeEnd + 1 so that a match starting right at the scope's end, such as an empty one,
        // still counts when wrapping to the end.
        if (before(scopeEnd + 1, QStringLiteral("已从末尾开始")))
            return;
        showCount();
    });
}

void FindSession::select(const ByteRange &match, const QString &note)
{
    m_editor.selectAndShow(long(match.start), long(match.end()));
    showCount(note);
}

// -1 unless the selection is exactly a counted match, by start and end.
int FindSession::indexOfSelection() const
{
    const long selStart = m_editor.selectionStart();
    const long selEnd = m_editor.selectionEnd();
    const auto it = std::lower_bound(m_matches.begin(), m_matches.end(), qint64(selStart),
                                     [](const ByteRange &m, qint64 b) { return m.start < b; });
    if (it != m_matches.end() && it->start == selStart && it->end() == selEnd)
        return int(it - m_matches.begin());
    return -1;
}

void FindSession::showCount(const QString &note)
{
    const QString count = countText(indexOfSelection(), int(m_matches.size()), m_capped);
    // When the count ended early, the reason is shown, after the count if any matches were found.
    if (m_searchEnd == SearchEnd::TooManySteps || m_searchEnd == SearchEnd::OutOfTime)
        return showEnded(m_searchEnd, m_matches.empty() ? QString() : count);
    // A full-width space separates the count from the note.
    setStatus(note.isEmpty() ? count : count + QStringLiteral("　") + note);
}

void FindSession::showEnded(SearchEnd end, const QString &before)
{
    const QString why = endText(end, m_timeLimitMs);
    setStatus(before.isEmpty() ? why : before + QStringLiteral("　") + why);
}

void FindSession::replaceOne()
{
    withFreshResults([this] {
        const long selStart = m_editor.selectionStart();
        const long selEnd = m_editor.selectionEnd();
        // Reading m_bytes here is valid because withFreshResults runs this only while the results
        // belong to the current text.
        const qsizetype at16 = utf16OffsetOf(m_bytes, selStart);
        // One place only, so held to the step limit and no more.
        const QRegularExpressionMatch m =
            m_re.match(m_text, at16, QRegularExpression::NormalMatch,
                       QRegularExpression::AnchorAtOffsetMatchOption |
                           QRegularExpression::DontCheckSubjectStringMatchOption);
        // Only a selection that is a match is replaced; otherwise this finds the next one.
        if (m.hasMatch() && Utf8Walk(m_text, at16, selStart).byteAt(m.capturedEnd()) == selEnd) {
            // With regular expressions on, the replacement is expanded from the match's captures.
            const QByteArray utf8 = expandReplacement(m_replacement, m, m_options.regex).toUtf8();
            long scopeStart = 0, scopeEnd = 0;
            const bool scoped = scope(scopeStart, scopeEnd);
            replaceRange(selStart, selEnd, utf8);
            if (scoped)
                setScopeRange(scopeStart, scopeEnd + utf8.size() - (selEnd - selStart));
            const long after = selStart + long(utf8.size());
            // The caret after the inserted text makes go(true) look for the next match, not match
            // the replacement. The edit staled the results, so go() searches first.
            m_editor.setSelection(after, after);
        }
        go(true);
    });
}

// m_ownEdit keeps textEdited from cancelling or scheduling a refresh, and the undo action makes
// the replacement one step.
void FindSession::replaceRange(long start, long end, const QByteArray &utf8)
{
    m_ownEdit = true;
    m_editor.beginUndoAction();
    m_editor.replaceRangeRaw(start, end, utf8);
    m_editor.endUndoAction();
    m_ownEdit = false;
}

void FindSession::setScopeRange(long start, long end)
{
    // Clearing first leaves a single scope run for firstIndicatorRun to find.
    m_editor.clearIndicator(ScopeIndicator);
    m_editor.fillIndicator(ScopeIndicator, start, end - start);
}

void FindSession::replaceAll()
{
    if (!m_patternUsable)
        return;
    cancelSearch();
    // The copy the results are of serves when the text has not changed since.
    const bool fresh = m_resultsVersion == m_editVersion && !m_bytes.isNull();
    QByteArray bytes = fresh ? m_bytes : m_editor.rawText();
    QString text = fresh ? m_text : QString();
    long scopeStart = 0, scopeEnd = 0;
    const bool scoped = scope(scopeStart, scopeEnd);
    // What is marked and counted is of the text before.
    clearMarks();
    m_matches.clear();
    m_capped = false;
    m_searchEnd = SearchEnd::Finished;
    m_busyNote.start();
    m_runs.start(
        this,
        [bytes = std::move(bytes), text = std::move(text), re = m_re, replacement = m_replacement,
         regex = m_options.regex, scoped, scopeStart, scopeEnd,
         limit = m_timeLimitMs](const platform::LatestRun::Run &run) mutable {
            if (text.isNull())
                text = QString::fromUtf8(bytes);
            SearchBounds b;
            b.stop = run.stop.get();
            b.deadline = QDeadlineTimer(limit);
            const qsizetype from = scoped ? utf16OffsetOf(bytes, scopeStart) : 0;
            const qsizetype to = scoped ? utf16OffsetOf(bytes, scopeEnd) : text.size();
            // The worker builds one byte range start..end with its replaced content, plus the
            // count of matches it holds.
            Replacement r = replaceMatches(bytes, text, re, replacement, regex, from, to, b);
            // The copies go here, on the worker, not with the result.
            bytes = QByteArray();
            text = QString();
            return r;
        },
        [this, scoped, scopeStart, scopeEnd](Replacement r) {
            // A search that ended early replaces nothing and says why.
            if (r.searchEnd != SearchEnd::Finished)
                return showEnded(r.searchEnd, QStringLiteral("未替换"));
            if (r.count == 0)
                return setStatus(QStringLiteral("找不到"));
            // The whole changed range in one replacement, one undo step, however many matches.
            replaceRange(long(r.start), long(r.end), r.utf8);
            if (scoped)
                setScopeRange(scopeStart, scopeEnd + long(r.utf8.size() - (r.end - r.start)));
            m_editor.setSelection(long(r.start), long(r.start));
            m_editor.ensureCaretVisible();
            setStatus(QStringLiteral("已替换 %1 处").arg(r.count));
            // The replacement bytes are freed on a pool thread.
            QThreadPool::globalInstance()->start([old = std::move(r.utf8)] {});
        });
}
