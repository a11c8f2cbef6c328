// A word after each action: 全选复制, 保存文本 and 存为片段 say what they did in a note below
// the control, which takes no focus, is read by screen readers and goes by itself.
#include "MainWindowFixture.h"
#include "ModalRun.h"
#include "platform/ScintillaEditor.h"
#include "ui/editor/EditorOperations.h"
#include "ui/widgets/ActionNote.h"
#include "ui/windows/MainWindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

class TestActionNotes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copyAllSaysTheBytes_data();
    void copyAllSaysTheBytes();
    void saveSaysTheFileName();
    void saveToSnippetSaysTheName();
    void noteTakesNoFocusAndGoes();

private:
    // Looks up a control of the window by its UTF-8 name and casts it to a button, so the result
    // is null when the control found is not a QAbstractButton; callers that click it directly rely
    // on the name existing.
    QAbstractButton *button(const char *name) const
    {
        return qobject_cast<QAbstractButton *>(m_window->control(QString::fromUtf8(name)));
    }
    platform::ScintillaEditor &editor() const { return m_window->editor(); }

    MainWindowFixture m_fixture;
    // A reference to the fixture's own window pointer, so resetting it here destroys the window
    // the fixture opened.
    std::unique_ptr<MainWindow> &m_window = m_fixture.window;
};

// Each test function starts from a freshly opened window, and the test fails before running if
// opening fails.
void TestActionNotes::init()
{
    QVERIFY(m_fixture.open());
}

void TestActionNotes::cleanup()
{
    // Destroying the window after every test keeps one test's note or editor text from leaking
    // into the next.
    m_window.reset();
}

void TestActionNotes::copyAllSaysTheBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");

    // Nine ASCII characters at one byte each give the 9 in the note.
    QTest::newRow("ASCII") << "<b>hi</b>"
                           << "已复制 9 字节";
    // Three bytes for each Han character: the UTF-8 put on the clipboard.
    QTest::newRow("Chinese") << "音画\r\n"
                             << "已复制 8 字节";
    // Empty text yields a note with no byte count, so the clipboard check below is skipped for
    // this row.
    QTest::newRow("empty") << ""
                           << "没有代码可复制";
}

void TestActionNotes::copyAllSaysTheBytes()
{
    QFETCH(QString, text);
    QFETCH(QString, note);

    editor().replaceAll(text);
    QAbstractButton *copyAll = button("全选复制1");
    QVERIFY(copyAll);
    copyAll->click();
    ActionNote *shown = ActionNote::of(m_window.get());
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->text(), note);
    // The note's second space-separated field is the count: for "已复制 9 字节" section(' ', 1, 1)
    // gives "9", which must equal the UTF-8 size of what the clipboard holds.
    if (!text.isEmpty())
        QCOMPARE(QString::number(QApplication::clipboard()->text().toUtf8().size()),
                 note.section(QLatin1Char(' '), 1, 1));
    // Just below the button, on the same screen.
    const QRect at = shown->geometry();
    // The bottom-centre point of the button in global coordinates; the note's top must lie within
    // 4 pixels of it and the point must fall between the note's left and right edges.
    const QPoint below = copyAll->mapToGlobal(QPoint(copyAll->width() / 2, copyAll->height()));
    QVERIFY2(qAbs(at.top() - below.y()) <= 4 && at.left() <= below.x() && below.x() <= at.right(),
             qPrintable(QStringLiteral("note at %1,%2").arg(at.left()).arg(at.top())));
}

void TestActionNotes::saveSaysTheFileName()
{
    QVERIFY(m_fixture.enterWorkFolder());
    InsertAtCaret(editor(), "<p>saved</p>");
    // Cancel says nothing.
    m_fixture.saveDialog.answers << QString() << m_fixture.workPath(QStringLiteral("帖子.htm"));
    button("保存文本1")->click();
    // After a cancel either no note was ever made or the existing one is hidden.
    QVERIFY(!ActionNote::of(m_window.get()) || !ActionNote::of(m_window.get())->isVisible());

    button("保存文本1")->click();
    ActionNote *shown = ActionNote::of(m_window.get());
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->text(), QStringLiteral("已保存：帖子.htm"));
    // A successful save is reported only by the note, with no message box.
    QVERIFY(m_fixture.messageBoxes.shown.isEmpty());
}

void TestActionNotes::saveToSnippetSaysTheName()
{
    InsertAtCaret(editor(), "<i>x</i>");
    // Ctrl+Shift+S on the editor must open a modal QDialog; the handler types the snippet name
    // into its first line edit and accepts.
    const ModalRun run = runWhileModal<QDialog>(
        [&] { QTest::keyClick(&editor(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); },
        [](QDialog &dialog) {
            auto *name = dialog.findChild<QLineEdit *>();
            QVERIFY(name);
            name->setText(QStringLiteral("斜体"));
            dialog.accept();
        });
    QVERIFY(run.opened);
    ActionNote *shown = ActionNote::of(m_window.get());
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->text(), QStringLiteral("已存为片段：斜体"));
}

void TestActionNotes::noteTakesNoFocusAndGoes()
{
    editor().setFocus();
    // Waits because the focus change is delivered through the event loop.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(&editor()));
    ActionNote *shown = ActionNote::show(button("全选复制1"), QStringLiteral("一"), 200);
    // Showing the note must leave both the focus and the active window where they were.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(&editor()));
    QCOMPARE(QApplication::activeWindow(), m_window.get());
    // Read as text, under its own words.
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(shown);
    QVERIFY(spoken);
    QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("一"));
    // A second word replaces the first in the same note.
    QCOMPARE(ActionNote::show(button("保存文本1"), QStringLiteral("二"), 200), shown);
    QCOMPARE(shown->text(), QStringLiteral("二"));
    // The note must hide by itself within two seconds, and its going must not move the focus.
    QTRY_VERIFY_WITH_TIMEOUT(!shown->isVisible(), 2000);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(&editor()));
}

QTEST_MAIN(TestActionNotes)
#include "tst_actionnotes.moc"
