// The code checker and HTML colouring in the main window, on the real QScintilla editor:
// when checks run and what they paint, the "检查代码" and "语法着色" menu items, and that
// neither the check nor the colouring changes the text, the caret, the undo history or the
// layout.
#include "EditorFixture.h"
#include "MainWindowFixture.h"
#include "ModalRun.h"
#include "check/FragmentCheck.h"
#include "platform/EightBitText.h"
#include "platform/Settings.h"
#include "snippets/FixedSnippets.h"
#include "ui/editor/CheckReportWindow.h"
#include "ui/editor/CodeChecker.h"
#include "ui/editor/EditorOperations.h"
#include "ui/editor/HtmlColouring.h"
#include "ui/windows/InsertDialog.h"
#include "ui/windows/MainWindow.h"

#include <Qsci/qscilexerhtml.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace editortest;

namespace {

QString summary(const std::vector<Finding> &findings)
{
    QStringList parts;
    for (const Finding &f : findings)
        parts << QStringLiteral("%1:%2:%3-%4").arg(f.line).arg(int(f.kind)).arg(f.start).arg(f.end);
    return parts.join(QLatin1Char(' '));
}

// The undo history as the texts that undoing step by step gives; undoes and redoes, so the
// editor ends as it was.
QList<QByteArray> undoTexts(platform::ScintillaEditor &e)
{
    QList<QByteArray> texts;
    int steps = 0;
    while (e.isUndoAvailable()) {
        e.undo();
        texts << e.rawText();
        ++steps;
    }
    for (int i = 0; i < steps; ++i)
        e.redo();
    return texts;
}

// Where every character is drawn: the layout, wrapping included.
QList<QPoint> layout(platform::ScintillaEditor &e)
{
    // Scintilla wraps what is out of sight when idle.
    e.viewport()->repaint();
    QTest::qWait(100);
    QList<QPoint> points;
    const long length = e.length();
    for (long p = 0; p <= length; p = sci(e, Sci::SCI_POSITIONAFTER, p)) {
        points << QPoint(int(sci(e, Sci::SCI_POINTXFROMPOSITION, 0, p)),
                         int(sci(e, Sci::SCI_POINTYFROMPOSITION, 0, p)));
        if (p == length)
            break;
    }
    return points;
}

} // namespace

class TestCodeChecker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void textEditedTellsEveryEdit_data();
    void textEditedTellsEveryEdit();
    void checksWhenTypingPauses();
    void paintedFindingsAlwaysBelongToTheText();
    void checkingLeavesTextAndUndoAlone();
    void callTipOnDwell();
    void callTipWrapping_data();
    void callTipWrapping();
    void checkCodeListsFindings();
    void checkCodeListsAThousandOfMany();
    void checkCodeAnswersWhileACheckRuns();
    void tooLongATextIsNotChecked();
    void dialogsAndButtonsRaiseOnlyForumFindings();
    void everyStyleNamesItsFont();
    void colouringKeepsTextCaretUndoAndLayout();
    void colouringIsRemembered();
    void longTextIsNeitherWrappedNorColoured();

private:
    platform::ScintillaEditor &editor() const { return m_window->editor(); }
    CodeChecker &checker() const { return m_window->codeChecker(); }
    void newWindow();
    // Opens the editor's right-click menu and chooses the item.
    bool chooseFromEditorMenu(const QString &item);
    void click(const char *designName);
    CheckReportWindow *reportWindow() const { return m_window->findChild<CheckReportWindow *>(); }
    QString reportHeaderWithLength() const
    {
        return reportWindow()->findChild<QLabel *>(QStringLiteral("检查结果说明"))->text();
    }
    // The report's header after its first line, the post's length.
    QString reportHeader() const { return reportHeaderWithLength().section(QLatin1Char('\n'), 1); }
    // Clicks a dialog's opener, then its OK with the initial values.
    bool okDialog(const char *opener);

    MainWindowFixture m_fixture;
    std::unique_ptr<MainWindow> &m_window = m_fixture.window;
    FakeMessageBoxes &m_boxes = m_fixture.messageBoxes;
};

void TestCodeChecker::newWindow()
{
    m_window.reset();
    QVERIFY(m_fixture.open());
}

void TestCodeChecker::init()
{
    // Every test starts without remembered settings.
    platform::programSettings().clear();
    newWindow();
}

void TestCodeChecker::cleanup()
{
    m_window.reset();
}

void TestCodeChecker::click(const char *designName)
{
    auto *b = qobject_cast<QAbstractButton *>(m_window->control(QString::fromUtf8(designName)));
    QVERIFY2(b, designName);
    b->click();
}

bool TestCodeChecker::chooseFromEditorMenu(const QString &item)
{
    bool chosen = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        for (QAction *a : menu->actions())
            if (a->text() == item) {
                a->trigger();
                chosen = true;
            }
        menu->close();
    });
    poll.start(5);
    emit editor().contextMenuRequested(editor().mapToGlobal(QPoint(20, 20)));
    return chosen;
}

bool TestCodeChecker::okDialog(const char *opener)
{
    const ModalRun run = runWhileModal<InsertDialog>(
        [&] { click(opener); },
        [](InsertDialog &dialog) { dialog.controls().get<QAbstractButton>("按钮1").click(); });
    return run.opened && !run.leftOpen;
}

void TestCodeChecker::textEditedTellsEveryEdit_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("edits");
    for (const char *edit :
         {"type", "insert", "paste", "cut", "delete key", "undo", "redo", "clear", "set text"})
        QTest::newRow(edit) << QString::fromLatin1(edit) << true;
    // Neither changes the text.
    QTest::newRow("paint findings") << "paint" << false;
    QTest::newRow("colour") << "colour" << false;
    QTest::newRow("move caret and select") << "select" << false;
}

void TestCodeChecker::textEditedTellsEveryEdit()
{
    QFETCH(QString, action);
    QFETCH(bool, edits);

    platform::ScintillaEditor &e = editor();
    reset(e, "<foo>abc</foo>");
    InsertAtCaret(e, "<b>");
    e.undo();
    select(e, 5, 8);
    QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));

    QSignalSpy spy(&e, &platform::ScintillaEditor::textEdited);
    if (action == "type")
        QTest::keyClicks(&e, "q");
    else if (action == "insert")
        InsertAtCaret(e, "<i>");
    else if (action == "paste")
        Paste(e);
    else if (action == "cut")
        Cut(e);
    else if (action == "delete key")
        QTest::keyClick(&e, Qt::Key_Delete);
    else if (action == "undo") {
        InsertAtCaret(e, "x");
        spy.clear();
        Undo(e);
    } else if (action == "redo")
        Redo(e);
    else if (action == "clear")
        ClearAll(e);
    else if (action == "set text")
        e.replaceAll(QStringLiteral("new"));
    else if (action == "paint")
        QVERIFY(checker().currentFindings().size() == 1);
    else if (action == "colour") {
        m_window->htmlColouring().setOn(true);
        sci(e, Sci::SCI_COLOURISE, 0, -1);
    } else if (action == "select") {
        select(e, 0, 3);
        QTest::keyClick(&e, Qt::Key_Right);
    }
    QCOMPARE(spy.size() > 0, edits);
}

void TestCodeChecker::checksWhenTypingPauses()
{
    platform::ScintillaEditor &e = editor();
    QSignalSpy checked(&checker(), &CodeChecker::checked);
    QTest::keyClicks(&e, "<p>ok</p>");
    QTest::keyClick(&e, Qt::Key_Return);
    QTest::keyClicks(&e, "<div><img src=\"http://\">");
    // Typing does not wait for a check.
    QCOMPARE(checked.size(), 0);
    QVERIFY(!checker().isUpToDate());
    QVERIFY(checked.wait(5000));
    QVERIFY(checker().isUpToDate());
    QCOMPARE(summary(checker().findings()), summary(checkFragment(e.rawText())));

    // Red under the structure finding, orange under the forum one, nothing elsewhere.
    const std::vector<Finding> &found = checker().findings();
    QCOMPARE(found.size(), size_t(2));
    QCOMPARE(found[0].kind, FindingKind::UnclosedTag);
    QCOMPARE(found[1].kind, FindingKind::PlaceholderAddress);
    for (long p = 0; p < e.length(); ++p) {
        const bool underStructure = p >= found[0].start && p < found[0].end;
        const bool underForum = p >= found[1].start && p < found[1].end;
        QCOMPARE(sci(e, Sci::SCI_INDICATORVALUEAT, CodeChecker::StructureIndicator, p) != 0,
                 underStructure);
        QCOMPARE(sci(e, Sci::SCI_INDICATORVALUEAT, CodeChecker::ForumPostIndicator, p) != 0,
                 underForum);
    }

    // Fixed: the red mark goes at the next pause.
    QTest::keyClicks(&e, "</div>");
    QVERIFY(checked.wait(5000));
    QCOMPARE(checker().findings().size(), size_t(1));
    for (long p = 0; p < e.length(); ++p)
        QCOMPARE(sci(e, Sci::SCI_INDICATORVALUEAT, CodeChecker::StructureIndicator, p), 0);
}

void TestCodeChecker::paintedFindingsAlwaysBelongToTheText()
{
    // A big post takes a while to check; typing goes on meanwhile. Whatever is painted must
    // be the findings of the text as it stands when painted: results of an older text are
    // dropped.
    platform::ScintillaEditor &e = editor();
    int painted = 0;
    QByteArray lastPainted;
    QStringList wrong;
    connect(&checker(), &CodeChecker::checked, this, [&] {
        ++painted;
        lastPainted = e.rawText();
        if (summary(checker().findings()) != summary(checkFragment(lastPainted)))
            wrong << QString::number(lastPainted.size());
    });
    InsertAtCaret(e,
                  platform::toEightBit(
                      QStringLiteral("<p>音画 <b>x</b> <foo>y</foo> <img src=\"http://\"></p>\r\n"))
                      .value()
                      .repeated(8000));
    sci(e, Sci::SCI_SETEMPTYSELECTION, 0);
    for (int i = 0; i < 12; ++i) {
        QTest::qWait(CodeChecker::PauseMs + 20 * i);
        QTest::keyClicks(&e, "<foo>");
    }
    QTRY_VERIFY_WITH_TIMEOUT(lastPainted == e.rawText(), 30000);
    QVERIFY(checker().isUpToDate());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char(' '))));
    QCOMPARE(summary(checker().findings()), summary(checkFragment(e.rawText())));
    // Painted a few thousand at a time, in the end every one of them.
    QVERIFY(checker().findings().size() > 10000);
    for (const Finding &f : checker().findings()) {
        const int indicator = isStructureFinding(f.kind) ? CodeChecker::StructureIndicator
                                                         : CodeChecker::ForumPostIndicator;
        QVERIFY(sci(e, Sci::SCI_INDICATORVALUEAT, indicator, f.start) != 0);
        QVERIFY(sci(e, Sci::SCI_INDICATOREND, indicator, f.start) >= f.end); // neighbours merge
    }
}

void TestCodeChecker::checkingLeavesTextAndUndoAlone()
{
    platform::ScintillaEditor &e = editor();
    QTest::keyClicks(&e, "<b><i>x</b></i>");
    QTest::keyClick(&e, Qt::Key_Return);
    InsertAtCaret(e, FixedSnippets::FullScreenDiv);
    QTest::keyClicks(&e, "<foo bar=1>");
    const QByteArray text = e.rawText();
    const QList<QByteArray> undo = undoTexts(e);
    select(e, 3, 9);
    const long modified = sci(e, Sci::SCI_GETMODIFY);

    QSignalSpy checked(&checker(), &CodeChecker::checked);
    QVERIFY(checked.wait(5000));
    QVERIFY(checker().findings().size() >= 4);
    checker().currentFindings();

    QCOMPARE(e.rawText(), text);
    QCOMPARE(anchor(e), 3);
    QCOMPARE(caret(e), 9);
    QCOMPARE(sci(e, Sci::SCI_GETMODIFY), modified);
    QVERIFY(!e.isRedoAvailable());
    QCOMPARE(undoTexts(e), undo);
}

void TestCodeChecker::callTipOnDwell()
{
    // The squiggle on the second line, with a mark on the third that the tip must not hide.
    platform::ScintillaEditor &e = editor();
    InsertAtCaret(e, "a\r\nb\r\nc\r\n<foo>x</foo>\r\n<bar>");
    const std::vector<Finding> &found = checker().currentFindings();
    QCOMPARE(found.size(), size_t(2));

    // The pointer rests on the squiggle, then on plain text.
    const auto restOn = [&](long position) {
        const QPoint at(int(sci(e, Sci::SCI_POINTXFROMPOSITION, 0, position)) + 2,
                        int(sci(e, Sci::SCI_POINTYFROMPOSITION, 0, position)) + 4);
        QTest::mouseMove(e.viewport(), at);
        QTest::qWait(700); // the dwell time is 500 ms
    };
    restOn(found[0].start + 1);
    QTRY_COMPARE(sci(e, Sci::SCI_CALLTIPACTIVE), 1);
    // Shown above its line, clear of the next one.
    QWidget *tip = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        for (QWidget *up = w->parentWidget(); w->isVisible() && up; up = up->parentWidget())
            if (up == &e)
                tip = w;
    QVERIFY(tip);
    const int lineTop =
        e.viewport()
            ->mapToGlobal(QPoint(0, int(sci(e, Sci::SCI_POINTYFROMPOSITION, 0, found[0].start))))
            .y();
    QVERIFY2(tip->geometry().bottom() < lineTop, qPrintable(QStringLiteral("tip %1..%2, line at %3")
                                                                .arg(tip->geometry().top())
                                                                .arg(tip->geometry().bottom())
                                                                .arg(lineTop)));
    QTest::mouseMove(e.viewport(), QPoint(2, 200));
    QTRY_COMPARE(sci(e, Sci::SCI_CALLTIPACTIVE), 0);
    restOn(1);
    QCOMPARE(sci(e, Sci::SCI_CALLTIPACTIVE), 0);
}

void TestCodeChecker::callTipWrapping_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("short") << QStringLiteral("不认识的标记 <foo>。");
    QTest::newRow("long Chinese with a tag in it")
        << QStringLiteral("隐藏的自动播放音乐可能没有声音：读者与页面互动之前，浏览器会阻止有声的"
                          "自动播放，而隐藏的播放器读者又点不到。可改用读者能自己开始播放的 "
                          "<audio controls autoplay loop src=\"…\"></audio>。");
}

void TestCodeChecker::callTipWrapping()
{
    QFETCH(QString, message);
    const int width = 40;
    const QStringList lines = wrapForCallTip(message, width).split(QLatin1Char('\n'));
    QString joined;
    for (const QString &line : lines) {
        int columns = 0;
        for (QChar c : line)
            columns += c.unicode() >= 0x1100 ? 2 : 1;
        QVERIFY2(columns <= width + 2, qPrintable(line)); // a closing mark may hang over
        QVERIFY2(!line.startsWith(QStringLiteral("，")) && !line.startsWith(QStringLiteral("。")),
                 qPrintable(line));
        joined += line;
    }
    // Nothing lost but the blanks at the breaks; Latin words stay whole.
    QCOMPARE(joined.remove(QLatin1Char(' ')), QString(message).remove(QLatin1Char(' ')));
    for (const QString &line : lines)
        QVERIFY2(!line.endsWith(QStringLiteral("autopl")) && !line.startsWith(QStringLiteral("ay")),
                 qPrintable(line));
}

void TestCodeChecker::checkCodeListsFindings()
{
    platform::ScintillaEditor &e = editor();
    QVERIFY(chooseFromEditorMenu(QStringLiteral("检查代码")));
    CheckReportWindow *report = reportWindow();
    QVERIFY(report && report->isVisible());
    QCOMPARE(report->windowTitle(), QStringLiteral("检查结果"));
    QVERIFY(!report->isModal());
    QVERIFY2(reportHeaderWithLength().startsWith(
                 QStringLiteral("帖子长度：0 字节（论坛上限 10000 字节，GBK）\n")),
             qPrintable(reportHeaderWithLength()));
    QCOMPARE(reportHeader(), QStringLiteral("没有发现问题。"));
    QCOMPARE(report->list().rowCount(), 0);
    QCOMPARE(m_boxes.shown.size(), 0);
    // A screen reader reads the summary itself, the byte count included.
    QLabel *summary = report->findChild<QLabel *>(QStringLiteral("检查结果说明"));
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(summary);
    QVERIFY(spoken);
    QCOMPARE(spoken->text(QAccessible::Name), reportHeaderWithLength());

    // Asked right after typing, before the pause is over: the list is of the text as it is,
    // and each row holds the whole message, the fix after its "：" too.
    InsertAtCaret(e, platform::toEightBit(QStringLiteral("<p>一</p>\r\n<foo>\r\n<img "
                                                         "src=\"http://http://x.cn/a.jpg\">"))
                         .value());
    QVERIFY(chooseFromEditorMenu(QStringLiteral("检查代码")));
    QCOMPARE(reportWindow(), report); // one window, brought up again
    QVERIFY(checker().isUpToDate());
    const std::vector<Finding> found = checker().findings();
    QCOMPARE(found.size(), size_t(2));
    QCOMPARE(reportHeader(), QStringLiteral("发现 2 处问题："));
    QTableWidget &list = report->list();
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.item(0, 0)->text(), QStringLiteral("2"));
    QCOMPARE(list.item(1, 0)->text(), QStringLiteral("3"));
    for (int row : {0, 1}) {
        const QString message = list.item(row, 1)->text();
        QCOMPARE(message, found[size_t(row)].message);
        const qsizetype colon = message.indexOf(QStringLiteral("："));
        QVERIFY2(colon > 0 && message.size() > colon + 5, qPrintable(message));
    }
    QVERIFY(list.item(1, 1)->text().contains(QStringLiteral("http://http://")));

    // Enter on a row selects its finding in the editor; the list keeps the keys.
    QTRY_COMPARE(QApplication::focusWidget(), &list);
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(e.caretPosition(), long(found[1].start));
    QCOMPARE(e.anchorPosition(), long(found[1].end));
    QCOMPARE(sci(e, Sci::SCI_LINEFROMPOSITION, e.caretPosition()), 2L);
    QCOMPARE(QApplication::focusWidget(), &list);
    // A double-click does the same.
    const QRect first = list.visualRect(list.model()->index(0, 1));
    // A double-click as the system delivers it: the first click, then the second as a
    // double-click (QTest sends only the latter).
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(e.caretPosition(), long(found[1].start)); // one click only chooses the row
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(e.caretPosition(), long(found[0].start));
    QCOMPARE(e.anchorPosition(), long(found[0].end));

    // Edited while the window is open: the next check updates the list.
    e.setCaretPosition(e.length());
    InsertAtCaret(e, "\r\n<bar>");
    QTRY_COMPARE(list.rowCount(), 3);
    QCOMPARE(list.item(2, 0)->text(), QStringLiteral("4"));

    // Esc closes the report, and only the report.
    QTest::keyClick(&list, Qt::Key_Escape);
    QVERIFY(!report->isVisible());
    QVERIFY(m_window->isVisible());
}

void TestCodeChecker::checkCodeListsAThousandOfMany()
{
    // A huge paste's findings: the first thousand are listed, and the header says so.
    InsertAtCaret(editor(), QByteArray("<img src=\"\">\r\n").repeated(1200));
    QVERIFY(chooseFromEditorMenu(QStringLiteral("检查代码")));
    QVERIFY(checker().isUpToDate());
    const size_t found = checker().findings().size();
    QVERIFY(found >= 1200);
    QCOMPARE(reportWindow()->list().rowCount(), CheckReportWindow::MaxListedRows);
    QCOMPARE(reportHeader(),
             QStringLiteral("发现 %1 处问题，下面列出前 1000 处（编辑框里都已标出）：").arg(found));
}

void TestCodeChecker::tooLongATextIsNotChecked()
{
    // Found first while short; past the limit the squiggles go, no helper starts, and the
    // report says why.
    platform::ScintillaEditor &e = editor();
    InsertAtCaret(e, "<foo>x</foo>\r\n");
    QCOMPARE(checker().currentFindings().size(), size_t(1));
    const QByteArray line("<foo>abcdefghij</foo>\r\n");
    InsertAtCaret(e, line.repeated(MaxCheckedBytes / line.size() + 1));
    QVERIFY(e.length() > MaxCheckedBytes);
    QVERIFY(checker().currentFindings(0).empty());
    QVERIFY(checker().isUpToDate());
    QCOMPARE(checker().structureState(), StructureState::TooLong);
    QVERIFY(!checker().isChecking());
    QCOMPARE(checker().check().helperProcessId(), 0);
    QVERIFY(chooseFromEditorMenu(QStringLiteral("检查代码")));
    QVERIFY2(reportHeader().startsWith(QStringLiteral("代码太长，未检查")),
             qPrintable(reportHeader()));
    QVERIFY2(!reportHeader().contains(QStringLiteral("没有发现问题")), qPrintable(reportHeader()));

    // Short enough again: checked again.
    e.clear();
    InsertAtCaret(e, "<foo>x</foo>");
    QCOMPARE(checker().currentFindings().size(), size_t(1));
    QCOMPARE(checker().structureState(), StructureState::Checked);
}

void TestCodeChecker::longTextIsNeitherWrappedNorColoured()
{
    platform::ScintillaEditor &e = editor();
    HtmlColouring &colouring = m_window->htmlColouring();
    colouring.setOn(true);
    InsertAtCaret(e, "<b>x</b>\r\n");
    sci(e, Sci::SCI_COLOURISE, 0, -1);
    QCOMPARE(sci(e, Sci::SCI_GETSTYLEAT, 1), long(QsciLexerHTML::Tag));
    QCOMPARE(sci(e, Sci::SCI_GETLEXER), long(Sci::SCLEX_HTML));
    QSignalSpy told(&e, &platform::ScintillaEditor::steppedBackChanged);

    // A paste past the limit: no wrapping, no lexer, the lines reached with a scroll bar; the
    // text's colours gone; as set, both are still on, and the report says why they are not.
    const QByteArray line("<p>abcdefghij</p>\r\n");
    InsertAtCaret(e, line.repeated(platform::ScintillaEditor::StepBackFrom / line.size() + 1));
    QVERIFY(e.isSteppedBack());
    QCOMPARE(sci(e, Sci::SCI_GETWRAPMODE), long(Sci::SC_WRAP_NONE));
    QVERIFY(sci(e, Sci::SCI_GETLEXER) != Sci::SCLEX_HTML);
    QCOMPARE(sci(e, Sci::SCI_GETHSCROLLBAR), 1);
    QCOMPARE(sci(e, Sci::SCI_GETSTYLEAT, 1), 0);
    QCOMPARE(e.wrapMode(), platform::EditorSettings::Wrap::Whitespace);
    QCOMPARE(e.lexer(), int(Sci::SCLEX_HTML));
    QVERIFY(colouring.isOn());
    QTRY_COMPARE(told.size(), 1);
    QCOMPARE(told.at(0).at(0).toBool(), true);
    QVERIFY(chooseFromEditorMenu(QStringLiteral("检查代码")));
    QVERIFY2(reportHeader().contains(steppedBackNote()), qPrintable(reportHeader()));

    // Typing on, and deleting a little, changes nothing of that.
    QTest::keyClicks(&e, "ab");
    QTest::keyClick(&e, Qt::Key_Backspace);
    QVERIFY(e.isSteppedBack());
    // Nor does a replacement of all of it by another long text (全部替换): it does not step
    // out and back in between.
    const QByteArray longText = e.rawText();
    e.beginUndoAction();
    e.replaceRangeRaw(0, e.length(), QByteArray(longText).replace("abcdefghij", "ABCDEFGHIJ"));
    e.endUndoAction();
    QVERIFY(e.isSteppedBack());
    QTest::qWait(20);
    QCOMPARE(told.size(), 1);
    e.undo();
    QCOMPARE(e.rawText(), longText);
    QTest::qWait(20);
    QCOMPARE(told.size(), 1);

    // Short again (the paste deleted): wrapped and coloured again.
    e.setSelection(10, e.length());
    QTest::keyClick(&e, Qt::Key_Delete);
    QCOMPARE(e.rawText(), QByteArray("<b>x</b>\r\n"));
    QVERIFY(!e.isSteppedBack());
    QCOMPARE(sci(e, Sci::SCI_GETWRAPMODE), long(Sci::SC_WRAP_WHITESPACE));
    QCOMPARE(sci(e, Sci::SCI_GETLEXER), long(Sci::SCLEX_HTML));
    QCOMPARE(sci(e, Sci::SCI_GETHSCROLLBAR), 0);
    sci(e, Sci::SCI_COLOURISE, 0, -1);
    QCOMPARE(sci(e, Sci::SCI_GETSTYLEAT, 1), long(QsciLexerHTML::Tag));
    QTRY_COMPARE(told.size(), 2);
    QCOMPARE(told.at(1).at(0).toBool(), false);
    QVERIFY(chooseFromEditorMenu(QStringLiteral("检查代码")));
    QVERIFY2(!reportHeaderWithLength().contains(steppedBackNote()), qPrintable(reportHeader()));

    // Colouring switched off meanwhile is off when the text is short again.
    InsertAtCaret(e, line.repeated(platform::ScintillaEditor::StepBackFrom / line.size() + 1));
    colouring.setOn(false);
    e.clear();
    QCOMPARE(sci(e, Sci::SCI_GETWRAPMODE), long(Sci::SC_WRAP_WORD));
    QVERIFY(sci(e, Sci::SCI_GETLEXER) != Sci::SCLEX_HTML);
}

void TestCodeChecker::checkCodeAnswersWhileACheckRuns()
{
    // A pasted fragment that makes libtidy run away: the window answers at once, and later
    // says the code was too complex to check.
    platform::ScintillaEditor &e = editor();
    InsertAtCaret(e, QByteArray("<font>").repeated(400) + QByteArray("<p>x").repeated(10000));
    QTRY_VERIFY(checker().check().helperProcessId() != 0);
    QVERIFY(chooseFromEditorMenu(QStringLiteral("检查代码")));
    QCOMPARE(reportHeader(), QStringLiteral("正在检查，请稍候再试。"));
    QCOMPARE(reportWindow()->list().rowCount(), 0);
    QVERIFY(checker().isChecking()); // answered without waiting for the end

    // The open window shows the result when it comes.
    QSignalSpy checked(&checker(), &CodeChecker::checked);
    QVERIFY(checked.wait(60000));
    QCOMPARE(checker().structureState(), StructureState::TooComplex);
    QVERIFY2(reportHeader().startsWith(QStringLiteral("代码太复杂，未能检查")),
             qPrintable(reportHeader()));

    // Changed again while the next check runs: the answer keeps the one from before.
    InsertAtCaret(e, "<font>");
    QTRY_VERIFY(checker().check().helperProcessId() != 0);
    QVERIFY(chooseFromEditorMenu(QStringLiteral("检查代码")));
    const QStringList lines = reportHeader().split(QLatin1Char('\n'));
    QVERIFY2(lines.size() >= 3, qPrintable(reportHeader()));
    QCOMPARE(lines[0], QStringLiteral("正在检查，请稍候再试。"));
    QCOMPARE(lines[1], QStringLiteral("改动之前的代码的检查结果："));
    QVERIFY2(lines[2].startsWith(QStringLiteral("代码太复杂，未能检查")), qPrintable(lines[2]));
}

void TestCodeChecker::dialogsAndButtonsRaiseOnlyForumFindings()
{
    // Every dialog's OK with its initial values and every snippet button, a line each.
    for (const char *opener :
         {"图片按钮1", "超链接按钮1", "文字按钮1", "flash按钮1", "音乐按钮1", "嵌入按钮1"}) {
        QVERIFY2(okDialog(opener), opener);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        click("编辑框换行");
    }
    for (const char *button :
         {"换行符按钮1", "粗体按钮1", "斜体按钮1", "空格按钮1", "下划线按钮1", "段落按钮1"})
        click(button);
    click("编辑框换行");
    click("全屏DIV按钮2");

    QStringList found;
    for (const Finding &f : checker().currentFindings())
        found << QStringLiteral("%1:%2").arg(f.line).arg(int(f.kind));
    const auto placeholder = int(FindingKind::PlaceholderAddress);
    const auto hidden = int(FindingKind::HiddenAutoplay);
    QCOMPARE(
        found,
        (QStringList{
            QStringLiteral("1:%1").arg(placeholder), QStringLiteral("2:%1").arg(placeholder),
            QStringLiteral("4:%1").arg(placeholder), QStringLiteral("5:%1").arg(hidden),
            QStringLiteral("5:%1").arg(placeholder), QStringLiteral("6:%1").arg(placeholder),
            QStringLiteral("9:%1").arg(placeholder), QStringLiteral("10:%1").arg(placeholder),
            QStringLiteral("11:%1").arg(placeholder), QStringLiteral("12:%1").arg(placeholder)}));
}

void TestCodeChecker::everyStyleNamesItsFont()
{
    // A style without a font name is drawn in an arbitrary one of the fonts in use (at times
    // style 1's 宋体), so the text's style and the colouring's must all name one.
    platform::ScintillaEditor &e = editor();
    const auto fontOf = [&e](int style) { return QString::fromUtf8(e.styleFont(style)); };
    const QString defaultFont = fontOf(Sci::STYLE_DEFAULT);
    QVERIFY(!defaultFont.isEmpty());
    for (int style = 0; style <= 127; ++style)
        if (style != 1)
            QCOMPARE(fontOf(style), defaultFont);
    QCOMPARE(fontOf(1), QStringLiteral("宋体"));
}

void TestCodeChecker::colouringKeepsTextCaretUndoAndLayout()
{
    platform::ScintillaEditor &e = editor();
    HtmlColouring &colouring = m_window->htmlColouring();
    const int lexerBefore = e.lexer();
    // A post whose long tag wraps where the colours change, made in several undo steps.
    InsertAtCaret(
        e,
        platform::toEightBit(
            QStringLiteral("<P align=center><FONT size=4 color=#FF5080>春江花月夜</FONT></P>\r\n"))
            .value());
    QTest::keyClicks(&e, "<img src=\"http://example.com/pictures/spring-river/moonlit-night.jpg\" "
                         "border=0 width=300>>");
    QTest::keyClick(&e, Qt::Key_Backspace);
    QTest::keyClick(&e, Qt::Key_Return);
    QTest::keyClicks(&e, "<!-- note --> &nbsp;&copy; <B> </B>");
    QCoreApplication::processEvents();
    const QByteArray text = e.rawText();
    const QList<QByteArray> undo = undoTexts(e);
    select(e, 71, 20);
    const QList<QPoint> points = layout(e);
    QVERIFY(undo.size() >= 3);
    // The tag's line wraps.
    QVERIFY(sci(e, Sci::SCI_POINTYFROMPOSITION, 0, 150) >
            sci(e, Sci::SCI_POINTYFROMPOSITION, 0, 71));

    colouring.setOn(true);
    sci(e, Sci::SCI_COLOURISE, 0, -1);
    QCoreApplication::processEvents();
    QCOMPARE(sci(e, Sci::SCI_GETSTYLEAT, 0), long(QsciLexerHTML::Tag));
    QCOMPARE(sci(e, Sci::SCI_GETSTYLEAT, 3), long(QsciLexerHTML::Attribute));
    QCOMPARE(e.rawText(), text);
    QCOMPARE(anchor(e), 71);
    QCOMPARE(caret(e), 20);
    QCOMPARE(layout(e), points);
    QCOMPARE(undoTexts(e), undo);

    // Typing while coloured groups into one undo step, as without colouring.
    sci(e, Sci::SCI_SETEMPTYSELECTION, 0);
    QTest::keyClicks(&e, "<i>x</i>");
    Undo(e);
    QCOMPARE(e.rawText(), text);

    colouring.setOn(false);
    QCOMPARE(e.lexer(), lexerBefore);
    QCOMPARE(e.wrapMode(), platform::EditorSettings::Wrap::Word);
    QCOMPARE(sci(e, Sci::SCI_GETSTYLEAT, 0), 0);
    QCOMPARE(sci(e, Sci::SCI_GETSTYLEAT, 3), 0);
    QCOMPARE(e.rawText(), text);
    QCOMPARE(layout(e), points);
    QCOMPARE(undoTexts(e), undo);
    // The two spare styles are as ConfigureCodeEditor left them.
    QCOMPARE(QString::fromUtf8(e.styleFont(1)), QStringLiteral("宋体"));
    QCOMPARE(sci(e, Sci::SCI_STYLEGETSIZE, 1), 12);
    QCOMPARE(e.styleFore(6), 0xC06000);
}

void TestCodeChecker::colouringIsRemembered()
{
    QVERIFY(!m_window->htmlColouring().isOn()); // off unless chosen
    QVERIFY(chooseFromEditorMenu(QStringLiteral("语法着色")));
    QVERIFY(m_window->htmlColouring().isOn());
    QCOMPARE(editor().lexer(), int(Sci::SCLEX_HTML));

    newWindow();
    QVERIFY(m_window->htmlColouring().isOn());
    QCOMPARE(editor().lexer(), int(Sci::SCLEX_HTML));
    QVERIFY(chooseFromEditorMenu(QStringLiteral("语法着色")));
    QVERIFY(!m_window->htmlColouring().isOn());

    newWindow();
    QVERIFY(!m_window->htmlColouring().isOn());
}

QTEST_MAIN(TestCodeChecker)
#include "tst_codechecker.moc"
