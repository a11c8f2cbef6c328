#pragma once

#include "Result.h"

#include <Qsci/qsciscintillabase.h>

#include <QAccessible>
#include <QByteArray>
#include <QStringList>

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
        Char = Sci::SC_WRAP_CHAR,
        Whitespace = Sci::SC_WRAP_WHITESPACE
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
// It sends SCN_MODIFIED only before each change (textEdited), and the full set, and has an
// accessible text interface, only while an assistive tool is listening: see
// updateModificationEvents() and accessibleInterface().
class ScintillaEditor : public QsciScintillaBase, private QAccessible::ActivationObserver
{
    Q_OBJECT

public:
    explicit ScintillaEditor(QWidget *parent = nullptr);
    ~ScintillaEditor() override;

    // Applies the creation settings in the control's own order: symbol margin off, then
    // settings 0..12, indentation guides, wrapping, and caret period, width and code page.
    void applySettings(const EditorSettings &settings);

    // A text longer than StepBackFrom bytes is neither wrapped nor coloured: wrapping lays out
    // every line of it in the background, about 0.9 s per MB of a post's HTML here, and
    // after a 100 MB paste held single keys up for seconds; colouring styles all of it to
    // show its end. Its long lines are reached with a horizontal scroll bar instead. Once the
    // text is shorter than StepBackUntil, wrapping, lexer and scroll bars are as they were
    // set. Decided before each change, while the text is still the shorter one, so that
    // stepping back costs nothing. The limit is the fragment check's too.
    static constexpr long StepBackFrom = 10L << 20;
    static constexpr long StepBackUntil = 8L << 20;
    bool isSteppedBack() const { return m_steppedBack; }

    // SCI_ADDTEXT of 8-bit text at the caret. Fails, inserting nothing, when the text cannot
    // be converted.
    Result<void> addText(const QByteArray &eightBit);
    // The same as an undo step of its own, joined neither to the change before it nor to
    // typing after it.
    Result<void> addTextAsOneStep(const QByteArray &eightBit);

    // The whole document as 8-bit text, for tests, which compare it: the program itself takes
    // the text through the clipboard (CaptureEditorText), whose conversion reports failure.
    // Empty when the text cannot be converted.
    QByteArray text() const;
    // The whole document in the editor's own encoding (UTF-8).
    QByteArray rawText() const;
    // The same without a copy: the document's own bytes, which the next change of the
    // document moves or frees, so they are for use before the event loop runs again.
    QByteArray rawTextInPlace() const;
    // Replaces the whole document with text in the editor's own encoding as one undo step;
    // the caret goes to the start and the view to the top.
    void replaceAllRaw(const QByteArray &utf8);
    void replaceAll(const QString &text) { replaceAllRaw(text.toUtf8()); }
    // The document's bytes (UTF-8) before its first NUL, or a null array when it has none;
    // looked up in place, without copying the document.
    QByteArray rawTextBeforeNul() const;

    // The document's length in bytes of the editor's own encoding.
    long length() const;

    // Caret, anchor and selection, in the editor's own positions.
    long caretPosition() const;
    long anchorPosition() const;
    void setCaretPosition(long position); // no selection; scrolls the caret into view
    void setSelection(long anchor, long caret);
    bool hasSelectedText() const;
    long selectionStart() const;
    long selectionEnd() const;
    // Selects a range and scrolls it into view, its start before its end where both do not fit.
    void selectAndShow(long start, long end);
    long lineFromPosition(long position) const;
    // The bytes (UTF-8) of a range of the document.
    QByteArray rawTextRange(long start, long end) const;
    // Copies `length` bytes of the document from `start` into `destination`, without an
    // allocation of its own: a large document can be copied in slices.
    void copyRawTextRange(long start, long length, char *destination) const;
    // Replaces a range with text in the editor's own encoding in one target replacement: one
    // change however long the range, so a replacement over the whole text is one edit. The
    // large-text policy is decided once, for the text as it will be.
    void replaceRangeRaw(long start, long end, const QByteArray &utf8);
    // Groups the changes between them into one undo step.
    void beginUndoAction();
    void endUndoAction();

    // The editing commands, each Scintilla's own, so undo grouping, clipboard handling and
    // scrolling are the editor's.
    void copy();
    void cut();
    // Scintilla's paste, except that a clipboard without text still deletes the selection, as
    // pasting "nothing" over it should.
    void paste();
    void removeSelectedText();
    void undo();
    void redo();
    void selectAll();
    void clear(); // the whole document, as one undo step
    bool isUndoAvailable() const;
    bool isRedoAvailable() const;
    void emptyUndoBuffer();

    // The view: the first document line in sight, counted as the document counts lines, not
    // as wrapped lines on screen.
    long firstVisibleDocumentLine() const;
    void setFirstVisibleDocumentLine(long line);
    void ensureCaretVisible();
    long positionFromLine(long line) const;

    // Line numbers in the first margin, `width` pixels wide; no fold lines.
    void setLineNumberMargin(int width);
    void setFoldFlags(int flags);

    // Indicators: marks over ranges of text, drawn as squiggles in a colour (0x00BBGGRR).
    void setSquiggleIndicator(int indicator, unsigned colour);
    void clearIndicator(int indicator); // over the whole document
    void fillIndicator(int indicator, long start, long length);
    // The first run of an indicator, where it is set; false when it is set nowhere.
    bool firstIndicatorRun(int indicator, long &start, long &end) const;
    // A box drawn under the text in a colour (0x00BBGGRR) with a fill and an outline of their own
    // opacity (0..255), so text stays readable in whatever colour it is drawn.
    void setBoxIndicator(int indicator, unsigned colour, int fillAlpha, int outlineAlpha);

    // Call tips, and the pause of the pointer that asks for one.
    void setMouseDwellTime(int ms);
    void setCallTipColours(unsigned fore, unsigned back);
    // Call tips above the text they are about instead of below it; Scintilla still puts one
    // below when there is no room above.
    void setCallTipAbove(bool above);
    void showCallTip(long position, const QString &text);
    void cancelCallTip();

    // What a style draws with. Sizes are in hundredths of a point; colours 0x00BBGGRR.
    QByteArray styleFont(int style) const;
    void setStyleFont(int style, const QByteArray &font);
    long styleSizeFractional(int style) const;
    void setStyleSizeFractional(int style, long size);
    void setStyleSize(int style, int points);
    long styleWeight(int style) const;
    void setStyleWeight(int style, long weight);
    bool styleItalic(int style) const;
    void setStyleItalic(int style, bool italic);
    long styleBack(int style) const;
    void setStyleBack(int style, long colour);
    long styleFore(int style) const;
    void setStyleFore(int style, long colour);
    // Gives all the text one style, as it has without a lexer.
    void setAllTextStyle(int style);

    // The lexer (SCLEX_...) and the wrap mode, as set: while the editor steps back from a
    // long text, neither is in effect.
    int lexer() const;
    void setLexer(int lexer);
    EditorSettings::Wrap wrapMode() const;
    void setWrapMode(EditorSettings::Wrap mode);

    // The caret's place in global coordinates, where a menu opened from the keyboard goes.
    QPoint caretGlobalPos() const;

    // The zoom of the text: points added to every style's size, MinZoom .. MaxZoom as
    // Scintilla's own zoom keys go. Ctrl+wheel over the text zooms in steps of one point.
    static constexpr int MinZoom = -10;
    static constexpr int MaxZoom = 20;
    int zoom() const;
    void setZoom(int points); // clamped to MinZoom .. MaxZoom

signals:
    // Right click or the menu key: the owner shows its own (Chinese) menu instead of
    // Scintilla's.
    void contextMenuRequested(const QPoint &globalPos);
    // Any change of the text (typing, an operation, undo, redo), just before it is made.
    void textEdited();
    // The zoom changed, by setZoom, the wheel or Scintilla's own keys.
    void zoomChanged(int points);
    // The editor stepped back from a long text, or came back from it; after the change.
    void steppedBackChanged(bool steppedBack);

protected:
    void accessibilityActiveChanged(bool active) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    // Text from the clipboard and drags: a NUL, at which Scintilla's paste would stop
    // without a word, comes in as U+FFFD, so nothing after it is lost and the place shows.
    QByteArray fromMimeData(const QMimeData *source, bool &rectangular) const override;

private:
    // The raw messages stay inside the adapter; callers use the named members.
    using QsciScintillaBase::SendScintilla;
    long send(unsigned int msg, unsigned long wParam = 0, long lParam = 0)
    {
        return SendScintilla(msg, wParam, lParam);
    }
    // A message that only asks, for the const members.
    long query(unsigned int msg, unsigned long wParam = 0, long lParam = 0) const
    {
        return SendScintilla(msg, wParam, lParam);
    }

    void updateModificationEvents(bool accessibilityActive);
    static QAccessibleInterface *accessibleInterface(const QString &className, QObject *object);
    // Tells a listening tool what changed in the text, where the caret and the selection are.
    void tellAccessibility(int position, int modificationType, const char *text, int length);
    void tellAccessibilityCaret(int updated);
    friend class EditorTextAccessible;
    void stepBackFor(long newLength);
    void makeRoomFor(long inserted);
    void applyWrapAndLexer();

    bool m_assistiveToolListening = false;
    int m_wheelZoomDelta = 0; // eighths of a degree not yet turned into zoom steps
    bool m_steppedBack = false;
    bool m_policyHeld = false; // a replacement decided it already
    // As set, whether in effect or not.
    int m_wrap = SC_WRAP_NONE;
    int m_lexer = SCLEX_CONTAINER;
    int m_plainLexer = SCLEX_CONTAINER; // the text's look without a lexer
    bool m_horizontalScrollBar = true;
};

} // namespace platform
