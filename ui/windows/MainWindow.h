#pragma once

#include "document/SaveFlow.h"
#include "document/WorkFolder.h"
#include "ui/design/NamedControls.h"

#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <memory>

class DraftKeeper;

namespace platform {
class FolderDialog;
class MessageBoxes;
class OpenFileDialog;
class SaveFileDialog;
class ShellOpener;
class CapturedTextBox;
class ScintillaEditor;
} // namespace platform

class CodeChecker;
class Commands;
class FindReplace;
class FollowPreview;
class ForumCode;
class HtmlColouring;
class SnippetLibraryWindow;

// The seams through which MainWindow reaches what blocks or leaves the process. They
// outlive the window; tests hand in fakes.
struct Services
{
    platform::MessageBoxes &messageBoxes;
    platform::SaveFileDialog &saveDialog;
    platform::ShellOpener &shellOpener; // 超级链接框1 opens the maker's site
    platform::OpenFileDialog &openDialog;
    platform::FolderDialog *folderDialog = nullptr; // 我的片段's 导入/导出; null: the system's
};

class MainWindow : public QWidget
{
    Q_OBJECT

public:
    // Takes back the newest draft that no running copy of the program holds. Saving and the
    // preview start in `workFolder`.
    MainWindow(const Services &services, const QString &workFolder, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Puts a file's text into the editor as one undo step (a page of this program's gives its
    // fragment); the next save starts at that file, and the work folder moves to its folder. A file
    // that cannot be opened is named in a message and the editor stays as it was. False then. A
    // file with bytes that do not decode opens only when the user, told how many, says so.
    bool openFile(const QString &path);
    // Asks for a file in the system's open dialog and opens it.
    void chooseFileToOpen();
    // 恢复草稿...: lists the older drafts and opens the chosen one as one undo step.
    void chooseOlderDraft();

    platform::ScintillaEditor &editor() const { return *m_editor; }
    platform::CapturedTextBox &capturedTextBox() const { return *m_capturedTextBox; }
    CodeChecker &codeChecker() const { return *m_codeChecker; }
    HtmlColouring &htmlColouring() const { return *m_htmlColouring; }
    WorkFolder &workFolder() { return m_workFolder; }
    FollowPreview &followPreview() const { return *m_followPreview; }
    // 转为论坛代码 (Ctrl+Shift+B) and 从论坛代码导入.
    ForumCode &forumCode() const { return *m_forumCode; }
    QWidget *control(const QString &designName) const { return m_controls.find(designName); }
    // The 查找 / 替换 window, made at its first use (Ctrl+F, Ctrl+H).
    FindReplace &findReplace();
    // 我的片段 (Ctrl+Shift+L) and 存为片段 (Ctrl+Shift+S), made at their first use.
    SnippetLibraryWindow &snippetLibrary();
    // Every command's action, with its key (see ui/design/Commands.h).
    Commands &commands() const { return *m_commands; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void wireButtons();
    void wireCommands();
    template <typename Handler> void onClicked(const char *designName, Handler handler);
    void showAbout();
    void preview();
    void showEditorMenu(const QPoint &at);
    void insertNetMusic();
    // The members' guide, handed to the desktop.
    void openGuide();
    void editForumSettings();
    bool mayCloseWithoutDraft();

    Services m_services;
    WorkFolder m_workFolder;
    NamedControls m_controls;
    Commands *m_commands = nullptr;
    platform::ScintillaEditor *m_editor = nullptr;
    platform::CapturedTextBox *m_capturedTextBox = nullptr; // 编辑框1
    std::unique_ptr<SaveFlow> m_saveFlow; // 保存文本1 and the settings of 保存通用对话框1
    // Not a child: it reads the editor once more when it goes, before the editor goes.
    std::unique_ptr<DraftKeeper> m_drafts;
    CodeChecker *m_codeChecker = nullptr;
    std::unique_ptr<HtmlColouring> m_htmlColouring;
    FindReplace *m_findReplace = nullptr;
    SnippetLibraryWindow *m_snippetLibrary = nullptr;
    std::unique_ptr<platform::FolderDialog> m_systemFolderDialog;
    QPixmap m_background;
    // 跟随预览 (F12): its window reads the editor, so it goes first.
    std::unique_ptr<FollowPreview> m_followPreview;
    // 论坛代码: its window reads the editor too.
    std::unique_ptr<ForumCode> m_forumCode;
};
