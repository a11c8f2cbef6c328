#pragma once

#include <QMenu>

class Commands;

namespace platform {
class ScintillaEditor;
}

// The editor's right-click menu in Chinese: the commands' items in the table's order, those
// of the editor's operations enabled as the editor's state allows at the moment it opens.
// The items are the commands' own actions, so a key shown beside an item is the key that
// runs it.
class EditorContextMenu : public QMenu
{
    Q_OBJECT

public:
    EditorContextMenu(platform::ScintillaEditor &editor, const Commands &commands);
};
