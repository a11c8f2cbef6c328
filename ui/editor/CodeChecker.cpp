/*
 * Keeps the editor's text checked and marked. Each edit advances an edit counter and restarts a
 * single-shot pause; when the pause runs out, the text goes to m_check, and its outcome is painted
 * only if no edit came since. Painting clears both indicators and fills them in batches spread
 * over event-loop turns, then emits checked(). Hovering over marked text shows the messages of the
 * findings under the pointer as a call tip. currentFindings() lets a caller wait a while for
 * findings of the current text.
 */
#include "CodeChecker.h"

#include "ForumSettings.h"
#include "check/ForumLength.h"
#include "check/FragmentCheck.h"
#include "platform/ScintillaEditor.h"

#include <QEventLoop>

#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

bool isWide(QChar c)
{
    // Everything at or above U+1100 counts as two columns, CJK included.
    return c.unicode() >= 0x1100;
}

// Characters a line should not start with.
bool isClosingPunctuation(QChar c)
{
    return QStringLiteral("，。：；、）」”！？,.:;)!?").contains(c);
}

} // namespace

// Breaks before a character that would pass `width`. For example, with width 10 and column 8, the
// word "abc" (width 3) moves whole to a new line. A word longer than `width` is never split, so it
// overflows.
QString wrapForCallTip(const QString &message, int width)
{
    QString wrapped;
    int column = 0;
    for (qsizetype i = 0; i < message.size(); ++i) {
        const QChar c = message[i];
        const int w = isWide(c) ? 2 : 1;
        // Latin words move to the next line whole.
        int wordWidth = w;
        // Only at a word's first character does wordWidth take in the whole run of narrow letters
        // and digits; inside a word it stays 1, so no break falls there.
        if (!isWide(c) && c.isLetterOrNumber() && (i == 0 || !message[i - 1].isLetterOrNumber()))
            for (qsizetype j = i + 1;
                 j < message.size() && !isWide(message[j]) && message[j].isLetterOrNumber(); ++j)
                ++wordWidth;
        // column > 0 implies i > 0, so message[i - 1] is in range.
        if (column > 0 && column + wordWidth > width && !isClosingPunctuation(c) &&
            (w == 2 || wordWidth > 1 || !message[i - 1].isLetterOrNumber())) {
            wrapped += QLatin1Char('\n');
            column = 0;
            // A space that would begin the new line is dropped.
            if (c == QLatin1Char(' '))
                continue;
        }
        wrapped += c;
        column += w;
    }
    return wrapped;
}

CodeChecker::CodeChecker(platform::ScintillaEditor &editor, QObject *parent)
    : QObject(parent), m_editor(editor), m_profile(savedForumProfile())
{
    // Every edit restarts the timer, so the check starts PauseMs after the last edit.
    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, &CodeChecker::startCheck);
    connect(&m_check, &BoundedCheck::finished, this, &CodeChecker::checkFinished);
    connect(&m_editor, &platform::ScintillaEditor::textEdited, this, &CodeChecker::noteEdit);
    connect(&m_editor, &Sci::SCN_DWELLSTART, this,
            [this](int position, int, int) { showCallTip(position); });
    connect(&m_editor, &Sci::SCN_DWELLEND, this,
            [this](int, int, int) { m_editor.cancelCallTip(); });

    // Text already in the editor is checked as if it had just been typed.
    if (m_editor.length() > 0)
        noteEdit();
}

// A check under way is stopped with m_check.
CodeChecker::~CodeChecker() = default;

void CodeChecker::noteEdit()
{
    m_edits.advance();
    m_pause.start();
}

void CodeChecker::setPlayableFormats(const PlayableFormats &formats)
{
    // Setting the same formats again does not start a new check.
    if (formats == m_formats)
        return;
    m_formats = formats;
    noteEdit();
}

void CodeChecker::setForumProfile(const ForumProfile &profile)
{
    if (profile == m_profile)
        return;
    m_profile = profile;
    noteEdit();
}

QString CodeChecker::lengthLine() const
{
    return forumLengthLine(m_editor.rawText(), m_profile);
}

void CodeChecker::startCheck()
{
    // An empty text has nothing to find and needs no helper.
    const long length = m_editor.length();
    if (length == 0) {
        paint({}, m_edits.latest());
        return;
    }
    // Decided on the length alone, before the text is copied for the check.
    if (length > MaxCheckedBytes) {
        // The text is not copied. Any check under way is stopped, and the too-long state is
        // painted at once.
        m_check.stop();
        paint({}, m_edits.latest(), StructureState::TooLong, tooLongNote(length));
        return;
    }
    // Ties the check's outcome to the edit whose text it was made from.
    m_runningEdit = m_edits.latest();
    m_check.start(m_editor.rawText(), m_formats, m_profile);
}

void CodeChecker::checkFinished()
{
    // Painted only for the text it was made of, and only once.
    if (m_edits.isLatest(m_runningEdit) && m_paintedEdit != m_runningEdit) {
        const CheckOutcome &outcome = m_check.outcome();
        paint(outcome.findings, m_runningEdit, outcome.structure, outcome.note);
    }
}

const std::vector<Finding> &CodeChecker::currentFindings(int waitMs)
{
    if (isUpToDate())
        return m_findings;
    // A new check is started when one is pending, when none is running, or when the running one is
    // for an older text.
    if (m_pause.isActive() || !m_check.isRunning() || !m_edits.isLatest(m_runningEdit)) {
        m_pause.stop();
        startCheck();
    }
    if (!isUpToDate()) {
        // Returns on checked(), on a new edit, or after waitMs. In the last two cases the findings
        // may still be stale.
        QEventLoop loop;
        connect(this, &CodeChecker::checked, &loop, &QEventLoop::quit);
        connect(&m_editor, &platform::ScintillaEditor::textEdited, &loop, &QEventLoop::quit);
        QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_findings;
}

void CodeChecker::paint(std::vector<Finding> findings, quint64 edit, StructureState structure,
                        const QString &note)
{
    for (const int indicator : {StructureIndicator, ForumPostIndicator})
        m_editor.clearIndicator(indicator);
    m_findings = std::move(findings);
    m_structure = structure;
    m_structureNote = note;
    m_paintedEdit = edit;
    // The findings in sight go first.
    const long firstVisible = m_editor.positionFromLine(m_editor.firstVisibleDocumentLine());
    // Assumes the findings are ordered by end. For example, with ends 10, 50 and 90 and the first
    // visible position at 40, filling starts at index 1.
    m_nextToFill = size_t(std::lower_bound(m_findings.begin(), m_findings.end(), firstVisible,
                                           [](const Finding &f, long p) { return f.end <= p; }) -
                          m_findings.begin());
    m_leftToFill = m_findings.size();
    fillSome();
}

void CodeChecker::fillSome()
{
    // Tens of thousands of marks in a big document are filled a few thousand at a time, so
    // typing that resumes meanwhile never waits long; an edit stops the filling, and the
    // next check paints afresh.
    constexpr size_t MarksPerTurn = 2000;
    // A newer edit ends this painting; the next check repaints.
    if (!m_edits.isLatest(m_paintedEdit))
        return;
    for (size_t n = 0; m_leftToFill > 0 && n < MarksPerTurn; ++n, --m_leftToFill) {
        // After the last finding, filling wraps around to the ones above the view.
        if (m_nextToFill >= m_findings.size())
            m_nextToFill = 0;
        const Finding &f = m_findings[m_nextToFill++];
        m_editor.fillIndicator(isStructureFinding(f.kind) ? StructureIndicator : ForumPostIndicator,
                               f.start, long(f.end - f.start));
    }
    // The queued call lets other events run between batches, so checked() is emitted only after
    // every mark is filled.
    if (m_leftToFill > 0)
        QMetaObject::invokeMethod(this, &CodeChecker::fillSome, Qt::QueuedConnection);
    else
        emit checked();
}

void CodeChecker::showCallTip(int position)
{
    if (position < 0 || !isUpToDate())
        return;
    QStringList messages;
    for (const Finding &f : m_findings) {
        // Assumes the findings are ordered by start; a finding covers start up to, but not
        // including, end.
        if (f.start > position)
            break;
        if (position < f.end)
            messages << wrapForCallTip(f.message);
    }
    if (messages.isEmpty())
        return;
    m_editor.showCallTip(position, messages.join(QLatin1Char('\n')));
}
