/*
 * Editing commands for the code editor, each one call on the platform's Scintilla editor, most of
 * them a raw Scintilla message through send; ConfigureCodeEditor sets the line-number margin and
 * two text styles.
 */
#include "EditorOperations.h"

#include "platform/ScintillaEditor.h"

void InsertAtCaret(platform::ScintillaEditor &editor, const QByteArray &text)
{
    editor.addText(text);
}

void Copy(platform::ScintillaEditor &editor)
{
    editor.send(QsciScintillaBase::SCI_COPY);
}

void Cut(platform::ScintillaEditor &editor)
{
    editor.send(QsciScintillaBase::SCI_CUT);
}

void Paste(platform::ScintillaEditor &editor)
{
    editor.paste();
}

void DeleteSelection(platform::ScintillaEditor &editor)
{
    // SCI_CLEAR deletes the selection, or the character after the caret when nothing is selected.
    editor.send(QsciScintillaBase::SCI_CLEAR);
}

void Undo(platform::ScintillaEditor &editor)
{
    editor.send(QsciScintillaBase::SCI_UNDO);
}

void Redo(platform::ScintillaEditor &editor)
{
    editor.send(QsciScintillaBase::SCI_REDO);
}

void SelectAll(platform::ScintillaEditor &editor)
{
    editor.send(QsciScintillaBase::SCI_SELECTALL);
}

void ClearAll(platform::ScintillaEditor &editor)
{
    editor.send(QsciScintillaBase::SCI_CLEARALL);
}

void ConfigureCodeEditor(platform::ScintillaEditor &editor)
{
    // Margin 0 shows line numbers and is 20 pixels wide; the font and size go to style 1, the
    // colour to style 6.
    editor.send(QsciScintillaBase::SCI_SETMARGINTYPEN, 0, QsciScintillaBase::SC_MARGIN_NUMBER);
    editor.send(QsciScintillaBase::SCI_SETMARGINWIDTHN, 0, 20);
    editor.send(QsciScintillaBase::SCI_SETFOLDFLAGS, 0);
    editor.SendScintilla(QsciScintillaBase::SCI_STYLESETFONT, 1, "宋体");
    editor.send(QsciScintillaBase::SCI_STYLESETSIZE, 1, 12);
    // Scintilla colours are 0xBBGGRR, so this is red 0x00, green 0x60, blue 0xC0.
    editor.send(QsciScintillaBase::SCI_STYLESETFORE, 6, 0xC06000);
}
