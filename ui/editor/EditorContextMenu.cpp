/*
 * Builds the editor's right-click menu. The constructor adds undo, redo, the clipboard items,
 * delete and select all, each enabled from the editor's state at that moment, plus "打开..." when a
 * callback is given. The add… methods then append optional groups, each after a separator. Each
 * item either runs one of the EditorOperations functions on the editor or calls a callback from
 * the caller. The keys shown beside items are only labels: the main window owns the real ones.
 */
#include "EditorContextMenu.h"

#include "platform/Clipboard.h"
#include "platform/ScintillaEditor.h"
#include "ui/editor/EditorOperations.h"
#include "ui/windows/SnippetLibraryWindow.h"

#include <QAction>
#include <QKeySequence>

#include <tuple>

EditorContextMenu::EditorContextMenu(platform::ScintillaEditor &editor,
                                     const std::function<void()> &openFile)
    : QMenu(&editor)
{
    // Read once: cut, copy and delete share the same answer.
    const bool hasSelection = editor.hasSelectedText();
    // The slot captures the editor by reference and the function pointer by value, because `add`
    // itself is gone once the constructor returns.
    auto add = [&](const char *text, void (*operation)(platform::ScintillaEditor &), bool enabled) {
        QAction *action =
            addAction(QString::fromUtf8(text), this, [&editor, operation] { operation(editor); });
        action->setEnabled(enabled);
    };
    add("撤销", Undo, editor.isUndoAvailable());
    add("重复", Redo, editor.isRedoAvailable());
    addSeparator();
    add("剪切", Cut, hasSelection);
    add("复制", Copy, hasSelection);
    add("粘贴", Paste, platform::clipboardHasText());
    add("删除", DeleteSelection, hasSelection);
    addSeparator();
    add("选择全部", SelectAll, true);
    // An empty std::function adds neither the item nor its separator.
    if (openFile) {
        addSeparator();
        addAction(QStringLiteral("打开..."), this, openFile);
    }
}

void EditorContextMenu::addFollowPreviewItem(bool open, const std::function<void()> &toggle)
{
    addSeparator();
    QAction *action = addAction(QStringLiteral("跟随预览"), this, toggle);
    action->setCheckable(true);
    action->setChecked(open);
    // Shown beside the item; the key itself belongs to the main window.
    action->setShortcut(QKeySequence(Qt::Key_F12));
    // With WidgetShortcut the key only works while the menu itself has focus, so this action does
    // not compete with the main window's F12.
    action->setShortcutContext(Qt::WidgetShortcut);
}

void EditorContextMenu::addSnippetItems(const std::function<void()> &save,
                                        const std::function<void()> &open)
{
    addSeparator();
    // The keys are shown beside the items; they belong to the main window.
    for (const auto &[text, keys, run] :
         {std::tuple{"存为片段...", SnippetLibraryWindow::SaveKey, save},
          std::tuple{"我的片段...", SnippetLibraryWindow::OpenKey, open}}) {
        QAction *action = addAction(QString::fromUtf8(text), this, run);
        action->setShortcut(QKeySequence(keys));
        action->setShortcutContext(Qt::WidgetShortcut);
    }
}
