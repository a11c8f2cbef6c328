#pragma once

#include <Qsci/qsciscintillabase.h>

#include <QAccessible>
#include <QByteArray>
#include <QStringList>

class QMimeData;

namespace platform {

// The creation settings of a code editor control, in Scintilla's own terms. The defaults
// are the settings of the program's code editor. Colours are 0x00BBGGRR values as
// Scintilla takes them.
struct EditorSettings
{
    using Sci = QsciScintillaBase;
    enum class ScrollBars
    {
        None,
        Horizontal,
        Vertical,
        Both
    };
    enum class Whitespace
    {
        Invisible = Sci::SCWS_INVISIBLE,
        VisibleAlways = Sci::SCWS_VISIBLEALWAYS,
        VisibleAfterIndent = Sci::SCWS_VISIBLEAFTERINDENT,
    };
    enum class Cursor
    {
        Normal = Sci::SC_CURSORNORMAL,
        Wait = Sci::SC_CURSORWAIT
    };
    enum class EndOfLine
    {
        CrLf = Sci::SC_EOL_CRLF,
        Cr = Sci::SC_EOL_CR,
        Lf = Sci::SC_EOL_LF
    };
    enum class Wrap
    {
        None = Sci::SC_WRAP_NONE,
        Word = Sci::SC_WRAP_WORD,
        Char = Sci::SC_WRAP_CHAR
    };
    // UTF-8, not an 8-bit code page: the Qt port draws and copies an 8-bit document as
    // Latin-1, so GBK text would show and paste as mojibake.
    enum class CodePage
    {
        EightBit = 0,
        Utf8 = Sci::SC_CP_UTF8
    };

    bool readOnly = false;
    ScrollBars scrollBars = ScrollBars::Vertical;
    Whitespace viewWhitespace = Whitespace::Invisible;
    unsigned whitespaceFore = 0x000000;
    unsigned whitespaceBack = 0xFFFFFF;
    Cursor cursor = Cursor::Normal;
    EndOfLine eolMode = EndOfLine::CrLf;
    bool viewEol = false;
    unsigned selectionFore = 0x606060;
    unsigned selectionBack = 0xDFDFDF;
    unsigned caretFore = 0x000000;
    bool caretLineVisible = false;
    unsigned caretLineBack = 0xFFFFFF;
    int caretPeriod = 500; // milliseconds
    int caretWidth = 1;    // pixels
    CodePage codePage = CodePage::Utf8;
    bool indentationGuides = false;
    Wrap wrap = Wrap::Word;
};

// The Scintilla widget as this program uses it. Its document is UTF-8; the program's 8-bit
// text (GBK) is converted here and nowhere else, so callers hand in and get back GBK bytes
// while positions stay the editor's own.
//
// It sends SCN_MODIFIED only before each change (textEdited), and the full set, and has a
// QScintilla accessible interface, only while an assistive tool is listening: see
// updateModificationEvents() and plainAccessibleWhileNoToolListens().
class ScintillaEditor : public QsciScintillaBase, private QAccessible::ActivationObserver
{
    Q_OBJECT

public:
    explicit ScintillaEditor(QWidget *parent = nullptr);
    ~ScintillaEditor() override;

    // Applies the creation settings in the control's own order: symbol margin off, then
    // settings 0..12, indentation guides, wrapping, and caret period, width and code page.
    void applySettings(const EditorSettings &settings);

    // SCI_ADDTEXT of 8-bit text at the caret.
    void addText(const QByteArray &eightBit);

    // The whole document as 8-bit text.
    QByteArray text() const;
    // The whole document in the editor's own encoding (UTF-8).
    QByteArray rawText() const;
    // Replaces the whole document with text in the editor's own encoding as one undo step;
    // the caret goes to the start and the view to the top.
    void replaceAllRaw(const QByteArray &utf8);
    void replaceAll(const QString &text) { replaceAllRaw(text.toUtf8()); }
    // The document's bytes (UTF-8) before its first NUL, or a null array when it has none;
    // looked up in place, without copying the document.
    QByteArray rawTextBeforeNul() const;

    // One Scintilla message. Not const: most messages change the editor.
    long send(unsigned int msg, unsigned long wParam = 0, long lParam = 0)
    {
        return SendScintilla(msg, wParam, lParam);
    }
    // A message that only asks, for the const members and their callers.
    long query(unsigned int msg, unsigned long wParam = 0, long lParam = 0) const
    {
        return SendScintilla(msg, wParam, lParam);
    }

    // SCI_PASTE, except that a clipboard without text still deletes the selection, as
    // pasting "nothing" over it should.
    void paste();

    // The caret's place in global coordinates, where a menu opened from the keyboard goes.
    QPoint caretGlobalPos() const;

signals:
    // Right click or the menu key: the owner shows its own (Chinese) menu instead of
    // Scintilla's.
    void contextMenuRequested(const QPoint &globalPos);
    // Any change of the text (typing, an operation, undo, redo), just before it is made.
    void textEdited();
    // Files from the file manager dropped on the text, instead of their names as text.
    void filesDropped(const QStringList &paths);

protected:
    void accessibilityActiveChanged(bool active) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    void updateModificationEvents(bool accessibilityActive);
    static QAccessibleInterface *plainAccessibleWhileNoToolListens(const QString &className,
                                                                   QObject *object);

    bool m_assistiveToolListening = false;
};

// The local files among dragged data (a file manager's drag), in the order given.
QStringList droppedLocalFiles(const QMimeData *data);

} // namespace platform
