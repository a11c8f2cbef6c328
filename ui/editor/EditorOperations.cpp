/*
 * Thin wrappers that each forward to a single ScintillaEditor call. Because of this they fit the
 * plain function pointers the context menu uses, and the two insert functions pass the editor's
 * Result back unchanged.
 */
#include "EditorOperations.h"

#include "platform/ScintillaEditor.h"

platform::Result<void> InsertAtCaret(platform::ScintillaEditor &editor, const QByteArray &text)
{
    return editor.addText(text);
}

// Differs from InsertAtCaret only in the editor call, which groups the insertion into an undo step
// of its own.
platform::Result<void> insertAtCaretAsOneStep(platform::ScintillaEditor &editor,
                                              const QByteArray &text)
{
    return editor.addTextAsOneStep(text);
}

void Copy(platform::ScintillaEditor &editor)
{
    editor.copy();
}

void Cut(platform::ScintillaEditor &editor)
{
    editor.cut();
}

void Paste(platform::ScintillaEditor &editor)
{
    editor.paste();
}

void DeleteSelection(platform::ScintillaEditor &editor)
{
    editor.removeSelectedText();
}

void Undo(platform::ScintillaEditor &editor)
{
    editor.undo();
}

void Redo(platform::ScintillaEditor &editor)
{
    editor.redo();
}

void SelectAll(platform::ScintillaEditor &editor)
{
    editor.selectAll();
}

void ClearAll(platform::ScintillaEditor &editor)
{
    editor.clear();
}
