#pragma once

#include <QMenu>

namespace platform {
class ScintillaEditor;
}

// The editor's right-click menu in Chinese, with its items enabled as the editor's state
// allows at the moment it opens.
class EditorContextMenu : public QMenu
{
    Q_OBJECT

public:
    explicit EditorContextMenu(platform::ScintillaEditor &editor);
};

// Shows the menu for the editor at a global position and runs the chosen item.
void showEditorContextMenu(platform::ScintillaEditor &editor, const QPoint &globalPos);
