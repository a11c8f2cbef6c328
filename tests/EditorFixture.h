#pragma once

#include "platform/ScintillaEditor.h"

#include <QByteArray>

// Small helpers for tests that drive the real Scintilla editor.
namespace editortest {

using Sci = QsciScintillaBase;

inline long caret(const platform::ScintillaEditor &e)
{
    return e.query(Sci::SCI_GETCURRENTPOS);
}
inline long anchor(const platform::ScintillaEditor &e)
{
    return e.query(Sci::SCI_GETANCHOR);
}
inline void select(platform::ScintillaEditor &e, long anchorPos, long caretPos)
{
    e.send(Sci::SCI_SETSEL, anchorPos, caretPos);
}
// Replaces the document with 8-bit text and forgets the undo history, as a fresh start.
inline void reset(platform::ScintillaEditor &e, const QByteArray &text)
{
    e.send(Sci::SCI_CLEARALL);
    e.addText(text);
    e.send(Sci::SCI_EMPTYUNDOBUFFER);
    e.send(Sci::SCI_SETEMPTYSELECTION, 0);
}

} // namespace editortest
