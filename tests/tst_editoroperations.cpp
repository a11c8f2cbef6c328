/*
 * Runs the editing operations (insert at caret, copy, cut, paste, delete, clear all, undo, redo,
 * select all) and the context menu against a real, shown ScintillaEditor, then checks the text,
 * caret, anchor and clipboard. init builds a fresh editor for every test and clears the clipboard,
 * so no test sees another's text, undo history or clipboard. Most tests set the text with reset,
 * set a selection with select, call one operation and compare the results. Key tests send key
 * sequences to the focused editor, which exercises the editor's own bindings. The editor's text is
 * compared as its eight-bit bytes, while the system clipboard is read as Unicode.
 */
#include "EditorFixture.h"
#include "TemporaryHome.h"
#include "platform/Clipboard.h"
#include "snippets/FixedSnippets.h"
#include "ui/design/Commands.h"
#include "ui/editor/CodeEditorSetup.h"
#include "ui/editor/EditorContextMenu.h"
#include "ui/editor/EditorOperations.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>

using namespace editortest;

class TestEditorOperations : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void insertAtCaret_data();
    void insertAtCaret();
    void insertDoesNotScroll();
    void consecutiveInsertsAreOneUndoStep();
    void snippetAndTypingAreOneUndoStep();

    void copyAndCut_data();
    void copyAndCut();
    void pasteReplacesSelection();
    void pasteWithoutTextDeletesSelection_data();
    void pasteWithoutTextDeletesSelection();
    void deleteSelection_data();
    void deleteSelection();
    void clearAllThenUndo();
    void redoAfterUndo();

    void standardKeys_data();
    void standardKeys();

    void chineseRoundTripsThroughClipboard();
    void inputMethodCommitLands_data();
    void inputMethodCommitLands();

    void fullScreenDivTemplate();
    void accessibleTextOnlyWhileAToolListens();

    void contextMenu_data();
    void contextMenu();

private:
    TemporaryHome m_home; // the editor is shown as a window of its own
    // Replaced in init, which deletes the previous test's editor first, so each test starts with
    // no text, no selection and no undo history.
    platform::ScintillaEditor *m_editor = nullptr;
};

void TestEditorOperations::init()
{
    delete m_editor;
    m_editor = new platform::ScintillaEditor;
    m_editor->resize(320, 254);
    ConfigureCodeEditor(*m_editor);
    m_editor->show();
    // Tests that expect an operation to leave the clipboard alone either start from this empty
    // state or write their own marker text first.
    QGuiApplication::clipboard()->clear();
}

// anchor and caret give the selection before the insert. caretAfter is expected for both caret and
// anchor, so every insert leaves an empty selection.
void TestEditorOperations::insertAtCaret_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QByteArray>("insert");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("caretAfter");

    QTest::newRow("empty editor") << QByteArray() << 0 << 0 << FixedSnippets::Bold
                                  << QByteArray("<B> </B>") << 8;
    // The inserted text does not replace the selection. It goes in at the caret end, and the caret
    // lands after it: here the caret is at 6, and 6 + 8 bytes of snippet gives 14.
    QTest::newRow("selection left to right keeps the word")
        << QByteArray("a word b") << 2 << 6 << FixedSnippets::Bold << QByteArray("a word<B> </B> b")
        << 14;
    // With the caret at the left end (2), the snippet goes in before the word, and the caret ends
    // at 2 + 8 = 10.
    QTest::newRow("selection right to left goes before the word")
        << QByteArray("a word b") << 6 << 2 << FixedSnippets::Bold << QByteArray("a <B> </B>word b")
        << 10;
    // Positions are the editor's own (UTF-8): "中" is three of them.
    QTest::newRow("GBK text after Chinese")
        << QByteArray("\xD6\xD0") << 3 << 3 << QByteArray("\xCE\xC4")
        << QByteArray("\xD6\xD0\xCE\xC4") << 6;
    // An empty insert keeps the text and leaves the collapsed selection where it was.
    QTest::newRow("empty insert changes nothing")
        << QByteArray("abc") << 1 << 1 << QByteArray() << QByteArray("abc") << 1;
}

void TestEditorOperations::insertAtCaret()
{
    QFETCH(QByteArray, text);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(QByteArray, insert);
    QFETCH(QByteArray, expected);
    QFETCH(int, caretAfter);

    reset(*m_editor, text);
    select(*m_editor, anchor, caret);
    InsertAtCaret(*m_editor, insert);

    QCOMPARE(m_editor->text(), expected);
    QCOMPARE(editortest::caret(*m_editor), long(caretAfter));
    QCOMPARE(editortest::anchor(*m_editor), long(caretAfter));
}

// 200 lines with the caret at the end, but the view is scrolled to the top. After the insert, the
// first visible line must still be 0, so the caret is not scrolled into view.
void TestEditorOperations::insertDoesNotScroll()
{
    reset(*m_editor, QByteArray("line\r\n").repeated(200));
    m_editor->setCaretPosition(m_editor->length());
    sci(*m_editor, Sci::SCI_SETFIRSTVISIBLELINE, 0);
    InsertAtCaret(*m_editor, FixedSnippets::Paragraph);
    QCOMPARE(sci(*m_editor, Sci::SCI_GETFIRSTVISIBLELINE), 0L);
    QVERIFY(m_editor->text().endsWith("<P></P>"));
}

// Two snippet inserts in a row must undo as one action. That action restores "x" and the caret at
// 1 and leaves nothing more to undo, which also requires reset to start with an empty undo buffer.
void TestEditorOperations::consecutiveInsertsAreOneUndoStep()
{
    reset(*m_editor, "x");
    m_editor->setCaretPosition(1);
    InsertAtCaret(*m_editor, FixedSnippets::Bold);
    InsertAtCaret(*m_editor, FixedSnippets::Italic);
    // The second snippet follows the first because the first insert moved the caret past it.
    QCOMPARE(m_editor->text(), QByteArray("x<B> </B><I></I>"));
    Undo(*m_editor);
    QCOMPARE(m_editor->text(), QByteArray("x"));
    QCOMPARE(caret(*m_editor), 1L);
    QVERIFY(!m_editor->isUndoAvailable());
}

// Typing straight after a snippet insert joins the same undo action, so a single Undo empties the
// editor.
void TestEditorOperations::snippetAndTypingAreOneUndoStep()
{
    reset(*m_editor, "");
    m_editor->setFocus();
    InsertAtCaret(*m_editor, FixedSnippets::BreakTag);
    QTest::keyClicks(m_editor, "hi");
    QCOMPARE(m_editor->text(), QByteArray("<BR />hi"));
    Undo(*m_editor);
    QCOMPARE(m_editor->text(), QByteArray());
}

// Before each row, copyAndCut writes "earlier" to the clipboard. Rows with an empty selection
// therefore expect "earlier" still there, meaning an empty copy or cut leaves the clipboard
// untouched.
void TestEditorOperations::copyAndCut_data()
{
    QTest::addColumn<bool>("cut");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QByteArray>("textAfter");

    QTest::newRow("copy selection") << false << 0 << 3 << "abc" << QByteArray("abc def");
    QTest::newRow("copy right to left") << false << 7 << 4 << "def" << QByteArray("abc def");
    QTest::newRow("copy nothing keeps clipboard")
        << false << 2 << 2 << "earlier" << QByteArray("abc def");
    QTest::newRow("cut selection") << true << 3 << 7 << " def" << QByteArray("abc");
    QTest::newRow("cut nothing keeps all") << true << 1 << 1 << "earlier" << QByteArray("abc def");
}

void TestEditorOperations::copyAndCut()
{
    QFETCH(bool, cut);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(QString, clipboard);
    QFETCH(QByteArray, textAfter);

    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    reset(*m_editor, "abc def");
    select(*m_editor, anchor, caret);
    cut ? Cut(*m_editor) : Copy(*m_editor);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(m_editor->text(), textAfter);
    // Only a cut of a real selection moves the caret to the selection's start, and a single Undo
    // restores the cut text.
    if (cut && anchor != caret) {
        QCOMPARE(editortest::caret(*m_editor), long(qMin(anchor, caret)));
        Undo(*m_editor);
        QCOMPARE(m_editor->text(), QByteArray("abc def"));
    }
}

// The clipboard holds Unicode, and the pasted text reaches the editor as its eight-bit bytes with
// the line end kept. It replaces "def" (4 to 7), and the caret ends after it, here at the end of
// the document.
void TestEditorOperations::pasteReplacesSelection()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("音画\r\n"));
    reset(*m_editor, "abc def");
    select(*m_editor, 4, 7);
    Paste(*m_editor);
    QCOMPARE(m_editor->text(), QByteArray("abc \xD2\xF4\xBB\xAD\r\n"));
    QCOMPARE(caret(*m_editor), m_editor->length());
    Undo(*m_editor);
    QCOMPARE(m_editor->text(), QByteArray("abc def"));
}

void TestEditorOperations::pasteWithoutTextDeletesSelection_data()
{
    QTest::addColumn<QKeySequence>("keys"); // empty: the operation itself
    QTest::newRow("operation") << QKeySequence();
    QTest::newRow("Ctrl+V") << QKeySequence(Qt::CTRL | Qt::Key_V);
    QTest::newRow("Shift+Insert") << QKeySequence(Qt::SHIFT | Qt::Key_Insert);
}

// The clipboard holds only image data and no text format. Each way of pasting must still delete
// the selection "abc " (0 to 4), which leaves "def".
void TestEditorOperations::pasteWithoutTextDeletesSelection()
{
    QFETCH(QKeySequence, keys);
    auto *image = new QMimeData;
    image->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    QGuiApplication::clipboard()->setMimeData(image);
    QVERIFY(!platform::clipboardHasText());
    reset(*m_editor, "abc def");
    select(*m_editor, 0, 4);
    if (keys.isEmpty()) {
        Paste(*m_editor);
    } else {
        m_editor->setFocus();
        QTest::keySequence(m_editor, keys);
    }
    QCOMPARE(m_editor->text(), QByteArray("def"));
}

// With an empty selection, DeleteSelection removes the character after the caret. A CR LF pair
// counts as one character, at the end of the text nothing changes, and a two-byte character goes
// whole. The caret is expected at the lower of anchor and caret, so the right-to-left row (4 to 1)
// leaves it at 1.
void TestEditorOperations::deleteSelection_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("selection") << QByteArray("abcdef") << 4 << 1 << QByteArray("aef");
    QTest::newRow("character after caret") << QByteArray("abc") << 1 << 1 << QByteArray("ac");
    QTest::newRow("line end as one") << QByteArray("ab\r\ncd") << 2 << 2 << QByteArray("abcd");
    QTest::newRow("end of text") << QByteArray("abc") << 3 << 3 << QByteArray("abc");
    QTest::newRow("Chinese character")
        << QByteArray("\xD6\xD0\xCE\xC4") << 0 << 0 << QByteArray("\xCE\xC4");
}

void TestEditorOperations::deleteSelection()
{
    QFETCH(QByteArray, text);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(QByteArray, expected);

    reset(*m_editor, text);
    select(*m_editor, anchor, caret);
    DeleteSelection(*m_editor);
    QCOMPARE(m_editor->text(), expected);
    QCOMPARE(editortest::caret(*m_editor), long(qMin(anchor, caret)));
}

// The caret sits inside the text before the clear and goes to 0 after it. One Undo brings the
// whole text back.
void TestEditorOperations::clearAllThenUndo()
{
    reset(*m_editor, "<p>\r\nkeep</p>");
    m_editor->setCaretPosition(5);
    ClearAll(*m_editor);
    QCOMPARE(m_editor->text(), QByteArray());
    QCOMPARE(caret(*m_editor), 0L);
    Undo(*m_editor);
    QCOMPARE(m_editor->text(), QByteArray("<p>\r\nkeep</p>"));
}

// The Space snippet inserts six bytes. Undo puts the caret back at 0, Redo puts the text back with
// the caret after it at 6, and a further Redo changes nothing.
void TestEditorOperations::redoAfterUndo()
{
    reset(*m_editor, "");
    InsertAtCaret(*m_editor, FixedSnippets::Space);
    Undo(*m_editor);
    QCOMPARE(caret(*m_editor), 0L);
    Redo(*m_editor);
    QCOMPARE(m_editor->text(), QByteArray("&nbsp;"));
    QCOMPARE(caret(*m_editor), 6L);
    Redo(*m_editor); // nothing left to redo
    QCOMPARE(m_editor->text(), QByteArray("&nbsp;"));
}

// The cut keys leave "abc " because only "def" is selected. Delete removes the selection without
// touching the clipboard. The undo keys remove the typed " def" as one step.
void TestEditorOperations::standardKeys_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QByteArray>("textAfter");
    QTest::addColumn<QString>("clipboardAfter");
    // The editor holds "abc def" with "def" selected after typing " def"; the clipboard
    // holds "old".
    QTest::newRow("Ctrl+Z undo") << QKeySequence(Qt::CTRL | Qt::Key_Z) << QByteArray("abc")
                                 << "old";
    QTest::newRow("Alt+Backspace undo")
        << QKeySequence(Qt::ALT | Qt::Key_Backspace) << QByteArray("abc") << "old";
    QTest::newRow("Ctrl+X cut") << QKeySequence(Qt::CTRL | Qt::Key_X) << QByteArray("abc ")
                                << "def";
    QTest::newRow("Shift+Delete cut")
        << QKeySequence(Qt::SHIFT | Qt::Key_Delete) << QByteArray("abc ") << "def";
    QTest::newRow("Ctrl+C copy") << QKeySequence(Qt::CTRL | Qt::Key_C) << QByteArray("abc def")
                                 << "def";
    QTest::newRow("Ctrl+Insert copy")
        << QKeySequence(Qt::CTRL | Qt::Key_Insert) << QByteArray("abc def") << "def";
    QTest::newRow("Ctrl+V paste") << QKeySequence(Qt::CTRL | Qt::Key_V) << QByteArray("abc old")
                                  << "old";
    QTest::newRow("Delete") << QKeySequence(Qt::Key_Delete) << QByteArray("abc ") << "old";
    QTest::newRow("Ctrl+A select all, then typing replaces")
        << QKeySequence(Qt::CTRL | Qt::Key_A) << QByteArray("x") << "old";
}

void TestEditorOperations::standardKeys()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QByteArray, textAfter);
    QFETCH(QString, clipboardAfter);
    reset(*m_editor, "abc");
    m_editor->setCaretPosition(3);
    m_editor->setFocus();
    // Typing builds the undo history that the undo rows need. The selection and the clipboard are
    // set afterwards so the typing cannot disturb them.
    QTest::keyClicks(m_editor, " def");
    select(*m_editor, 4, 7);
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    QTest::keySequence(m_editor, keys);
    // Select all changes no text, so one typed key shows that the selection covered everything:
    // the whole text becomes "x".
    if (keys == QKeySequence(Qt::CTRL | Qt::Key_A))
        QTest::keyClicks(m_editor, "x");
    QCOMPARE(m_editor->text(), textAfter);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);

    // Ctrl+Y brings back what Ctrl+Z took.
    if (keys == QKeySequence(Qt::CTRL | Qt::Key_Z)) {
        QTest::keySequence(m_editor, QKeySequence(Qt::CTRL | Qt::Key_Y));
        QCOMPARE(m_editor->text(), QByteArray("abc def"));
    }
}

// The bytes are inserted, selected in full (caret at 0, anchor at the length) and copied. Other
// programs read Unicode, while readClipboardText returns the same eight-bit bytes, so copying
// loses nothing, including the last byte.
void TestEditorOperations::chineseRoundTripsThroughClipboard()
{
    const QByteArray gbk = QByteArray("<p>\xD2\xF4\xBB\xAD\xC2\xDB\xCC\xB3</p>\r\n\x80");
    reset(*m_editor, "");
    InsertAtCaret(*m_editor, gbk);
    SelectAll(*m_editor);
    QCOMPARE(caret(*m_editor), 0L);
    QCOMPARE(anchor(*m_editor), m_editor->length());
    Copy(*m_editor);
    // Other programs get Unicode text.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("<p>音画论坛</p>\r\n€"));
    QCOMPARE(platform::readClipboardText().value(), gbk);
}

// An emoji has no eight-bit form, so the editor's text reads it back as a decimal character
// reference.
void TestEditorOperations::inputMethodCommitLands_data()
{
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("Chinese") << QStringLiteral("音画") << QByteArray("\xD2\xF4\xBB\xAD");
    QTest::newRow("emoji reads back as a reference")
        << QStringLiteral("😀") << QByteArray("&#128512;");
}

// A preedit string is sent first, then an event that carries only a commit string. The committed
// text must replace the preedit, leaving none of the preedit letters in the text.
void TestEditorOperations::inputMethodCommitLands()
{
    QFETCH(QString, commit);
    QFETCH(QByteArray, expected);
    reset(*m_editor, "");
    m_editor->activateWindow();
    m_editor->setFocus();
    QInputMethodEvent preedit(QStringLiteral("yinhua"), {});
    QApplication::sendEvent(m_editor, &preedit);
    QInputMethodEvent event;
    event.setCommitString(commit);
    QApplication::sendEvent(m_editor, &event);
    QCOMPARE(m_editor->text(), expected);
}

void TestEditorOperations::accessibleTextOnlyWhileAToolListens()
{
    // Focus and typing make Qt ask for the editor's accessible interface even when no
    // assistive tool listens. QScintilla's own interface would then count the caret's
    // character offset from the document's start on every UI update; a plain one stands in.
    m_editor->setFocus();
    QTest::keyClicks(m_editor, QStringLiteral("abc"));
    QAccessibleInterface *plain = QAccessible::queryAccessibleInterface(m_editor);
    QVERIFY(plain);
    QVERIFY(!plain->textInterface());

    // Once a tool listens it gets the text.
    QAccessible::setActive(true);
    QAccessibleInterface *full = QAccessible::queryAccessibleInterface(m_editor);
    QVERIFY(full && full->textInterface());
    QCOMPARE(full->textInterface()->characterCount(), 3);
    QAccessible::setActive(false);
    // Once switched off, the plain interface without text is served again.
    QVERIFY(!QAccessible::queryAccessibleInterface(m_editor)->textInterface());
}

// The snippet's lines end in CR LF, so a split on LF gives six pieces: the first five end in CR
// and the last has none. The four middle lines are the same image line. Inserting the snippet into
// an empty editor must keep every byte.
void TestEditorOperations::fullScreenDivTemplate()
{
    const QByteArray div = FixedSnippets::FullScreenDiv;
    QCOMPARE(div.size(), 306);
    const QList<QByteArray> lines = div.split('\n');
    QCOMPARE(lines.size(), 6);
    const QByteArray image = "<IMG src=\"\xCD\xBC\xC6\xAC\xB5\xD8\xD6\xB7\" border=0><BR><BR><BR>";
    QCOMPARE(lines[0], QByteArray("<div style=\"LEFT: -16px; WIDTH: 800px; POSITION: relative; "
                                  "TOP:120px;\" twffan=\"done\"> \r"));
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(lines[i], image + "\r");
    QCOMPARE(lines[5], QByteArray("</div>") + QByteArray("<BR>").repeated(10));

    reset(*m_editor, "");
    InsertAtCaret(*m_editor, div);
    QCOMPARE(m_editor->text(), div);
}

// In the empty editor only select all is on. After inserting "x", undo is on, and paste is on
// because text was put on the clipboard. With a selection, cut, copy and delete are on, and paste
// is off because init cleared the clipboard.
void TestEditorOperations::contextMenu_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("clipboardText");
    QTest::addColumn<QString>("enabled"); // one letter per item: U R C c P D A

    QTest::newRow("fresh empty editor") << QByteArray() << false << false << "______A";
    QTest::newRow("after typing, nothing selected")
        << QByteArray("x") << false << true << "U___P_A";
    QTest::newRow("selection") << QByteArray("x") << true << false << "U_Cc_DA";
}

// The menu is built after the text, selection and clipboard are set, and each action's enabled
// state is read at once.
void TestEditorOperations::contextMenu()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, select);
    QFETCH(bool, clipboardText);
    QFETCH(QString, enabled);

    reset(*m_editor, "");
    InsertAtCaret(*m_editor, text);
    if (select)
        SelectAll(*m_editor);
    if (clipboardText)
        QGuiApplication::clipboard()->setText(QStringLiteral("t"));

    // commandOwner parents the program's commands, which the menu places after its seven editing
    // items.
    QWidget commandOwner;
    const Commands commands(commandOwner);
    EditorContextMenu menu(*m_editor, commands);
    QStringList texts;
    QString state;
    // The editing items come first; the program's own commands follow them.
    for (QAction *a : menu.actions()) {
        if (a->isSeparator())
            continue;
        if (texts.size() == 7)
            break;
        texts << a->text();
        // Records the item's letter from "URCcPDA" when the item is enabled and "_" when it is
        // not, so the string lines up with the data column.
        state += a->isEnabled() ? QString(QStringLiteral("URCcPDA")[texts.size() - 1]) : "_";
    }
    QCOMPARE(texts, QStringList({"撤销", "重复", "剪切", "复制", "粘贴", "删除", "选择全部"}));
    QCOMPARE(state, enabled);
}

QTEST_MAIN(TestEditorOperations)
#include "tst_editoroperations.moc"
