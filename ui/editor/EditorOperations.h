#pragma once

#include "platform/Result.h"

#include <QByteArray>

namespace platform {
class ScintillaEditor;
}

// The operations on the code editor. Each is one Scintilla message, so undo grouping,
// clipboard handling and scrolling are the editor's own.

// Inserts 8-bit text at the caret without replacing a selection; caret and anchor end up
// after the text and the view does not scroll. Fails, inserting nothing, when the text
// cannot be converted for the editor; the caller tells the user.
platform::Result<void> InsertAtCaret(platform::ScintillaEditor &editor, const QByteArray &text);
// InsertAtCaret as one undo step of its own, for what a dialog inserts: one undo takes back
// exactly that, not the typing before it.
platform::Result<void> insertAtCaretAsOneStep(platform::ScintillaEditor &editor,
                                              const QByteArray &text);
void Copy(platform::ScintillaEditor &editor);
void Cut(platform::ScintillaEditor &editor);
void Paste(platform::ScintillaEditor &editor);
void DeleteSelection(platform::ScintillaEditor &editor);
void Undo(platform::ScintillaEditor &editor);
void Redo(platform::ScintillaEditor &editor);
void SelectAll(platform::ScintillaEditor &editor);
void ClearAll(platform::ScintillaEditor &editor);
