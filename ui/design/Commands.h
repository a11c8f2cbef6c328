#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QObject>

#include <vector>

class QWidget;

// Every command of the program that has a menu item or a key. A new command is one row in
// commandTable() and the slot the main window connects to it.
enum class Command
{
    // The editor's right-click menu, in its order.
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    DeleteSelection,
    SelectAll,
    OpenFile,
    RestoreDraft,
    CheckCode,
    HtmlColouring,
    NetMusic,
    ForumSettings,
    SaveSnippet,
    SnippetLibrary,
    FollowPreview,
    ForumCode,
    ForumCodeImport,
    Guide,
    // Keys only.
    EditorMenu,
    Find,
    Replace,
    FindNext,
    FindPrevious,
    ZoomIn,
    ZoomOut,
    ZoomReset,
    // Keys of a tool window, working only while it is the active window.
    FindWindowNext,
    FindWindowPrevious,
    FindWindowReplaceAll,
    FindWindowClose,
    SnippetUndoDelete,
    ForumCodeWindowCopy,
    ForumCodeWindowClose,
    // A key that presses a button of the main window (the button keeps it as its own
    // shortcut, which accessibility reports); no action.
    ButtonKey,
};

// The windows whose keys a command's keys are, as flags.
enum KeyPlace
{
    NoKeys = 0,
    InMainWindow = 1,          // wherever the focus is in it, and in its own tool windows
    InFindWindow = 2,          // 查找 / 替换
    InSnippetWindow = 4,       // 我的片段
    InFollowPreviewWindow = 8, // 跟随预览
    InForumCodeWindow = 16,    // 论坛代码
};

struct CommandRow
{
    Command command;
    const char *text; // the menu item, or what the key does
    QList<QKeySequence> keys;
    int places = NoKeys;
    // The group of the editor menu the item is in (a line between groups); 0: not in it.
    int menuGroup = 0;
    bool checkable = false;
    // Whether the menu item shows its key; false where the key is not the item's to show.
    bool keyInMenu = true;
    const char *button = nullptr; // ButtonKey: the design name of the button
};

// The one table of commands and keys, in the editor menu's order.
const std::vector<CommandRow> &commandTable();
const CommandRow &commandRow(Command command);

// The table's keys as the README lists them: one line "| keys | what | where |" a row.
QStringList keyListLines();

// The commands' actions, owned by the main window. Actions with keys of the main window are
// the main window's (Qt::WindowShortcut), so their keys work wherever the focus is in it;
// a tool window adds the keys that are its own with addKeysTo().
class Commands : public QObject
{
    Q_OBJECT

public:
    explicit Commands(QWidget &mainWindow);

    QAction *action(Command command) const;
    // Runs `slot` when the command is chosen (menu item or key).
    template <typename Context, typename Slot>
    void on(Command command, const Context *context, Slot &&slot);

    // The keys of every command with `place` work in `window` while it is active.
    void addKeysTo(QWidget &window, KeyPlace place) const;
    // The editor menu's items in order, a null between groups.
    QList<QAction *> menuActions() const;

private:
    std::vector<QAction *> m_actions; // by Command, null for ButtonKey rows
};

template <typename Context, typename Slot>
void Commands::on(Command command, const Context *context, Slot &&slot)
{
    connect(action(command), &QAction::triggered, context, std::forward<Slot>(slot));
}
