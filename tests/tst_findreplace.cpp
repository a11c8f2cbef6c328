// 查找 / 替换 on the real main window, driven by key presses: matching (plain, Chinese, case,
// whole word, regular expressions), replacing with one undo step, wrapping round, selection
// scope, the focus rules and the history. Each case runs twice: searched on the UI thread, as
// small documents are, and in the background, as large ones are.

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
    bool settle()
    {
        QElapsedTimer waited;
        waited.start();
        while (finder().isBusy() && waited.elapsed() < 20000)
            QTest::qWait(5);
        return !finder().isBusy();
    }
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
        finder().setBackgroundFrom(FindReplace::BackgroundFrom);
    }

    void findAndReplace_data();
    void findAndReplace();
    void matchesAreMarked();
    void openFromAButtonFocusAndEsc();
    void multiLineSelectionIsTheScopeNotThePattern();
    void historyKeptInSettings();
};

void TestFindReplace::findAndReplace_data()
{
    QTest::addColumn<bool>("background");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectFrom"); // characters; -1: no selection
    QTest::addColumn<int>("selectTo");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replacement"); // null: 查找 only
    // n / p: Enter / Shift+Enter, N / P: F3 / Shift+F3, R: 替换, A: Ctrl+Alt+Enter.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("selectedAt"); // characters of the text after; -1: not checked
    QTest::addColumn<int>("selectedLength");
    QTest::addColumn<QString>("after");

    const QString none;
    const QString chinese = QStringLiteral("😀春江潮水连海平，海上明月共潮生。潮");
    for (const bool background : {false, true}) {
        const char *mode = background ? " (background)" : "";
        auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow((QByteArray(name) + mode).constData()) << background;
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
    QFETCH(bool, background);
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
    finder().setBackgroundFrom(background ? 0 : FindReplace::BackgroundFrom);
    editor.setFocus();
    const bool replacing = !replacement.isNull();
    QTest::keyClick(&editor, replacing ? Qt::Key_H : Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::activeWindow(), &finder());
    part<QCheckBox>("区分大小写")->setChecked(options & CaseSensitive);
    part<QCheckBox>("全字匹配")->setChecked(options & WholeWord);
    part<QCheckBox>("正则表达式")->setChecked(options & Regex);
    QVERIFY(settle());
    findBox()->lineEdit()->selectAll();
    type(findBox()->lineEdit(), pattern);
    QCOMPARE(findBox()->currentText(), pattern);
    if (replacing) {
        replaceBox()->selectAll();
        type(replaceBox(), replacement);
    }
    QVERIFY(settle());

    QWidget *box = findBox()->lineEdit();
    for (const QChar key : keys) {
        switch (key.unicode()) {
        case 'n':
            QTest::keyClick(box, Qt::Key_Return);
            break;
        case 'p':
            QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
            break;
        case 'N':
            QTest::keyClick(box, Qt::Key_F3);
            break;
        case 'P':
            QTest::keyClick(box, Qt::Key_F3, Qt::ShiftModifier);
            break;
        case 'R':
            QTest::mouseClick(part<QAbstractButton>("替换"), Qt::LeftButton);
            break;
        case 'A':
            QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
            break;
        }
        QVERIFY(settle());
    }

    QVERIFY2(finder().status().contains(status), qPrintable(finder().status()));
    QCOMPARE(QString::fromUtf8(editor.rawText()), after);
    if (selectedAt >= 0) {
        QCOMPARE(editor.selectionStart(), bytesOf(after, selectedAt));
        QCOMPARE(editor.selectionEnd(), bytesOf(after, selectedAt + selectedLength));
    }
    if (after != text) {
        // Every replacement made is one undo step away from the text before.
        finder().closeAndReturn();
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(QString::fromUtf8(editor.rawText()), text);
    }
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
    QCOMPARE(finder().status(), QStringLiteral("第 1 处，共 1 处"));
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
    QCOMPARE(finder().status(), QStringLiteral("第 1 处，共 2 处"));
    // Unticked, the whole text counts.
    part<QCheckBox>("在选区内")->setChecked(false);
    QCOMPARE(finder().status(), QStringLiteral("第 1 处，共 3 处"));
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
