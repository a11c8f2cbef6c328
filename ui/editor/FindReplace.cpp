#include "FindReplace.h"

#include "platform/ScintillaEditor.h"
#include "platform/Settings.h"
#include "ui/design/ToolWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

constexpr unsigned MatchColour = 0x0080FF; // orange, 0x00BBGGRR
constexpr unsigned ScopeColour = 0xE0A040; // light blue
constexpr int MarkSliceMs = 5;
constexpr int RefreshPauseMs = 300;

// One search, on whichever thread runs it: the text as QString, its range to search and every
// match in it up to the cap.
FindReplace::Outcome runSearch(FindReplace::Outcome o, const QRegularExpression &re,
                               const std::atomic_bool *cancelled)
{
    if (o.text.isNull())
        o.text = QString::fromUtf8(o.bytes);
    const qsizetype from = utf16OffsetOf(o.bytes, o.scopeStart);
    const qsizetype to =
        o.scopeEnd >= o.bytes.size() ? o.text.size() : utf16OffsetOf(o.bytes, o.scopeEnd);
    o.found = findMatches(o.text, re, from, to, o.scopeStart, FindReplace::MarkCap, cancelled);
    return o;
}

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

} // namespace

FindReplace::FindReplace(platform::ScintillaEditor &editor, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool), m_editor(editor), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("查找窗口"));
    buildWidgets();
    // Its keys are commands (ui/design/Commands.h) that the main window gives it.
    if (mainWindow)
        ToolWindows::of(*mainWindow).add(*this, QStringLiteral("find"));
    loadHistory();
    m_editor.setBoxIndicator(MatchIndicator, MatchColour, 70, 200);
    m_editor.setBoxIndicator(ScopeIndicator, ScopeColour, 40, 0);

    m_markTimer.setInterval(0);
    connect(&m_markTimer, &QTimer::timeout, this, &FindReplace::markSlice);
    m_copyTimer.setInterval(0);
    connect(&m_copyTimer, &QTimer::timeout, this, &FindReplace::copySlice);
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(RefreshPauseMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { search(false); });
    connect(&m_editor, &platform::ScintillaEditor::textEdited, this, [this] {
        ++m_editVersion;
        if (!m_ownEdit && isVisible())
            m_refreshTimer.start();
    });
    // The result stays shared with its future, which a worker drops (releaseFinishedSearches).
    connect(&m_watcher, &QFutureWatcher<Outcome>::finished, this, [this] {
        Outcome outcome = m_watcher.result();
        if (outcome.generation == m_generation)
            applyOutcome(std::move(outcome), false, -1);
    });
}

FindReplace::~FindReplace()
{
    cancelSearch();
    for (QFuture<Outcome> &f : m_futures)
        f.waitForFinished();
}

void FindReplace::buildWidgets()
{
    auto *findLabel = new QLabel(QStringLiteral("查找内容(&N)："), this);
    m_findBox = new QComboBox(this);
    m_findBox->setObjectName(QStringLiteral("查找内容"));
    m_findBox->setAccessibleName(QStringLiteral("查找内容"));
    m_findBox->setEditable(true);
    m_findBox->setInsertPolicy(QComboBox::NoInsert);
    m_findBox->setMaxCount(HistorySize);
    // An inline completion from the history would change what is being typed and searched.
    m_findBox->setCompleter(nullptr);
    m_findBox->setMinimumWidth(280);
    findLabel->setBuddy(m_findBox);

    m_replaceLabel = new QLabel(QStringLiteral("替换为(&P)："), this);
    m_replaceBox = new QLineEdit(this);
    m_replaceBox->setObjectName(QStringLiteral("替换为"));
    m_replaceBox->setAccessibleName(QStringLiteral("替换为"));
    m_replaceLabel->setBuddy(m_replaceBox);

    auto option = [this](const char *name, const char *caption) {
        auto *box = new QCheckBox(QString::fromUtf8(caption), this);
        box->setObjectName(QString::fromUtf8(name));
        box->setAccessibleName(QString::fromUtf8(name));
        connect(box, &QCheckBox::toggled, this, [this] { search(true); });
        return box;
    };
    m_caseSensitive = option("区分大小写", "区分大小写(&C)");
    m_wholeWord = option("全字匹配", "全字匹配(&W)");
    m_regex = option("正则表达式", "正则表达式(&E)");
    m_inSelection = option("在选区内", "在选区内(&L)");
    m_inSelection->setEnabled(false);

    auto button = [this](const char *name, const char *caption, void (FindReplace::*slot)()) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setAccessibleName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    QPushButton *next = button("下一个", "下一个(&F)", &FindReplace::findNext);
    QPushButton *previous = button("上一个", "上一个(&B)", &FindReplace::findPrevious);
    m_replaceButton = button("替换", "替换(&R)", &FindReplace::replaceOne);
    m_replaceAllButton = button("全部替换", "全部替换(&A)", &FindReplace::replaceAll);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("查找结果"));
    m_status->setAccessibleName(QStringLiteral("查找结果"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *grid = new QGridLayout(this);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_findBox, 0, 1);
    grid->addWidget(next, 0, 2);
    grid->addWidget(previous, 0, 3);
    grid->addWidget(m_replaceLabel, 1, 0);
    grid->addWidget(m_replaceBox, 1, 1);
    grid->addWidget(m_replaceButton, 1, 2);
    grid->addWidget(m_replaceAllButton, 1, 3);
    auto *options = new QHBoxLayout;
    for (QCheckBox *box : {m_caseSensitive, m_wholeWord, m_regex, m_inSelection})
        options->addWidget(box);
    options->addStretch();
    grid->addLayout(options, 2, 0, 1, 4);
    grid->addWidget(m_status, 3, 0, 1, 4);
    grid->setColumnStretch(1, 1);

    // Tab goes from the find box to the replace box.
    setTabOrder(m_findBox, m_replaceBox);
    setTabOrder(m_replaceBox, m_caseSensitive);

    connect(m_findBox, &QComboBox::editTextChanged, this, [this] { search(true); });
}

void FindReplace::openFind()
{
    open(false);
}

void FindReplace::openReplace()
{
    open(true);
}

void FindReplace::open(bool replace)
{
    setWindowTitle(replace ? QStringLiteral("替换") : QStringLiteral("查找"));
    m_replaceLabel->setVisible(replace);
    m_replaceBox->setVisible(replace);
    m_replaceButton->setVisible(replace);
    m_replaceAllButton->setVisible(replace);

    const long start = m_editor.selectionStart();
    const long end = m_editor.selectionEnd();
    const bool oneLine = m_editor.lineFromPosition(start) == m_editor.lineFromPosition(end);
    updateScopeOption();
    if (end > start && oneLine) {
        const QString selected = QString::fromUtf8(m_editor.rawTextRange(start, end));
        // Setting the same text again would search again and move nothing, but costs a search.
        const QString pattern =
            m_regex->isChecked() ? QRegularExpression::escape(selected) : selected;
        if (pattern != m_findBox->currentText())
            m_findBox->setEditText(pattern);
        else if (!isVisible())
            search(true);
    } else if (!isVisible()) {
        search(true);
    }
    show();
    raise();
    activateWindow();
    m_findBox->setFocus(Qt::ShortcutFocusReason);
    m_findBox->lineEdit()->selectAll();
}

void FindReplace::updateScopeOption()
{
    const long start = m_editor.selectionStart();
    const long end = m_editor.selectionEnd();
    if (m_editor.lineFromPosition(start) != m_editor.lineFromPosition(end)) {
        m_editor.clearIndicator(ScopeIndicator);
        m_editor.fillIndicator(ScopeIndicator, start, end - start);
        m_inSelection->setEnabled(true);
        const QSignalBlocker quiet(m_inSelection);
        m_inSelection->setChecked(true);
        // The search starts at the scope's start, not inside the selection.
        m_editor.setCaretPosition(start);
        return;
    }
    long s = 0, e = 0;
    if (!m_editor.firstIndicatorRun(ScopeIndicator, s, e)) {
        const QSignalBlocker quiet(m_inSelection);
        m_inSelection->setChecked(false);
        m_inSelection->setEnabled(false);
    }
}

bool FindReplace::scope(long &start, long &end) const
{
    return m_inSelection->isChecked() && m_editor.firstIndicatorRun(ScopeIndicator, start, end);
}

void FindReplace::closeAndReturn()
{
    hide();
    if (m_mainWindow)
        m_mainWindow->activateWindow();
    m_editor.setFocus(Qt::OtherFocusReason);
}

void FindReplace::keyPressEvent(QKeyEvent *e)
{
    // Esc that a control let through.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier)
        return closeAndReturn();
    QWidget::keyPressEvent(e);
}

void FindReplace::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
    if (m_mainWindow)
        m_mainWindow->activateWindow();
    m_editor.setFocus(Qt::OtherFocusReason);
}

void FindReplace::hideEvent(QHideEvent *e)
{
    remember(m_findBox->currentText());
    cancelSearch();
    m_refreshTimer.stop();
    clearMarks();
    m_editor.clearIndicator(ScopeIndicator);
    m_matches.clear();
    releaseText();
    m_resultsVersion = 0;
    QWidget::hideEvent(e);
}

SearchOptions FindReplace::options() const
{
    SearchOptions o;
    o.caseSensitive = m_caseSensitive->isChecked();
    o.wholeWord = m_wholeWord->isChecked();
    o.regex = m_regex->isChecked();
    return o;
}

void FindReplace::setStatus(const QString &text)
{
    m_status->setText(text);
}

QString FindReplace::status() const
{
    return m_status->text();
}

bool FindReplace::isBusy() const
{
    return searching() || m_markTimer.isActive();
}

bool FindReplace::searching() const
{
    return m_cancel != nullptr || m_copyTimer.isActive();
}

void FindReplace::cancelSearch()
{
    if (m_cancel)
        m_cancel->store(true);
    m_cancel.reset();
    ++m_generation;
    m_pending = nullptr;
    m_markTimer.stop();
    m_copyTimer.stop();
}

void FindReplace::clearMarks()
{
    m_markTimer.stop();
    m_editor.clearIndicator(MatchIndicator);
    m_marked = 0;
}

void FindReplace::markSlice()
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

void FindReplace::search(bool selectNearest)
{
    cancelSearch();
    m_refreshTimer.stop();
    clearMarks();
    m_matches.clear();
    m_capped = false;
    const QString pattern = m_findBox->currentText();
    m_patternUsable = false;
    if (pattern.isEmpty()) {
        setStatus(QString());
        return;
    }
    platform::Result<QRegularExpression> compiled = compileSearch(pattern, options());
    if (!compiled) {
        setStatus(compiled.error().message);
        return;
    }
    m_re = *compiled;
    m_patternUsable = true;

    const qint64 origin = selectNearest ? m_editor.selectionStart() : -1;
    // Typing in the find box changes no text: the copy the last search took serves again.
    if (m_resultsVersion == m_editVersion && !m_bytes.isNull())
        return start(m_bytes, m_text, origin);
    if (m_editor.length() < m_backgroundFrom)
        return start(m_editor.rawText(), QString(), origin);
    // A large text is copied in slices, so the window answers while it is taken.
    setStatus(QStringLiteral("正在查找…"));
    m_copy = QByteArray();
    m_copyOrigin = origin;
    m_copyVersion = 0;
    m_copyTimer.start();
}

void FindReplace::copySlice()
{
    constexpr long Chunk = 256 * 1024;
    if (m_copyVersion != m_editVersion) {
        // Started, or the text changed under the copy: from the start.
        m_copyVersion = m_editVersion;
        QThreadPool::globalInstance()->start([old = std::exchange(m_copy, QByteArray())] {});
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
    start(std::exchange(m_copy, QByteArray()), QString(), m_copyOrigin);
}

void FindReplace::start(QByteArray bytes, QString text, qint64 origin)
{
    Outcome request;
    request.generation = m_generation;
    request.editVersion = m_editVersion;
    request.bytes = std::move(bytes);
    request.text = std::move(text);
    long start = 0, end = 0;
    if (scope(start, end)) {
        request.scopeStart = start;
        request.scopeEnd = end;
    } else {
        request.scopeEnd = request.bytes.size();
    }
    if (request.bytes.size() < m_backgroundFrom) {
        applyOutcome(runSearch(std::move(request), m_re, nullptr), origin >= 0, origin);
        return;
    }
    setStatus(QStringLiteral("正在查找…"));
    m_cancel = std::make_shared<std::atomic_bool>(false);
    const std::shared_ptr<std::atomic_bool> cancel = m_cancel;
    const QRegularExpression re = m_re;
    const quint64 generation = m_generation;
    m_futures.push_back(QtConcurrent::run([this, request, re, cancel, origin, generation] {
        Outcome o = request;
        if (o.text.isNull())
            o.text = QString::fromUtf8(o.bytes);
        // The nearest match is selected as soon as it is found, before the count.
        if (origin >= 0) {
            if (const std::optional<ByteRange> nearest = nearestMatch(o, re, origin)) {
                QMetaObject::invokeMethod(
                    this,
                    [this, nearest, generation] {
                        if (generation != m_generation)
                            return;
                        m_editor.selectAndShow(long(nearest->start), long(nearest->end()));
                        setStatus(QStringLiteral("正在计数…"));
                    },
                    Qt::QueuedConnection);
            }
        }
        return runSearch(std::move(o), re, cancel.get());
    }));
    QFuture<Outcome> watched = m_watcher.future();
    m_watcher.setFuture(m_futures.back());
    releaseFinishedSearches(std::move(watched));
}

void FindReplace::applyOutcome(Outcome o, bool selectNearest, qint64 origin)
{
    if (o.generation != m_generation)
        return;
    m_cancel.reset();
    releaseText();
    m_bytes = std::move(o.bytes);
    m_text = std::move(o.text);
    m_resultsVersion = o.editVersion;
    m_scopeStart = o.scopeStart;
    m_scopeEnd = o.scopeEnd;
    m_matches = std::move(o.found.ranges);
    m_capped = o.found.capped;
    clearMarks();
    markSlice();
    if (m_marked < m_matches.size())
        m_markTimer.start();
    if (selectNearest && origin >= 0) {
        std::optional<ByteRange> m = firstFrom(std::max(origin, m_scopeStart));
        if (!m)
            m = firstFrom(m_scopeStart);
        if (m)
            m_editor.selectAndShow(long(m->start), long(m->end()));
    }
    showCount();
    if (m_pending) {
        std::function<void()> pending = std::move(m_pending);
        m_pending = nullptr;
        withFreshResults(std::move(pending));
    }
}

std::optional<ByteRange> FindReplace::nearestMatch(const Outcome &o, const QRegularExpression &re,
                                                   qint64 origin)
{
    const qint64 from = std::max(origin, o.scopeStart);
    const qsizetype to =
        o.scopeEnd >= o.bytes.size() ? o.text.size() : utf16OffsetOf(o.bytes, o.scopeEnd);
    for (qint64 at : {from, o.scopeStart}) {
        const qsizetype at16 = utf16OffsetOf(o.bytes, at);
        const QRegularExpressionMatch m = firstMatchFrom(o.text, re, at16, to);
        if (m.hasMatch()) {
            Utf8Walk walk(o.text, at16, at);
            const qint64 start = walk.byteAt(m.capturedStart());
            return ByteRange{start, walk.byteAt(m.capturedEnd()) - start};
        }
    }
    return std::nullopt;
}

qsizetype FindReplace::scopeEnd16() const
{
    return m_scopeEnd >= m_bytes.size() ? m_text.size() : utf16OffsetOf(m_bytes, m_scopeEnd);
}

std::optional<ByteRange> FindReplace::firstFrom(qint64 byte) const
{
    const auto it = std::lower_bound(m_matches.begin(), m_matches.end(), byte,
                                     [](const ByteRange &m, qint64 b) { return m.start < b; });
    if (it != m_matches.end())
        return *it;
    if (!m_capped)
        return std::nullopt;
    // Past the counted matches: searched for in the text itself.
    // From a character's start.
    while (byte < m_bytes.size() && (m_bytes.at(byte) & 0xC0) == 0x80)
        ++byte;
    const qsizetype at16 = utf16OffsetOf(m_bytes, byte);
    const QRegularExpressionMatch m = firstMatchFrom(m_text, m_re, at16, scopeEnd16());
    if (!m.hasMatch())
        return std::nullopt;
    Utf8Walk walk(m_text, at16, byte);
    const qint64 start = walk.byteAt(m.capturedStart());
    return ByteRange{start, walk.byteAt(m.capturedEnd()) - start};
}

std::optional<ByteRange> FindReplace::lastBefore(qint64 byte) const
{
    if (m_matches.empty())
        return std::nullopt;
    if (m_capped && byte > m_matches.back().start) {
        // Past the counted matches: those between the last counted one and `byte`.
        const ByteRange &last = m_matches.back();
        const qsizetype from16 = utf16OffsetOf(m_bytes, last.end());
        const qsizetype to16 = std::min(scopeEnd16(), utf16OffsetOf(m_bytes, byte));
        const FoundMatches more = findMatches(m_text, m_re, from16, to16, last.end(), INT_MAX);
        if (!more.ranges.empty())
            return more.ranges.back();
        return last;
    }
    const auto it = std::lower_bound(m_matches.begin(), m_matches.end(), byte,
                                     [](const ByteRange &m, qint64 b) { return m.start < b; });
    if (it == m_matches.begin())
        return std::nullopt;
    return *(it - 1);
}

void FindReplace::releaseFinishedSearches(QFuture<Outcome> watched)
{
    // A search's future holds the texts it searched (a copy of 100 MB, its 200 MB as UTF-16)
    // as long as it lives, and the last of them to go frees them: a worker drops the futures
    // of finished searches and the one watched so far, so that this is never done here.
    const auto finished =
        std::stable_partition(m_futures.begin(), m_futures.end(),
                              [](const QFuture<Outcome> &f) { return !f.isFinished(); });
    std::vector<QFuture<Outcome>> done(std::make_move_iterator(finished),
                                       std::make_move_iterator(m_futures.end()));
    m_futures.erase(finished, m_futures.end());
    done.push_back(std::move(watched));
    QThreadPool::globalInstance()->start([done = std::move(done)] {});
}

void FindReplace::releaseText()
{
    // Freeing hundreds of megabytes takes the system a while: a worker does it.
    QThreadPool::globalInstance()->start(
        [bytes = std::exchange(m_bytes, QByteArray()), text = std::exchange(m_text, QString())] {});
}

bool FindReplace::resultsFresh() const
{
    return !searching() && m_patternUsable && m_resultsVersion == m_editVersion;
}

void FindReplace::withFreshResults(std::function<void()> action)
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

void FindReplace::findNext()
{
    go(true);
}

void FindReplace::findPrevious()
{
    go(false);
}

void FindReplace::go(bool forward)
{
    // F3 in the editor with the window closed opens it.
    if (!isVisible())
        return openFind();
    remember(m_findBox->currentText());
    withFreshResults([this, forward] {
        const long selStart = m_editor.selectionStart();
        const long selEnd = m_editor.selectionEnd();
        std::optional<ByteRange> m;
        if (forward) {
            m = firstFrom(selEnd);
            // An empty match that is the selection already: the one after it.
            if (m && m->start == selStart && m->end() == selEnd)
                m = firstFrom(selEnd + 1);
            if (m)
                return select(*m);
            if ((m = firstFrom(m_scopeStart)))
                return select(*m, QStringLiteral("已从头开始"));
        } else {
            if ((m = lastBefore(selStart)))
                return select(*m);
            if ((m = lastBefore(m_scopeEnd + 1)))
                return select(*m, QStringLiteral("已从末尾开始"));
        }
        showCount();
    });
}

void FindReplace::select(const ByteRange &match, const QString &note)
{
    m_editor.selectAndShow(long(match.start), long(match.end()));
    showCount(note);
}

int FindReplace::indexOfSelection() const
{
    const long selStart = m_editor.selectionStart();
    const long selEnd = m_editor.selectionEnd();
    const auto it = std::lower_bound(m_matches.begin(), m_matches.end(), qint64(selStart),
                                     [](const ByteRange &m, qint64 b) { return m.start < b; });
    if (it != m_matches.end() && it->start == selStart && it->end() == selEnd)
        return int(it - m_matches.begin());
    return -1;
}

void FindReplace::showCount(const QString &note)
{
    const QString count = countText(indexOfSelection(), int(m_matches.size()), m_capped);
    setStatus(note.isEmpty() ? count : count + QStringLiteral("　") + note);
}

void FindReplace::replaceOne()
{
    remember(m_findBox->currentText());
    withFreshResults([this] {
        const long selStart = m_editor.selectionStart();
        const long selEnd = m_editor.selectionEnd();
        const qsizetype at16 = utf16OffsetOf(m_bytes, selStart);
        const QRegularExpressionMatch m = m_re.match(m_text, at16, QRegularExpression::NormalMatch,
                                                     QRegularExpression::AnchorAtOffsetMatchOption);
        // Only a selection that is a match is replaced; otherwise this finds the next one.
        if (m.hasMatch() && Utf8Walk(m_text, at16, selStart).byteAt(m.capturedEnd()) == selEnd) {
            const QByteArray utf8 =
                expandReplacement(m_replaceBox->text(), m, m_regex->isChecked()).toUtf8();
            long scopeStart = 0, scopeEnd = 0;
            const bool scoped = scope(scopeStart, scopeEnd);
            replaceRange(selStart, selEnd, utf8);
            if (scoped)
                setScope(scopeStart, scopeEnd + utf8.size() - (selEnd - selStart));
            const long after = selStart + long(utf8.size());
            m_editor.setSelection(after, after);
        }
        go(true);
    });
}

void FindReplace::replaceRange(long start, long end, const QByteArray &utf8)
{
    m_ownEdit = true;
    m_editor.beginUndoAction();
    m_editor.replaceRangeRaw(start, end, utf8);
    m_editor.endUndoAction();
    m_ownEdit = false;
}

void FindReplace::setScope(long start, long end)
{
    m_editor.clearIndicator(ScopeIndicator);
    m_editor.fillIndicator(ScopeIndicator, start, end - start);
}

void FindReplace::replaceAll()
{
    const QString pattern = m_findBox->currentText();
    remember(pattern);
    if (!m_patternUsable)
        return;
    cancelSearch();
    const QByteArray bytes = m_editor.rawText();
    const QString text = QString::fromUtf8(bytes);
    long scopeStart = 0, scopeEnd = 0;
    const bool scoped = scope(scopeStart, scopeEnd);
    const qsizetype from = scoped ? utf16OffsetOf(bytes, scopeStart) : 0;
    const qsizetype to = scoped ? utf16OffsetOf(bytes, scopeEnd) : text.size();
    const Replacement r =
        replaceMatches(text, m_re, m_replaceBox->text(), m_regex->isChecked(), from, to);
    if (r.count == 0) {
        setStatus(QStringLiteral("找不到"));
        return;
    }
    // The whole changed range in one replacement, one undo step, however many matches.
    Utf8Walk walk(text);
    const qint64 start = walk.byteAt(r.start);
    const qint64 end = walk.byteAt(r.end);
    const QByteArray utf8 = r.text.toUtf8();
    replaceRange(long(start), long(end), utf8);
    if (scoped)
        setScope(scopeStart, scopeEnd + long(utf8.size() - (end - start)));
    m_editor.setSelection(long(start), long(start));
    m_editor.ensureCaretVisible();
    // What is marked and counted was of the old text.
    clearMarks();
    m_matches.clear();
    m_capped = false;
    setStatus(QStringLiteral("已替换 %1 处").arg(r.count));
}

void FindReplace::loadHistory()
{
    const QSignalBlocker quiet(m_findBox);
    m_findBox->clear();
    m_findBox->addItems(platform::settings::findHistory().get().mid(0, HistorySize));
    m_findBox->setEditText(QString());
}

void FindReplace::remember(const QString &pattern)
{
    if (pattern.isEmpty())
        return;
    QStringList history = platform::settings::findHistory().get();
    if (!history.isEmpty() && history.first() == pattern)
        return;
    history.removeAll(pattern);
    history.prepend(pattern);
    history = history.mid(0, HistorySize);
    platform::settings::findHistory().set(history);
    // The box's items follow, its text and cursor stay as they are.
    QLineEdit *edit = m_findBox->lineEdit();
    const int cursor = edit->cursorPosition();
    const QSignalBlocker quiet(m_findBox);
    m_findBox->clear();
    m_findBox->addItems(history);
    m_findBox->setEditText(pattern);
    edit->setCursorPosition(cursor);
}
