#pragma once

#include <QMenu>

#include <functional>

namespace platform {
class ScintillaEditor;
}

// The editor's right-click menu in Chinese, with its items enabled as the editor's state
// allows at the moment it opens.
class EditorContextMenu : public QMenu
{
    Q_OBJECT

public:
    // `openFile`, when given, is the item "打开...", which the window behind the editor runs.
    explicit EditorContextMenu(platform::ScintillaEditor &editor,
                               const std::function<void()> &openFile = {});

    // The checkable item 跟随预览 (F12), ticked while the follow preview is open; `toggle`
    // opens or closes it.
    void addFollowPreviewItem(bool open, const std::function<void()> &toggle);

    // 存为片段... (Ctrl+Shift+S) and 我的片段... (Ctrl+Shift+L).
    void addSnippetItems(const std::function<void()> &save, const std::function<void()> &open);

    // 转为论坛代码 (Ctrl+Shift+B) and 从论坛代码导入.
    void addForumCodeItems(const std::function<void()> &convert,
                           const std::function<void()> &import);
};
