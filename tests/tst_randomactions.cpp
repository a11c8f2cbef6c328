// Thousands of random user actions on the main window, with a capture checked against the
// editor's own text every so often. A fixed seed makes every run the same unless
// OHE_RANDOM_SEED names another; the seed is printed first and in every failure, so a
// failing run can be repeated. OHE_RANDOM_ACTIONS changes the run's length.
//
// The insert dialogs and saves run for real (the save dialog is faked, the files are real);
// the preview runs up to its browser, which is left missing here: Qt WebEngine starts only
// in tst_preview, since its start-up alone would take longer than all these actions.

#include "FakeMessageBoxes.h"
#include "FakeSaveDialog.h"
#include "MainWindowFixture.h"
#include "ModalRun.h"
#include "document/Capture.h"
#include "document/Page.h"
#include "platform/BrowserModule.h"
#include "platform/CapturedTextBox.h"
#include "platform/EightBitText.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxes.h"
#include "platform/SaveFileDialog.h"
#include "platform/ScintillaEditor.h"
#include "snippets/Builders.h"
#include "ui/design/Commands.h"
#include "ui/editor/EditorContextMenu.h"
#include "ui/widgets/ColourPicker.h"
#include "ui/widgets/DialogEditBoxes.h"
#include "ui/windows/InsertDialog.h"
#include "ui/windows/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <deque>
#include <functional>
#include <memory>
#include <random>

using Sci = QsciScintillaBase;

namespace {

// One entry of the random table. The name goes into the recent-actions trail of failure messages,
// and the weight is relative: an action of weight 4 is drawn twice as often as one of weight 2.
struct Action
{
    // Stored as a bare pointer in m_recent and printed by where(), so it must stay valid for the
    // whole run; here each one is a string literal or an insert dialog kind's opener.
    const char *name;
    int weight;
    // Most of these capture this and a reference to the window's editor, so a table is only usable
    // while the window that built it lives.
    std::function<void()> run;
};

// The handler that was installed before the filter, as qInstallMessageHandler returns it; every
// message the filter keeps is passed on to it, so the test framework still sees warnings as
// before.
QtMessageHandler testMessageHandler = nullptr;

// The offscreen platform cannot grab the mouse, which the editor asks for during every drag.
void dropMouseGrabWarnings(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    // Only messages holding this exact phrase are dropped; any other warning, from the editor or
    // elsewhere, reaches the earlier handler unchanged.
    if (!msg.contains(QLatin1String("does not support grabbing the mouse")))
        testMessageHandler(type, context, msg);
}

// The seed of every run that does not name its own.
constexpr quint64 DefaultSeed = 20110815;

} // namespace

// Each test gets a fresh main window from init(). actions() builds the table against that window,
// and the single test draws from it by weight, checking the caret and anchor after every action.
class TestRandomActions : public QObject
{
    Q_OBJECT

private slots:
    // Installs the message filter and points the browser module at a path that does not exist, so
    // every preview in this run takes the missing-browser path.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void randomActionsKeepCaptureEqualToText();

private:
    // Random pieces of input.
    int below(int n) { return int(m_random() % unsigned(n)); }
    QString asciiText();
    QString chineseText();
    QString clipboardText();
    QString fieldValue();
    QPoint pointInEditor();

    QAbstractButton *button(const char *name) const;
    // QVERIFY2 only returns from this helper, so a missing button does not stop the caller; the
    // main loop looks at QTest::currentTestFailed() after each action for that reason.
    void click(const char *name);
    std::vector<Action> actions();

    // What a capture must give: the editor's text as 8-bit text, cut at the first NUL.
    QByteArray expectedCapture() const;
    // The check: the capture equals it.
    void captureAndCheck();
    // Counts the capture and checks the captured text box and the selection a capture leaves
    // behind.
    void checkCapturedState(const QByteArray &expected);

    void runInsertDialog(const InsertDialogKind &kind);
    void save(const QString &answer);
    void previewWithoutBrowser();
    QString where() const;

    // Seeded once per run with m_seed; all randomness of the run comes from it, which is what
    // makes a seed repeatable.
    std::mt19937_64 m_random;
    quint64 m_seed = 0;
    // One-based index of the action being run, shown by where().
    int m_step = 0;
    // The names of the latest actions, oldest first, at most 12.
    std::deque<const char *> m_recent;
    int m_captures = 0;
    int m_dialogs = 0, m_saves = 0;
    MainWindowFixture m_fixture;
    // These references bind to members of m_fixture, which is declared above them and so is
    // constructed first; resetting m_window destroys the fixture's window.
    FakeMessageBoxes &m_messageBoxes = m_fixture.messageBoxes;
    FakeSaveDialog &m_saveDialog = m_fixture.saveDialog;
    std::unique_ptr<MainWindow> &m_window = m_fixture.window;
};

void TestRandomActions::initTestCase()
{
    testMessageHandler = qInstallMessageHandler(dropMouseGrabWarnings);
    // The path does not exist, so the preview button writes the page and then reports the missing
    // browser.
    platform::setBrowserModuleFile(QStringLiteral("/nonexistent/ostrelhtml_webengine"));
}

void TestRandomActions::cleanupTestCase()
{
    // Clears the module file again so later code does not reuse the path that does not exist.
    platform::setBrowserModuleFile(QString());
}

void TestRandomActions::init()
{
    QVERIFY(m_fixture.enterWorkFolder()); // saves and temp.htm go there
    QVERIFY(m_fixture.open(false));
}

void TestRandomActions::cleanup()
{
    // The window is destroyed before the fixture leaves the work folder.
    m_window.reset();
    m_fixture.leaveWorkFolder();
}

// Between 1 and 12 characters, including HTML-significant ones such as angle brackets, quotes,
// ampersand and semicolon.
QString TestRandomActions::asciiText()
{
    static const char pieces[] = "abcxyzABC 0123<>/\"=&;#";
    QString text;
    // sizeof counts the closing NUL, so the minus one keeps it out: the 22 characters are drawn
    // with below(22).
    for (int n = 1 + below(12); n > 0; --n)
        text += QLatin1Char(pieces[below(int(sizeof pieces) - 1)]);
    return text;
}

QString TestRandomActions::chineseText()
{
    // Common characters, the placeholder, full-width punctuation, a character GBK lacks and
    // one outside the BMP (both become character references in 8-bit text).
    static const QStringList pieces = {
        QStringLiteral("音画"), QStringLiteral("论坛"), QStringLiteral("图片地址"),
        QStringLiteral("，。"), QStringLiteral("€"),    QStringLiteral("😀"),
        QStringLiteral("™"),    QStringLiteral("龘"),   QStringLiteral("春江花月夜"),
    };
    // One to three of the pieces, repeats allowed.
    QString text;
    for (int n = 1 + below(3); n > 0; --n)
        text += pieces[below(int(pieces.size()))];
    return text;
}

QString TestRandomActions::clipboardText()
{
    // What another program may put there: line ends of every kind, tabs, and now and then a
    // NUL, which ends the 8-bit text at a capture.
    static const QStringList joins = {QStringLiteral("\r\n"), QStringLiteral("\n"),
                                      QStringLiteral("\r"), QStringLiteral("\t"), QString()};
    // One to four parts, each a piece of ASCII or Chinese text followed by a join that may be
    // empty.
    QString text;
    for (int n = 1 + below(4); n > 0; --n) {
        text += below(2) ? asciiText() : chineseText();
        text += joins[below(int(joins.size()))];
    }
    // About one call in 20 gets a NUL; below(size + 1) lets it land at the very start or after the
    // last character.
    if (below(20) == 0)
        text.insert(below(int(text.size()) + 1), QChar(u'\0'));
    return text;
}

// Each of the six branches is drawn with the same odds; the default branch is reached only by 5
// and gives a number from 0 to 1999.
QString TestRandomActions::fieldValue()
{
    // What people type into the fields, and what they should not: quotes and angle
    // brackets go into the snippet as they are.
    switch (below(6)) {
    case 0:
        return QString();
    case 1:
        return asciiText();
    case 2:
        return chineseText();
    case 3:
        return QStringLiteral("http://example.com/") + asciiText() + QStringLiteral(".jpg");
    case 4:
        return QStringLiteral("\"><script>") + chineseText() + QStringLiteral("</b>'");
    default:
        return QString::number(below(2000));
    }
}

// A uniform point anywhere in the visible viewport, which may fall past the end of the text or
// below its last line.
QPoint TestRandomActions::pointInEditor()
{
    const QWidget *viewport = m_window->editor().viewport();
    return QPoint(below(viewport->width()), below(viewport->height()));
}

QAbstractButton *TestRandomActions::button(const char *name) const
{
    return qobject_cast<QAbstractButton *>(m_window->control(QString::fromUtf8(name)));
}

void TestRandomActions::click(const char *name)
{
    QAbstractButton *b = button(name);
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Where two texts part, with a little of each around it, for a failure message.
static QString firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    // Ends at the length of the common prefix, or at the shorter text's end when one is a prefix
    // of the other.
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    // Shows 60 bytes starting 20 before the first difference; a difference at byte 5 gives from =
    // 0 and bytes 0 to 59 of each text.
    const qsizetype from = qMax<qsizetype>(0, at - 20);
    return QStringLiteral("the text (%1 bytes) parts from the expected (%2 bytes) at %3: "
                          "\"%4\" against \"%5\"")
        .arg(actual.size())
        .arg(expected.size())
        .arg(at)
        .arg(QString::fromUtf8(actual.mid(from, 60)), QString::fromUtf8(expected.mid(from, 60)));
}

QString TestRandomActions::where() const
{
    QStringList recent;
    for (const char *name : m_recent)
        recent << QString::fromUtf8(name);
    // The seed is printed so that the whole run, up to this action, can be replayed.
    return QStringLiteral("seed %1 (repeat with OHE_RANDOM_SEED=%1), action %2; last actions: %3")
        .arg(m_seed)
        .arg(m_step)
        .arg(recent.join(QStringLiteral(", ")));
}

QByteArray TestRandomActions::expectedCapture() const
{
    // The raw text is read as UTF-8 and cut at the first NUL before the 8-bit conversion; raw
    // "ab\0cd" gives the capture of "ab".
    QString text = QString::fromUtf8(m_window->editor().rawText());
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    // value() assumes the conversion succeeded for any text the actions can produce.
    return platform::toEightBit(text).value();
}

void TestRandomActions::captureAndCheck()
{
    const QByteArray expected = expectedCapture();
    // A failed conversion becomes a placeholder, so it shows up as a mismatch with its size
    // instead of passing as an empty text.
    const QByteArray captured = CaptureEditorText(m_window->editor(), m_window->capturedTextBox())
                                    .value_or("<conversion failed>");
    QVERIFY2(captured == expected, qPrintable(QStringLiteral("capture of %1 bytes, text of %2: %3")
                                                  .arg(captured.size())
                                                  .arg(expected.size())
                                                  .arg(where())));
    checkCapturedState(expected);
}

void TestRandomActions::checkCapturedState(const QByteArray &expected)
{
    platform::ScintillaEditor &editor = m_window->editor();
    // Saves and previews capture too, so they reach this count through checkCapturedState as well.
    ++m_captures;
    QVERIFY2(m_window->capturedTextBox().text() == expected, qPrintable(where()));
    // The capture leaves the whole text selected with the caret at the start.
    QVERIFY2(editor.caretPosition() == 0, qPrintable(where()));
    QVERIFY2(editor.anchorPosition() == editor.length(), qPrintable(where()));
}

void TestRandomActions::runInsertDialog(const InsertDialogKind &kind)
{
    platform::ScintillaEditor &editor = m_window->editor();
    // The text as the editor returns it, against which the expected result is built.
    const QByteArray before = editor.text();
    // The snippet goes in at the caret, whatever is selected.
    const QByteArray raw = editor.rawText();
    // The caret is a byte offset into the raw UTF-8 text; converting the text before it gives the
    // matching offset in the 8-bit text, whose byte count there may differ.
    const qsizetype at =
        platform::toEightBit(QString::fromUtf8(raw.left(editor.caretPosition()))).value().size();

    enum Outcome
    {
        Ok,
        CancelButton,
        Esc,
        CloseBox
    } outcome = Ok;
    // Cases 3 to 5 keep Ok, so a dialog is confirmed in half of the draws and closed each other
    // way in one draw of six.
    switch (below(6)) {
    case 0:
        outcome = CancelButton;
        break;
    case 1:
        outcome = Esc;
        break;
    case 2:
        outcome = CloseBox;
        break;
    default:
        break;
    }

    QByteArray expectedSnippet;
    // Turns null once the dialog is deleted, which is how the later check sees that closing it
    // also destroyed it.
    QPointer<InsertDialog> dialog;
    const QLatin1String name(kind.name);
    // Runs while the dialog is modal; it fills the boxes, works out the snippet the builders
    // should give, and then closes the dialog in the drawn way.
    auto fillAndClose = [&](InsertDialog &shown) {
        InsertDialog *const d = &shown;
        dialog = d;

        // Random values into every edit box; the values the builders get, by design name.
        QHash<QString, QByteArray> values;
        // Only edit boxes get values; every other control keeps what the dialog set.
        for (const ControlDesign &c : kind.design().controls) {
            if (c.kind != ControlKind::EditBox)
                continue;
            QWidget *box = d->control(c.qName());
            QString value = fieldValue();
            // The multi-line box is filled with \n line ends, while the value kept for the
            // builders has them turned into \r\n after the box is set.
            if (c.flags & MultiLine) {
                auto *multiLine = qobject_cast<MultiLineEditBox *>(box);
                QVERIFY2(multiLine, c.name);
                if (below(2))
                    value += QStringLiteral("\n") + fieldValue();
                multiLine->setPlainText(value);
                value.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            } else {
                auto *line = qobject_cast<QLineEdit *>(box);
                QVERIFY2(line, c.name);
                line->setText(value);
            }
            // Kept under the design name, in 8-bit form, as the builders are given them.
            values.insert(c.qName(), platform::toEightBit(value).value());
        }
        unsigned colour = 0;
        if (name == QLatin1String("LinkDialog")) {
            auto *picker = qobject_cast<ColourPicker *>(d->control(QStringLiteral("颜色选择器1")));
            QVERIFY(picker);
            // Any 24-bit colour from 0 to 0xFFFFFF.
            colour = unsigned(m_random() & 0xFFFFFF);
            picker->setColour(colour);
        }
        bool transparent = true;
        // below(2) is drawn first for every kind of dialog, so the random stream does not depend
        // on which dialog is open.
        if (below(2) && name == QLatin1String("FlashDialog")) {
            auto *no = qobject_cast<QAbstractButton *>(d->control(QStringLiteral("单选框2")));
            QVERIFY(no);
            no->click();
            transparent = false;
        }

        // A field that has no entry yields an empty byte array.
        auto v = [&values](const char *field) { return values.value(QString::fromUtf8(field)); };
        // A kind that is not named here leaves the snippet empty, and the later check fails with
        // the kind's name.
        if (name == QLatin1String("ImageDialog"))
            expectedSnippet = BuildImageSnippet(v("图片地址1"), v("图片边框1"));
        else if (name == QLatin1String("LinkDialog"))
            expectedSnippet =
                BuildLinkSnippet(v("超链接地址1"), v("字号1"), colour, v("链接文字1"));
        else if (name == QLatin1String("TextDialog"))
            expectedSnippet = BuildTextSnippet(v("长文本1"));
        else if (name == QLatin1String("FlashDialog"))
            expectedSnippet =
                BuildFlashSnippet(v("宽度编辑框1"), v("高度编辑框1"), v("swf地址1"), transparent);
        else if (name == QLatin1String("MusicDialog"))
            expectedSnippet = BuildMusicSnippet(v("音乐地址编辑框1"));
        else if (name == QLatin1String("EmbedPageDialog"))
            expectedSnippet =
                BuildEmbedPageSnippet(v("嵌入编辑框1"), v("宽编辑框2"), v("高编辑框3"));

        switch (outcome) {
        case Ok:
            QTest::mouseClick(d->control(QStringLiteral("按钮1")), Qt::LeftButton);
            break;
        case CancelButton:
            QTest::mouseClick(d->control(QStringLiteral("按钮2")), Qt::LeftButton);
            break;
        case Esc:
            // Esc goes to the focused widget, or to the dialog itself when nothing in it has
            // focus.
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
            break;
        case CloseBox:
            // Closing the window handle stands in for the title bar's close box.
            d->windowHandle()->close();
            break;
        }
    };
    // Clicks the opener button and runs fillAndClose while the dialog is modal.
    const ModalRun run = runWhileModal<InsertDialog>([&] { click(kind.opener); }, fillAndClose);
    ++m_dialogs;

    QVERIFY2(run.opened, qPrintable(QStringLiteral("%1 did not open: %2").arg(kind.name, where())));
    QVERIFY2(!run.leftOpen,
             qPrintable(QStringLiteral("%1 stayed open: %2").arg(kind.name, where())));
    QVERIFY2(!dialog, qPrintable(QStringLiteral("%1 still exists: %2").arg(kind.name, where())));
    QVERIFY2(!QApplication::activeModalWidget(), qPrintable(where()));
    QVERIFY2(!expectedSnippet.isEmpty(), kind.name);
    // Only OK changes the text: with "abcd", the offset 2 and snippet "S", the result is "abSd";
    // any other way of closing leaves the text as it was.
    const QByteArray expected =
        outcome == Ok ? before.left(at) + expectedSnippet + before.mid(at) : before;
    const QByteArray text = editor.text();
    QVERIFY2(text == expected,
             qPrintable(QStringLiteral("%1 %2: %3; %4")
                            .arg(kind.name,
                                 outcome == Ok ? QStringLiteral("OK") : QStringLiteral("closed"),
                                 where(), firstDifference(text, expected))));
}

// A null answer cancels the save dialog; any other answer is the path the dialog returns.
void TestRandomActions::save(const QString &answer)
{
    const QByteArray expected = expectedCapture();
    const int messages = int(m_messageBoxes.shown.size());
    const int opened = int(m_saveDialog.opened.size());
    // Exactly one answer is queued, and the check that follows expects exactly one more opening of
    // the dialog.
    m_saveDialog.answers = {answer};
    click("保存文本1");
    ++m_saves;
    QVERIFY2(m_saveDialog.opened.size() == opened + 1, qPrintable(where()));
    // Captured before the dialog opens, whatever the answer.
    checkCapturedState(expected);
    // A cancelled save writes nothing and shows no message box.
    if (answer.isNull()) {
        QVERIFY2(int(m_messageBoxes.shown.size()) == messages, qPrintable(where()));
        return;
    }
    if (QFileInfo(answer).absoluteDir().exists()) {
        QVERIFY2(int(m_messageBoxes.shown.size()) == messages, qPrintable(where()));
        // The saved file holds the Save variant of the page built from the captured text.
        QVERIFY2(readFile(answer) == BuildPage(expected, PageVariant::Save),
                 qPrintable(QStringLiteral("%1: %2").arg(answer, where())));
    } else {
        // A folder that is not there: the user is told, and nothing is written.
        QVERIFY2(int(m_messageBoxes.shown.size()) == messages + 1, qPrintable(where()));
        QVERIFY2(!QFileInfo::exists(answer), qPrintable(where()));
    }
}

void TestRandomActions::previewWithoutBrowser()
{
    // The page is written in the work folder; the missing browser is reported.
    const QByteArray expected = expectedCapture();
    const int messages = int(m_messageBoxes.shown.size());
    // The page's path is taken before the click, inside the window's work folder.
    const QString page = QDir(m_window->workFolder().path()).filePath(QStringLiteral("temp.htm"));
    click("实时预览1");
    checkCapturedState(expected);
    // The message about the missing browser is the only box this preview adds.
    QVERIFY2(int(m_messageBoxes.shown.size()) == messages + 1, qPrintable(where()));
    QVERIFY2(readFile(page) == BuildPage(expected, PageVariant::Preview), qPrintable(where()));
    QVERIFY2(!QApplication::activeModalWidget(), qPrintable(where()));
}

std::vector<Action> TestRandomActions::actions()
{
    platform::ScintillaEditor &editor = m_window->editor();
    std::vector<Action> table;

    // Every button.
    for (const char *name : {"编辑框换行", "换行符按钮1", "粗体按钮1", "斜体按钮1", "空格按钮1",
                             "下划线按钮1", "段落按钮1", "全屏DIV按钮2"})
        table.push_back({name, 3, [this, name] { click(name); }});
    for (const char *name :
         {"复制按钮1", "剪切按钮1", "粘贴按钮1", "删除按钮1", "撤销按钮1", "恢复按钮1"})
        table.push_back({name, 3, [this, name] { click(name); }});
    // The clipboard is only checked when the editor holds text, since copying an empty text may
    // leave the clipboard as it was.
    table.push_back({"全选复制1", 2, [this, &editor] {
                         click("全选复制1");
                         // The whole text is on the clipboard unless the editor is empty.
                         if (editor.length() > 0)
                             QVERIFY2(QGuiApplication::clipboard()->text() ==
                                          QString::fromUtf8(editor.rawText()),
                                      qPrintable(where()));
                     }});
    table.push_back({"清空代码1", 1, [this] { click("清空代码1"); }});
    table.push_back({"关于按钮3", 1, [this] {
                         const int before = int(m_messageBoxes.shown.size());
                         click("关于按钮3");
                         // The button must show exactly one message box, which the fake boxes
                         // record.
                         QVERIFY2(int(m_messageBoxes.shown.size()) == before + 1,
                                  qPrintable(where()));
                     }});

    // Typing.
    table.push_back({"type ASCII", 8, [this, &editor] { QTest::keyClicks(&editor, asciiText()); }});
    table.push_back({"type Chinese through the input method", 6, [this, &editor] {
                         // As an input method sends it: a composition, then the commit.
                         const QString committed = chineseText();
                         // The composition string is sent before the commit, so the editor has to
                         // drop the preedit text and keep only what is committed.
                         QInputMethodEvent composing(QStringLiteral("yinhua"), {});
                         QCoreApplication::sendEvent(&editor, &composing);
                         QInputMethodEvent commit;
                         commit.setCommitString(committed);
                         QCoreApplication::sendEvent(&editor, &commit);
                     }});
    table.push_back({"Enter", 3, [&editor] { QTest::keyClick(&editor, Qt::Key_Return); }});
    table.push_back({"Tab", 2, [&editor] { QTest::keyClick(&editor, Qt::Key_Tab); }});
    table.push_back({"Backspace", 3, [&editor] { QTest::keyClick(&editor, Qt::Key_Backspace); }});
    table.push_back({"Delete", 2, [&editor] { QTest::keyClick(&editor, Qt::Key_Delete); }});

    // Moving the caret and selecting.
    table.push_back({"arrow key", 6, [this, &editor] {
                         static const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
                                                        Qt::Key_Down, Qt::Key_Home,  Qt::Key_End};
                         // One to four key presses, each key and each modifier set drawn
                         // independently.
                         const Qt::KeyboardModifiers mods[] = {
                             Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                             Qt::ShiftModifier | Qt::ControlModifier};
                         for (int n = 1 + below(4); n > 0; --n)
                             QTest::keyClick(&editor, keys[below(6)], mods[below(4)]);
                     }});
    table.push_back({"click in the text", 3, [this, &editor] {
                         // Two draws in three click plainly, and one in three extends the
                         // selection with Shift.
                         QTest::mouseClick(editor.viewport(), Qt::LeftButton,
                                           below(3) ? Qt::NoModifier : Qt::ShiftModifier,
                                           pointInEditor());
                     }});
    table.push_back({"drag a selection", 2, [this, &editor] {
                         QWidget *viewport = editor.viewport();
                         // Press, one move and release at three independent points, so the release
                         // seldom falls where the move ended.
                         QTest::mousePress(viewport, Qt::LeftButton, {}, pointInEditor());
                         QTest::mouseMove(viewport, pointInEditor());
                         QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointInEditor());
                     }});
    table.push_back({"double-click a word", 1, [this, &editor] {
                         QTest::mouseDClick(editor.viewport(), Qt::LeftButton, {}, pointInEditor());
                     }});

    // The editor's key bindings for the operations.
    table.push_back({"editing key", 4, [this, &editor] {
                         static const QKeyCombination keys[] = {
                             Qt::CTRL | Qt::Key_Z,       Qt::CTRL | Qt::Key_Y,
                             Qt::CTRL | Qt::Key_X,       Qt::CTRL | Qt::Key_C,
                             Qt::CTRL | Qt::Key_V,       Qt::CTRL | Qt::Key_A,
                             Qt::SHIFT | Qt::Key_Delete, Qt::SHIFT | Qt::Key_Insert,
                             Qt::ALT | Qt::Key_Backspace};
                         // Nine combinations, drawn with equal odds.
                         const QKeyCombination key = keys[below(int(std::size(keys)))];
                         QTest::keyClick(&editor, key.key(), key.keyboardModifiers());
                     }});

    // The right-click menu's editing items: one that is enabled, as a user can only choose
    // those.
    table.push_back({"right-click menu item", 4, [this, &editor] {
                         const Commands &commands = m_window->commands();
                         // A fresh menu for each draw, so the enabled state of its items matches
                         // the editor as it is now.
                         EditorContextMenu menu(editor, commands);
                         QList<QAction *> editing;
                         for (Command c :
                              {Command::Undo, Command::Redo, Command::Cut, Command::Copy,
                               Command::Paste, Command::DeleteSelection, Command::SelectAll})
                             editing << commands.action(c);
                         QList<QAction *> items;
                         // Only menu items that are among the editing commands and are enabled can
                         // be picked.
                         for (QAction *a : menu.actions()) {
                             if (editing.contains(a) && a->isEnabled())
                                 items << a;
                         }
                         QVERIFY2(!items.isEmpty(), qPrintable(where())); // 选择全部 always
                         // Triggered directly, without popping the menu up.
                         items[below(int(items.size()))]->trigger();
                     }});

    // Undo and redo runs.
    table.push_back({"undo run", 2, [this, &editor] {
                         // One to eight Ctrl+Z presses in a row, to reach deep into the undo
                         // history.
                         for (int n = 1 + below(8); n > 0; --n)
                             QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
                     }});
    // One to eight clicks of the redo button, which after a short undo run may have nothing left
    // to redo.
    table.push_back({"redo run", 2, [this] {
                         for (int n = 1 + below(8); n > 0; --n)
                             click("恢复按钮1");
                     }});

    // Another program puts text on the clipboard.
    table.push_back({"other program copies", 2,
                     [this] { QGuiApplication::clipboard()->setText(clipboardText()); }});

    // A capture between other actions has weight 4; its checks also test the selection it leaves
    // behind.
    table.push_back({"capture", 4, [this] { captureAndCheck(); }});

    // The insert dialogs, opened by their buttons, filled in and confirmed or closed.
    for (const InsertDialogKind &kind : insertDialogKinds())
        table.push_back({kind.opener, 1, [this, &kind] { runInsertDialog(kind); }});

    // Saves into the temporary folder (or a folder inside it, which moves the current
    // directory there), a cancelled save, and a save into a folder that is not there.
    table.push_back({"保存文本1, saved", 2, [this] {
                         // Names with blanks, Chinese characters, quotes, or no extension.
                         static const QStringList names = {
                             QStringLiteral("page.htm"), QStringLiteral("音画 帖子.html"),
                             QStringLiteral("a'b\"c.txt"), QStringLiteral("no-extension")};
                         QDir folder(m_fixture.workPath());
                         // One save in three goes into a subfolder that is created on first use.
                         if (below(3) == 0) {
                             folder.mkpath(QStringLiteral("子目录"));
                             folder.cd(QStringLiteral("子目录"));
                         }
                         save(folder.filePath(names[below(int(names.size()))]));
                     }});
    // A null QString makes the fake dialog cancel.
    table.push_back({"保存文本1, cancelled", 1, [this] { save(QString()); }});
    table.push_back(
        {"保存文本1, missing folder", 1, [this] {
             // The folder is never created, so the save must fail with a message and leave no
             // file.
             save(QDir(m_fixture.workPath()).filePath(QStringLiteral("not-there/page.htm")));
         }});
    table.push_back({"实时预览1 without a browser", 1, [this] { previewWithoutBrowser(); }});
    return table;
}

void TestRandomActions::randomActionsKeepCaptureEqualToText()
{
    m_seed = DefaultSeed;
    // A seed that is set but is not a number fails the test before any action runs.
    if (qEnvironmentVariableIsSet("OHE_RANDOM_SEED")) {
        bool ok = false;
        m_seed = qEnvironmentVariable("OHE_RANDOM_SEED").toULongLong(&ok);
        QVERIFY2(ok, "OHE_RANDOM_SEED is not a number");
    }
    m_random.seed(m_seed);
    // Without the variable the run has 5000 actions; qEnvironmentVariableIntValue gives 0 for a
    // value that is not a number, and then no action runs.
    const int count = qEnvironmentVariableIsSet("OHE_RANDOM_ACTIONS")
                          ? qEnvironmentVariableIntValue("OHE_RANDOM_ACTIONS")
                          : 5000;
    // Printed up front too, so that a crash can be repeated.
    qInfo("random actions: seed %llu (repeat with OHE_RANDOM_SEED=%llu), %d actions",
          (unsigned long long)m_seed, (unsigned long long)m_seed, count);

    // Built once, after init() opened the window the table's lambdas refer to.
    const std::vector<Action> table = actions();
    std::vector<int> weights;
    for (const Action &a : table)
        weights.push_back(a.weight);
    // Draws index i with the odds weight[i] divided by the sum of all weights.
    std::discrete_distribution<int> pick(weights.begin(), weights.end());

    platform::ScintillaEditor &editor = m_window->editor();
    for (m_step = 1; m_step <= count; ++m_step) {
        const Action &action = table[size_t(pick(m_random))];
        m_recent.push_back(action.name);
        // Keeps the trail of the 12 latest names for where().
        if (m_recent.size() > 12)
            m_recent.pop_front();
        action.run();
        // A failing check inside a helper only returns from that helper, so the loop stops here to
        // keep the failure at its own action.
        if (QTest::currentTestFailed())
            return;
        const long length = editor.length();
        const long caret = editor.caretPosition();
        const long anchor = editor.anchorPosition();
        // After any action, the caret and the anchor must lie between 0 and the text's length.
        QVERIFY2(caret >= 0 && caret <= length && anchor >= 0 && anchor <= length,
                 qPrintable(where()));
        // Keep the document to a size at which thousands of actions stay quick.
        if (length > 200000)
            click("清空代码1");
    }
    // A final capture, so the state after the last action is checked as well.
    captureAndCheck();
    qInfo("%d captures checked, %d dialogs, %d saves", m_captures, m_dialogs, m_saves);
}

QTEST_MAIN(TestRandomActions)
#include "tst_randomactions.moc"
