/*
 * Turns the one command table into QActions and into lists drawn from it. The constructor makes
 * one action for each command that is not a button key, indexed by the enum's value, and gives the
 * main window those with its keys. Tool windows pick up their own keys through addKeysTo. The
 * editor menu is read from the rows' menu groups and the README key list from their keys. The
 * table is built once, and its row order drives both lists.
 */
#include "Commands.h"

#include <QWidget>

#include <algorithm>

namespace {

QKeySequence key(QKeyCombination combination)
{
    return QKeySequence(combination);
}

// Joins the names of the set flags in a fixed order with the Chinese list comma. InMainWindow |
// InFollowPreviewWindow gives 主窗口、跟随预览, and no flags give an empty string.
QString placeNames(int places)
{
    QStringList names;
    if (places & InMainWindow)
        names << QStringLiteral("主窗口");
    if (places & InFindWindow)
        names << QStringLiteral("查找 / 替换");
    if (places & InSnippetWindow)
        names << QStringLiteral("我的片段");
    if (places & InFollowPreviewWindow)
        names << QStringLiteral("跟随预览");
    if (places & InForumCodeWindow)
        names << QStringLiteral("论坛代码");
    return names.join(QStringLiteral("、"));
}

} // namespace

// A function-local static, so the rows are built on the first call and shared afterwards. Rows of
// one menuGroup must stay next to each other, because menuActions draws a line at each change of
// group.
const std::vector<CommandRow> &commandTable()
{
    using C = Command;
    // Enter and Return are both listed: the keypad's Enter is another key.
    static const std::vector<CommandRow> table{
        {C::Undo, "撤销", {}, NoKeys, 1},
        {C::Redo, "重复", {}, NoKeys, 1},
        {C::Cut, "剪切", {}, NoKeys, 2},
        {C::Copy, "复制", {}, NoKeys, 2},
        {C::Paste, "粘贴", {}, NoKeys, 2},
        {C::DeleteSelection, "删除", {}, NoKeys, 2},
        {C::SelectAll, "选择全部", {}, NoKeys, 3},
        // The menu has shown 打开... without its key from the start.
        {C::OpenFile, "打开...", {QKeySequence(QKeySequence::Open)}, InMainWindow, 4, false, false},
        {C::RestoreDraft, "恢复草稿...", {}, NoKeys, 4},
        {C::CheckCode, "检查代码", {}, NoKeys, 5},
        {C::HtmlColouring, "语法着色", {}, NoKeys, 5, true},
        {C::NetMusic, "插入网络音乐...", {key(Qt::CTRL | Qt::SHIFT | Qt::Key_M)}, InMainWindow, 6},
        {C::ForumSettings, "论坛设置...", {}, NoKeys, 6},
        {C::SaveSnippet, "存为片段...", {key(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, InMainWindow, 7},
        {C::SnippetLibrary,
         "我的片段...",
         {key(Qt::CTRL | Qt::SHIFT | Qt::Key_L)},
         InMainWindow,
         7},
        // The follow preview is a window of its own: F12 closes it from there too.
        {C::FollowPreview,
         "跟随预览",
         {key(Qt::Key_F12)},
         InMainWindow | InFollowPreviewWindow,
         8,
         true},
        {C::ForumCode, "转为论坛代码", {key(Qt::CTRL | Qt::SHIFT | Qt::Key_B)}, InMainWindow, 9},
        {C::ForumCodeImport, "从论坛代码导入", {}, NoKeys, 9},
        {C::Guide, "使用说明", {}, NoKeys, 10},
        {C::EditorMenu,
         "编辑器菜单（在插入点）",
         {key(Qt::SHIFT | Qt::Key_F10), key(Qt::Key_Menu)},
         InMainWindow},
        // Ctrl+F, Ctrl+H and F3 are the main window's only: Qt keeps a window's keys working
        // while a tool window of its own is active, and the same keys there would be ambiguous.
        {C::Find, "查找", {key(Qt::CTRL | Qt::Key_F)}, InMainWindow},
        {C::Replace, "替换", {key(Qt::CTRL | Qt::Key_H)}, InMainWindow},
        {C::FindNext, "查找下一个", {key(Qt::Key_F3)}, InMainWindow},
        {C::FindPrevious, "查找上一个", {key(Qt::SHIFT | Qt::Key_F3)}, InMainWindow},
        {C::ZoomIn,
         "放大代码文字",
         {key(Qt::CTRL | Qt::Key_Equal), key(Qt::CTRL | Qt::Key_Plus)},
         InMainWindow},
        {C::ZoomOut, "缩小代码文字", {key(Qt::CTRL | Qt::Key_Minus)}, InMainWindow},
        {C::ZoomReset, "代码文字原大", {key(Qt::CTRL | Qt::Key_0)}, InMainWindow},
        {C::FindWindowNext, "查找下一个", {key(Qt::Key_Return), key(Qt::Key_Enter)}, InFindWindow},
        {C::FindWindowPrevious,
         "查找上一个",
         {key(Qt::SHIFT | Qt::Key_Return), key(Qt::SHIFT | Qt::Key_Enter)},
         InFindWindow},
        {C::FindWindowReplaceAll,
         "全部替换",
         {key(Qt::CTRL | Qt::ALT | Qt::Key_Return), key(Qt::CTRL | Qt::ALT | Qt::Key_Enter)},
         InFindWindow},
        {C::FindWindowClose, "关闭查找窗口", {key(Qt::Key_Escape)}, InFindWindow},
        {C::SnippetUndoDelete, "撤销删除", {QKeySequence(QKeySequence::Undo)}, InSnippetWindow},
        // Where nothing is selected (the button, the preview's place) Ctrl+C copies all the code;
        // the code box's own selection is copied by the window itself.
        {C::ForumCodeWindowCopy,
         "复制全部论坛代码",
         {QKeySequence(QKeySequence::Copy)},
         InForumCodeWindow},
        {C::ForumCodeWindowClose, "关闭论坛代码窗口", {key(Qt::Key_Escape)}, InForumCodeWindow},
        // The picture buttons stay out of the Tab cycle; Alt+1 ... Alt+7 press them in row order.
        {C::ButtonKey,
         "图片",
         {key(Qt::ALT | Qt::Key_1)},
         InMainWindow,
         0,
         false,
         true,
         "图片按钮1"},
        {C::ButtonKey,
         "超链接",
         {key(Qt::ALT | Qt::Key_2)},
         InMainWindow,
         0,
         false,
         true,
         "超链接按钮1"},
        {C::ButtonKey,
         "文字",
         {key(Qt::ALT | Qt::Key_3)},
         InMainWindow,
         0,
         false,
         true,
         "文字按钮1"},
        {C::ButtonKey,
         "FLASH",
         {key(Qt::ALT | Qt::Key_4)},
         InMainWindow,
         0,
         false,
         true,
         "flash按钮1"},
        {C::ButtonKey,
         "音乐",
         {key(Qt::ALT | Qt::Key_5)},
         InMainWindow,
         0,
         false,
         true,
         "音乐按钮1"},
        {C::ButtonKey,
         "全屏DIV",
         {key(Qt::ALT | Qt::Key_6)},
         InMainWindow,
         0,
         false,
         true,
         "全屏DIV按钮2"},
        {C::ButtonKey,
         "关于",
         {key(Qt::ALT | Qt::Key_7)},
         InMainWindow,
         0,
         false,
         true,
         "关于按钮3"},
    };
    return table;
}

// A linear search that returns the first row of the command. ButtonKey has seven rows, so it
// yields the Alt+1 one.
const CommandRow &commandRow(Command command)
{
    const std::vector<CommandRow> &table = commandTable();
    const auto row = std::find_if(table.begin(), table.end(),
                                  [command](const CommandRow &r) { return r.command == command; });
    Q_ASSERT(row != table.end());
    return *row;
}

// Rows without keys are left out. Several keys are joined with " or " in portable text, so the
// FollowPreview row gives | F12 | 跟随预览 | 主窗口、跟随预览 |.
QStringList keyListLines()
{
    QStringList lines;
    for (const CommandRow &row : commandTable()) {
        if (row.keys.isEmpty())
            continue;
        QStringList keys;
        for (const QKeySequence &k : row.keys)
            keys << k.toString(QKeySequence::PortableText);
        lines << QStringLiteral("| %1 | %2 | %3 |")
                     .arg(keys.join(QStringLiteral(" or ")), QString::fromUtf8(row.text),
                          placeNames(row.places));
    }
    return lines;
}

// The actions are children of the main window, so they live as long as it does.
Commands::Commands(QWidget &mainWindow) : QObject(&mainWindow)
{
    const std::vector<CommandRow> &table = commandTable();
    // The vector is sized to the largest Command in the table plus one, so an action is found by
    // its enum value. ButtonKey (34) is the last value, which gives 35 slots.
    int count = 0;
    for (const CommandRow &row : table)
        count = std::max(count, int(row.command) + 1);
    m_actions.assign(size_t(count), nullptr);
    for (const CommandRow &row : table) {
        // A button key stays the button's own shortcut, so it gets no action and its slot stays
        // null.
        if (row.command == Command::ButtonKey)
            continue;
        auto *action = new QAction(QString::fromUtf8(row.text), &mainWindow);
        action->setShortcuts(row.keys);
        // A window shortcut fires while a window the action has been added to is active.
        action->setShortcutContext(Qt::WindowShortcut);
        action->setShortcutVisibleInContextMenu(row.keyInMenu);
        action->setCheckable(row.checkable);
        // Only actions with main-window keys join the main window here. Tool-window keys are added
        // later by addKeysTo, and keyless actions are reached through the menu.
        if (!row.keys.isEmpty() && (row.places & InMainWindow))
            mainWindow.addAction(action);
        m_actions[size_t(row.command)] = action;
    }
}

QAction *Commands::action(Command command) const
{
    // at() throws for a value beyond the table's largest command, and a ButtonKey gives null.
    return m_actions.at(size_t(command));
}

void Commands::addKeysTo(QWidget &window, KeyPlace place) const
{
    // The same QAction is added to every window whose flag the row has. That is how
    // FollowPreview's F12 works both in the main window and in the follow preview window.
    for (const CommandRow &row : commandTable())
        if ((row.places & place) && row.command != Command::ButtonKey)
            window.addAction(action(row.command));
}

QList<QAction *> Commands::menuActions() const
{
    QList<QAction *> items;
    // Starts at 0, so no line comes before the first item. A change of group between neighbouring
    // rows adds one null, as between Redo (group 1) and Cut (group 2).
    int group = 0;
    for (const CommandRow &row : commandTable()) {
        if (row.menuGroup == 0)
            continue;
        if (group != 0 && row.menuGroup != group)
            items << nullptr;
        group = row.menuGroup;
        items << action(row.command);
    }
    return items;
}
