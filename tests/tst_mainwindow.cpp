/*
 * Drives the main window through QtTest, with init opening a fresh window from MainWindowFixture
 * before every test row and cleanup destroying it afterwards, so no editor text, focus or position
 * carries over. The tests check the window's fixed size, flags and centring, and that every
 * control matches its row in mainWindowDesign(): geometry, visibility, tooltip, caption and
 * stacking order. They also check Tab order and editor keys, the text each snippet and editing
 * button leaves in the editor and system clipboard, and tooltip display. The remaining tests cover
 * the about box captured by FakeMessageBoxes, dragging the window by its background, and
 * platform::startFolder's fallback.
 */
#include "EditorFixture.h"
#include "FakeMessageBoxes.h"
#include "MainWindowFixture.h"
#include "platform/Clipboard.h"
#include "platform/FileSystem.h"
#include "snippets/FixedSnippets.h"
#include "ui/editor/EditorOperations.h"
#include "ui/widgets/CaptionedPictureButton.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/MainWindowDesign.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <memory>

using namespace editortest;

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowSettings();
    void controlsFollowTheDesign_data();
    void controlsFollowTheDesign();
    void hiddenControlsNeverTakeFocus();
    void focusCycle();
    void typingGoesToTheEditorAtStart();
    void editorKeys();
    void enterPressesNoButton();
    void escapeClosesAndExitsZero_data();
    void escapeClosesAndExitsZero();

    void snippetButtons_data();
    void snippetButtons();
    void twoSnippetButtonsAreOneUndoStep();
    void editingButtons_data();
    void editingButtons();
    void selectAllCopyPutsCaretAtStart();
    void toolTipsShow_data();
    void toolTipsShow();
    void aboutBox();

    void dragOnBareBackgroundMovesWindow_data();
    void dragOnBareBackgroundMovesWindow();
    void startFolderFallsBack();

private:
    // Returns null when no control has the name or the control is not a QAbstractButton, because
    // qobject_cast yields null on a type mismatch.
    QAbstractButton *button(const char *name) const
    {
        return qobject_cast<QAbstractButton *>(m_window->control(QString::fromUtf8(name)));
    }

    MainWindowFixture m_fixture;
    // Binds to the fixture's own pointer, so resetting it in cleanup destroys the fixture's
    // window. The reference is declared after m_fixture, and members are initialised in
    // declaration order, so the fixture exists before the reference binds.
    std::unique_ptr<MainWindow> &m_window = m_fixture.window;
    FakeMessageBoxes &m_boxes = m_fixture.messageBoxes;
};

void TestMainWindow::init()
{
    // A failed open stops the row before its test body runs.
    QVERIFY(m_fixture.open());
}

void TestMainWindow::cleanup()
{
    // Destroying the window here means the next init starts from an unmodified window.
    m_window.reset();
}

void TestMainWindow::windowSettings()
{
    QVERIFY(m_window->windowTitle().startsWith(
        QStringLiteral(" OstrelHTML简易代码编辑器  Harrowby音画论坛  制作：Ostrel QQ：")));
    // Only the fixed prefix is compared exactly; the trailing number is checked just by its last
    // character being a digit.
    QVERIFY(m_window->windowTitle().back().isDigit());
    QCOMPARE(m_window->size(), QSize(750, 500));
    QCOMPARE(m_window->minimumSize(), QSize(750, 500));
    // Equal minimum, maximum and current sizes make the window unresizable.
    QCOMPARE(m_window->maximumSize(), QSize(750, 500));
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Worked example: a 1920x1080 primary screen expects (585, 277), since (1920-750)/2 = 585 and
    // integer division turns (1080-525)/2 = 277.5 into 277.
    QCOMPARE(m_window->pos(), QPoint((screen.width() - 750) / 2, (screen.height() - 525) / 2));
}

void TestMainWindow::controlsFollowTheDesign_data()
{
    QTest::addColumn<int>("row");
    const auto &controls = mainWindowDesign().controls;
    // Adds one row per design control, named after the control and carrying its index, so a
    // failure names the control.
    for (int i = 0; i < int(controls.size()); ++i)
        QTest::newRow(controls[size_t(i)].name) << i;
}

void TestMainWindow::controlsFollowTheDesign()
{
    QFETCH(int, row);
    const ControlDesign &c = mainWindowDesign().controls[size_t(row)];
    QWidget *w = m_window->control(c.qName());
    QVERIFY(w);
    QCOMPARE(w->objectName(), c.qName());
    QCOMPARE(w->parentWidget(), m_window.get());
    QCOMPARE(w->geometry(), QRect(c.left, c.top, c.width, c.height));
    QCOMPARE(w->isVisible(), c.visible);
    // The picture buttons' tooltips also show their keys, Alt+1 ... Alt+7 in the row's order.
    const auto &buttonRow = pictureButtonRow();
    // Finds the control's place in the picture button row, or end() when it is not a picture
    // button.
    const auto place = std::find_if(buttonRow.begin(), buttonRow.end(), [&](const char *name) {
        return c.qName() == QString::fromUtf8(name);
    });
    // Example: the third name in the row sits at place - begin() = 2, so its tooltip must be the
    // design text followed by " (Alt+3)".
    QCOMPARE(
        w->toolTip(),
        place == buttonRow.end()
            ? c.qToolTip()
            : QStringLiteral("%1 (Alt+%2)").arg(c.qToolTip()).arg(place - buttonRow.begin() + 1));
    if (c.kind == ControlKind::CaptionedPictureButton) {
        auto *b = qobject_cast<CaptionedPictureButton *>(w);
        QVERIFY2(b, c.name);
        QCOMPARE(b->text(), c.qText());
    }
    // Stacking: the first row lies on top, so it is the last child in paint order.
    const QObjectList children = m_window->children();
    // Row 0 has no predecessor. Checking each adjacent pair proves the whole design order
    // transitively.
    if (row > 0) {
        QWidget *above = m_window->control(mainWindowDesign().controls[size_t(row - 1)].qName());
        // The row above must come later among the window's children. indexOf returns -1 for an
        // object that is not a child.
        QVERIFY(children.indexOf(above) > children.indexOf(w));
    }
}

void TestMainWindow::hiddenControlsNeverTakeFocus()
{
    // These controls are hidden, so a focus policy other than NoFocus could let Tab land on
    // something invisible.
    for (const char *name : {"编辑框1", "保存通用对话框1"}) {
        QWidget *w = m_window->control(QString::fromUtf8(name));
        QVERIFY(!w->isVisible());
        QCOMPARE(w->focusPolicy(), Qt::NoFocus);
    }
}

void TestMainWindow::focusCycle()
{
    // The list ends with the editor again to show that Tab wraps from 保存文本1 back to the start.
    const QStringList forwards{"代码编辑框1", "复制按钮1",   "剪切按钮1",   "粘贴按钮1",
                               "删除按钮1",   "撤销按钮1",   "恢复按钮1",   "全选复制1",
                               "清空代码1",   "换行符按钮1", "嵌入按钮1",   "粗体按钮1",
                               "斜体按钮1",   "空格按钮1",   "下划线按钮1", "段落按钮1",
                               "编辑框换行",  "实时预览1",   "保存文本1",   "代码编辑框1"};
    // The editor must hold focus as soon as the window opens.
    QCOMPARE(QApplication::focusWidget()->objectName(), forwards.first());
    // Focus is moved to 复制按钮1 directly, because Tab pressed in the editor types a tab character
    // (see editorKeys) instead of moving focus.
    button("复制按钮1")->setFocus();
    QStringList seen{"代码编辑框1", "复制按钮1"};
    // The first two entries are already recorded, so the loop presses Tab 18 times across the
    // 20-entry list.
    for (int i = 2; i < forwards.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, forwards);

    // Backwards from the editor leaves it for 保存文本1.
    QTest::keyClick(&m_window->editor(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("保存文本1"));
    // Shift+Tab from 保存文本1 must walk the cycle backwards as well.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("实时预览1"));
}

void TestMainWindow::typingGoesToTheEditorAtStart()
{
    // No setFocus call is made, so the text only reaches the editor if the window gave it focus at
    // start.
    QTest::keyClicks(QApplication::focusWidget(), "<p>");
    QCOMPARE(m_window->editor().text(), QByteArray("<p>"));
}

void TestMainWindow::editorKeys()
{
    platform::ScintillaEditor &editor = m_window->editor();
    QTest::keyClicks(&editor, "a");
    QTest::keyClick(&editor, Qt::Key_Tab);
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, "b");
    // Tab inserts a literal tab and Return inserts CRLF. The window must stay open and the editor
    // must keep focus.
    QCOMPARE(editor.text(), QByteArray("a\t\r\nb"));
    QCOMPARE(QApplication::focusWidget(), &editor);
    QVERIFY(m_window->isVisible());
}

void TestMainWindow::enterPressesNoButton()
{
    QAbstractButton *bold = button("粗体按钮1");
    bold->setFocus();
    // Neither Return nor Enter may trigger the focused button's snippet or move focus elsewhere.
    QTest::keyClick(bold, Qt::Key_Return);
    QTest::keyClick(bold, Qt::Key_Enter);
    QCOMPARE(m_window->editor().text(), QByteArray());
    QCOMPARE(QApplication::focusWidget(), bold);
}

void TestMainWindow::escapeClosesAndExitsZero_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("from the editor") << "代码编辑框1";
    QTest::newRow("from a button") << "粗体按钮1";
}

void TestMainWindow::escapeClosesAndExitsZero()
{
    QFETCH(QString, focus);
    // The editor holds text before Escape is pressed, and the window must still close with exit
    // code 0.
    InsertAtCaret(m_window->editor(), "unsaved");
    QWidget *w = m_window->control(focus);
    w->setFocus();
    // The key click is queued with a zero timer because exec blocks; it runs once the event loop
    // has started.
    QTimer::singleShot(0, this, [w] { QTest::keyClick(w, Qt::Key_Escape); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); }); // never hang
    // Escape must end the event loop with code 0. The 5-second timer's code 1 would make this
    // comparison fail instead of hanging the run.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!m_window->isVisible());
}

void TestMainWindow::snippetButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("snippet");
    QTest::newRow("编辑框换行") << "编辑框换行" << QByteArray("\r\n");
    QTest::newRow("换行符按钮1") << "换行符按钮1" << QByteArray("<BR />");
    QTest::newRow("粗体按钮1") << "粗体按钮1" << QByteArray("<B> </B>");
    QTest::newRow("斜体按钮1") << "斜体按钮1" << QByteArray("<I></I>");
    QTest::newRow("空格按钮1") << "空格按钮1" << QByteArray("&nbsp;");
    QTest::newRow("下划线按钮1") << "下划线按钮1" << QByteArray("<U> </U>");
    QTest::newRow("段落按钮1") << "段落按钮1" << QByteArray("<P></P>");
    // This row's expected bytes come from FixedSnippets, so the test tracks that constant instead
    // of a copy.
    QTest::newRow("全屏DIV按钮2") << "全屏DIV按钮2" << FixedSnippets::FullScreenDiv;
}

void TestMainWindow::snippetButtons()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, snippet);
    platform::ScintillaEditor &editor = m_window->editor();
    // The editor holds "[]" with an empty selection between the brackets, so the snippet must land
    // inside them. For example, 粗体按钮1 gives "[<B> </B>]".
    reset(editor, "[]");
    select(editor, 1, 1);
    // button() takes a const char *, so the row's QString name is converted to UTF-8.
    QTest::mouseClick(button(name.toUtf8().constData()), Qt::LeftButton);
    QCOMPARE(editor.text(), "[" + snippet + "]");
}

void TestMainWindow::twoSnippetButtonsAreOneUndoStep()
{
    platform::ScintillaEditor &editor = m_window->editor();
    QTest::mouseClick(button("粗体按钮1"), Qt::LeftButton);
    QTest::mouseClick(button("斜体按钮1"), Qt::LeftButton);
    QCOMPARE(editor.text(), QByteArray("<B> </B><I></I>"));
    // A single undo must remove both insertions, so consecutive snippet clicks are expected to
    // merge into one undo step.
    QTest::mouseClick(button("撤销按钮1"), Qt::LeftButton);
    QCOMPARE(editor.text(), QByteArray());
    QTest::mouseClick(button("恢复按钮1"), Qt::LeftButton);
    QCOMPARE(editor.text(), QByteArray("<B> </B><I></I>"));
}

void TestMainWindow::editingButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("textAfter");
    QTest::addColumn<QString>("clipboardAfter");
    // The editor holds "abc def" with "def" selected; the clipboard holds "old".
    QTest::newRow("复制按钮1") << "复制按钮1" << QByteArray("abc def") << "def";
    QTest::newRow("剪切按钮1") << "剪切按钮1" << QByteArray("abc ") << "def";
    QTest::newRow("粘贴按钮1") << "粘贴按钮1" << QByteArray("abc old") << "old";
    QTest::newRow("删除按钮1") << "删除按钮1" << QByteArray("abc ") << "old";
    // Undo removes the whole "abc def" insertion in one step and leaves an empty editor.
    QTest::newRow("撤销按钮1") << "撤销按钮1" << QByteArray() << "old";
    QTest::newRow("清空代码1") << "清空代码1" << QByteArray() << "old";
    QTest::newRow("全选复制1") << "全选复制1" << QByteArray("abc def") << "abc def";
}

void TestMainWindow::editingButtons()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, textAfter);
    QFETCH(QString, clipboardAfter);
    platform::ScintillaEditor &editor = m_window->editor();
    InsertAtCaret(editor, "abc def");
    // Positions 4 to 7 cover "def", the last three characters of "abc def".
    select(editor, 4, 7);
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    QTest::mouseClick(button(name.toUtf8().constData()), Qt::LeftButton);
    QCOMPARE(editor.text(), textAfter);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
    // Clearing the editor must be undoable, restoring the text it removed.
    if (name == QStringLiteral("清空代码1")) {
        QTest::mouseClick(button("撤销按钮1"), Qt::LeftButton);
        QCOMPARE(editor.text(), QByteArray("abc def"));
    }
}

void TestMainWindow::selectAllCopyPutsCaretAtStart()
{
    platform::ScintillaEditor &editor = m_window->editor();
    InsertAtCaret(editor, "body");
    QTest::mouseClick(button("全选复制1"), Qt::LeftButton);
    // After select-all-copy the caret sits at 0, so the next snippet goes in front of the existing
    // text.
    QCOMPARE(caret(editor), 0L);
    QTest::mouseClick(button("段落按钮1"), Qt::LeftButton);
    QCOMPARE(editor.text(), QByteArray("<P></P>body"));

    // An empty editor leaves the clipboard as it was.
    ClearAll(editor);
    // This is the clipboard value that must survive when 全选复制1 is clicked on an empty editor.
    QGuiApplication::clipboard()->setText(QStringLiteral("keep"));
    QTest::mouseClick(button("全选复制1"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("keep"));
}

void TestMainWindow::toolTipsShow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    // 图片按钮1's tooltip carries the Alt+1 key suffix, while the other two rows' tooltips have none.
    QTest::newRow("图片按钮1") << "图片按钮1"
                               << "插入图片 (Alt+1)";
    QTest::newRow("保存文本1") << "保存文本1"
                               << "保存文本";
    QTest::newRow("嵌入按钮1") << "嵌入按钮1"
                               << "嵌入网页";
}

void TestMainWindow::toolTipsShow()
{
    QFETCH(QString, name);
    QFETCH(QString, tip);
    QWidget *w = m_window->control(name);
    // Shown also while the window is not the active one.
    QWidget other;
    // Another window is shown and activated, so the main window is inactive while its tooltip is
    // expected.
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!m_window->isActiveWindow());
    // Rest the pointer on the control, as a user would.
    QTest::mouseMove(m_window.get(), w->geometry().center() + QPoint(1, 0));
    // The pointer is first moved one pixel off the centre and then onto it, so the control
    // receives movement that ends at rest on its centre.
    QTest::mouseMove(m_window.get(), w->geometry().center());
    // QTRY_VERIFY polls until the tooltip appears or its default timeout runs out.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), tip);
    // Hides the tooltip so the next row does not see one left over.
    QToolTip::hideText();
}

void TestMainWindow::aboutBox()
{
    QTest::mouseClick(button("关于按钮3"), Qt::LeftButton);
    // Exactly one box must be recorded by the fake, and it must not be an error box.
    QCOMPARE(m_boxes.shown.size(), 1);
    const auto &box = m_boxes.shown.first();
    QVERIFY(!box.error);
    QCOMPARE(box.caption, QStringLiteral("软件说明"));
    // Paragraphs are separated by a blank CRLF line. Each must begin with exactly four spaces and
    // contain no line break of its own.
    const QStringList paragraphs = box.text.split(QStringLiteral("\r\n\r\n"));
    QCOMPARE(paragraphs.size(), 11);
    for (const QString &p : paragraphs) {
        QVERIFY2(p.startsWith(QStringLiteral("    ")) && !p.startsWith(QStringLiteral("     ")),
                 qPrintable(p));
        QVERIFY(!p.contains(QLatin1Char('\n')));
    }
    QCOMPARE(paragraphs[0], QStringLiteral("    软件介绍："));
    // Only fragments of some paragraphs are checked, so the other paragraphs can change without
    // breaking the test.
    QVERIFY(paragraphs[1].contains(QStringLiteral("C++")) &&
            paragraphs[1].contains(QStringLiteral("Qt")));
    QVERIFY(paragraphs[4].contains(QStringLiteral("（记住勾选  发帖选项： Html代码）")));
    QCOMPARE(paragraphs[10], QStringLiteral("    2011年8月15日"));
}

void TestMainWindow::dragOnBareBackgroundMovesWindow_data()
{
    QTest::addColumn<QPoint>("pressAt");
    QTest::addColumn<bool>("moves");
    // Points are in window coordinates. (450, 165) lies on a button and (200, 300) on the editor,
    // and neither of those drags may move the window.
    QTest::newRow("bare background") << QPoint(10, 10) << true;
    QTest::newRow("on a button") << QPoint(450, 165) << false;
    QTest::newRow("on the editor") << QPoint(200, 300) << false;
}

void TestMainWindow::dragOnBareBackgroundMovesWindow()
{
    QFETCH(QPoint, pressAt);
    QFETCH(bool, moves);
    const QPoint before = m_window->pos();
    // childAt returns null over bare background, in which case the window itself receives the
    // events.
    QWidget *target = m_window->childAt(pressAt);
    if (!target)
        target = m_window.get();
    const QPoint local = target->mapFrom(m_window.get(), pressAt);
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    // The move is built by hand with the left button held and the same (30, 20) offset in both
    // local and global coordinates, so a drag handler sees a press followed by a held-button move.
    QMouseEvent move(QEvent::MouseMove, QPointF(local + QPoint(30, 20)),
                     QPointF(target->mapToGlobal(local + QPoint(30, 20))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QTest::mouseRelease(target, Qt::LeftButton, {}, local + QPoint(30, 20));
    // Example: a window at (585, 277) dragged on its background must end at (615, 297), exactly
    // the drag offset.
    QCOMPARE(m_window->pos(), moves ? before + QPoint(30, 20) : before);
}

void TestMainWindow::startFolderFallsBack()
{
    QTemporaryDir dir;
    // A writable existing folder is returned unchanged.
    QCOMPARE(platform::startFolder(dir.path()), dir.path());
    // A program folder that is not a writable folder is replaced by documents or home.
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    // Creating a file makes the path exist without being a folder.
    QFile(notAFolder).open(QIODevice::WriteOnly);
    const QString chosen = platform::startFolder(notAFolder);
    QVERIFY(chosen != notAFolder);
    // The replacement only has to be some writable folder; which one is chosen is not checked.
    QVERIFY(QFileInfo(chosen).isDir() && QFileInfo(chosen).isWritable());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
