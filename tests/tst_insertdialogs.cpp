/*
 * Drives each insert dialog from MainWindow and checks its layout, window flags, focus order, key
 * handling and the snippet that OK puts into the Scintilla editor. Each test function gets a fresh
 * MainWindow from the fixture in init and destroys it in cleanup. Most tests click the dialog's
 * opener through openAndRun and do their checks inside a callback that runs while the modal loop
 * is active. After the dialog closes, the test checks the returned ModalRun flags, the editor text
 * and selection, and any error boxes the fixture recorded. Data-driven rows come either from fixed
 * tables or from insertDialogKinds(), so a new kind is picked up by the rows built from that list.
 */
#include "MainWindowFixture.h"
#include "ModalRun.h"
#include "platform/EightBitText.h"
#include "platform/ScintillaEditor.h"
#include "snippets/Builders.h"
#include "ui/widgets/ColourPicker.h"
#include "ui/widgets/DialogEditBoxes.h"
#include "ui/widgets/TransparentLabel.h"
#include "ui/windows/InsertDialog.h"
#include "ui/windows/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>
#include <QWindow>

#include <functional>
#include <memory>

using platform::ScintillaEditor;

namespace {

// GBK for "文本".
const QByteArray WenBen("\xCE\xC4\xB1\xBE");

// Looks a kind up by its UTF-8 name with a linear search over insertDialogKinds(); the first match
// wins.
const InsertDialogKind &kindNamed(const QString &name)
{
    for (const InsertDialogKind &kind : insertDialogKinds())
        if (QString::fromUtf8(kind.name) == name)
            return kind;
    // An unknown name aborts the whole test run instead of failing one row, so every name used in
    // the tables must exist.
    qFatal("no dialog %s", qPrintable(name));
}

// Reads the visible text of any control in a design, so one comparison works for labels, buttons
// and edit boxes alike.
QString widgetText(const QWidget *w)
{
    // QLabel and QAbstractButton are tried before TransparentLabel, and anything else falls
    // through to editBoxText, which covers single-line and multi-line boxes.
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *label = qobject_cast<const TransparentLabel *>(w))
        return label->text();
    return editBoxText(w);
}

// Counts the tracked window's blocking by a modal window, as Qt reports it.
class BlockWatcher : public QObject
{
public:
    // Both counters start at zero, so a test can require exactly one block and one unblock for a
    // single dialog.
    int blocked = 0;
    int unblocked = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::WindowBlocked)
            ++blocked;
        else if (e->type() == QEvent::WindowUnblocked)
            ++unblocked;
        // Returns false so the events still reach MainWindow; the watcher only counts them.
        return false;
    }
};

} // namespace

// Each private slot pairs with a _data slot where it is data-driven; Qt Test runs init and cleanup
// around every row.
class TestInsertDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void designs_data();
    void designs();
    void dialogWindow_data();
    void dialogWindow();
    void focusOrder_data();
    void focusOrder();

    void okInsertsAtCaret_data();
    void okInsertsAtCaret();
    void closingInsertsNothing_data();
    void closingInsertsNothing();
    void refusedWithoutAConverter_data();
    void refusedWithoutAConverter();
    void reopeningShowsInitialValues_data();
    void reopeningShowsInitialValues();
    void enterPressesNothing_data();
    void enterPressesNothing();
    void mainWindowTakesNoInputWhileOpen();

    void linkTextEmptiesOnPressNotOnTab();
    void linkColourFromPaletteAndColourDialog();
    void flashVariants_data();
    void flashVariants();
    void flashArrowKeysMoveAndSelect();
    void textKeepsLineBreaks();
    void engravedLabelHasWhiteCopy();
    void pastedAddressReplacesPrefill_data();
    void pastedAddressReplacesPrefill();

private:
    // Clicks the dialog's opener; `whileOpen` runs inside the dialog's loop once it is
    // active. Returns when the dialog has closed.
    ModalRun openAndRun(const QString &dialog,
                        const std::function<void(InsertDialog &)> &whileOpen);
    // Finds the MainWindow control whose name the kind's opener field gives; returns null if that
    // control is missing or is not a button.
    QAbstractButton *opener(const QString &dialog) const;
    ScintillaEditor &editor() const { return m_window->editor(); }
    // Replaces the whole editor text, then sets the selection, e.g. ("abcdef", 1, 3) selects "bc"
    // with the caret after it.
    void setEditor(const QByteArray &text, int anchor, int caret);
    // Positions are compared as long, so the int arguments are widened to match the type the
    // editor's position getters return.
    void expectEditor(const QByteArray &text, int anchor, int caret);

    MainWindowFixture m_fixture;
    // A reference into the fixture, so resetting it in cleanup destroys the same window that the
    // fixture opened.
    std::unique_ptr<MainWindow> &m_window = m_fixture.window;
};

// Opens a fresh MainWindow before every test and every data row, so no editor text or dialog state
// carries over between rows.
void TestInsertDialogs::init()
{
    QVERIFY(m_fixture.open());
}

void TestInsertDialogs::cleanup()
{
    // Destroying the window also destroys any InsertDialog that has it as parent.
    m_window.reset();
}

QAbstractButton *TestInsertDialogs::opener(const QString &dialog) const
{
    return qobject_cast<QAbstractButton *>(
        m_window->control(QString::fromUtf8(kindNamed(dialog).opener)));
}

// The first lambda only clicks the opener; runWhileModal waits for an InsertDialog to become
// modal, hands it to whileOpen, and reports in the ModalRun whether it opened and whether the
// harness had to close it.
ModalRun TestInsertDialogs::openAndRun(const QString &dialog,
                                       const std::function<void(InsertDialog &)> &whileOpen)
{
    return runWhileModal<InsertDialog>(
        [&] {
            QAbstractButton *button = opener(dialog);
            // A missing opener fails here, inside the trigger lambda, before any dialog can open.
            QVERIFY2(button, qPrintable(QStringLiteral("no opener for %1").arg(dialog)));
            button->click();
        },
        whileOpen);
}

// The text is cleared first, so addText does not append to text left over from an earlier row.
void TestInsertDialogs::setEditor(const QByteArray &text, int anchor, int caret)
{
    editor().clear();
    editor().addText(text);
    // Anchor first and caret second, so the caret can sit after the selected text.
    editor().setSelection(anchor, caret);
}

void TestInsertDialogs::expectEditor(const QByteArray &text, int anchor, int caret)
{
    // Text, anchor and caret are checked together, so a change to the selection alone also fails
    // the test.
    QCOMPARE(editor().text(), text);
    QCOMPARE(editor().anchorPosition(), long(anchor));
    QCOMPARE(editor().caretPosition(), long(caret));
}

// ---- designs ------------------------------------------------------------------------------

void TestInsertDialogs::designs_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("outer");
    // name, left, top, width, height, text; one control per entry.
    QTest::addColumn<QStringList>("controls");
    // The single-line boxes with centred text (the others are left-aligned) and the controls
    // in "宋体" 12 px.
    QTest::addColumn<QStringList>("centred");
    QTest::addColumn<QStringList>("songFont");

    // Each control string is split on spaces: name, left, top, width, height, then the rest as
    // text, so a text such as "取 消" keeps its inner space.
    QTest::newRow("ImageDialog") << "ImageDialog"
                                 << "插入图片" << QSize(380, 174)
                                 << QStringList{"透明标签1 40 24 64 16 图片地址：",
                                                "图片地址1 112 20 224 20 http://",
                                                "透明标签2 40 64 64 16 图片边框：",
                                                "图片边框1 112 60 56 20 0",
                                                "按钮1 72 96 75 28 确定",
                                                "按钮2 216 96 80 28 取 消"}
                                 << QStringList{"图片边框1"} << QStringList{};
    QTest::newRow("LinkDialog")
        << "LinkDialog"
        << "超链接窗口" << QSize(380, 211)
        << QStringList{"标签1 25 16 64 24 网页地址：",  "超链接地址1 96 16 216 20 http://",
                       "标签3 25 56 56 24 文字大小：",  "字号1 98 60 40 20 4",
                       "标签4 172 56 64 24 文字颜色：", "颜色选择器1 256 56 56 24 ",
                       "标签2 25 101 64 24 链接文本：", "链接文字1 96 101 216 20 文本",
                       "按钮1 80 139 75 28 确 定",      "按钮2 216 139 80 28 取 消"}
        << QStringList{"字号1"} << QStringList{"链接文字1"};
    QTest::newRow("TextDialog") << "TextDialog"
                                << "插入文本" << QSize(380, 199)
                                << QStringList{"标签1 16 13 56 24 输入文本：",
                                               "长文本1 88 13 248 96 ", "按钮1 80 127 79 28 确 定",
                                               "按钮2 216 127 80 28 取 消"}
                                << QStringList{} << QStringList{"长文本1"};
    QTest::newRow("FlashDialog")
        << "FlashDialog"
        << "插入SWF" << QSize(380, 223)
        << QStringList{"标签1 24 16 56 24 SWF地址：",   "swf地址1 88 20 224 20 http://",
                       "标签3 24 64 40 24 高度：",      "高度编辑框1 88 68 56 20 300",
                       "标签4 172 64 40 24 宽度：",     "宽度编辑框1 240 68 56 20 200",
                       "标签2 24 104 56 24 是否透明：", "单选框1 120 104 80 24 是",
                       "单选框2 224 104 80 24 否",      "按钮1 72 144 70 28 确 定",
                       "按钮2 216 140 80 32 取 消"}
        << QStringList{"高度编辑框1", "宽度编辑框1"} << QStringList{};
    QTest::newRow("MusicDialog") << "MusicDialog"
                                 << "插入音乐" << QSize(380, 155)
                                 << QStringList{"标签1 40 20 56 24 音乐地址：",
                                                "音乐地址编辑框1 112 24 216 20 http://",
                                                "按钮1 88 72 70 28 确 定",
                                                "按钮2 216 72 80 28 取 消"}
                                 << QStringList{} << QStringList{};
    QTest::newRow("EmbedPageDialog")
        << "EmbedPageDialog"
        << "嵌入网页" << QSize(380, 215)
        << QStringList{"标签1 16 20 88 24 嵌入页面地址：", "嵌入编辑框1 104 24 232 20 http://",
                       "标签2 64 68 40 24 宽度：",         "宽编辑框2 104 72 80 20 1000",
                       "标签3 210 68 40 24 高度：",        "高编辑框3 256 72 80 20 500",
                       "按钮1 79 128 70 28 确 定",         "按钮2 215 128 80 28 取 消"}
        << QStringList{"宽编辑框2", "高编辑框3"} << QStringList{};
}

// Checks the static design table first, then builds an InsertDialog straight from it without
// opening it modally, and compares every widget against the expected row.
void TestInsertDialogs::designs()
{
    QFETCH(QString, dialog);
    QFETCH(QString, caption);
    QFETCH(QSize, outer);
    QFETCH(QStringList, controls);
    QFETCH(QStringList, centred);
    QFETCH(QStringList, songFont);

    // The design's control count must equal the number of rows, so an extra or missing control
    // fails before any widget is inspected.
    const WindowDesign &design = kindNamed(dialog).design();
    QCOMPARE(QString::fromUtf8(design.caption), caption);
    QCOMPARE(design.outerSize, outer);
    QCOMPARE(int(design.controls.size()), controls.size());

    InsertDialog d(design, m_window.get());
    QCOMPARE(d.windowTitle(), caption);
    // The widget is 6 pixels narrower and 29 shorter than the design's outer size, e.g.
    // ImageDialog 380x174 gives 374x145.
    QCOMPARE(d.size(), outer - QSize(6, 29));
    for (int i = 0; i < controls.size(); ++i) {
        // A trailing space in a row such as "颜色选择器1 256 56 56 24 " leaves an empty last field, so
        // the expected text is empty.
        const QStringList f = controls[i].split(' ');
        const QString name = f[0];
        // Everything after the fifth field is rejoined with single spaces, e.g. fields "取" and "消"
        // give "取 消".
        const QString text = f.mid(5).join(' ');
        // The table order is the design order: the first row lies on top.
        QCOMPARE(design.controls[i].qName(), name);
        QWidget *w = d.control(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->objectName(), name);
        QCOMPARE(w->parentWidget(), &d);
        // Geometry is relative to the dialog, because every control's parent must be the dialog
        // itself.
        QCOMPARE(w->geometry(), QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()));
        QVERIFY(!w->isHidden());
        QVERIFY(w->isEnabled());
        QCOMPARE(widgetText(w), text);
        if (auto *box = qobject_cast<QLineEdit *>(w)) {
            QVERIFY(!box->isReadOnly());
            QCOMPARE(box->echoMode(), QLineEdit::Normal);
            QCOMPARE(box->cursorPosition(), 0);
            // Only the boxes not listed as centred are checked for left alignment; the centred
            // ones are checked in the next loop.
            if (!centred.contains(name))
                QVERIFY2(box->alignment() & Qt::AlignLeft, qPrintable(name));
        }
    }

    // Each name in the centred list must be a QLineEdit; a name that resolves to another widget
    // type fails here.
    for (const QString &name : centred) {
        auto *box = qobject_cast<QLineEdit *>(d.control(name));
        QVERIFY2(box, qPrintable(name));
        QVERIFY2(box->alignment() & Qt::AlignHCenter, qPrintable(name));
    }
    for (const QString &name : songFont) {
        QWidget *w = d.control(name);
        QVERIFY2(w, qPrintable(name));
        // Only the first font family is compared, so fallback families after it do not matter.
        QCOMPARE(w->font().families().value(0), QStringLiteral("宋体"));
        QCOMPARE(w->font().pixelSize(), 12);
        QCOMPARE(w->font().weight(), QFont::Normal);
    }
    // The link dialog alone has a colour picker, the Flash dialog alone radio buttons, the
    // text dialog alone a multi-line box.
    QCOMPARE(d.findChildren<ColourPicker *>().size(), dialog == "LinkDialog" ? 1 : 0);
    QCOMPARE(d.findChildren<QRadioButton *>().size(), dialog == "FlashDialog" ? 2 : 0);
    QCOMPARE(d.findChildren<MultiLineEditBox *>().size(), dialog == "TextDialog" ? 1 : 0);
    if (dialog == "LinkDialog") {
        auto *picker = qobject_cast<ColourPicker *>(d.control(QStringLiteral("颜色选择器1")));
        QVERIFY(picker);
        QCOMPARE(picker->colour(), 0x008050FFu); // red 255, green 80, blue 128
    }
    if (dialog == "FlashDialog") {
        QVERIFY(d.isSelected("单选框1"));
        QVERIFY(!d.isSelected("单选框2"));
    }
    if (dialog == "TextDialog") {
        auto *box = qobject_cast<MultiLineEditBox *>(d.control(QStringLiteral("长文本1")));
        QVERIFY(box);
        QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QVERIFY(box->tabChangesFocus());
    }
    // No push button is a default button: OK and Cancel are push buttons, and so is any other.
    for (const char *name : {"按钮1", "按钮2"})
        QVERIFY2(qobject_cast<QPushButton *>(d.control(QString::fromUtf8(name))), name);
    // Every push button in the dialog is checked, not just OK and Cancel, so Enter has no default
    // button to press.
    for (QPushButton *push : d.findChildren<QPushButton *>())
        QVERIFY2(!push->autoDefault() && !push->isDefault(), qPrintable(push->objectName()));
}

void TestInsertDialogs::dialogWindow_data()
{
    QTest::addColumn<QString>("dialog");
    // Rows come from insertDialogKinds(), so every registered kind gets a window check.
    for (const InsertDialogKind &kind : insertDialogKinds())
        QTest::newRow(kind.name) << QString::fromUtf8(kind.name);
}

// Opens each dialog through its real opener and checks modality, parenting, fixed size, palette
// and position, then closes it with reject.
void TestInsertDialogs::dialogWindow()
{
    QFETCH(QString, dialog);
    const WindowDesign &design = kindNamed(dialog).design();
    const ModalRun run = openAndRun(dialog, [&](InsertDialog &d) {
        QCOMPARE(d.objectName(), dialog);
        const Qt::WindowFlags f = d.windowFlags();
        QCOMPARE(f & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(f.testFlags(Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint));
        QVERIFY(!(f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                       Qt::WindowContextHelpButtonHint | Qt::WindowStaysOnTopHint)));
        // A transient of MainWindow: no taskbar button of its own.
        QCOMPARE(d.parentWidget(), m_window.get());
        // Comparing the transient parent of the native window checks the window-system relation,
        // not only the QWidget parent.
        QCOMPARE(d.windowHandle()->transientParent(), m_window->windowHandle());
        QCOMPARE(d.windowModality(), Qt::ApplicationModal);
        QCOMPARE(d.minimumSize(), design.clientSize);
        QCOMPARE(d.maximumSize(), design.clientSize);
        // The dialog's window background must use the same colour as buttons.
        QCOMPARE(d.palette().color(QPalette::Window), d.palette().color(QPalette::Button));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Centred on the primary screen using the outer size, e.g. a 1920-pixel-wide screen and a
        // 380-wide dialog put the left edge at (1920 - 380) / 2 = 770.
        QCOMPARE(d.pos(), QPoint((screen.width() - design.outerSize.width()) / 2,
                                 (screen.height() - design.outerSize.height()) / 2));
        // The dialog is closed from inside the callback, so run.leftOpen stays false.
        d.reject();
    });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
}

void TestInsertDialogs::focusOrder_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("ImageDialog") << "ImageDialog"
                                 << QStringList{"图片地址1", "图片边框1", "按钮1", "按钮2"};
    QTest::newRow("LinkDialog: 字号1 after OK")
        << "LinkDialog"
        << QStringList{"超链接地址1", "链接文字1", "颜色选择器1", "按钮1", "字号1", "按钮2"};
    QTest::newRow("TextDialog") << "TextDialog" << QStringList{"长文本1", "按钮1", "按钮2"};
    QTest::newRow("FlashDialog") << "FlashDialog"
                                 << QStringList{"swf地址1",    "单选框1",     "单选框2", "按钮1",
                                                "高度编辑框1", "宽度编辑框1", "按钮2"};
    QTest::newRow("MusicDialog") << "MusicDialog"
                                 << QStringList{"音乐地址编辑框1", "按钮1", "按钮2"};
    QTest::newRow("EmbedPageDialog")
        << "EmbedPageDialog"
        << QStringList{"嵌入编辑框1", "宽编辑框2", "高编辑框3", "按钮1", "按钮2"};
}

// Records the initial focus, then one Tab per stop and one Shift+Tab per stop, so both walks make
// a full circle and end on the first stop again.
void TestInsertDialogs::focusOrder()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, order);
    QStringList forward;
    QStringList backward;
    QString first;
    const ModalRun run = openAndRun(dialog, [&](InsertDialog &) {
        // The focus the dialog gives on opening must be the first name in the order.
        first = QApplication::focusWidget()->objectName();
        // After N Tabs over N stops the focus has wrapped back to the first stop, e.g. TextDialog
        // gives 按钮1, 按钮2, 长文本1.
        for (int i = 0; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << QApplication::focusWidget()->objectName();
        }
        // Starting from the first stop, Shift+Tab visits the stops in reverse, e.g. TextDialog
        // gives 按钮2, 按钮1, 长文本1.
        for (int i = 0; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward << QApplication::focusWidget()->objectName();
        }
        // Escape closes the dialog from whichever stop holds the focus, which here is the first
        // stop.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    QCOMPARE(first, order.first());
    // The expected forward walk is the order rotated left by one.
    QStringList expectForward = order.mid(1) << order.first();
    QCOMPARE(forward, expectForward);
    QStringList expectBackward;
    // The expected backward walk is the whole order reversed, ending on the first stop.
    for (int i = order.size() - 1; i >= 0; --i)
        expectBackward << order[i];
    QCOMPARE(backward, expectBackward);
}

// ---- OK, Cancel, Esc, close box -----------------------------------------------------------

void TestInsertDialogs::okInsertsAtCaret_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QByteArray>("snippet");
    QTest::newRow("ImageDialog") << "ImageDialog"
                                 << QByteArray("<img src=\"http://\" border=\"0\" />");
    QTest::newRow("LinkDialog") << "LinkDialog"
                                << "<a href=\"http://\"  target=\"_blank\"><font size=\"4\" "
                                   "color=\"#FF5080\">" +
                                       WenBen + "</font></a>";
    QTest::newRow("TextDialog") << "TextDialog" << QByteArray("<p></p>");
    QTest::newRow("FlashDialog")
        << "FlashDialog"
        << QByteArray("<embed width=\"200\" height=\"300\" src=\"http://\" wmode=\"transparent\">");
    QTest::newRow("MusicDialog")
        << "MusicDialog"
        << QByteArray("<EMBED src=\"http://\" hidden=\"true\" type=audio/mpeg autostart=true "
                      "loop=-1>");
    QTest::newRow("EmbedPageDialog")
        << "EmbedPageDialog" << BuildEmbedPageSnippet("http://", "1000", "500");
}

// OK is pressed without editing any field, so each row's snippet is built from the design's
// initial values.
void TestInsertDialogs::okInsertsAtCaret()
{
    QFETCH(QString, dialog);
    QFETCH(QByteArray, snippet);
    // "bc" is selected with the caret after it: the snippet goes in after it, replacing nothing.
    setEditor("abcdef", 1, 3);
    const ModalRun run = openAndRun(dialog, [](InsertDialog &d) {
        QTest::mouseClick(d.control(QStringLiteral("按钮1")), Qt::LeftButton);
    });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    // The snippet lands at the caret, after the selected "bc", and the selection is not replaced,
    // so "bc" stays in the text.
    QCOMPARE(editor().text(), "abc" + snippet + "def");
    // No modal widget is left over once OK has closed the dialog.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestInsertDialogs::closingInsertsNothing_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("how");
    // Three rows per kind: the Cancel button, the Escape key and a close request on the native
    // window.
    for (const InsertDialogKind &kind : insertDialogKinds())
        for (const char *how : {"cancel", "esc", "close box"})
            QTest::addRow("%s, %s", kind.name, how) << QString::fromUtf8(kind.name) << how;
}

void TestInsertDialogs::closingInsertsNothing()
{
    QFETCH(QString, dialog);
    QFETCH(QString, how);
    setEditor("abcdef", 1, 3);
    // Whichever way the dialog is closed, the editor must keep both its text and its selection
    // unchanged.
    const ModalRun run = openAndRun(dialog, [&](InsertDialog &d) {
        if (how == "cancel")
            QTest::mouseClick(d.control(QStringLiteral("按钮2")), Qt::LeftButton);
        else if (how == "esc")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            d.windowHandle()->close(); // the path of the title bar's close box and Alt+F4
    });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    expectEditor("abcdef", 1, 3);
}

void TestInsertDialogs::refusedWithoutAConverter_data()
{
    QTest::addColumn<QString>("opener"); // an insert dialog's name, or a snippet button's
    for (const InsertDialogKind &kind : insertDialogKinds())
        QTest::newRow(kind.name) << QString::fromUtf8(kind.name);
    // One extra row covers a snippet button on MainWindow, which inserts without any dialog.
    QTest::newRow("a snippet button") << QStringLiteral("粗体按钮1");
}

// With the 8-bit converter unavailable an insertion is refused with the converter's message:
// nothing goes in, and a dialog stays open with what was typed.
void TestInsertDialogs::refusedWithoutAConverter()
{
    QFETCH(QString, opener);
    setEditor("abcdef", 1, 3);
    const QByteArray rawBefore = editor().rawText();
    // Every row except the bold snippet button opens a dialog.
    const bool dialog = opener != QStringLiteral("粗体按钮1");
    bool stayedOpen = false;
    if (dialog) {
        const ModalRun run = openAndRun(opener, [&](InsertDialog &d) {
            // The failing converter name is set only after the dialog is open, so the failure
            // comes from the insertion that OK triggers and not from opening.
            platform::setEightBitConverterName("no-such-converter");
            QTest::mouseClick(d.control(QStringLiteral("按钮1")), Qt::LeftButton);
            // Lets the refused OK press finish its handling before the dialog's visibility is
            // read.
            QCoreApplication::processEvents();
            stayedOpen = d.isVisible();
            // The converter name is emptied again before Cancel, so only the OK press runs with
            // the failing name.
            platform::setEightBitConverterName(QByteArray());
            QTest::mouseClick(d.control(QStringLiteral("按钮2")), Qt::LeftButton);
        });
        QVERIFY(run.opened);
        QVERIFY(stayedOpen);
    } else {
        platform::setEightBitConverterName("no-such-converter");
        auto *button = qobject_cast<QAbstractButton *>(m_window->control(opener));
        QVERIFY(button);
        button->click();
        platform::setEightBitConverterName(QByteArray());
    }
    // Raw bytes are compared, so even a change that does not show in the converted text would
    // fail.
    QCOMPARE(editor().rawText(), rawBefore);
    const QStringList errors = m_fixture.messageBoxes.errors();
    // Exactly one error box is expected per refused insertion, and it must carry the converter's
    // message.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("无法转换 GBK")), qPrintable(errors.first()));
}

void TestInsertDialogs::reopeningShowsInitialValues_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("viaOk");
    // Two rows per kind, so reopening is checked after both Cancel and OK.
    for (const InsertDialogKind &kind : insertDialogKinds()) {
        QTest::addRow("%s after cancel", kind.name) << QString::fromUtf8(kind.name) << false;
        QTest::addRow("%s after OK", kind.name) << QString::fromUtf8(kind.name) << true;
    }
}

void TestInsertDialogs::reopeningShowsInitialValues()
{
    QFETCH(QString, dialog);
    QFETCH(bool, viaOk);
    const WindowDesign &design = kindNamed(dialog).design();
    // Changes every single-line and multi-line box, switches the Flash choice to 否 and sets a
    // different colour, then closes with OK or Cancel depending on the row.
    ModalRun run = openAndRun(dialog, [&](InsertDialog &d) {
        for (QLineEdit *box : d.findChildren<QLineEdit *>())
            box->setText(QStringLiteral("changed"));
        for (auto *box : d.findChildren<MultiLineEditBox *>())
            box->setPlainText(QStringLiteral("changed"));
        if (dialog == "FlashDialog") {
            auto *no = qobject_cast<QAbstractButton *>(d.control(QStringLiteral("单选框2")));
            QVERIFY(no);
            no->click();
        }
        if (dialog == "LinkDialog") {
            auto *picker = qobject_cast<ColourPicker *>(d.control(QStringLiteral("颜色选择器1")));
            QVERIFY(picker);
            picker->setColour(0x123456);
        }
        QTest::mouseClick(d.control(viaOk ? QStringLiteral("按钮1") : QStringLiteral("按钮2")),
                          Qt::LeftButton);
    });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);

    // The second opening must show the design's initial texts, selection and colour again,
    // whichever button closed the first one.
    run = openAndRun(dialog, [&](InsertDialog &d) {
        // Every control in the design is compared, labels and buttons included, through
        // widgetText.
        for (const ControlDesign &c : design.controls)
            QCOMPARE(widgetText(d.control(c.qName())), c.qText());
        if (dialog == "FlashDialog") {
            QVERIFY(d.isSelected("单选框1"));
            QVERIFY(!d.isSelected("单选框2"));
        }
        if (dialog == "LinkDialog")
            QCOMPARE(d.colour("颜色选择器1"), 0x008050FFu);
        // The caret at the start of the first field, nothing selected.
        QWidget *first = QApplication::focusWidget();
        QVERIFY(first);
        // The initial focus must land on the control whose focusPlace is 1.
        const ControlDesign *row = design.find(first->objectName());
        QVERIFY2(row && row->focusPlace == 1, qPrintable(first->objectName()));
        if (auto *box = qobject_cast<QLineEdit *>(first)) {
            QVERIFY(!box->hasSelectedText());
            QCOMPARE(box->cursorPosition(), 0);
        } else {
            auto *multiLine = qobject_cast<MultiLineEditBox *>(first);
            QVERIFY2(multiLine, qPrintable(first->objectName()));
            QVERIFY(!multiLine->textCursor().hasSelection());
            QCOMPARE(multiLine->textCursor().position(), 0);
        }
        // Only run.opened is checked for this second run, since the callback closes the dialog
        // itself.
        d.reject();
    });
    QVERIFY(run.opened);
}

void TestInsertDialogs::enterPressesNothing_data()
{
    QTest::addColumn<QString>("dialog");
    for (const InsertDialogKind &kind : insertDialogKinds())
        QTest::newRow(kind.name) << QString::fromUtf8(kind.name);
}

void TestInsertDialogs::enterPressesNothing()
{
    QFETCH(QString, dialog);
    const WindowDesign &design = kindNamed(dialog).design();
    setEditor("abcdef", 1, 3);
    QStringList tried;
    const ModalRun run = openAndRun(dialog, [&](InsertDialog &d) {
        // On every focus stop but the multi-line box, Enter and keypad Enter do nothing.
        for (const ControlDesign &c : design.controls) {
            // Controls with focusPlace 0 take no focus, and the multi-line box is skipped because
            // Enter there starts a new line.
            if (c.focusPlace == 0 || (c.flags & MultiLine))
                continue;
            QWidget *w = d.control(c.qName());
            w->setFocus(Qt::OtherFocusReason);
            QCOMPARE(QApplication::focusWidget(), w);
            const QString before = widgetText(w);
            // Both the main Return key and the keypad Enter are tried on the same control.
            QTest::keyClick(w, Qt::Key_Return);
            QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
            // Gives any queued handling of the keys time to run before the dialog and focus are
            // checked.
            QTest::qWait(20);
            QVERIFY2(d.isVisible(), qPrintable(c.qName()));
            QCOMPARE(QApplication::focusWidget(), w);
            QCOMPARE(widgetText(w), before);
            tried << c.qName();
        }
    });
    QVERIFY(run.opened);
    QVERIFY(run.leftOpen); // only the harness closed it
    QVERIFY(!tried.isEmpty());
    expectEditor("abcdef", 1, 3);
}

void TestInsertDialogs::mainWindowTakesNoInputWhileOpen()
{
    BlockWatcher watcher;
    // Installed before the dialog opens, so the single WindowBlocked event sent to MainWindow is
    // counted.
    m_window->installEventFilter(&watcher);
    QWidget *bold = m_window->control(QStringLiteral("粗体按钮1"));
    // The click position is mapped into MainWindow's coordinates, because the clicks below go to
    // the native window, not to the button.
    const QPoint boldAt = bold->mapTo(m_window.get(), bold->rect().center());
    setEditor("", 0, 0);

    const ModalRun run = openAndRun("LinkDialog", [&](InsertDialog &d) {
        QCOMPARE(QApplication::activeModalWidget(), &d);
        QCOMPARE(QGuiApplication::modalWindow(), d.windowHandle());
        // MainWindow must have been blocked exactly once by the time the callback runs.
        QCOMPARE(watcher.blocked, 1);
        // Clicks and keys through the window system, as a user's would arrive.
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, boldAt);
        QTest::keyClick(m_window->windowHandle(), Qt::Key_X);
        QTest::qWait(20);
        QVERIFY(d.isVisible());
        // The editor is still empty, so neither the click on the bold button nor the X key reached
        // MainWindow.
        QCOMPARE(editor().text(), QByteArray());
        d.reject();
    });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    // Closing the dialog must unblock MainWindow exactly once.
    QCOMPARE(watcher.unblocked, 1);
    QVERIFY(!QGuiApplication::modalWindow());

    // The same click reaches MainWindow again once the dialog has closed.
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, boldAt);
    // The same click now inserts the bold snippet into the empty editor, which shows that the
    // earlier click was blocked and not missed.
    QCOMPARE(editor().text(), QByteArray("<B> </B>"));
}

// ---- single dialogs -----------------------------------------------------------------------

void TestInsertDialogs::linkTextEmptiesOnPressNotOnTab()
{
    // Starts from an empty editor, so the final comparison is the link snippet alone.
    setEditor("", 0, 0);
    QString afterTab, afterClick, afterRetype;
    const ModalRun run = openAndRun("LinkDialog", [&](InsertDialog &d) {
        auto *box = qobject_cast<QLineEdit *>(d.control(QStringLiteral("链接文字1")));
        QVERIFY(box);
        // Tab from the address box reaches the link text and keeps it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box);
        afterTab = box->text();
        // A click empties it, even while it has the focus; the press still places the caret.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(100, 10));
        afterClick = box->text();
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClicks(box, QStringLiteral("ab"));
        // A second left click empties the box again, even after "ab" has been typed into it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 10));
        afterRetype = box->text();
        // Other buttons do not empty it.
        QTest::keyClicks(box, QStringLiteral("xy"));
        // A right click opens the box's context menu and must leave the text alone; the menu is
        // closed if it appeared.
        QTest::mouseClick(box, Qt::RightButton, {}, QPoint(5, 10));
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
        QCOMPARE(box->text(), QStringLiteral("xy"));
        // This last left click empties "xy" too, which is why OK then inserts a snippet with an
        // empty link text.
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::mouseClick(d.control(QStringLiteral("按钮1")), Qt::LeftButton);
    });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    QCOMPARE(afterTab, QStringLiteral("文本"));
    // Emptied by the first left click.
    QCOMPARE(afterClick, QString());
    QCOMPARE(afterRetype, QString());
    // OK then passes an empty link text.
    QCOMPARE(editor().text(), QByteArray("<a href=\"http://\"  target=\"_blank\"><font size=\"4\" "
                                         "color=\"#FF5080\"></font></a>"));
}

void TestInsertDialogs::linkColourFromPaletteAndColourDialog()
{
    setEditor("", 0, 0);
    QStringList actionTexts;
    // Starts true, so the final check fails if the colour dialog never opened and the option was
    // never read.
    bool sawAlpha = true;
    const ModalRun run = openAndRun("LinkDialog", [&](InsertDialog &d) {
        auto *picker = qobject_cast<ColourPicker *>(d.control(QStringLiteral("颜色选择器1")));
        QVERIFY(picker);

        // A standard colour from the palette.
        QTest::mouseClick(picker, Qt::LeftButton);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // The swatch for a standard colour is found by the object name that QColor::name() gives
        // for it.
        const QColor navy = QColorDialog::standardColor(1);
        auto *swatch = menu->findChild<QToolButton *>(navy.name());
        QVERIFY(swatch);
        QTest::mouseClick(swatch, Qt::LeftButton);
        // Waits until the palette popup has closed after the swatch click.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(picker->colour(), ColourPicker::toColourValue(navy));

        // "其它颜色..." opens the colour dialog, without an alpha channel.
        QTest::mouseClick(picker, Qt::LeftButton);
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction *other = nullptr;
        // Separators and widget actions are skipped, so only plain menu entries are collected;
        // exactly one is expected.
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || qobject_cast<QWidgetAction *>(a))
                continue;
            actionTexts << a->text();
            other = a;
        }
        QVERIFY(other);
        bool chose = false;
        // The trigger lambda selects the entry and presses Return, then keeps waiting until the
        // colour dialog's callback has set chose.
        const ModalRun colourRun = runWhileModal<QColorDialog>(
            [&] {
                menu->setActiveAction(other);
                QTest::keyClick(menu, Qt::Key_Return);
                // The dialog opens once the menu has closed and runs inside this wait.
                QTRY_VERIFY(chose);
            },
            [&](QColorDialog &cd) {
                // The alpha option is read before the colour is set and the dialog is accepted.
                sawAlpha = cd.testOption(QColorDialog::ShowAlphaChannel);
                cd.setCurrentColor(QColor(12, 11, 10));
                cd.accept();
                chose = true;
            });
        QVERIFY(colourRun.opened);
        QVERIFY(!colourRun.leftOpen);
        // The picker stores red in the lowest byte: QColor(12, 11, 10) becomes 0x000A0B0C and
        // later writes color="#0C0B0A".
        QTRY_COMPARE(picker->colour(), 0x000A0B0Cu);
        QTest::mouseClick(d.control(QStringLiteral("按钮1")), Qt::LeftButton);
    });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    QCOMPARE(actionTexts, QStringList{QStringLiteral("其它颜色...")});
    QVERIFY(!sawAlpha);
    QVERIFY(editor().text().contains("color=\"#0C0B0A\""));
}

void TestInsertDialogs::flashVariants_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("transparent");
    // With no clicks, the initial selection 是 gives a transparent snippet.
    QTest::newRow("initial: 是") << QStringList{} << true;
    QTest::newRow("否") << QStringList{"单选框2"} << false;
    QTest::newRow("否 then 是") << QStringList{"单选框2", "单选框1"} << true;
    // Clicking the already selected 是 twice keeps it selected and the snippet transparent.
    QTest::newRow("是 again") << QStringList{"单选框1", "单选框1"} << true;
}

void TestInsertDialogs::flashVariants()
{
    QFETCH(QStringList, clicks);
    QFETCH(bool, transparent);
    setEditor("", 0, 0);
    bool neverBoth = true;
    const ModalRun run = openAndRun("FlashDialog", [&](InsertDialog &d) {
        for (const QString &name : clicks) {
            QTest::mouseClick(d.control(name), Qt::LeftButton);
            // After every click exactly one of the two radio buttons must be selected.
            neverBoth = neverBoth && d.isSelected("单选框1") != d.isSelected("单选框2");
        }
        // Width from the right-hand box, height from the left-hand one.
        d.controls().get<QLineEdit>("宽度编辑框1").setText("640");
        d.controls().get<QLineEdit>("高度编辑框1").setText("480");
        d.controls().get<QLineEdit>("swf地址1").setText("b.swf");
        QTest::mouseClick(d.control(QStringLiteral("按钮1")), Qt::LeftButton);
    });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    QVERIFY(neverBoth);
    // Exactly one snippet, although the handler asks twice for the close.
    QCOMPARE(editor().text(), BuildFlashSnippet("640", "480", "b.swf", transparent));
}

void TestInsertDialogs::flashArrowKeysMoveAndSelect()
{
    QStringList steps;
    const ModalRun run = openAndRun("FlashDialog", [&](InsertDialog &d) {
        // Both radio buttons are looked up and cast, so a missing or wrongly typed control fails
        // before any key is sent.
        auto *yes = qobject_cast<QRadioButton *>(d.control(QStringLiteral("单选框1")));
        auto *no = qobject_cast<QRadioButton *>(d.control(QStringLiteral("单选框2")));
        QVERIFY(yes && no);
        yes->setFocus(Qt::TabFocusReason);
        // Each key both moves the focus and checks the newly focused button, and Right and Down
        // both go from 单选框1 to 单选框2.
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Up}) {
            QTest::keyClick(QApplication::focusWidget(), key);
            auto *focused = qobject_cast<QRadioButton *>(QApplication::focusWidget());
            // Each step records the focused button's name, then 是 or 否 for whichever button is
            // checked, or "?" if the focus left the radio buttons.
            steps << QStringLiteral("%1:%2%3")
                         .arg(focused ? focused->objectName() : QStringLiteral("?"))
                         .arg(yes->isChecked() ? "是" : "")
                         .arg(no->isChecked() ? "否" : "");
        }
        d.reject();
    });
    QVERIFY(run.opened);
    // The expected steps alternate, so each arrow key moved to the other button and checked it.
    QCOMPARE(steps, (QStringList{"单选框2:否", "单选框1:是", "单选框2:否", "单选框1:是"}));
}

void TestInsertDialogs::textKeepsLineBreaks()
{
    setEditor("", 0, 0);
    const ModalRun run = openAndRun("TextDialog", [&](InsertDialog &d) {
        auto *box = qobject_cast<MultiLineEditBox *>(d.control(QStringLiteral("长文本1")));
        QVERIFY(box);
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClicks(box, QStringLiteral("one"));
        // Return in the multi-line box starts a new line; the editor later receives that line
        // break as "\r\n".
        QTest::keyClick(box, Qt::Key_Return);
        box->insertPlainText(QStringLiteral("中文"));
        QTest::qWait(20);
        QVERIFY(d.isVisible()); // Enter started a line and pressed nothing
        QTest::mouseClick(d.control(QStringLiteral("按钮1")), Qt::LeftButton);
    });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    // The typed text is wrapped in <p> and </p>, and the line break between the two parts becomes
    // "\r\n".
    QCOMPARE(editor().text(), QByteArray("<p>one\r\n\xD6\xD0\xCE\xC4</p>"));
}

void TestInsertDialogs::engravedLabelHasWhiteCopy()
{
    InsertDialog d(kindNamed("ImageDialog").design(), m_window.get());
    // Grabs the rendered control and counts pixels that are exactly pure white.
    auto whitePixels = [&](const char *name) {
        const QImage image = d.control(QString::fromUtf8(name))->grab().toImage();
        int white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                white += image.pixel(x, y) == qRgb(255, 255, 255);
        return white;
    };
    // The first label must render more than 10 pure white pixels and the second label none at all.
    QVERIFY(whitePixels("透明标签1") > 10);
    QCOMPARE(whitePixels("透明标签2"), 0);
}

// ---- a pasted address and the prefilled "http://" ----------------------------------------

void TestInsertDialogs::pastedAddressReplacesPrefill_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("caret");     // where the paste goes; -1: where the dialog puts it
    QTest::addColumn<QString>("typed"); // typed before the paste
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");

    QTest::newRow("image, as opened") << "ImageDialog"
                                      << "图片地址1" << -1 << QString() << "https://a.cn/p.jpg"
                                      << "https://a.cn/p.jpg";
    QTest::newRow("link, after the prefill") << "LinkDialog"
                                             << "超链接地址1" << 7 << QString() << "http://a.cn/"
                                             << "http://a.cn/";
    QTest::newRow("flash, inside the prefill")
        << "FlashDialog"
        << "swf地址1" << 4 << QString() << "https://a.cn/f.swf"
        << "https://a.cn/f.swf";
    QTest::newRow("music, other scheme, spaces around")
        << "MusicDialog"
        << "音乐地址编辑框1" << 7 << QString() << " mms://a.cn/m.wma\n"
        << "mms://a.cn/m.wma";
    QTest::newRow("embedded page") << "EmbedPageDialog"
                                   << "嵌入编辑框1" << 7 << QString() << "https://b.cn/"
                                   << "https://b.cn/";
    // Not a whole address, or not only the prefill: the paste goes in as it does elsewhere.
    QTest::newRow("no scheme") << "ImageDialog"
                               << "图片地址1" << 7 << QString() << "a.cn/p.jpg"
                               << "http://a.cn/p.jpg";
    // A paste containing a space is not taken as a whole address, so it goes in at the caret after
    // the prefill.
    QTest::newRow("two words") << "ImageDialog"
                               << "图片地址1" << 7 << QString() << "https://a.cn/ b"
                               << "http://https://a.cn/ b";
    // Once something has been typed after the prefill, even a whole address goes in at the caret
    // as a normal paste.
    QTest::newRow("after typing") << "ImageDialog"
                                  << "图片地址1" << 7 << "x"
                                  << "https://a.cn/"
                                  << "http://xhttps://a.cn/";
}

void TestInsertDialogs::pastedAddressReplacesPrefill()
{
    QFETCH(QString, dialog);
    QFETCH(QString, box);
    QFETCH(int, caret);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);

    // The clipboard is filled before the dialog opens, so Ctrl+V inside the box pastes this row's
    // text.
    QApplication::clipboard()->setText(pasted);
    QString opened, after;
    const ModalRun run = openAndRun(dialog, [&](InsertDialog &d) {
        auto *edit = qobject_cast<QLineEdit *>(d.control(box));
        QVERIFY(edit);
        opened = edit->text();
        // The box gets the focus first, so the typed keys and Ctrl+V go to it.
        edit->setFocus();
        // A negative caret keeps the caret where the dialog placed it on opening.
        if (caret >= 0)
            edit->setCursorPosition(caret);
        QTest::keyClicks(edit, typed);
        // Ctrl+V goes through the box's normal key handling, so the paste takes the same path as a
        // user's.
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        after = edit->text();
        d.reject();
    });
    QVERIFY(run.opened);
    QCOMPARE(opened, QStringLiteral("http://"));
    QCOMPARE(after, expected);
}

QTEST_MAIN(TestInsertDialogs)
#include "tst_insertdialogs.moc"
