#include "EditorContextMenu.h"

#include "platform/Clipboard.h"
#include "platform/ScintillaEditor.h"
#include "ui/design/Commands.h"

#include <QAction>

EditorContextMenu::EditorContextMenu(platform::ScintillaEditor &editor, const Commands &commands)
    : QMenu(&editor)
{
    const bool hasSelection = editor.hasSelectedText();
    const struct
    {
        Command command;
        bool enabled;
    } states[] = {
        {Command::Undo, editor.isUndoAvailable()},
        {Command::Redo, editor.isRedoAvailable()},
        {Command::Cut, hasSelection},
        {Command::Copy, hasSelection},
        {Command::Paste, platform::clipboardHasText()},
        {Command::DeleteSelection, hasSelection},
    };
    for (const auto &s : states)
        commands.action(s.command)->setEnabled(s.enabled);
    for (QAction *action : commands.menuActions()) {
        if (action)
            addAction(action);
        else
            addSeparator();
    }
}
