#pragma once

#include <Qsci/qsciscintillabase.h>

#include <QAccessible>
#include <QByteArray>

namespace platform {

// The creation settings of a code editor control, in the editor's own terms. Colours are
// 0x00BBGGRR values as Scintilla takes them.
struct EditorSettings
{
    bool readOnly = false;
    int scrollBars = 2; // 0 none, 1 horizontal, 2 vertical, 3 both
    int viewWhitespace = 0;
    long whitespaceFore = 0x000000;
    long whitespaceBack = 0xFFFFFF;
    bool busyCursor = false;
    int eolMode = 0; // SC_EOL_CRLF
    bool viewEol = false;
    long selectionFore = 0x606060;
    long selectionBack = 0xDFDFDF;
    long caretFore = 0x000000;
    bool caretLineVisible = false;
    long caretLineBack = 0xFFFFFF;
    int caretPeriod = 500;
    int caretWidth = 1;
    bool utf8 = true;
    bool indentationGuides = false;
    bool wordWrap = true;
};

// The Scintilla widget as this program uses it. Its document is UTF-8; the program's 8-bit
// text (GBK) is converted here and nowhere else, so callers hand in and get back GBK bytes
// while positions stay the editor's own.
//
// It sends no SCN_MODIFIED (and so no textChanged) unless an assistive tool is listening:
// see updateModificationEvents().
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
    // The document's bytes (UTF-8) before its first NUL, or a null array when it has none;
    // looked up in place, without copying the document.
    QByteArray rawTextBeforeNul() const;

    long send(unsigned int msg, unsigned long wParam = 0, long lParam = 0) const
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

protected:
    void accessibilityActiveChanged(bool active) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void updateModificationEvents(bool accessibilityActive);
};

} // namespace platform
