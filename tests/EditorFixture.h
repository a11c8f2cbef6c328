#pragma once

#include "platform/ScintillaEditor.h"

#include <QByteArray>

// Small helpers for tests that drive the real Scintilla editor.
namespace editortest {

using Sci = QsciScintillaBase;

// What the program's adapter does not ask, a test asks the Scintilla widget underneath: how
// the text is drawn, marked and laid out.
inline long sci(const platform::ScintillaEditor &e, unsigned msg, unsigned long wParam = 0,
                long lParam = 0)
{
    return static_cast<const QsciScintillaBase &>(e).SendScintilla(msg, wParam, lParam);
}
inline long sci(platform::ScintillaEditor &e, unsigned msg, unsigned long wParam = 0,
                long lParam = 0)
{
    return static_cast<QsciScintillaBase &>(e).SendScintilla(msg, wParam, lParam);
}

inline long caret(const platform::ScintillaEditor &e)
{
    return e.caretPosition();
}
inline long anchor(const platform::ScintillaEditor &e)
{
    return e.anchorPosition();
}
inline void select(platform::ScintillaEditor &e, long anchorPos, long caretPos)
{
    e.setSelection(anchorPos, caretPos);
}
// Replaces the document with 8-bit text and forgets the undo history, as a fresh start.
inline void reset(platform::ScintillaEditor &e, const QByteArray &text)
{
    e.clear();
    e.addText(text);
    e.emptyUndoBuffer();
    sci(e, Sci::SCI_SETEMPTYSELECTION, 0);
}

} // namespace editortest
