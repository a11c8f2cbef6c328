/*
 * Sends the program's editor settings to a plain QsciScintillaBase as raw Scintilla messages, in a
 * fixed order: all styles reset to the default style, then the creation settings, then the
 * creation handler's margin, fold and style settings. checkBareEditorSettings reads many of these
 * back from both editors and reports any that differ.
 */
#include "BareEditor.h"

#include <Qsci/qsciscintillabase.h>

void configureBareEditor(QsciScintillaBase &e)
{
    using S = QsciScintillaBase;
    // As the program's editor does on creation: every style names the default style's font.
    e.SendScintilla(S::SCI_STYLECLEARALL);
    // The creation settings (codeEditorSettings() through ScintillaEditor::applySettings).
    e.SendScintilla(S::SCI_SETMARGINWIDTHN, 1, 0L);
    e.SendScintilla(S::SCI_SETREADONLY, 0L);
    e.SendScintilla(S::SCI_SETHSCROLLBAR, 0L);
    e.SendScintilla(S::SCI_SETVSCROLLBAR, 1L);
    e.SendScintilla(S::SCI_SETVIEWWS, 0L);
    e.SendScintilla(S::SCI_SETWHITESPACEFORE, 1, 0x000000L);
    e.SendScintilla(S::SCI_SETWHITESPACEBACK, 1, 0xFFFFFFL);
    // The cast carries -1 through the unsigned parameter; Scintilla's SC_CURSORNORMAL is -1.
    e.SendScintilla(S::SCI_SETCURSOR, static_cast<unsigned long>(-1));
    e.SendScintilla(S::SCI_SETEOLMODE, S::SC_EOL_CRLF);
    e.SendScintilla(S::SCI_SETVIEWEOL, 0L);
    e.SendScintilla(S::SCI_SETSELFORE, 1, 0x606060L);
    e.SendScintilla(S::SCI_SETSELBACK, 1, 0xDFDFDFL);
    e.SendScintilla(S::SCI_SETCARETFORE, 0x000000L);
    e.SendScintilla(S::SCI_SETCARETLINEVISIBLE, 0L);
    e.SendScintilla(S::SCI_SETCARETLINEBACK, 0xFFFFFFL);
    e.SendScintilla(S::SCI_SETINDENTATIONGUIDES, S::SC_IV_NONE);
    e.SendScintilla(S::SCI_SETWRAPMODE, S::SC_WRAP_WORD);
    e.SendScintilla(S::SCI_SETCARETPERIOD, 500L);
    e.SendScintilla(S::SCI_SETCARETWIDTH, 1L);
    e.SendScintilla(S::SCI_SETCODEPAGE, S::SC_CP_UTF8);
    // The creation handler (ConfigureCodeEditor).
    e.SendScintilla(S::SCI_SETMARGINTYPEN, 0, S::SC_MARGIN_NUMBER);
    e.SendScintilla(S::SCI_SETMARGINWIDTHN, 0, 20L);
    e.SendScintilla(S::SCI_SETFOLDFLAGS, 0L);
    // Set after SCI_STYLECLEARALL, so only style 1 gets this font; styles 0 and 6 keep the
    // default, and the check compares the fonts of all three.
    e.SendScintilla(S::SCI_STYLESETFONT, 1, "宋体");
    e.SendScintilla(S::SCI_STYLESETSIZE, 1, 12L);
    e.SendScintilla(S::SCI_STYLESETFORE, 6, 0xC06000L);
}
