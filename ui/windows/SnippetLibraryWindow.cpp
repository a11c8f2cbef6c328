/*
 * A tool window over the main window for finding, inserting and managing saved snippets. It has a
 * filter box, a list, a read-only view of the current snippet's code, a note line, and buttons.
 * `SnippetLibrary` holds the entries, `SnippetListModel` shows them, and `SnippetFilterModel`
 * narrows them to the filter's words. Shown rows are turned back into library indexes by
 * `indexAtRow`, which refuses rows whose names no longer match. After each change the list is
 * refilled, keeping the current snippet by name, and `showSelected` brings the code, note and
 * buttons up to date. Deleted snippets wait in `m_removed` for undo until the window hides or is
 * destroyed.
 */
#include "SnippetLibraryWindow.h"

#include "SnippetDialogs.h"
#include "SnippetListModel.h"
#include "platform/EightBitText.h"
#include "platform/FolderDialog.h"
#include "platform/MessageBoxes.h"
#include "platform/ScintillaEditor.h"
#include "snippets/SnippetFields.h"
#include "ui/design/ToolWindows.h"
#include "ui/editor/EditorOperations.h"
#include "ui/widgets/ActionNote.h"

#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used as the window title, the object name and the caption of this window's error boxes.
const QString Caption = QStringLiteral("我的片段");

// Buttons without auto-default, so Enter never presses whichever button last had focus; Enter is
// handled by the filter's `returnPressed` and by `eventFilter`.
QPushButton *button(const QString &text, const char *designName, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromUtf8(designName));
    b->setAutoDefault(false);
    return b;
}

} // namespace

SnippetLibraryWindow::SnippetLibraryWindow(platform::ScintillaEditor &editor,
                                           platform::MessageBoxes &messageBoxes,
                                           platform::FolderDialog &folderDialog,
                                           QWidget *mainWindow, const QString &folder)
    : QWidget(mainWindow, Qt::Tool), m_editor(editor), m_messageBoxes(messageBoxes),
      m_folderDialog(folderDialog), m_mainWindow(mainWindow), m_library(folder)
{
    setWindowTitle(Caption);
    setObjectName(Caption);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("片段筛选1"));
    m_filter->setAccessibleName(QStringLiteral("筛选片段"));
    m_filter->setPlaceholderText(QStringLiteral("输入名称或内容里的字筛选，回车插入"));
    m_filter->setClearButtonEnabled(true);
    // The filter box passes its arrow keys to the list through `eventFilter`.
    m_filter->installEventFilter(this);

    m_model = new SnippetListModel(m_library, this);
    m_shown = new SnippetFilterModel(m_library, this);
    m_shown->setSourceModel(m_model);
    m_list = new QListView(this);
    m_list->setModel(m_shown);
    // With no edit triggers, a double-click reaches the `doubleClicked` connection below and
    // inserts instead of starting an edit.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows of one height: the view never asks for the size of rows it does not show.
    m_list->setUniformItemSizes(true);
    m_list->setObjectName(QStringLiteral("片段列表1"));
    m_list->setAccessibleName(QStringLiteral("片段列表"));
    // Watched for Delete and Enter on the list.
    m_list->installEventFilter(this);

    m_code = new QPlainTextEdit(this);
    m_code->setObjectName(QStringLiteral("片段代码1"));
    m_code->setAccessibleName(QStringLiteral("片段代码"));
    m_code->setReadOnly(true);
    m_code->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_code->setMinimumHeight(120);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("片段说明1"));
    m_note->setWordWrap(true);

    m_insert = button(QStringLiteral("插入"), "插入按钮1", this);
    m_rename = button(QStringLiteral("重命名..."), "重命名按钮1", this);
    m_delete = button(QStringLiteral("删除"), "删除按钮1", this);
    m_undo = button(QStringLiteral("撤销删除"), "撤销删除按钮1", this);
    m_up = button(QStringLiteral("上移"), "上移按钮1", this);
    m_down = button(QStringLiteral("下移"), "下移按钮1", this);
    QPushButton *importButton = button(QStringLiteral("导入..."), "导入按钮1", this);
    QPushButton *exportButton = button(QStringLiteral("导出..."), "导出按钮1", this);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {m_insert, m_rename, m_delete, m_undo, m_up, m_down})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(importButton);
    buttons->addWidget(exportButton);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_filter, 0, 0);
    grid->addWidget(m_list, 1, 0);
    grid->addLayout(buttons, 0, 1, 2, 1);
    grid->addWidget(m_code, 2, 0, 1, 2);
    grid->addWidget(m_note, 3, 0, 1, 2);
    grid->setRowStretch(1, 1);
    grid->setRowStretch(2, 1);
    resize(560, 520);

    connect(m_filter, &QLineEdit::textChanged, this, &SnippetLibraryWindow::applyFilter);
    connect(m_filter, &QLineEdit::returnPressed, this,
            &SnippetLibraryWindow::insertSelectedOrFirst);
    // The selection model exists only once `setModel` has run, so this connection must follow it.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &SnippetLibraryWindow::showSelected);
    connect(m_list, &QListView::doubleClicked, this, &SnippetLibraryWindow::insertSelectedOrFirst);
    connect(m_insert, &QPushButton::clicked, this, &SnippetLibraryWindow::insertSelectedOrFirst);
    connect(m_rename, &QPushButton::clicked, this, &SnippetLibraryWindow::renameSelected);
    connect(m_delete, &QPushButton::clicked, this, &SnippetLibraryWindow::deleteSelected);
    connect(m_undo, &QPushButton::clicked, this, &SnippetLibraryWindow::undoDelete);
    // -1 moves toward the top of the library and +1 toward the bottom.
    connect(m_up, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(importButton, &QPushButton::clicked, this, &SnippetLibraryWindow::importFolder);
    connect(exportButton, &QPushButton::clicked, this, &SnippetLibraryWindow::exportFolder);
    // Its key (Ctrl+Z, 撤销删除) is a command that the main window gives it.
    updateButtons();
    // Without a main window, the window is not registered with `ToolWindows`.
    if (mainWindow)
        ToolWindows::of(*mainWindow).add(*this, QStringLiteral("snippets"));
}

SnippetLibraryWindow::~SnippetLibraryWindow()
{
    // The program may end with the window open.
    forgetDeleted();
}

// Reads the folder again on each opening, so files added or changed by hand show up.
void SnippetLibraryWindow::open()
{
    reload();
    show();
    raise();
    activateWindow();
    m_filter->setFocus();
    m_filter->selectAll();
}

void SnippetLibraryWindow::tell(const QString &text)
{
    m_note->setText(text);
}

// A failed read is reported, but the list is refilled anyway with whatever the library now holds.
void SnippetLibraryWindow::reload(const QString &select)
{
    const platform::Result<void> loaded = m_library.reload();
    if (!loaded)
        m_messageBoxes.showError(Caption, loaded.error().message);
    fillList(select);
}

// An empty `select` keeps the current snippet; a name selects that one instead.
void SnippetLibraryWindow::fillList(const QString &select)
{
    // By name: the library may have been read afresh since the list was filled.
    const QString keep = select.isEmpty()
                             ? m_list->currentIndex().data(SnippetListModel::NameRole).toString()
                             : select;
    // The reset drops the current index, which is why its name is taken first.
    m_model->reset();
    // A name that is gone gives -1, and the current row is left unset for `applyFilter` to fill
    // with the first match.
    const int index = keep.isEmpty() ? -1 : m_library.indexOf(keep);
    if (index >= 0)
        m_list->setCurrentIndex(m_shown->mapFromSource(m_model->index(index)));
    applyFilter();
}

void SnippetLibraryWindow::applyFilter()
{
    // Surrounding spaces are ignored: " 音乐 " filters the same as "音乐".
    m_shown->setWords(m_filter->text().trimmed());
    // The selection follows the filter: a hidden current row gives way to the first match.
    if (!m_list->currentIndex().isValid())
        selectRow(0);
    showSelected();
}

// Any out-of-range row, such as -1 or a row in an empty list, clears the current index instead of
// keeping a stale one.
void SnippetLibraryWindow::selectRow(int row)
{
    if (row >= 0 && row < m_shown->rowCount())
        m_list->setCurrentIndex(m_shown->index(row, 0));
    else
        m_list->setCurrentIndex(QModelIndex());
}

// Maps a shown row to its library index. It returns -1 for a row outside the filtered list, or
// when the library entry at that index has a different name from the row.
int SnippetLibraryWindow::indexAtRow(int row) const
{
    if (row < 0 || row >= m_shown->rowCount())
        return -1;
    const QModelIndex shown = m_shown->index(row, 0);
    const int index = m_shown->mapToSource(shown).row();
    // Only while the list shows the library as it is.
    if (index < 0 || index >= m_library.entries().size() ||
        m_library.entries()[index].name != shown.data(SnippetListModel::NameRole).toString())
        return -1;
    return index;
}

int SnippetLibraryWindow::selectedIndex() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? indexAtRow(current.row()) : -1;
}

void SnippetLibraryWindow::showSelected()
{
    const int index = selectedIndex();
    // No usable selection clears the code and explains why: either the library is empty or the
    // filter matches nothing.
    if (index < 0) {
        m_code->clear();
        tell(m_library.entries().isEmpty()
                 ? QStringLiteral("还没有片段：在编辑框里选中代码，右键选“存为片段...”。")
                 : QStringLiteral("没有符合筛选的片段。"));
    } else {
        // Read now, as it is shown: a file that turns out unusable is marked in the list.
        const bool wasUsable = m_library.entries()[index].usable();
        // Reading can mark the entry unusable, so its state is taken before and after the read.
        const platform::Result<QString> text = m_library.text(index);
        const SnippetEntry &e = m_library.entries()[index];
        // The row is redrawn only when it has just turned unusable, not on every display.
        if (wasUsable && !e.usable())
            m_model->rowChanged(index);
        // A failed read shows empty code, and the note below gives the entry's problem.
        m_code->setPlainText(text ? *text : QString());
        tell(e.usable()
                 ? QString()
                 : QStringLiteral("「%1」（%2）无法使用：%3").arg(e.name, e.fileName, e.problem));
    }
    updateButtons();
}

void SnippetLibraryWindow::updateButtons()
{
    const int index = selectedIndex();
    const bool selected = index >= 0;
    // Insert needs a usable entry, while rename and delete work on any selected entry, so a broken
    // file can still be renamed or removed.
    m_insert->setEnabled(selected && m_library.entries()[index].usable());
    m_rename->setEnabled(selected);
    m_delete->setEnabled(selected);
    // The ends are library positions, not filtered rows: with a filter on, the first shown row may
    // still move up.
    m_up->setEnabled(selected && index > 0);
    m_down->setEnabled(selected && index < m_library.entries().size() - 1);
    m_undo->setEnabled(!m_removed.isEmpty());
}

// With no current row, it falls back to the first shown row, so Enter in the filter inserts the
// top match.
void SnippetLibraryWindow::insertSelectedOrFirst()
{
    int index = selectedIndex();
    if (index < 0)
        index = indexAtRow(0);
    if (index >= 0)
        insert(index);
}

bool SnippetLibraryWindow::insert(int index)
{
    // Returns false for an index outside the library; only a completed insert returns true.
    if (index < 0 || index >= m_library.entries().size())
        return false;
    const QString name = m_library.entries()[index].name;
    const platform::Result<QString> read = m_library.text(index);
    if (!read) {
        m_model->rowChanged(index); // marked, now that it is known
        m_messageBoxes.showError(
            Caption, QStringLiteral("「%1」无法插入：%2").arg(name, read.error().message));
        return false;
    }
    QString text = *read;
    // Asking for one field more than `MaxAskedFields` is enough to tell whether there are too
    // many, without counting them all.
    const QList<SnippetField> fields = snippetFields(text, MaxAskedFields + 1);
    if (fields.size() > MaxAskedFields) {
        // No one fills in hundreds of boxes: the text goes in as it stands, fields and all.
        tell(QStringLiteral("「%1」的字段超过 %2 个，没有逐个询问，按原样插入了。")
                 .arg(name)
                 .arg(MaxAskedFields));
    } else if (!fields.isEmpty()) {
        SnippetFieldsDialog dialog(name, fields, this);
        // Cancelling the fields dialog inserts nothing and leaves the editor as it was.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        text = fillSnippetFields(text, dialog.values());
    } else {
        text = fillSnippetFields(text, {});
    }
    // Converted to the editor's 8-bit text; a failure is reported and nothing reaches the editor.
    const platform::Result<QByteArray> bytes = platform::toEightBit(text);
    if (!bytes) {
        m_messageBoxes.showError(Caption, bytes.error().message);
        return false;
    }
    // As the fixed snippets go in, as one step that one undo takes back.
    const platform::Result<void> inserted = insertAtCaretAsOneStep(m_editor, *bytes);
    if (!inserted) {
        m_messageBoxes.showError(Caption, inserted.error().message);
        return false;
    }
    // Typing goes on in the post.
    if (m_mainWindow)
        m_mainWindow->activateWindow();
    m_editor.setFocus();
    return true;
}

// Saves the editor's selection, or all of its text when nothing is selected, under a name asked
// from the user.
void SnippetLibraryWindow::saveFromEditor()
{
    const QByteArray raw =
        m_editor.hasSelectedText()
            ? m_editor.rawTextRange(m_editor.selectionStart(), m_editor.selectionEnd())
            : m_editor.rawText();
    // An empty selection cannot happen here, so empty means the whole editor is empty; a message
    // is shown and no name is asked.
    if (raw.isEmpty()) {
        m_messageBoxes.showPlain(QStringLiteral("存为片段"),
                                 QStringLiteral("编辑框里没有代码，没有可存的内容。"));
        return;
    }
    const QString text = QString::fromUtf8(raw);
    // The names in the folder now, files added by hand included.
    const platform::Result<void> loaded = m_library.reload();
    // The list is refilled only while it is on screen; a hidden window relies on `indexAtRow`'s
    // name check until its next refill.
    if (isVisible())
        fillList(QString());
    if (!loaded) {
        m_messageBoxes.showError(QStringLiteral("存为片段"), loaded.error().message);
        return;
    }
    SnippetNameDialog dialog(QStringLiteral("存为片段"), QString(), m_mainWindow);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.name();
    bool replace = false;
    // `existing` can be -1 even when the name counts as taken, so the warning about an unusable
    // file is added only when a matching entry exists.
    const int existing = m_library.indexOf(name);
    if (m_library.isNameTaken(name)) {
        QString question =
            QStringLiteral("已有名为「%1」的片段。要用现在的代码替换它吗？").arg(name);
        // Read now, so that a file that cannot be used is known before it is replaced.
        if (existing >= 0 && !m_library.text(existing))
            question +=
                QStringLiteral("\n\n这个片段的文件现在无法使用（%1），替换后原来的文件就没有了。")
                    .arg(m_library.entries()[existing].problem);
        // Only answer 0, the 替换 button, goes on; closing the box or any other answer keeps the old
        // snippet.
        if (m_messageBoxes.ask(QStringLiteral("存为片段"), question, {QStringLiteral("替换")}) != 0)
            return;
        replace = true;
    }
    const platform::Result<void> saved = m_library.save(name, text, replace);
    if (!saved) {
        m_messageBoxes.showError(QStringLiteral("存为片段"), saved.error().message);
        return;
    }
    // The saved snippet becomes the current row.
    if (isVisible())
        fillList(name);
    ActionNote::show(&m_editor, QStringLiteral("已存为片段：%1").arg(name));
}

void SnippetLibraryWindow::renameSelected()
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    const QString old = m_library.entries()[index].name;
    SnippetNameDialog dialog(QStringLiteral("重命名片段"), old, this);
    // A name that is unchanged after trimming does nothing, and no error appears.
    if (dialog.exec() != QDialog::Accepted || dialog.name() == old)
        return;
    const platform::Result<void> renamed = m_library.rename(index, dialog.name());
    if (!renamed) {
        m_messageBoxes.showError(Caption, renamed.error().message);
        return;
    }
    fillList(dialog.name());
}

void SnippetLibraryWindow::deleteSelected()
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    // The shown row is taken before the refill, which rebuilds the rows.
    const int row = m_list->currentIndex().row();
    const platform::Result<SnippetLibrary::Removed> removed = m_library.remove(index);
    if (!removed) {
        m_messageBoxes.showError(Caption, removed.error().message);
        return;
    }
    // Kept for 撤销删除; `forgetDeleted` discards it once the window hides.
    m_removed << *removed;
    fillList(QString());
    // The next one takes the deleted one's place.
    selectRow(qMin(row, m_shown->rowCount() - 1));
    showSelected();
    // This message comes after `showSelected`, which would otherwise overwrite the note.
    tell(QStringLiteral("已删除「%1」。关闭窗口之前可以撤销。").arg(removed->entry.name));
    updateButtons();
}

void SnippetLibraryWindow::undoDelete()
{
    // Restores the most recently deleted snippet first, last in, first out.
    if (m_removed.isEmpty())
        return;
    const SnippetLibrary::Removed last = m_removed.takeLast();
    const platform::Result<void> restored = m_library.restore(last);
    if (!restored) {
        // Kept aside, so that another try (after a rename) can still bring it back.
        m_removed << last;
        m_messageBoxes.showError(Caption, restored.error().message);
        return;
    }
    // The restored snippet becomes the current row.
    fillList(last.entry.name);
    tell(QStringLiteral("已找回「%1」。").arg(last.entry.name));
}

void SnippetLibraryWindow::moveSelected(int delta)
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    const QString name = m_library.entries()[index].name;
    const platform::Result<void> moved = m_library.move(index, delta);
    // Even after a failed move, the list is refilled by name, so the selection stays on the same
    // snippet.
    if (!moved)
        m_messageBoxes.showError(Caption, moved.error().message);
    fillList(name);
}

void SnippetLibraryWindow::importFolder()
{
    const QString folder =
        m_folderDialog.chooseFolder(QStringLiteral("从文件夹导入片段"), QDir::homePath(), this);
    if (folder.isEmpty())
        return;
    // The library is read again first, so the import starts from the folder as it is now.
    reload();
    const SnippetLibrary::Transfer t = m_library.importFrom(folder);
    // Selects the first imported snippet; when nothing was imported, the current snippet stays
    // selected.
    fillList(t.done.isEmpty() ? QString() : t.done.first());
    QString report = QStringLiteral("导入了 %1 个片段。").arg(t.done.size());
    // Each failure is listed on its own line under the count.
    if (!t.failed.isEmpty())
        report += QStringLiteral("\n\n没有导入：\n") + t.failed.join(QLatin1Char('\n'));
    m_messageBoxes.showPlain(QStringLiteral("导入片段"), report);
}

void SnippetLibraryWindow::exportFolder()
{
    const QString folder =
        m_folderDialog.chooseFolder(QStringLiteral("把片段导出到文件夹"), QDir::homePath(), this);
    if (folder.isEmpty())
        return;
    // Writes the library as it stands, without reloading the folder first.
    const SnippetLibrary::Transfer t = m_library.exportTo(folder);
    QString report = QStringLiteral("导出了 %1 个片段到 %2。")
                         .arg(t.done.size())
                         .arg(QDir::toNativeSeparators(folder));
    if (!t.failed.isEmpty())
        report += QStringLiteral("\n\n没有导出：\n") + t.failed.join(QLatin1Char('\n'));
    m_messageBoxes.showPlain(QStringLiteral("导出片段"), report);
}

// Discards every pending deletion for good and empties the undo list.
void SnippetLibraryWindow::forgetDeleted()
{
    for (const SnippetLibrary::Removed &r : m_removed)
        SnippetLibrary::discard(r);
    m_removed.clear();
}

bool SnippetLibraryWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, e);
    auto *key = static_cast<QKeyEvent *>(e);
    // Up, Down, Page Up and Page Down are sent on to the list, and the event counts as handled, so
    // the filter box keeps focus and the text cursor does not move.
    if (watched == m_filter && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up ||
                                key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp)) {
        // The arrows walk the list while the typing stays in the filter box.
        QCoreApplication::sendEvent(m_list, e);
        return true;
    }
    // Only unmodified keys are taken: Shift+Delete or Ctrl+Enter on the list go on to the normal
    // handling.
    if (watched == m_list && key->modifiers() == Qt::NoModifier) {
        if (key->key() == Qt::Key_Delete) {
            deleteSelected();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            insertSelectedOrFirst();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// Esc closes the window, and the hide that follows ends any chance of undoing a delete.
void SnippetLibraryWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void SnippetLibraryWindow::hideEvent(QHideEvent *e)
{
    // What was deleted goes for good once the window that could bring it back has closed.
    forgetDeleted();
    // The undo button goes disabled now that nothing is left to restore.
    updateButtons();
    QWidget::hideEvent(e);
}
