// 查找 / 替换: the search session on the real editor without a window (plain, Chinese, case,
// whole word, regular expressions, replacing with one undo step, wrapping round, selection
// scope; each case with the text copied at once, as small documents are, and in slices, as
// large ones are), the bounded search against one unbounded match, runaway patterns, and the
// window on the real main window driven by key presses: the focus rules, marks and history.

#include "EditorFixture.h"
#include "MainWindowFixture.h"
#include "platform/Settings.h"
#include "ui/editor/FindReplace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>

#include <limits>

using namespace editortest;

namespace {

enum Option
{
    CaseSensitive = 1,
    WholeWord = 2,
    Regex = 4,
};

// A range of characters of a QString as the editor's byte positions.
long bytesOf(const QString &text, qsizetype chars)
{
    return long(text.left(chars).toUtf8().size());
}

} // namespace

class TestFindReplace : public QObject
{
    Q_OBJECT

    MainWindowFixture f;

    FindReplace &finder() { return f.window->findReplace(); }
    template <typename T> T *part(const char *name)
    {
        return finder().findChild<T *>(QString::fromUtf8(name));
    }
    QComboBox *findBox() { return part<QComboBox>("查找内容"); }
    QLineEdit *replaceBox() { return part<QLineEdit>("替换为"); }
    // The editable combo box passes its focus to its line edit, or keeps it, as the style has it.
    bool focusInFindBox()
    {
        QWidget *w = QApplication::focusWidget();
        return w && (w == findBox() || w == findBox()->lineEdit());
    }
    // A background search answers through the event loop; bounded, so a fault fails the test
    // instead of hanging it.
    static bool settle(const FindSession &session)
    {
        QElapsedTimer waited;
        waited.start();
        while (session.isBusy() && waited.elapsed() < 20000)
            QTest::qWait(5);
        return !session.isBusy();
    }
    bool settle() { return settle(finder().session()); }
    // Key presses of each character; QTest's own take only ASCII.
    static void type(QWidget *widget, const QString &text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(widget, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }
    void setDocument(const QString &text)
    {
        f.editor().replaceAll(text);
        f.editor().emptyUndoBuffer();
    }

private slots:
    void initTestCase() { QVERIFY(f.open()); }
    void cleanup()
    {
        if (finder().isVisible())
            finder().closeAndReturn();
        // The main window's activation is on its way: the next test starts there.
        QTRY_COMPARE(QApplication::activeWindow(), f.window.get());
    }

    void findAndReplace_data();
    void findAndReplace();
    void boundedSearchFindsWhatOneMatchFinds_data();
    void boundedSearchFindsWhatOneMatchFinds();
    void runawayPatternGivenUp();
    void runawaySearchEndsOnCloseEditAndExit();
    void keysReachTheSession();
    void matchesAreMarked();
    void openFromAButtonFocusAndEsc();
    void multiLineSelectionIsTheScopeNotThePattern();
    void historyKeptInSettings();
};

void TestFindReplace::findAndReplace_data()
{
    QTest::addColumn<bool>("inSlices");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectFrom"); // characters; -1: no selection
    QTest::addColumn<int>("selectTo");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replacement"); // null: 查找 only
    // n / N: 下一个, p / P: 上一个, R: 替换, A: 全部替换.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("selectedAt"); // characters of the text after; -1: not checked
    QTest::addColumn<int>("selectedLength");
    QTest::addColumn<QString>("after");

    const QString none;
    const QString chinese = QStringLiteral("😀春江潮水连海平，海上明月共潮生。潮");
    for (const bool inSlices : {false, true}) {
        const char *mode = inSlices ? " (copied in slices)" : "";
        auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow((QByteArray(name) + mode).constData()) << inSlices;
        };
        row("plain, typing selects the first")
            << "abc abc abc" << -1 << -1 << 0 << "abc" << none << ""
            << "第 1 处，共 3 处" << 0 << 3 << "abc abc abc";
        row("plain, Enter and F3 go on") << "abc abc abc" << -1 << -1 << 0 << "abc" << none << "nN"
                                         << "第 3 处，共 3 处" << 8 << 3 << "abc abc abc";
        row("from the caret on") << "abc abc abc" << 5 << 5 << 0 << "abc" << none << ""
                                 << "第 3 处，共 3 处" << 8 << 3 << "abc abc abc";
        row("Chinese after a surrogate pair") << chinese << -1 << -1 << 0 << "潮" << none << "n"
                                              << "第 2 处，共 3 处" << 15 << 1 << chinese;
        row("Chinese replaced") << chinese << -1 << -1 << 0 << "潮"
                                << "浪"
                                << "A"
                                << "已替换 3 处" << -1 << 0
                                << QStringLiteral("😀春江浪水连海平，海上明月共浪生。浪");
        row("case ignored") << "Abc abc ABC" << -1 << -1 << 0 << "abc" << none << ""
                            << "第 1 处，共 3 处" << 0 << 3 << "Abc abc ABC";
        row("case sensitive") << "Abc abc ABC" << -1 << -1 << int(CaseSensitive) << "abc" << none
                              << ""
                              << "第 1 处，共 1 处" << 4 << 3 << "Abc abc ABC";
        row("whole word") << "concat cat cat_x 猫cat cat" << -1 << -1 << int(WholeWord) << "cat"
                          << "dog"
                          << "A"
                          << "已替换 2 处" << -1 << 0 << "concat dog cat_x 猫cat dog";
        row("regex groups with $1")
            << "<b>一</b> and <b>二</b>" << -1 << -1 << int(Regex) << "<b>(.*?)</b>"
            << "<strong>$1</strong>"
            << "A"
            << "已替换 2 处" << -1 << 0 << "<strong>一</strong> and <strong>二</strong>";
        row("regex groups with \\1") << "me@host 你@好" << -1 << -1 << int(Regex) << "(\\w+)@(\\w+)"
                                     << "\\2 at \\1"
                                     << "A"
                                     << "已替换 2 处" << -1 << 0 << "host at me 好 at 你";
        row("regex replaced one by one") << "a1 a2 a3" << -1 << -1 << int(Regex) << "a(\\d)"
                                         << "b$1$1"
                                         << "R"
                                         << "第 1 处，共 2 处" << 4 << 2 << "b11 a2 a3";
        row("invalid regex changes nothing") << "a(b" << -1 << -1 << int(Regex) << "(b"
                                             << "x"
                                             << "AnR"
                                             << "正则表达式有误" << -1 << 0 << "a(b";
        row("wraps round forward") << "abc abc" << -1 << -1 << 0 << "abc" << none << "nn"
                                   << "第 1 处，共 2 处　已从头开始" << 0 << 3 << "abc abc";
        row("wraps round backward") << "abc abc" << -1 << -1 << 0 << "abc" << none << "P"
                                    << "第 2 处，共 2 处　已从末尾开始" << 4 << 3 << "abc abc";
        row("no match") << "abc abc" << 1 << 1 << 0 << "abd"
                        << "x"
                        << "nA"
                        << "找不到" << -1 << 0 << "abc abc";
        row("in the selection only") << "abc\nabc\nabc\nabc" << 2 << 10 << 0 << "abc"
                                     << "X"
                                     << "A"
                                     << "已替换 1 处" << -1 << 0 << "abc\nX\nabc\nabc";
        row("in the selection, counting")
            << "abc\nabc\nabc\nabc" << 4 << 12 << 0 << "abc" << none << "n"
            << "第 2 处，共 2 处" << 8 << 3 << "abc\nabc\nabc\nabc";
    }
}

void TestFindReplace::findAndReplace()
{
    QFETCH(bool, inSlices);
    QFETCH(QString, text);
    QFETCH(int, selectFrom);
    QFETCH(int, selectTo);
    QFETCH(int, options);
    QFETCH(QString, pattern);
    QFETCH(QString, replacement);
    QFETCH(QString, keys);
    QFETCH(QString, status);
    QFETCH(int, selectedAt);
    QFETCH(int, selectedLength);
    QFETCH(QString, after);

    platform::ScintillaEditor &editor = f.editor();
    setDocument(text);
    if (selectFrom >= 0)
        editor.setSelection(bytesOf(text, selectFrom), bytesOf(text, selectTo));
    FindSession session(editor);
    session.setCopyInSlicesFrom(inSlices ? 0 : FindSession::CopyInSlicesFrom);
    SearchOptions o;
    o.caseSensitive = options & CaseSensitive;
    o.wholeWord = options & WholeWord;
    o.regex = options & Regex;
    // As the window opens: a selection over lines is the scope.
    session.takeSelectionAsScope();
    session.setQuery(pattern, o);
    session.setReplacement(replacement);
    session.search(true);
    QVERIFY(settle(session));

    for (const QChar key : keys) {
        switch (key.unicode()) {
        case 'n':
        case 'N':
            session.findNext();
            break;
        case 'p':
        case 'P':
            session.findPrevious();
            break;
        case 'R':
            session.replaceOne();
            break;
        case 'A':
            session.replaceAll();
            break;
        }
        QVERIFY(settle(session));
    }

    QVERIFY2(session.status().contains(status), qPrintable(session.status()));
    QCOMPARE(QString::fromUtf8(editor.rawText()), after);
    if (selectedAt >= 0) {
        QCOMPARE(editor.selectionStart(), bytesOf(after, selectedAt));
        QCOMPARE(editor.selectionEnd(), bytesOf(after, selectedAt + selectedLength));
    }
    session.stop();
    if (after != text) {
        // Every replacement made is one undo step away from the text before.
        editor.undo();
        QCOMPARE(QString::fromUtf8(editor.rawText()), text);
    }
}

void TestFindReplace::boundedSearchFindsWhatOneMatchFinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");

    // Long enough that the search goes over many stretches, with matches across their ends.
    QString html;
    for (int i = 0; i < 300; ++i)
        html += QStringLiteral("<p class=\"x%1\">音画 第%1行 😀 Harrowby</p>\r\n").arg(i);
    const QString longLine = QString(5000, QLatin1Char('a')) + QStringLiteral("b\n") + html;
    QTest::newRow("a literal") << html << "Harrowby";
    QTest::newRow("a match longer than a stretch") << longLine << "a+b";
    QTest::newRow("end of line") << html << "\\w+</p>\\r?$";
    QTest::newRow("lookahead past a stretch") << longLine << "a(?=a*b)";
    QTest::newRow("lookbehind") << html << "(?<=第)\\d+";
    QTest::newRow("over lines") << html << "</p>\\r\\n<p";
    QTest::newRow("lazy across a tag") << html << "<p.*?</p>";
    QTest::newRow("surrogate pairs") << html << "😀.";
    QTest::newRow("empty matches") << QStringLiteral("ab\n\nc😀\n") << "x*";
    QTest::newRow("whole word") << html << "(?<!\\w)(?:Harrowby)(?!\\w)";
}

void TestFindReplace::boundedSearchFindsWhatOneMatchFinds()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    SearchOptions o;
    o.regex = true;
    o.caseSensitive = true;
    const platform::Result<QRegularExpression> re = compileSearch(pattern, o);
    QVERIFY(re);
    const QByteArray utf8 = text.toUtf8();
    const FoundMatches found =
        findMatches(text, *re, 0, text.size(), 0, std::numeric_limits<int>::max());
    QCOMPARE(found.end, SearchEnd::Finished);

    std::vector<ByteRange> expected;
    const QRegularExpression whole(pattern, QRegularExpression::MultilineOption |
                                                QRegularExpression::UseUnicodePropertiesOption);
    QRegularExpressionMatchIterator it = whole.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qint64 start = text.left(m.capturedStart()).toUtf8().size();
        expected.push_back({start, qint64(m.captured().toUtf8().size())});
    }
    QVERIFY(!expected.empty());
    QCOMPARE(found.ranges.size(), expected.size());
    QVERIFY(found.ranges == expected);
}

// The case of the report: `(a|aa)+$` on 640 lines of 30 `a` and `!` froze the window for
// half a minute. Each attempt is held to the step limit: the search ends at once and says why.
void TestFindReplace::runawayPatternGivenUp()
{
    QString text;
    for (int i = 0; i < 640; ++i)
        text += QString(30, QLatin1Char('a')) + QStringLiteral("!\n");
    setDocument(text);
    FindSession session(f.editor());
    SearchOptions o;
    o.regex = true;
    for (const bool replacing : {false, true}) {
        session.setQuery(QStringLiteral("(a|aa)+$"), o);
        session.setReplacement(QStringLiteral("x"));
        session.search(true);
        if (replacing)
            session.replaceAll();
        QVERIFY(settle(session));
        QVERIFY2(session.status().contains(QStringLiteral("回溯过多")),
                 qPrintable(session.status()));
        // Nothing is said to be replaced, and nothing is.
        QVERIFY(!session.status().contains(QStringLiteral("已替换")));
        QCOMPARE(QString::fromUtf8(f.editor().rawText()), text);
    }
}

// Lines of 20 `a` stay under the step limit at each place but cost seconds in all: closing
// 查找, an edit and the end of the session each stop the search on its worker; the time
// limit gives it up.
void TestFindReplace::runawaySearchEndsOnCloseEditAndExit()
{
    QString text;
    for (int i = 0; i < 640; ++i)
        text += QString(20, QLatin1Char('a')) + QStringLiteral("!\n");
    setDocument(text);
    SearchOptions o;
    o.regex = true;
    const QString pattern = QStringLiteral("(a|aa)+$");
    QThreadPool &pool = *QThreadPool::globalInstance();
    // The workers are done within a bound far below the search's own seconds (the time it
    // takes is the benchmark's).
    auto workersDone = [&pool] { return pool.waitForDone(5000); };

    // Closing 查找.
    f.editor().setFocus();
    QTest::keyClick(&f.editor(), Qt::Key_F, Qt::ControlModifier);
    finder().findChild<QCheckBox *>(QStringLiteral("正则表达式"))->setChecked(true);
    findBox()->setEditText(pattern);
    QTRY_VERIFY(pool.activeThreadCount() > 0);
    finder().closeAndReturn();
    QVERIFY(!finder().isBusy());
    QVERIFY(workersDone());
    finder().findChild<QCheckBox *>(QStringLiteral("正则表达式"))->setChecked(false);

    FindSession session(f.editor());
    session.setQuery(pattern, o);
    // An edit.
    session.search(true);
    QTRY_VERIFY(pool.activeThreadCount() > 0);
    f.editor().setCaretPosition(0);
    f.editor().addText("b");
    QVERIFY(!session.isBusy());
    QVERIFY(workersDone());

    // The time limit.
    session.setTimeLimit(300);
    session.search(true);
    QVERIFY(settle(session));
    QVERIFY2(session.status().contains(QStringLiteral("已放弃")), qPrintable(session.status()));

    // The session's end, as the program's.
    {
        FindSession ending(f.editor());
        ending.setQuery(pattern, o);
        ending.search(true);
        QTRY_VERIFY(pool.activeThreadCount() > 0);
    }
    QVERIFY(workersDone());
}

// The window's keys and buttons reach the session: Enter, Shift+Enter, F3, Shift+F3, 替换 and
// Ctrl+Alt+Enter.
void TestFindReplace::keysReachTheSession()
{
    platform::ScintillaEditor &editor = f.editor();
    const QString text = QStringLiteral("abc abc abc abc");
    setDocument(text);
    editor.setFocus();
    QTest::keyClick(&editor, Qt::Key_H, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::activeWindow(), &finder());
    findBox()->lineEdit()->selectAll();
    type(findBox()->lineEdit(), QStringLiteral("abc"));
    replaceBox()->selectAll();
    type(replaceBox(), QStringLiteral("X"));
    QVERIFY(settle());
    QWidget *box = findBox()->lineEdit();
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int selectedAt;
    } steps[] = {
        {Qt::Key_Return, Qt::NoModifier, 4},
        {Qt::Key_F3, Qt::NoModifier, 8},
        {Qt::Key_Return, Qt::ShiftModifier, 4},
        {Qt::Key_F3, Qt::ShiftModifier, 0},
    };
    for (const auto &step : steps) {
        QTest::keyClick(box, step.key, step.modifiers);
        QVERIFY(settle());
        QCOMPARE(editor.selectionStart(), long(step.selectedAt));
    }
    QTest::mouseClick(part<QAbstractButton>("替换"), Qt::LeftButton);
    QVERIFY(settle());
    QCOMPARE(QString::fromUtf8(editor.rawText()), QStringLiteral("X abc abc abc"));
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(settle());
    QCOMPARE(QString::fromUtf8(editor.rawText()), QStringLiteral("X X X X"));
    QCOMPARE(finder().status(), QStringLiteral("已替换 3 处"));
}

void TestFindReplace::matchesAreMarked()
{
    platform::ScintillaEditor &editor = f.editor();
    const QString text = QStringLiteral("ab 中ab xx ab");
    setDocument(text);
    QTest::keyClick(&editor, Qt::Key_F, Qt::ControlModifier);
    findBox()->lineEdit()->selectAll();
    type(findBox()->lineEdit(), QStringLiteral("ab"));
    QVERIFY(settle());
    auto marks = [&editor] {
        QByteArray marks;
        for (long pos = 0; pos < editor.length(); ++pos) {
            const bool marked =
                sci(editor, Sci::SCI_INDICATORVALUEAT, FindReplace::MatchIndicator, pos);
            marks += marked ? '^' : ' ';
        }
        return marks;
    };
    QCOMPARE(marks(), QByteArray("^^    ^^    ^^"));
    // Closing takes the marks away.
    finder().closeAndReturn();
    QCOMPARE(marks(), QByteArray(14, ' '));
}

void TestFindReplace::openFromAButtonFocusAndEsc()
{
    platform::ScintillaEditor &editor = f.editor();
    setDocument(QStringLiteral("第一行 图片地址\n第二行"));
    const QString selected = QStringLiteral("图片地址");
    editor.setSelection(bytesOf(QStringLiteral("第一行 "), 4),
                        bytesOf(QStringLiteral("第一行 图片地址"), 8));
    auto *button = f.window->findChild<QAbstractButton *>(QStringLiteral("粗体按钮1"));
    QVERIFY(button);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), button);

    QTest::keyClick(button, Qt::Key_H, Qt::ControlModifier);
    QVERIFY(finder().isVisible());
    QCOMPARE(finder().windowTitle(), QStringLiteral("替换"));
    QTRY_VERIFY(focusInFindBox());
    QCOMPARE(findBox()->currentText(), selected);
    QTRY_COMPARE(finder().status(), QStringLiteral("第 1 处，共 1 处"));
    QTest::keyClick(findBox()->lineEdit(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), replaceBox());

    QTest::keyClick(replaceBox(), Qt::Key_Escape);
    QVERIFY(!finder().isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), &editor);
    QVERIFY(f.window->isVisible()); // Esc in the find window leaves the main window open

    // Ctrl+F shows the find row only.
    QTest::keyClick(&editor, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(finder().windowTitle(), QStringLiteral("查找"));
    QVERIFY(!replaceBox()->isVisible());
    QTRY_VERIFY(focusInFindBox());
}

void TestFindReplace::multiLineSelectionIsTheScopeNotThePattern()
{
    platform::ScintillaEditor &editor = f.editor();
    setDocument(QStringLiteral("one\ntwo\nfour"));
    QTest::keyClick(&editor, Qt::Key_F, Qt::ControlModifier);
    findBox()->lineEdit()->selectAll();
    type(findBox()->lineEdit(), QStringLiteral("o"));
    finder().closeAndReturn();
    QVERIFY(!part<QCheckBox>("在选区内")->isEnabled());

    editor.setSelection(0, 7);
    QTest::keyClick(&editor, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(findBox()->currentText(), QStringLiteral("o"));
    QVERIFY(part<QCheckBox>("在选区内")->isChecked());
    QTRY_COMPARE(finder().status(), QStringLiteral("第 1 处，共 2 处"));
    // Unticked, the whole text counts.
    part<QCheckBox>("在选区内")->setChecked(false);
    QTRY_COMPARE(finder().status(), QStringLiteral("第 1 处，共 3 处"));
}

void TestFindReplace::historyKeptInSettings()
{
    platform::ScintillaEditor &editor = f.editor();
    setDocument(QStringLiteral("text"));
    QTest::keyClick(&editor, Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::activeWindow(), &finder());
    QStringList typed;
    for (int i = 1; i <= FindReplace::HistorySize + 2; ++i) {
        typed.prepend(QStringLiteral("查找%1").arg(i));
        findBox()->lineEdit()->selectAll();
        type(findBox()->lineEdit(), typed.first());
        QTest::keyClick(findBox()->lineEdit(), Qt::Key_Return);
    }
    // Searched again: to the front, not twice.
    findBox()->lineEdit()->selectAll();
    type(findBox()->lineEdit(), QStringLiteral("查找5"));
    QTest::keyClick(findBox()->lineEdit(), Qt::Key_F3);
    typed.removeAll(QStringLiteral("查找5"));
    typed.prepend(QStringLiteral("查找5"));
    const QStringList expected = typed.mid(0, FindReplace::HistorySize);

    QCOMPARE(platform::settings::findHistory().get(), expected);
    QStringList items;
    for (int i = 0; i < findBox()->count(); ++i)
        items << findBox()->itemText(i);
    QCOMPARE(items, expected);

    // A window made later offers the same history, and the place where this one was.
    // (Moved within the screen and off the main window, or it goes beside it again.)
    finder().move(finder().pos() + QPoint(30, 0));
    const QPoint place = finder().pos();
    finder().closeAndReturn();
    FindReplace later(editor, f.window.get());
    auto *laterBox = later.findChild<QComboBox *>(QStringLiteral("查找内容"));
    QCOMPARE(laterBox->count(), FindReplace::HistorySize);
    QCOMPARE(laterBox->itemText(0), QStringLiteral("查找5"));
    QCOMPARE(laterBox->currentText(), QString());
    later.openFind();
    QCOMPARE(later.pos(), place);
    later.closeAndReturn();
}

QTEST_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
