// The main window and the insert dialogs without a mouse and to a screen reader: keys for the
// picture buttons, the editor's menu and the way out of the editor, zoom, the keyboard palette,
// and the accessible names, roles and shortcuts that Qt's accessibility reads.
#include "MainWindowFixture.h"
#include "ModalRun.h"
#include "platform/ScintillaEditor.h"
#include "platform/Settings.h"
#include "snippets/FixedSnippets.h"
#include "ui/editor/EditorContextMenu.h"
#include "ui/widgets/ColourPicker.h"
#include "ui/windows/InsertDialog.h"
#include "ui/windows/InsertDialogDesigns.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>

// QTest runs the private slots in order, with init() before each test and cleanup() after it, so
// every test gets a fresh window and temporary home from the fixture.
class TestAccess : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(fixture.open()); }
    void cleanup()
    {
        // editorTextToAScreenReader turns accessibility on. It also checks that no text interface
        // exists before that, so accessibility is switched off after every test.
        QAccessible::setActive(false);
        fixture.close();
    }

    void mainWindowNames_data();
    void mainWindowNames();
    void everyFocusStopIsNamed();
    void dialogBoxesNamedByTheirLabels_data();
    void dialogBoxesNamedByTheirLabels();
    void pictureButtonKeys_data();
    void pictureButtonKeys();
    void editorMenuKeysOpenAtTheCaret_data();
    void editorMenuKeysOpenAtTheCaret();
    void ctrlTabLeavesTheEditor();
    void zoomKeysAndWheel();
    void zoomIsRemembered();
    void ctrlChordsTypeNothing_data();
    void ctrlChordsTypeNothing();
    void paletteFromTheKeyboard();
    void paletteSwatchesNamed();
    void editorTextToAScreenReader();

private:
    platform::ScintillaEditor &editor() { return fixture.editor(); }
    QWidget *control(const char *name) { return fixture.control(name); }
    // Runs `act` on the popup menu that `open` brings up, then closes it.
    bool withPopup(const std::function<void()> &open, const std::function<void(QMenu &)> &act);

    MainWindowFixture fixture;
};

// Each row gives a control's design name, the accessible name it must report and its role. The
// caption rows check that the name is the caption's words alone.
void TestAccess::mainWindowNames_data()
{
    QTest::addColumn<QString>("designName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::newRow("editor") << "代码编辑框1"
                            << "代码" << int(QAccessible::EditableText);
    QTest::newRow("picture") << "图片按钮1"
                             << "插入图片" << int(QAccessible::Button);
    QTest::newRow("picture link") << "超链接按钮1"
                                  << "插入超链接" << int(QAccessible::Button);
    QTest::newRow("about") << "关于按钮3"
                           << "软件介绍" << int(QAccessible::Button);
    QTest::newRow("spaced caption") << "复制按钮1"
                                    << "复制" << int(QAccessible::Button);
    QTest::newRow("caption") << "全选复制1"
                             << "全选复制" << int(QAccessible::Button);
    QTest::newRow("label") << "透明标签1"
                           << "程序制作：Ostrel 界面设计：晓风 2011年8月14日"
                           << int(QAccessible::StaticText);
}

void TestAccess::mainWindowNames()
{
    QFETCH(QString, designName);
    QFETCH(QString, name);
    QFETCH(int, role);
    // control() looks controls up by design name, the name the rows give.
    QAccessibleInterface *iface =
        QAccessible::queryAccessibleInterface(fixture.window->control(designName));
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(int(iface->role()), role);

    // The window itself is a frame named by its title, not a filler.
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(fixture.window.get());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name),
             QStringLiteral("OstrelHTML简易代码编辑器 Harrowby音画论坛 制作：Ostrel QQ：86001234"));
}

void TestAccess::everyFocusStopIsNamed()
{
    // Every control the keyboard reaches, in the main window and in each insert dialog, has a
    // Chinese name without the letter spacing of the designed captions.
    const auto check = [](QWidget *window) {
        int stops = 0;
        for (QWidget *w : window->findChildren<QWidget *>()) {
            // Counts only visible widgets that take focus and belong to this window itself. A
            // dialog's controls are left for the check on that dialog.
            if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus || w->window() != window)
                continue;
            ++stops;
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            const QString name = iface->text(QAccessible::Name);
            // The name must not be empty, must have no space and must hold at least one Han
            // character. A failure message gives the object name and the name it had.
            QVERIFY2(!name.isEmpty() && !name.contains(QLatin1Char(' ')) &&
                         name.contains(QRegularExpression(QStringLiteral("\\p{Han}"))),
                     qPrintable(w->objectName() + QLatin1String(": ") + name));
        }
        // More than two stops, so the check cannot pass on a window whose controls were never
        // shown.
        QVERIFY(stops > 2);
    };
    check(fixture.window.get());
    for (const InsertDialogKind &kind : insertDialogKinds()) {
        InsertDialog dialog(kind.design(), fixture.window.get());
        // Shown so that isVisible() holds for the dialog's controls; a hidden dialog would give
        // zero stops.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        check(&dialog);
        QCOMPARE(QAccessible::queryAccessibleInterface(&dialog)->role(), QAccessible::Dialog);
    }
}

void TestAccess::dialogBoxesNamedByTheirLabels_data()
{
    // Each row gives the dialog by its caption, the box and its label by design name, and the name
    // the box must get from that label.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::newRow("engraved label") << "插入图片"
                                    << "图片地址1"
                                    << "透明标签1"
                                    << "图片地址";
    QTest::newRow("plain label") << "插入图片"
                                 << "图片边框1"
                                 << "透明标签2"
                                 << "图片边框";
    QTest::newRow("same row, nearer label") << "超链接窗口"
                                            << "颜色选择器1"
                                            << "标签4"
                                            << "文字颜色";
    QTest::newRow("same row, first label") << "超链接窗口"
                                           << "字号1"
                                           << "标签3"
                                           << "文字大小";
    QTest::newRow("multi-line") << "插入文本"
                                << "长文本1"
                                << "标签1"
                                << "输入文本";
    QTest::newRow("flash width") << "插入SWF"
                                 << "宽度编辑框1"
                                 << "标签4"
                                 << "宽度";
    QTest::newRow("embed height") << "嵌入网页"
                                  << "高编辑框3"
                                  << "标签3"
                                  << "高度";
}

void TestAccess::dialogBoxesNamedByTheirLabels()
{
    QFETCH(QString, dialog);
    QFETCH(QString, box);
    QFETCH(QString, label);
    QFETCH(QString, name);
    // The dialog is found by its caption; when no kind matches, the loop ends and the test fails.
    for (const InsertDialogKind &kind : insertDialogKinds()) {
        if (QString::fromUtf8(kind.design().caption) != dialog)
            continue;
        InsertDialog d(kind.design(), fixture.window.get());
        QWidget *boxWidget = d.control(box);
        auto *labelWidget = qobject_cast<QLabel *>(d.control(label));
        QVERIFY(boxWidget && labelWidget);
        // The label's buddy must be the box: that link is what ties the label's text to the box.
        QCOMPARE(labelWidget->buddy(), boxWidget);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(boxWidget);
        QCOMPARE(iface->text(QAccessible::Name), name);
        // The label names the box to accessibility as well.
        bool labelled = false;
        for (const auto &relation : iface->relations(QAccessible::Label))
            labelled |= relation.first->object() == labelWidget;
        QVERIFY(labelled);
        return;
    }
    QFAIL("no such dialog");
}

void TestAccess::pictureButtonKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button");
    // The empty rows are the two buttons that open no dialog: one inserts a fixed snippet, and the
    // about button shows a message through the fake boxes.
    QTest::addColumn<QString>("opens"); // a dialog's caption, or empty for the about box
    QTest::newRow("Alt+1") << int(Qt::Key_1) << "图片按钮1"
                           << "插入图片";
    QTest::newRow("Alt+2") << int(Qt::Key_2) << "超链接按钮1"
                           << "超链接窗口";
    QTest::newRow("Alt+3") << int(Qt::Key_3) << "文字按钮1"
                           << "插入文本";
    QTest::newRow("Alt+4") << int(Qt::Key_4) << "flash按钮1"
                           << "插入SWF";
    QTest::newRow("Alt+5") << int(Qt::Key_5) << "音乐按钮1"
                           << "插入音乐";
    QTest::newRow("Alt+6") << int(Qt::Key_6) << "全屏DIV按钮2"
                           << "";
    QTest::newRow("Alt+7") << int(Qt::Key_7) << "关于按钮3"
                           << "";
}

void TestAccess::pictureButtonKeys()
{
    QFETCH(int, key);
    QFETCH(QString, button);
    QFETCH(QString, opens);
    // The platform's text for the key, such as Alt plus the digit. The tooltip's suffix and the
    // accessible key binding must both equal it.
    const QString keyText = QKeySequence(Qt::ALT | Qt::Key(key)).toString();

    // Shown in the tooltip and given to accessibility as the key of the button's press.
    QWidget *b = fixture.window->control(button);
    QVERIFY(b->toolTip().endsWith(QStringLiteral(" (%1)").arg(keyText)));
    QAccessibleActionInterface *action =
        QAccessible::queryAccessibleInterface(b)->actionInterface();
    QVERIFY(action);
    QCOMPARE(action->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
             QStringList{keyText});

    // Pressed wherever the focus is: from the editor and from a captioned button.
    for (QWidget *from : {static_cast<QWidget *>(&editor()), control("清空代码1")}) {
        // Back from a dialog, the window is active again before the focus moves.
        fixture.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
        from->setFocus();
        QTRY_VERIFY(from->hasFocus());
        // Taken before the press, to prove afterwards that the key typed nothing.
        const QByteArray before = editor().rawText();
        if (!opens.isEmpty()) {
            QString caption;
            // The press opens a modal dialog, so it runs inside runWhileModal. act records the
            // title and clicks 按钮2, and runWhileModal closes the dialog if it stays open.
            const ModalRun run = runWhileModal<InsertDialog>(
                [&] {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
                    // The button shows itself pressed for a moment first.
                    QTRY_VERIFY(!caption.isEmpty());
                },
                [&](InsertDialog &d) {
                    caption = d.windowTitle();
                    d.controls().get<QAbstractButton>("按钮2").click();
                });
            QVERIFY(run.opened);
            QCOMPARE(caption, opens);
        } else if (button == QStringLiteral("关于按钮3")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
            // Exactly one message must be recorded. The list is cleared so the second pass through
            // the loop also counts from zero.
            QTRY_COMPARE(fixture.messageBoxes.shown.size(), 1);
            fixture.messageBoxes.shown.clear();
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
            // The whole text must be the fixed snippet. Clearing it puts the editor back to
            // `before`, so the comparison below holds.
            QTRY_COMPARE(editor().text(), FixedSnippets::FullScreenDiv);
            editor().clear();
        }
        // The key typed nothing.
        QCOMPARE(editor().rawText(), before);
    }
}

bool TestAccess::withPopup(const std::function<void()> &open,
                           const std::function<void(QMenu &)> &act)
{
    // Polls every 10 ms for an active popup menu, acts only on the first one seen, then closes it.
    // The timer also fires if `open` does not return until the menu closes. The wait afterwards
    // covers a menu that appears only after `open` has returned, up to 3 s; the result tells
    // whether a menu was seen.
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || seen)
            return;
        seen = true;
        act(*menu);
        menu->close();
    });
    poll.start();
    open();
    QElapsedTimer waited;
    waited.start();
    while (!seen && waited.elapsed() < 3000)
        QTest::qWait(10);
    return seen;
}

void TestAccess::editorMenuKeysOpenAtTheCaret_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("from");
    // An empty `from` puts the focus in the editor. The button rows check that the keys bring up
    // the editor's menu from elsewhere in the window too.
    QTest::newRow("Shift+F10 in the editor") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << "";
    QTest::newRow("menu key in the editor") << int(Qt::Key_Menu) << int(Qt::NoModifier) << "";
    QTest::newRow("Shift+F10 on a button")
        << int(Qt::Key_F10) << int(Qt::ShiftModifier) << "保存文本1";
    QTest::newRow("menu key on a button")
        << int(Qt::Key_Menu) << int(Qt::NoModifier) << "复制按钮1";
}

void TestAccess::editorMenuKeysOpenAtTheCaret()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, from);
    // Two lines with the caret at the very end, so the menu has a known place to appear that is
    // unrelated to the pointer.
    editor().replaceAll(QStringLiteral("第一行\r\n第二行 <b>"));
    editor().setCaretPosition(editor().length());
    QWidget *focus = from.isEmpty() ? &editor() : fixture.window->control(from);
    focus->setFocus();
    QTRY_VERIFY(focus->hasFocus());

    QPoint at;
    QStringList items;
    QVERIFY(withPopup(
        [&] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                            Qt::KeyboardModifiers(modifiers));
        },
        [&](QMenu &menu) {
            // It must be the editor's context menu, not a button's menu or a generic one.
            QVERIFY(qobject_cast<EditorContextMenu *>(&menu));
            at = menu.pos();
            for (QAction *a : menu.actions())
                items << a->text();
        }));
    QVERIFY(items.contains(QStringLiteral("打开...")));
    // At the caret, below its line, not where the pointer happens to be.
    const QPoint caret = editor().caretGlobalPos();
    // Within 4 pixels, measured as Manhattan length, of the caret's global position.
    QVERIFY2((at - caret).manhattanLength() < 4,
             qPrintable(QStringLiteral("menu at %1,%2, caret at %3,%4")
                            .arg(at.x())
                            .arg(at.y())
                            .arg(caret.x())
                            .arg(caret.y())));
    // The text is unchanged, so neither key typed anything into it.
    QCOMPARE(editor().rawText(), QByteArray("第一行\r\n第二行 <b>"));
}

void TestAccess::ctrlTabLeavesTheEditor()
{
    editor().setFocus();
    QTRY_VERIFY(editor().hasFocus());
    // Tab stays in the text and types a tab.
    QTest::keyClick(&editor(), Qt::Key_Tab);
    QVERIFY(editor().hasFocus());
    QCOMPARE(editor().rawText(), QByteArray("\t"));

    // Ctrl+Tab goes on to the next stop of the designed cycle, Ctrl+Shift+Tab back to the
    // last one; neither types anything.
    QTest::keyClick(&editor(), Qt::Key_Tab, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::focusWidget(), control("复制按钮1"));
    editor().setFocus();
    QTRY_VERIFY(editor().hasFocus());
    QTest::keyClick(&editor(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), control("保存文本1"));
    editor().setFocus();
    QTRY_VERIFY(editor().hasFocus());
    // Shift+Tab can arrive as Key_Backtab, so that form must move the focus the same way.
    QTest::keyClick(&editor(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), control("保存文本1"));
    QCOMPARE(editor().rawText(), QByteArray("\t"));
}

void TestAccess::zoomKeysAndWheel()
{
    editor().replaceAll(QStringLiteral("<p>文字</p>"));
    const QByteArray text = editor().rawText();
    editor().setFocus();
    QTRY_VERIFY(editor().hasFocus());
    const auto press = [&](QWidget *w, Qt::Key key, Qt::KeyboardModifiers m) {
        QTest::keyClick(w, key, m);
        return editor().zoom();
    };
    // Ctrl+= and Ctrl++ each zoom in one step, Ctrl+- zooms out one step, and Ctrl+0 goes back to
    // 0.
    QCOMPARE(editor().zoom(), 0);
    QCOMPARE(press(&editor(), Qt::Key_Equal, Qt::ControlModifier), 1);
    QCOMPARE(press(&editor(), Qt::Key_Plus, Qt::ControlModifier), 2);
    // From a button as well: the keys belong to the window.
    control("复制按钮1")->setFocus();
    QCOMPARE(press(control("复制按钮1"), Qt::Key_Minus, Qt::ControlModifier), 1);
    QCOMPARE(press(control("复制按钮1"), Qt::Key_0, Qt::ControlModifier), 0);
    // Fifteen steps out from 0 must stop at MinZoom, and Ctrl+0 then resets from there.
    for (int i = 0; i < 15; ++i)
        press(&editor(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(editor().zoom(), platform::ScintillaEditor::MinZoom);
    QCOMPARE(press(&editor(), Qt::Key_0, Qt::ControlModifier), 0);

    // Ctrl+wheel: a notch a point; finer steps add up; without Ctrl the wheel scrolls.
    const auto wheel = [&](int delta, Qt::KeyboardModifiers m) {
        const QPoint at(20, 20);
        QWheelEvent e(at, editor().viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                      Qt::NoButton, m, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor().viewport(), &e);
        return editor().zoom();
    };
    // 120 is one notch and gives 1. Two halves of 60 add up: the first leaves 1 and the second
    // makes 2. Then -240 takes two steps back to 0, and -120 without Ctrl scrolls and leaves 0.
    QCOMPARE(wheel(120, Qt::ControlModifier), 1);
    QCOMPARE(wheel(60, Qt::ControlModifier), 1);
    QCOMPARE(wheel(60, Qt::ControlModifier), 2);
    QCOMPARE(wheel(-240, Qt::ControlModifier), 0);
    QCOMPARE(wheel(-120, Qt::NoModifier), 0);
    // None of the keys or wheel turns changed the text.
    QCOMPARE(editor().rawText(), text);
}

void TestAccess::zoomIsRemembered()
{
    editor().setFocus();
    QTest::keyClick(&editor(), Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(&editor(), Qt::Key_Equal, Qt::ControlModifier);
    // The zoom goes into the settings in the fixture's temporary home.
    QCOMPARE(platform::settings::editorZoom().get(), 2);
    // The next window in the same home starts zoomed.
    fixture.window.reset();
    // Built directly instead of through open(), because open() makes a new home and would lose the
    // stored zoom.
    MainWindow next(fixture.services(), fixture.startFolder());
    QCOMPARE(next.editor().zoom(), 2);
}

void TestAccess::ctrlChordsTypeNothing_data()
{
    // Each row gives the key and the text a real keyboard sends along with it under Ctrl.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("Ctrl+1") << int(Qt::Key_1) << "1";
    QTest::newRow("Ctrl+9") << int(Qt::Key_9) << "9";
    QTest::newRow("Ctrl+;") << int(Qt::Key_Semicolon) << ";";
    QTest::newRow("Ctrl+/") << int(Qt::Key_Slash) << "/";
    QTest::newRow("Ctrl+[") << int(Qt::Key_BracketLeft) << "[";
    QTest::newRow("Ctrl+.") << int(Qt::Key_Period) << ".";
}

void TestAccess::ctrlChordsTypeNothing()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    editor().replaceAll(QStringLiteral("abc"));
    editor().setCaretPosition(3);
    editor().setFocus();
    QTRY_VERIFY(editor().hasFocus());
    // With the text a real keyboard sends along.
    QTest::keyClick(&editor(), Qt::Key(key), Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Click, &editor(), Qt::Key(key), text, Qt::ControlModifier);
    QCOMPARE(editor().rawText(), QByteArray("abc"));
    // Commands on Ctrl still work, and plain keys still type.
    QTest::keyClick(&editor(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(editor().hasSelectedText());
    // Ctrl+A selected everything, so the plain key replaces the text with just its character.
    QTest::sendKeyEvent(QTest::Click, &editor(), Qt::Key(key), text, Qt::NoModifier);
    QCOMPARE(editor().rawText(), text.toUtf8());
}

void TestAccess::paletteFromTheKeyboard()
{
    QWidget window;
    auto *picker = new ColourPicker(0x008050FF, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // standard(row, column) reads the palette column by column, six rows to a column; for example,
    // (2, 1) is index 2 + 1 * 6 = 8.
    const auto standard = [](int row, int column) {
        return ColourPicker::toColourValue(QColorDialog::standardColor(row + column * 6));
    };
    const auto focusedSwatch = [] {
        return qobject_cast<QToolButton *>(QApplication::focusWidget());
    };

    // Space on the picker opens the palette with the focus on the first swatch (the colour
    // chosen now is not in it); the arrows move it, Enter chooses.
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Space);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    QTRY_VERIFY(focusedSwatch());
    QCOMPARE(focusedSwatch()->objectName(), QColorDialog::standardColor(0).name());
    QToolButton *first = focusedSwatch();
    // Left and Up at the edge stay.
    for (Qt::Key k : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down,
                      Qt::Key_Down, Qt::Key_Left})
        QTest::keyClick(focusedSwatch(), k);
    // After the edge presses, the moves come to one step right and two down: column 1, row 2,
    // index 2 + 1 * 6.
    QCOMPARE(focusedSwatch()->objectName(), QColorDialog::standardColor(2 + 1 * 6).name());

    // The focused swatch wears a frame that an unfocused one has not.
    QToolButton *focused = focusedSwatch();
    const QImage withFocus = focused->grab().toImage();
    const QImage withoutFocus = first->grab().toImage();
    // The focused swatch has a black corner and white at its top middle. At the same spot the
    // first swatch shows its own colour.
    QCOMPARE(withFocus.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(withFocus.pixelColor(withFocus.width() / 2, 2), QColor(Qt::white));
    QCOMPARE(withoutFocus.pixelColor(withoutFocus.width() / 2, 2), QColorDialog::standardColor(0));

    QTest::keyClick(focusedSwatch(), Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // Enter closes the palette and makes the focused swatch's colour the picker's colour.
    QCOMPARE(picker->colour(), standard(2, 1));

    // Opened again, the focus starts on the chosen colour; Esc leaves the colour unchanged.
    QTest::keyClick(picker, Qt::Key_Space);
    QTRY_VERIFY(focusedSwatch());
    QCOMPARE(focusedSwatch()->objectName(), QColorDialog::standardColor(2 + 1 * 6).name());
    QTest::keyClick(focusedSwatch(), Qt::Key_Right);
    QTest::keyClick(focusedSwatch(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(picker->colour(), standard(2, 1));

    // Down from the last row reaches 其它颜色... .
    QTest::keyClick(picker, Qt::Key_Space);
    QTRY_VERIFY(focusedSwatch());
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu && menu->activeAction());
    QCOMPARE(menu->activeAction()->text(), QStringLiteral("其它颜色..."));
    menu->close();
    // The picker tells its colour to a screen reader.
    QVERIFY(picker->accessibleDescription().endsWith(QLatin1String("#AA00FF")));
}

void TestAccess::paletteSwatchesNamed()
{
    // Each of the 48 swatches has its Chinese colour name and its value, and no two share a
    // name.
    QSet<QString> names;
    for (int i = 0; i < 48; ++i) {
        const QColor c = QColorDialog::standardColor(i);
        const QString name = ColourPicker::colourName(c);
        // The name must be one or more Han characters, a space, then six uppercase hex digits.
        QVERIFY2(name.contains(QRegularExpression(QStringLiteral("^\\p{Han}+ #[0-9A-F]{6}$"))),
                 qPrintable(name));
        QVERIFY(name.endsWith(c.name().toUpper()));
        // Only the part before the space goes into the set, so 48 entries mean the 48 colour names
        // are all different.
        names.insert(name.section(QLatin1Char(' '), 0, 0));
    }
    QCOMPARE(names.size(), 48);
    QCOMPARE(ColourPicker::colourName(QColor(255, 0, 0)), QStringLiteral("红色 #FF0000"));
    // A colour outside the palette gets only its value, with no name.
    QCOMPARE(ColourPicker::colourName(QColor(1, 2, 3)), QStringLiteral("#010203"));
}

void TestAccess::editorTextToAScreenReader()
{
    editor().replaceAll(QStringLiteral("<p>音画</p>"));
    // These positions are bytes: "<p>" is 3 bytes and each of the two characters is 3 bytes in
    // UTF-8, so 3 to 9. The reader counts characters, so it must see 3 to 5.
    editor().setSelection(3, 9); // 音画 in UTF-8
    editor().setFocus();
    QTRY_VERIFY(editor().hasFocus());
    // While accessibility is inactive the editor offers no text interface.
    QVERIFY(!QAccessible::queryAccessibleInterface(&editor())->textInterface());

    QAccessible::setActive(true);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&editor());
    QAccessibleTextInterface *text = iface->textInterface();
    QVERIFY(text);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("代码"));
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("<p>音画</p>"));
    QVERIFY(editor().hasSelectedText());
    QCOMPARE(text->selectionCount(), 1);
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(start, 3);
    QCOMPARE(end, 5);
    // The cursor is at the selection's end, counted in characters.
    QCOMPARE(text->cursorPosition(), 5);
    // Typing reaches the reader too.
    QTest::keyClicks(&editor(), "x");
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("<p>x</p>"));
}

// QTEST_MAIN creates the application and runs the slots of TestAccess.
QTEST_MAIN(TestAccess)
#include "tst_access.moc"
