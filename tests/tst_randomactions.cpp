// Thousands of random user actions on the main window, with a capture checked against the
// editor's own text every so often. The seed is printed first and in every failure; set
// OHE_RANDOM_SEED to repeat a run and OHE_RANDOM_ACTIONS to change its length.

#include "export/Capture.h"
#include "platform/EightBitText.h"
#include "platform/MessageBoxes.h"
#include "platform/ScintillaEditor.h"
#include "platform/TextSlot.h"
#include "snippets/EditorContextMenu.h"
#include "ui/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>
#include <random>

using Sci = QsciScintillaBase;

namespace {

class CountingMessageBoxes : public platform::MessageBoxes
{
public:
    int shown = 0;
    void showPlain(const QString &, const QString &) override { ++shown; }
    void showError(const QString &, const QString &) override { ++shown; }
};

struct Action
{
    const char *name;
    int weight;
    std::function<void()> run;
};

QtMessageHandler testMessageHandler = nullptr;

// The offscreen platform cannot grab the mouse, which the editor asks for during every drag.
void dropMouseGrabWarnings(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (!msg.contains(QLatin1String("does not support grabbing the mouse")))
        testMessageHandler(type, context, msg);
}

quint64 seedFromEnvironment()
{
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("OHE_RANDOM_SEED").toULongLong(&ok);
    return ok ? seed : quint64(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

class TestRandomActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void randomActionsKeepCaptureEqualToText();

private:
    // Random pieces of input.
    int below(int n) { return int(m_random() % unsigned(n)); }
    QString asciiText();
    QString chineseText();
    QString clipboardText();
    QPoint pointInEditor();

    QAbstractButton *button(const char *name) const;
    void click(const char *name);
    std::vector<Action> actions();

    // The check: the capture equals the editor's text as 8-bit text, cut at the first NUL.
    void captureAndCheck();
    QString where() const;

    std::mt19937_64 m_random;
    quint64 m_seed = 0;
    int m_step = 0;
    std::deque<const char *> m_recent;
    int m_captures = 0;
    CountingMessageBoxes m_messageBoxes;
    std::unique_ptr<MainWindow> m_window;
};

void TestRandomActions::initTestCase()
{
    testMessageHandler = qInstallMessageHandler(dropMouseGrabWarnings);
}

void TestRandomActions::init()
{
    Services services;
    services.messageBoxes = &m_messageBoxes;
    m_window = std::make_unique<MainWindow>(services);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QGuiApplication::clipboard()->clear();
}

void TestRandomActions::cleanup()
{
    m_window.reset();
}

QString TestRandomActions::asciiText()
{
    static const char pieces[] = "abcxyzABC 0123<>/\"=&;#";
    QString text;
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
    QString text;
    for (int n = 1 + below(4); n > 0; --n) {
        text += below(2) ? asciiText() : chineseText();
        text += joins[below(int(joins.size()))];
    }
    if (below(20) == 0)
        text.insert(below(int(text.size()) + 1), QChar(u'\0'));
    return text;
}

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

QString TestRandomActions::where() const
{
    QStringList recent;
    for (const char *name : m_recent)
        recent << QString::fromUtf8(name);
    return QStringLiteral("seed %1 (repeat with OHE_RANDOM_SEED=%1), action %2; last actions: %3")
        .arg(m_seed)
        .arg(m_step)
        .arg(recent.join(QStringLiteral(", ")));
}

void TestRandomActions::captureAndCheck()
{
    platform::ScintillaEditor &editor = m_window->editor();
    QString text = QString::fromUtf8(editor.rawText());
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    const QByteArray expected = platform::toEightBit(text);

    const QByteArray captured = CaptureEditorText(editor, m_window->parkedText());
    ++m_captures;
    QVERIFY2(captured == expected, qPrintable(QStringLiteral("capture of %1 bytes, text of %2: %3")
                                                  .arg(captured.size())
                                                  .arg(expected.size())
                                                  .arg(where())));
    QVERIFY2(m_window->parkedText().text() == expected, qPrintable(where()));
    // The capture leaves the whole text selected with the caret at the start.
    QVERIFY2(editor.send(Sci::SCI_GETCURRENTPOS) == 0, qPrintable(where()));
    QVERIFY2(editor.send(Sci::SCI_GETANCHOR) == editor.send(Sci::SCI_GETLENGTH),
             qPrintable(where()));
}

std::vector<Action> TestRandomActions::actions()
{
    platform::ScintillaEditor &editor = m_window->editor();
    std::vector<Action> table;

    // Every button that works today. Rows for the insert dialogs (open, random field
    // values, OK or cancel), for saving into a temporary folder and for the preview go here.
    for (const char *name : {"编辑框换行", "换行符按钮1", "粗体按钮1", "斜体按钮1", "空格按钮1",
                             "下划线按钮1", "段落按钮1", "全屏DIV按钮2"})
        table.push_back({name, 3, [this, name] { click(name); }});
    for (const char *name :
         {"复制按钮1", "剪切按钮1", "粘贴按钮1", "删除按钮1", "撤销按钮1", "恢复按钮1"})
        table.push_back({name, 3, [this, name] { click(name); }});
    table.push_back({"全选复制1", 2, [this, &editor] {
                         click("全选复制1");
                         // The whole text is on the clipboard unless the editor is empty.
                         if (editor.send(Sci::SCI_GETLENGTH) > 0)
                             QVERIFY2(QGuiApplication::clipboard()->text() ==
                                          QString::fromUtf8(editor.rawText()),
                                      qPrintable(where()));
                     }});
    table.push_back({"清空代码1", 1, [this] { click("清空代码1"); }});
    table.push_back({"关于按钮3", 1, [this] {
                         const int before = m_messageBoxes.shown;
                         click("关于按钮3");
                         QVERIFY2(m_messageBoxes.shown == before + 1, qPrintable(where()));
                     }});

    // Typing.
    table.push_back({"type ASCII", 8, [this, &editor] { QTest::keyClicks(&editor, asciiText()); }});
    table.push_back({"type Chinese through the input method", 6, [this, &editor] {
                         // As an input method sends it: a composition, then the commit.
                         const QString committed = chineseText();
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
                         const Qt::KeyboardModifiers mods[] = {
                             Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                             Qt::ShiftModifier | Qt::ControlModifier};
                         for (int n = 1 + below(4); n > 0; --n)
                             QTest::keyClick(&editor, keys[below(6)], mods[below(4)]);
                     }});
    table.push_back({"click in the text", 3, [this, &editor] {
                         QTest::mouseClick(editor.viewport(), Qt::LeftButton,
                                           below(3) ? Qt::NoModifier : Qt::ShiftModifier,
                                           pointInEditor());
                     }});
    table.push_back({"drag a selection", 2, [this, &editor] {
                         QWidget *viewport = editor.viewport();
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
                         const QKeyCombination key = keys[below(int(std::size(keys)))];
                         QTest::keyClick(&editor, key.key(), key.keyboardModifiers());
                     }});

    // The right-click menu: an item that is enabled, as a user can only choose those.
    table.push_back({"right-click menu item", 4, [this, &editor] {
                         EditorContextMenu menu(editor);
                         QList<QAction *> items;
                         for (QAction *a : menu.actions()) {
                             if (!a->isSeparator() && a->isEnabled())
                                 items << a;
                         }
                         QVERIFY2(!items.isEmpty(), qPrintable(where())); // 选择全部 always
                         items[below(int(items.size()))]->trigger();
                     }});

    // Undo and redo runs.
    table.push_back({"undo run", 2, [this, &editor] {
                         for (int n = 1 + below(8); n > 0; --n)
                             QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
                     }});
    table.push_back({"redo run", 2, [this] {
                         for (int n = 1 + below(8); n > 0; --n)
                             click("恢复按钮1");
                     }});

    // Another program puts text on the clipboard.
    table.push_back({"other program copies", 2,
                     [this] { QGuiApplication::clipboard()->setText(clipboardText()); }});

    table.push_back({"capture", 4, [this] { captureAndCheck(); }});
    return table;
}

void TestRandomActions::randomActionsKeepCaptureEqualToText()
{
    m_seed = seedFromEnvironment();
    m_random.seed(m_seed);
    const int count = qEnvironmentVariableIsSet("OHE_RANDOM_ACTIONS")
                          ? qEnvironmentVariableIntValue("OHE_RANDOM_ACTIONS")
                          : 5000;
    // Printed up front too, so that a crash can be repeated.
    qInfo("random actions: seed %llu (repeat with OHE_RANDOM_SEED=%llu), %d actions",
          (unsigned long long)m_seed, (unsigned long long)m_seed, count);

    const std::vector<Action> table = actions();
    std::vector<int> weights;
    for (const Action &a : table)
        weights.push_back(a.weight);
    std::discrete_distribution<int> pick(weights.begin(), weights.end());

    platform::ScintillaEditor &editor = m_window->editor();
    for (m_step = 1; m_step <= count; ++m_step) {
        const Action &action = table[size_t(pick(m_random))];
        m_recent.push_back(action.name);
        if (m_recent.size() > 12)
            m_recent.pop_front();
        action.run();
        if (QTest::currentTestFailed())
            return;
        const long length = editor.send(Sci::SCI_GETLENGTH);
        const long caret = editor.send(Sci::SCI_GETCURRENTPOS);
        const long anchor = editor.send(Sci::SCI_GETANCHOR);
        QVERIFY2(caret >= 0 && caret <= length && anchor >= 0 && anchor <= length,
                 qPrintable(where()));
        // Keep the document to a size at which thousands of actions stay quick.
        if (length > 200000)
            click("清空代码1");
    }
    captureAndCheck();
    qInfo("%d captures checked", m_captures);
}

QTEST_MAIN(TestRandomActions)
#include "tst_randomactions.moc"
