/*
 * Wraps a QsciScintillaBase control so callers use named members instead of raw Scintilla
 * messages. Text in the program's 8-bit encoding is converted to UTF-8 on the way in and back on
 * the way out, while the raw members read Scintilla's buffer directly. The constructor connects
 * SCN_MODIFIED twice. One handler decides the large-text step-back before each insertion or
 * deletion and emits textEdited; the other passes every change to accessibility. replaceRangeRaw
 * sets m_policyHeld around its replacement so that handler skips its own decision, and
 * applySettings records the wrap mode before applyWrapAndLexer decides what is in effect. The key,
 * wheel, focus and context-menu overrides keep Esc, Tab and Ctrl chords away from Scintilla's
 * defaults.
 */
#include "ScintillaEditor.h"

#include "Clipboard.h"
#include "EightBitText.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

namespace platform {

ScintillaEditor::ScintillaEditor(QWidget *parent) : QsciScintillaBase(parent)
{
    // Every style names the default style's font. Scintilla draws a style without a font
    // name in whichever of the fonts in use comes first in a map ordered by memory address,
    // so plain text came out now and then in the 宋体 of ConfigureCodeEditor's style 1.
    send(SCI_STYLECLEARALL);
    // The lambda runs only on the first construction, so the accessibility factory is installed
    // once per process however many editors exist.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleInterface);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // The state at construction decides which modification events are sent; the observer
    // registration reports later changes through accessibilityActiveChanged, and the destructor
    // removes it.
    m_assistiveToolListening = QAccessible::isActive();
    updateModificationEvents(m_assistiveToolListening);
    QAccessible::installActivationObserver(this);
    // The "as set" members start from the control's own state, so wrap, lexer and scroll bar agree
    // with Scintilla before any applySettings. m_plainLexer keeps the initial lexer as the look
    // without one.
    m_wrap = int(query(SCI_GETWRAPMODE));
    m_lexer = m_plainLexer = int(query(SCI_GETLEXER));
    m_horizontalScrollBar = query(SCI_GETHSCROLLBAR) != 0;
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int type, const char *, int changed) {
                // The expected length is the current length plus the insertion; for example, 9 MB
                // plus a 2 MB paste gives 11 MB, past StepBackFrom (10 MB). makeRoomFor still runs
                // when a replacement holds the policy.
                if (type & SC_MOD_BEFOREINSERT) {
                    if (!m_policyHeld)
                        stepBackFor(length() + changed);
                    makeRoomFor(changed);
                } else if ((type & SC_MOD_BEFOREDELETE) && !m_policyHeld) {
                    // An undo or redo of a replacement deletes before it inserts: whether
                    // the text is short again is known once it is done.
                    if (type & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO))
                        QMetaObject::invokeMethod(
                            this, [this] { stepBackFor(length()); }, Qt::QueuedConnection);
                    else
                        stepBackFor(length() - changed);
                }
                // Only the before-notifications emit, so each change emits once before it is made;
                // after-notifications and style changes do not.
                if (type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE))
                    emit textEdited();
            });
    // Every notification type reaches tellAccessibility, not only the before-changes the first
    // handler acts on.
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *text, int length) {
                tellAccessibility(position, type, text, length);
            });
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &ScintillaEditor::tellAccessibilityCaret);
    connect(this, &QsciScintillaBase::SCN_ZOOM, this, [this] { emit zoomChanged(zoom()); });
}

ScintillaEditor::~ScintillaEditor()
{
    QAccessible::removeActivationObserver(this);
}

// The order of these messages follows the header's list, with the code page last.
void ScintillaEditor::applySettings(const EditorSettings &s)
{
    using Bars = EditorSettings::ScrollBars;
    send(SCI_SETMARGINWIDTHN, 1, 0);

    send(SCI_SETREADONLY, s.readOnly);
    // The horizontal bar is only recorded here, unlike the vertical one, because whether it shows
    // depends on stepping back; applyWrapAndLexer below applies it.
    m_horizontalScrollBar = s.scrollBars == Bars::Horizontal || s.scrollBars == Bars::Both;
    send(SCI_SETVSCROLLBAR, s.scrollBars == Bars::Vertical || s.scrollBars == Bars::Both);
    // The Whitespace, Cursor, EndOfLine and CodePage enumerators hold Scintilla's constants, so
    // each cast passes the value through unchanged.
    send(SCI_SETVIEWWS, static_cast<unsigned long>(s.viewWhitespace));
    send(SCI_SETWHITESPACEFORE, true, s.whitespaceFore);
    send(SCI_SETWHITESPACEBACK, true, s.whitespaceBack);
    send(SCI_SETCURSOR, static_cast<unsigned long>(s.cursor));
    send(SCI_SETEOLMODE, static_cast<unsigned long>(s.eolMode));
    send(SCI_SETVIEWEOL, s.viewEol);
    send(SCI_SETSELFORE, true, s.selectionFore);
    send(SCI_SETSELBACK, true, s.selectionBack);
    send(SCI_SETCARETFORE, s.caretFore);
    send(SCI_SETCARETLINEVISIBLE, s.caretLineVisible);
    send(SCI_SETCARETLINEBACK, s.caretLineBack);

    send(SCI_SETINDENTATIONGUIDES, s.indentationGuides ? SC_IV_REAL : SC_IV_NONE);
    // This stores the wrap mode as set; applyWrapAndLexer decides whether it takes effect for the
    // current length.
    m_wrap = int(s.wrap);
    applyWrapAndLexer();

    send(SCI_SETCARETPERIOD, static_cast<unsigned long>(s.caretPeriod));
    send(SCI_SETCARETWIDTH, static_cast<unsigned long>(s.caretWidth));
    send(SCI_SETCODEPAGE, static_cast<unsigned long>(s.codePage));
}

// An empty input succeeds without sending anything. SCI_ADDTEXT takes the UTF-8 byte count, which
// differs from the input's: a Chinese character of two GBK bytes becomes three UTF-8 bytes.
Result<void> ScintillaEditor::addText(const QByteArray &eightBit)
{
    if (eightBit.isEmpty())
        return {};
    const Result<QString> text = fromEightBit(eightBit);
    if (!text)
        return text.error();
    const QByteArray utf8 = text->toUtf8();
    SendScintilla(SCI_ADDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
    return {};
}

Result<void> ScintillaEditor::addTextAsOneStep(const QByteArray &eightBit)
{
    // Empty input returns before the undo group opens, so it leaves no step.
    if (eightBit.isEmpty())
        return {};
    // Converted first: a failed conversion leaves no empty undo step behind.
    const Result<QString> text = fromEightBit(eightBit);
    if (!text)
        return text.error();
    const QByteArray utf8 = text->toUtf8();
    // A grouped action is closed on both sides, so Scintilla coalesces nothing into it.
    send(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_ADDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
    send(SCI_ENDUNDOACTION);
    return {};
}

QByteArray ScintillaEditor::rawText() const
{
    // The document in one piece, copied at once: SCI_GETTEXT copies it byte by byte, 30 ms
    // for 5 MB.
    const long length = query(SCI_GETLENGTH);
    // An empty document gives a null array without asking for the character pointer.
    if (length <= 0)
        return {};
    return QByteArray(reinterpret_cast<const char *>(query(SCI_GETCHARACTERPOINTER)), length);
}

QByteArray ScintillaEditor::rawTextInPlace() const
{
    const long length = query(SCI_GETLENGTH);
    if (length <= 0)
        return {};
    // fromRawData shares Scintilla's buffer instead of copying it; writing to the returned array
    // makes Qt detach a copy first.
    return QByteArray::fromRawData(reinterpret_cast<const char *>(query(SCI_GETCHARACTERPOINTER)),
                                   length);
}

void ScintillaEditor::replaceAllRaw(const QByteArray &utf8)
{
    // Clearing and inserting inside one undo group lets a single undo restore the previous text.
    // An empty input skips SCI_ADDTEXT and leaves the document empty.
    send(SCI_BEGINUNDOACTION);
    send(SCI_CLEARALL);
    if (!utf8.isEmpty())
        SendScintilla(SCI_ADDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
    send(SCI_ENDUNDOACTION);
    // SCI_GOTOPOS moves the caret to 0 with no selection and scrolls it into view, which brings
    // the view to the top.
    send(SCI_GOTOPOS, 0);
}

QByteArray ScintillaEditor::rawTextBeforeNul() const
{
    const long length = query(SCI_GETLENGTH);
    if (length <= 0)
        return {};
    // Only a pointer to the text: asking for it closes the gap in Scintilla's buffer, which
    // changes nothing the user can see.
    const auto *bytes = reinterpret_cast<const char *>(
        const_cast<ScintillaEditor *>(this)->send(SCI_GETCHARACTERPOINTER));
    // The search covers the whole length, embedded NULs included: "ab\0c" gives "ab", and a
    // document without a NUL gives a null array.
    const void *nul = std::memchr(bytes, '\0', size_t(length));
    if (!nul)
        return {};
    return QByteArray(bytes, static_cast<const char *>(nul) - bytes);
}

QByteArray ScintillaEditor::text() const
{
    // value_or turns a failed conversion into an empty array, the same result an empty document
    // gives.
    return toEightBit(QString::fromUtf8(rawText())).value_or(QByteArray());
}

long ScintillaEditor::length() const
{
    return query(SCI_GETLENGTH);
}

long ScintillaEditor::caretPosition() const
{
    return query(SCI_GETCURRENTPOS);
}

long ScintillaEditor::anchorPosition() const
{
    return query(SCI_GETANCHOR);
}

void ScintillaEditor::setCaretPosition(long position)
{
    send(SCI_GOTOPOS, static_cast<unsigned long>(position));
}

void ScintillaEditor::setSelection(long anchor, long caret)
{
    send(SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
}

bool ScintillaEditor::hasSelectedText() const
{
    return query(SCI_GETSELECTIONEMPTY) == 0;
}

long ScintillaEditor::selectionStart() const
{
    return query(SCI_GETSELECTIONSTART);
}

long ScintillaEditor::selectionEnd() const
{
    return query(SCI_GETSELECTIONEND);
}

void ScintillaEditor::selectAndShow(long start, long end)
{
    send(SCI_SETSEL, static_cast<unsigned long>(start), end);
    // SCI_SCROLLRANGE takes the secondary position first and the primary one second, so passing
    // end then start keeps start in view when the range is taller than the window.
    send(SCI_SCROLLRANGE, static_cast<unsigned long>(end), start); // the start comes first
}

long ScintillaEditor::lineFromPosition(long position) const
{
    return query(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
}

QByteArray ScintillaEditor::rawTextRange(long start, long end) const
{
    // Out-of-range bounds are clamped: start -5 and end 100 on a 40-byte document read bytes
    // 0..40. An empty or reversed range returns an empty array.
    start = std::max(0L, start);
    end = std::min(end, length());
    if (end <= start)
        return {};
    const auto *bytes = reinterpret_cast<const char *>(
        query(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    return QByteArray(bytes, end - start);
}

void ScintillaEditor::copyRawTextRange(long start, long length, char *destination) const
{
    // Nothing is clamped here. The caller keeps start + length within the document and provides a
    // destination of at least length bytes; a zero or negative length copies nothing.
    if (length <= 0)
        return;
    const auto *bytes = reinterpret_cast<const char *>(
        query(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), length));
    std::memcpy(destination, bytes, size_t(length));
}

void ScintillaEditor::replaceRangeRaw(long start, long end, const QByteArray &utf8)
{
    // Scintilla makes the replacement a deletion and an insertion: decided on each, a long
    // text replaced by another would step back from it and return in between, and wrapping
    // and colouring all of it on the way took seconds (全部替换 on 50 MB).
    stepBackFor(length() - (end - start) + long(utf8.size()));
    // SCN_MODIFIED arrives synchronously inside SCI_REPLACETARGET, so while this flag is set the
    // handler skips stepBackFor for both the deletion and the insertion.
    m_policyHeld = true;
    send(SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(utf8.size()), utf8.constData());
    m_policyHeld = false;
}

void ScintillaEditor::beginUndoAction()
{
    send(SCI_BEGINUNDOACTION);
}

void ScintillaEditor::endUndoAction()
{
    send(SCI_ENDUNDOACTION);
}

void ScintillaEditor::copy()
{
    send(SCI_COPY);
}

void ScintillaEditor::cut()
{
    send(SCI_CUT);
}

namespace {

// Each NUL byte becomes EF BF BD, the UTF-8 form of U+FFFD, so every NUL grows the text by two
// bytes. The contains check skips the replace pass when there is none.
QByteArray withNulsShown(QByteArray utf8)
{
    if (utf8.contains('\0'))
        utf8.replace(QByteArray(1, '\0'), QByteArray("\xEF\xBF\xBD"));
    return utf8;
}

} // namespace

QByteArray ScintillaEditor::fromMimeData(const QMimeData *source, bool &rectangular) const
{
    return withNulsShown(QsciScintillaBase::fromMimeData(source, rectangular));
}

void ScintillaEditor::paste()
{
    // Checking for a selection matters because SCI_CLEAR with none deletes the character after the
    // caret; with an empty clipboard and no selection, nothing happens.
    if (clipboardHasText())
        send(SCI_PASTE);
    else if (hasSelectedText())
        send(SCI_CLEAR);
}

void ScintillaEditor::removeSelectedText()
{
    send(SCI_CLEAR);
}

void ScintillaEditor::undo()
{
    send(SCI_UNDO);
}

void ScintillaEditor::redo()
{
    send(SCI_REDO);
}

void ScintillaEditor::selectAll()
{
    send(SCI_SELECTALL);
}

void ScintillaEditor::clear()
{
    send(SCI_CLEARALL);
}

bool ScintillaEditor::isUndoAvailable() const
{
    return query(SCI_CANUNDO) != 0;
}

bool ScintillaEditor::isRedoAvailable() const
{
    return query(SCI_CANREDO) != 0;
}

void ScintillaEditor::emptyUndoBuffer()
{
    send(SCI_EMPTYUNDOBUFFER);
}

long ScintillaEditor::firstVisibleDocumentLine() const
{
    // Scintilla counts the first visible line in display lines, which wrapping multiplies, so it
    // is converted to the document line it belongs to.
    return query(SCI_DOCLINEFROMVISIBLE,
                 static_cast<unsigned long>(query(SCI_GETFIRSTVISIBLELINE)));
}

void ScintillaEditor::setFirstVisibleDocumentLine(long line)
{
    // The reverse conversion: the document line becomes a display line before it is scrolled to.
    send(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(query(
                                      SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line))));
}

void ScintillaEditor::ensureCaretVisible()
{
    send(SCI_SCROLLCARET);
}

long ScintillaEditor::positionFromLine(long line) const
{
    return query(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
}

void ScintillaEditor::setLineNumberMargin(int width)
{
    send(SCI_SETMARGINTYPEN, 0, SC_MARGIN_NUMBER);
    send(SCI_SETMARGINWIDTHN, 0, width);
}

void ScintillaEditor::setFoldFlags(int flags)
{
    send(SCI_SETFOLDFLAGS, static_cast<unsigned long>(flags));
}

void ScintillaEditor::setSquiggleIndicator(int indicator, unsigned colour)
{
    send(SCI_INDICSETSTYLE, static_cast<unsigned long>(indicator), INDIC_SQUIGGLEPIXMAP);
    send(SCI_INDICSETFORE, static_cast<unsigned long>(indicator), long(colour));
}

bool ScintillaEditor::firstIndicatorRun(int indicator, long &start, long &end) const
{
    const auto i = static_cast<unsigned long>(indicator);
    const long size = length();
    // When position 0 is unset, the end of that unset run is where the first set run begins. For
    // example, with the indicator on 5..9 of a 20-byte document, start is 5 and end is 9.
    start = query(SCI_INDICATORVALUEAT, i, 0) ? 0 : query(SCI_INDICATOREND, i, 0);
    // A start at or past the length, or still unset, means the indicator is set nowhere.
    if (start >= size || !query(SCI_INDICATORVALUEAT, i, start))
        return false;
    end = query(SCI_INDICATOREND, i, start);
    return true;
}

void ScintillaEditor::setBoxIndicator(int indicator, unsigned colour, int fillAlpha,
                                      int outlineAlpha)
{
    const auto i = static_cast<unsigned long>(indicator);
    send(SCI_INDICSETSTYLE, i, INDIC_ROUNDBOX);
    send(SCI_INDICSETFORE, i, long(colour));
    send(SCI_INDICSETALPHA, i, fillAlpha);
    send(SCI_INDICSETOUTLINEALPHA, i, outlineAlpha);
    // Drawing under the text keeps the box behind the glyphs.
    send(SCI_INDICSETUNDER, i, true);
}

void ScintillaEditor::clearIndicator(int indicator)
{
    // Clearing and filling act on the current indicator, so it is selected first; it stays current
    // afterwards.
    send(SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
    send(SCI_INDICATORCLEARRANGE, 0, length());
}

void ScintillaEditor::fillIndicator(int indicator, long start, long length)
{
    send(SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
    send(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), length);
}

void ScintillaEditor::setMouseDwellTime(int ms)
{
    send(SCI_SETMOUSEDWELLTIME, static_cast<unsigned long>(ms));
}

void ScintillaEditor::setCallTipColours(unsigned fore, unsigned back)
{
    send(SCI_CALLTIPSETFORE, fore);
    send(SCI_CALLTIPSETBACK, back);
}

void ScintillaEditor::setCallTipAbove(bool above)
{
    send(SCI_CALLTIPSETPOSITION, above ? 1 : 0);
}

void ScintillaEditor::showCallTip(long position, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    SendScintilla(SCI_CALLTIPSHOW, static_cast<unsigned long>(position), utf8.constData());
}

void ScintillaEditor::cancelCallTip()
{
    send(SCI_CALLTIPCANCEL);
}

QByteArray ScintillaEditor::styleFont(int style) const
{
    // The zero-filled 256-byte buffer gives QByteArray a terminating NUL to stop at.
    char font[256] = {};
    SendScintilla(SCI_STYLEGETFONT, static_cast<unsigned long>(style), font);
    return QByteArray(font);
}

void ScintillaEditor::setStyleFont(int style, const QByteArray &font)
{
    SendScintilla(SCI_STYLESETFONT, static_cast<unsigned long>(style), font.constData());
}

long ScintillaEditor::styleSizeFractional(int style) const
{
    return query(SCI_STYLEGETSIZEFRACTIONAL, static_cast<unsigned long>(style));
}

void ScintillaEditor::setStyleSizeFractional(int style, long size)
{
    send(SCI_STYLESETSIZEFRACTIONAL, static_cast<unsigned long>(style), size);
}

void ScintillaEditor::setStyleSize(int style, int points)
{
    send(SCI_STYLESETSIZE, static_cast<unsigned long>(style), points);
}

long ScintillaEditor::styleWeight(int style) const
{
    return query(SCI_STYLEGETWEIGHT, static_cast<unsigned long>(style));
}

void ScintillaEditor::setStyleWeight(int style, long weight)
{
    send(SCI_STYLESETWEIGHT, static_cast<unsigned long>(style), weight);
}

bool ScintillaEditor::styleItalic(int style) const
{
    return query(SCI_STYLEGETITALIC, static_cast<unsigned long>(style)) != 0;
}

void ScintillaEditor::setStyleItalic(int style, bool italic)
{
    send(SCI_STYLESETITALIC, static_cast<unsigned long>(style), italic);
}

long ScintillaEditor::styleBack(int style) const
{
    return query(SCI_STYLEGETBACK, static_cast<unsigned long>(style));
}

void ScintillaEditor::setStyleBack(int style, long colour)
{
    send(SCI_STYLESETBACK, static_cast<unsigned long>(style), colour);
}

long ScintillaEditor::styleFore(int style) const
{
    return query(SCI_STYLEGETFORE, static_cast<unsigned long>(style));
}

void ScintillaEditor::setStyleFore(int style, long colour)
{
    send(SCI_STYLESETFORE, static_cast<unsigned long>(style), colour);
}

void ScintillaEditor::setAllTextStyle(int style)
{
    // Styling starts at 0 and covers the whole length, so every byte gets the one style.
    send(SCI_STARTSTYLING, 0);
    send(SCI_SETSTYLING, static_cast<unsigned long>(length()), style);
}

int ScintillaEditor::zoom() const
{
    return int(query(SCI_GETZOOM));
}

void ScintillaEditor::setZoom(int points)
{
    // Out-of-range values are clamped, so 25 becomes 20 and -15 becomes -10.
    send(SCI_SETZOOM, static_cast<unsigned long>(std::clamp(points, MinZoom, MaxZoom)));
}

void ScintillaEditor::wheelEvent(QWheelEvent *e)
{
    if (!(e->modifiers() & Qt::ControlModifier)) {
        // Scrolling without Ctrl discards any partial notch, so a later zoom starts from nothing.
        m_wheelZoomDelta = 0;
        QsciScintillaBase::wheelEvent(e);
        return;
    }
    // One point per notch; a fine-grained wheel or touchpad adds up to a notch first.
    constexpr int Notch = 120;
    m_wheelZoomDelta += e->angleDelta().y();
    const int steps = m_wheelZoomDelta / Notch;
    // Touchpad deltas of 40, 40 and 50 add up to 130, giving one step and keeping 10. Division
    // truncates toward zero, so -130 gives -1 and keeps -10.
    m_wheelZoomDelta -= steps * Notch;
    if (steps != 0)
        setZoom(zoom() + steps);
    e->accept();
}

QPoint ScintillaEditor::caretGlobalPos() const
{
    const long pos = query(SCI_GETCURRENTPOS);
    const int x = int(query(SCI_POINTXFROMPOSITION, 0, pos));
    const int y = int(query(SCI_POINTYFROMPOSITION, 0, pos));
    const int lineHeight = int(query(SCI_TEXTHEIGHT, 0));
    // The point is on the caret's line, and adding the line height moves it below that line, so a
    // menu opened there does not cover it.
    return viewport()->mapToGlobal(QPoint(x, y + lineHeight));
}

bool ScintillaEditor::focusNextPrevChild(bool next)
{
    // Tab stays in the text; Shift+Tab is left to the window's focus cycle.
    if (!next)
        return QAbstractScrollArea::focusNextPrevChild(false);
    return QsciScintillaBase::focusNextPrevChild(next);
}

void ScintillaEditor::keyPressEvent(QKeyEvent *e)
{
    // Scintilla binds Esc to SCI_CANCEL and would swallow it; the window closes on Esc.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->ignore();
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        // Going through paste() lets an empty clipboard delete the selection here too.
        paste();
        return;
    }
    // Tab stays in the text, so Ctrl+Tab and Ctrl+Shift+Tab leave it, as in other text boxes
    // that keep Tab.
    const bool tabKey = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
    // This check comes before the chord rule below, which would otherwise pass Ctrl+Tab to
    // Scintilla. Ctrl+Shift+Tab can arrive as Backtab, so both keys count.
    if (tabKey && (e->modifiers() & Qt::ControlModifier)) {
        const bool backwards = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
        QAbstractScrollArea::focusNextPrevChild(!backwards);
        return;
    }
    // A chord with Ctrl is a command or nothing: Scintilla would type the text of one it has
    // no command for ("=" of Ctrl+=, "1" of Ctrl+1). Ctrl with Alt stays text, as AltGr
    // arrives that way on Windows.
    const Qt::KeyboardModifiers chord = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (chord == Qt::ControlModifier && !e->text().isEmpty()) {
        // The copy keeps key, modifiers and native codes but has empty text, so Scintilla can only
        // run a command. Its accepted state is copied back to the original event.
        QKeyEvent commandOnly(e->type(), e->key(), e->modifiers(), e->nativeScanCode(),
                              e->nativeVirtualKey(), e->nativeModifiers(), QString(),
                              e->isAutoRepeat(), e->count());
        QsciScintillaBase::keyPressEvent(&commandOnly);
        e->setAccepted(commandOnly.isAccepted());
        return;
    }
    // A plain Shift+Tab (Backtab) leaves the editor instead of reaching Scintilla.
    if (e->key() == Qt::Key_Backtab) {
        QAbstractScrollArea::focusNextPrevChild(false);
        return;
    }
    QsciScintillaBase::keyPressEvent(e);
}

void ScintillaEditor::contextMenuEvent(QContextMenuEvent *e)
{
    // From the keyboard the menu goes under the caret; from the mouse it goes to the pointer. The
    // event is accepted so it does not propagate to the parent widget.
    const QPoint at =
        e->reason() == QContextMenuEvent::Keyboard ? caretGlobalPos() : e->globalPos();
    e->accept();
    emit contextMenuRequested(at);
}

} // namespace platform
