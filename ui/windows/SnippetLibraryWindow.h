#pragma once

#include "document/SnippetLibrary.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class SnippetFilterModel;
class SnippetListModel;

namespace platform {
class FolderDialog;
class MessageBoxes;
class ScintillaEditor;
} // namespace platform

// 我的片段: the member's own snippets, in a window of its own beside the main window. It
// opens with the filter box focused; typing there narrows the list by name and content, and
// Enter inserts the selected (or first) match at the main editor's caret as one undo step,
// as 插入, a double-click or Enter in the list do. A snippet with fields asks for their values
// first. Deleting can be taken back (撤销) until the window closes.
class SnippetLibraryWindow : public QWidget
{
    Q_OBJECT

public:
    SnippetLibraryWindow(platform::ScintillaEditor &editor, platform::MessageBoxes &messageBoxes,
                         platform::FolderDialog &folderDialog, QWidget *mainWindow,
                         const QString &folder = SnippetLibrary::defaultFolder());
    ~SnippetLibraryWindow() override;

    SnippetLibrary &library() { return m_library; }

    // Shows the window with the list read afresh and the focus in the filter box.
    void open();
    // 存为片段: the editor's selection, or its whole text when nothing is selected, under a
    // name asked for in a small dialog; a name that is taken asks before it replaces.
    void saveFromEditor();
    // Inserts the snippet at `index` of the library; false when nothing went in.
    bool insert(int index);
    // 撤销删除: brings back the snippet deleted last while the window is open.
    void undoDelete();

protected:
    void hideEvent(QHideEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void reload(const QString &select = QString());
    void fillList(const QString &select);
    void applyFilter();
    void showSelected();
    void updateButtons();
    int indexAtRow(int row) const; // a row of the filtered list; in the library, -1 for none
    int selectedIndex() const;
    void selectRow(int row);
    void insertSelectedOrFirst();
    void renameSelected();
    void deleteSelected();
    void moveSelected(int delta);
    void importFolder();
    void exportFolder();
    void forgetDeleted();
    void tell(const QString &text);

    platform::ScintillaEditor &m_editor;
    platform::MessageBoxes &m_messageBoxes;
    platform::FolderDialog &m_folderDialog;
    QWidget *m_mainWindow;
    SnippetLibrary m_library;
    QList<SnippetLibrary::Removed> m_removed; // newest last

    SnippetListModel *m_model = nullptr;
    SnippetFilterModel *m_shown = nullptr;
    QLineEdit *m_filter = nullptr;
    QListView *m_list = nullptr;
    QPlainTextEdit *m_code = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_insert = nullptr;
    QPushButton *m_rename = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_undo = nullptr;
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
};
