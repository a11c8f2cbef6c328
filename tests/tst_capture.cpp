/*
 * Checks CaptureEditorText against a real main window. The editor holds UTF-8, and the capture
 * turns it into 8-bit GBK bytes, stores them in the captured-text box and leaves the whole text
 * selected and copied. Characters that GBK lacks become decimal character references, a NUL ends
 * the capture, and an empty editor leaves the box empty and the clipboard unchanged. value_or
 * turns a failed conversion into a string that no row expects, so a failure shows up as a
 * mismatch.
 */
#include "MainWindowFixture.h"
#include "document/Capture.h"
#include "platform/CapturedTextBox.h"
#include "platform/EightBitText.h"
#include "platform/ScintillaEditor.h"
#include "ui/editor/EditorOperations.h"
#include "ui/windows/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>

using Sci = QsciScintillaBase;

class TestCapture : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void takesTheEditorsBytes_data();
    void takesTheEditorsBytes();
    void charactersGbkLacksArriveAsReferences();
    void stopsAtNul();
    void emptyEditorKeepsTheClipboard();

private:
    MainWindowFixture m_fixture;
    std::unique_ptr<MainWindow> &m_window = m_fixture.window;
    // Set in init() for each case; it points into the window that cleanup() destroys.
    platform::ScintillaEditor *m_editor = nullptr;
};

void TestCapture::init()
{
    QVERIFY(m_fixture.open(false));
    m_editor = &m_window->editor();
}

void TestCapture::cleanup()
{
    m_window.reset();
}

void TestCapture::takesTheEditorsBytes_data()
{
    QTest::addColumn<QByteArray>("text");
    // 音画论坛 <p>文本</p> CRLF, with the euro sign (0x80) and a space entity.
    const QByteArray line("\xD2\xF4\xBB\xAD\xC2\xDB\xCC\xB3 <p>\xCE\xC4\xB1\xBE</p>\x80&nbsp;\r\n");
    QTest::newRow("ascii") << QByteArray("<img src=\"a.jpg\" />");
    QTest::newRow("Chinese and CRLF") << line.repeated(3);
    // One line more than 1 MB divided by the line length, so the document is at least 1 MB.
    QTest::newRow("a 1 MB document") << line.repeated(1024 * 1024 / line.size() + 1);
}

void TestCapture::takesTheEditorsBytes()
{
    QFETCH(QByteArray, text);
    // Starting the box at "old" lets the check below prove that the capture replaced it.
    m_window->capturedTextBox().setText("old");
    InsertAtCaret(*m_editor, text);

    const QByteArray captured =
        CaptureEditorText(*m_editor, m_window->capturedTextBox()).value_or("<conversion failed>");

    QCOMPARE(captured.size(), text.size());
    QVERIFY(captured == text);
    QVERIFY(m_window->capturedTextBox().text() == text);
    // The user sees what select-all and copy leave behind.
    const long length = m_editor->length();
    // The caret is at 0 and the anchor at the end, so the selection runs backwards. The next
    // insert keeps the selected text and lands before it rather than replacing it.
    QCOMPARE(m_editor->caretPosition(), 0L);
    QCOMPARE(m_editor->anchorPosition(), length);
    QVERIFY(QGuiApplication::clipboard()->text() == platform::fromEightBit(text).value());
    // So a snippet inserted next lands at the very start.
    InsertAtCaret(*m_editor, "<br>");
    QVERIFY(m_editor->text() == "<br>" + text);
}

void TestCapture::charactersGbkLacksArriveAsReferences()
{
    InsertAtCaret(*m_editor, "a");
    // Typed through an input method (an emoji picker)...
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("😀"));
    QApplication::sendEvent(m_editor, &typed);
    // ...and pasted from another program.
    QGuiApplication::clipboard()->setText(QStringLiteral("™中"));
    Paste(*m_editor);
    QCOMPARE(m_editor->rawText(), QStringLiteral("a😀™中").toUtf8());

    // U+1F600 becomes &#128512; and U+2122 becomes &#8482;, while 中 has a GBK form and stays as
    // the two bytes D6 D0.
    QCOMPARE(
        CaptureEditorText(*m_editor, m_window->capturedTextBox()).value_or("<conversion failed>"),
        QByteArray("a&#128512;&#8482;\xD6\xD0"));
}

void TestCapture::stopsAtNul()
{
    // 中a NUL cd, as UTF-8 in the document.
    const QByteArray withNul("\xE4\xB8\xAD"
                             "a\0cd",
                             7);
    // The raw bytes are written straight into the document. The length of 7 shows that the NUL and
    // "cd" are kept there even though the capture ends at the NUL.
    m_editor->replaceAllRaw(withNul);
    QCOMPARE(m_editor->length(), 7L);
    QCOMPARE(
        CaptureEditorText(*m_editor, m_window->capturedTextBox()).value_or("<conversion failed>"),
        QByteArray("\xD6\xD0"
                   "a"));
    QCOMPARE(m_window->capturedTextBox().text(), QByteArray("\xD6\xD0"
                                                            "a"));
}

void TestCapture::emptyEditorKeepsTheClipboard()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("剪贴板里的旧内容"));
    m_window->capturedTextBox().setText("old");

    // An empty editor gives an empty result rather than a failure, and the capture copies nothing
    // over the clipboard.
    QCOMPARE(
        CaptureEditorText(*m_editor, m_window->capturedTextBox()).value_or("<conversion failed>"),
        QByteArray());
    QCOMPARE(m_window->capturedTextBox().text(), QByteArray());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("剪贴板里的旧内容"));
}

QTEST_MAIN(TestCapture)
#include "tst_capture.moc"
