/*
 * Builds the main window from its design and connects its buttons, context menu, file drops and
 * keyboard commands to the editor and to the flows around it: saving, previewing, drafts, insert
 * dialogs, find/replace, the snippet library and forum code. The constructor sets things up in a
 * fixed order, because each helper takes references to the editor and other parts made before it.
 * The find and snippet windows are made only when first used, and their command keys are attached
 * at that point. Closing and Esc go through the draft keeper and the tool windows before the
 * window itself closes.
 */
#include "MainWindow.h"

#include "DraftListWindow.h"
#include "FollowPreviewWindow.h"
#include "ForumCodeWindow.h"
#include "ForumSettingsDialog.h"
#include "InsertDialog.h"
#include "MainWindowDesign.h"
#include "NetMusicDialog.h"
#include "PreviewWindow.h"
#include "SnippetLibraryWindow.h"
#include "document/DraftKeeper.h"
#include "document/OpenPage.h"
#include "document/PreviewFlow.h"
#include "platform/CapturedTextBox.h"
#include "platform/Clipboard.h"
#include "platform/FolderDialog.h"
#include "platform/MessageBoxes.h"
#include "platform/OpenFileDialog.h"
#include "platform/ScintillaEditor.h"
#include "platform/ShellOpener.h"
#include "platform/TerminationSignals.h"
#include "snippets/FixedSnippets.h"
#include "ui/design/Commands.h"
#include "ui/design/ControlFactory.h"
#include "ui/design/ToolWindows.h"
#include "ui/editor/CodeChecker.h"
#include "ui/editor/CodeEditorSetup.h"
#include "ui/editor/CodeHelpMenu.h"
#include "ui/editor/EditorContextMenu.h"
#include "ui/editor/EditorOperations.h"
#include "ui/editor/EditorZoom.h"
#include "ui/editor/FindReplace.h"
#include "ui/editor/ForumSettings.h"
#include "ui/editor/HtmlColouring.h"
#include "ui/widgets/ActionNote.h"
#include "ui/widgets/HyperlinkLabel.h"
#include "ui/widgets/Pictures.h"
#include "ui/windows/FileDrops.h"
#include "ui/windows/FreeDrag.h"
#include "ui/windows/Guide.h"
#include "ui/windows/PlayableFormatsCache.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QUrl>

MainWindow::MainWindow(const Services &services, const QString &workFolder, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_services(services), m_workFolder(workFolder), m_background(backgroundPicture())
{
    const WindowDesign &design = mainWindowDesign();
    // The window takes its size and caption from the design before any controls are placed on it.
    applyWindowDesign(this, design);
    setWindowIcon(applicationIcon());
    // Tooltips show on an inactive window too.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    // Everything below that looks up controls by design name relies on this table being filled
    // first.
    m_controls = buildControls(this, design);
    m_editor = &m_controls.get<platform::ScintillaEditor>("代码编辑框1");
    m_capturedTextBox = &m_controls.get<platform::CapturedTextBox>("编辑框1");
    ConfigureCodeEditor(*m_editor);
    // Must exist before addEditorZoom and wireCommands, which both register on it.
    m_commands = new Commands(*this);
    addEditorZoom(*m_editor, *m_commands);
    auto &link = m_controls.get<HyperlinkLabel>("超级链接框1");
    link.setAddress(QUrl(makerAddress()));
    link.setShellOpener(m_services.shellOpener);

    // Takes the editor and captured text box by reference, so both pointers must already be set
    // above.
    m_saveFlow = std::make_unique<SaveFlow>(*m_editor, *m_capturedTextBox, m_services.saveDialog,
                                            m_services.messageBoxes, m_workFolder, this);
    m_codeChecker = new CodeChecker(*m_editor, this);
    // Starts from whatever list is cached; preview() refreshes it after the first preview.
    m_codeChecker->setPlayableFormats(cachedPlayableFormats());
    m_htmlColouring = std::make_unique<HtmlColouring>(*m_editor);
    // The colouring starts in the on or off state that was remembered from earlier.
    m_htmlColouring->setOn(HtmlColouring::remembered());
    wireButtons();
    new FreeDrag(this);
    // Focus given to the window is passed on to the editor.
    setFocusProxy(m_editor);
    m_editor->setFocus();

    // Nothing typed is lost: the text is kept as a draft while the program runs and is back
    // at the next start, so closing needs no question.
    m_drafts = std::make_unique<DraftKeeper>(*m_editor, m_services.messageBoxes);
    // Restored only after the editor is set up, so the draft's text goes into a configured editor.
    m_drafts->restore();
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_drafts->flush(); });
#ifndef QT_NO_SESSIONMANAGER
    // Flushing on the session manager's request as well covers a logout, where the quit signal may
    // come too late.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { m_drafts->flush(); });
#endif
    // Both are made before wireCommands, which connects to their windowOpened signals.
    m_followPreview = std::make_unique<FollowPreview>(
        *this, *m_editor, m_workFolder, m_services.messageBoxes, m_services.shellOpener);
    m_forumCode =
        std::make_unique<ForumCode>(*this, *m_editor, m_workFolder, m_services.messageBoxes);
    wireCommands();
}

// Defined here rather than in the header so the unique_ptr members of the forward-declared classes
// are destroyed where those types are complete.
MainWindow::~MainWindow() = default;

template <typename Handler> void MainWindow::onClicked(const char *designName, Handler handler)
{
    // With `this` as the context, the connection ends when the window is destroyed.
    connect(&m_controls.get<QAbstractButton>(designName), &QAbstractButton::clicked, this,
            std::move(handler));
}

void MainWindow::wireButtons()
{
    const struct
    {
        const char *name;
        const QByteArray &snippet;
    } snippetButtons[] = {
        {"编辑框换行", FixedSnippets::LineBreak}, {"换行符按钮1", FixedSnippets::BreakTag},
        {"粗体按钮1", FixedSnippets::Bold},       {"斜体按钮1", FixedSnippets::Italic},
        {"空格按钮1", FixedSnippets::Space},      {"下划线按钮1", FixedSnippets::Underline},
        {"段落按钮1", FixedSnippets::Paragraph},  {"全屏DIV按钮2", FixedSnippets::FullScreenDiv},
    };
    for (const auto &b : snippetButtons)
        onClicked(b.name, [this, snippet = b.snippet] {
            const platform::Result<void> inserted = InsertAtCaret(*m_editor, snippet);
            if (!inserted)
                m_services.messageBoxes.showError(QStringLiteral("插入"), inserted.error().message);
        });

    const struct
    {
        const char *name;
        void (*operation)(platform::ScintillaEditor &);
    } editButtons[] = {
        {"复制按钮1", Copy},     {"剪切按钮1", Cut},
        {"粘贴按钮1", Paste},    {"删除按钮1", DeleteSelection},
        {"撤销按钮1", Undo},     {"恢复按钮1", Redo},
        {"清空代码1", ClearAll},
    };
    for (const auto &b : editButtons)
        onClicked(b.name, [this, operation = b.operation] { operation(*m_editor); });
    // Copies the whole text and leaves it selected; the note reports a byte count, so a user sees
    // 0 as a separate message.
    onClicked("全选复制1", [this] {
        SelectAll(*m_editor);
        Copy(*m_editor);
        // The bytes of the UTF-8 text put on the clipboard (an empty editor copies nothing).
        const long bytes = m_editor->length();
        ActionNote::show(&m_controls.get<QWidget>("全选复制1"),
                         bytes > 0 ? QStringLiteral("已复制 %1 字节").arg(bytes)
                                   : QStringLiteral("没有代码可复制"));
    });

    // Each click opens its dialog afresh from the design and waits until it has closed.
    for (const InsertDialogKind &kind : insertDialogKinds())
        onClicked(kind.opener, [this, &kind] {
            runInsertDialog(kind, *m_editor, m_services.messageBoxes, this);
        });

    onClicked("实时预览1", [this] { preview(); });
    onClicked("保存文本1", [this] {
        // The note appears only when save() returns true; a cancelled or failed save shows nothing
        // here.
        if (m_saveFlow->save())
            ActionNote::show(
                &m_controls.get<QWidget>("保存文本1"),
                QStringLiteral("已保存：%1").arg(QFileInfo(m_saveFlow->fileName()).fileName()));
    });
    onClicked("关于按钮3", [this] { showAbout(); });
    connect(m_editor, &platform::ScintillaEditor::contextMenuRequested, this,
            [this](const QPoint &at) { showEditorMenu(at); });
    // Files dropped on the window or on the text open the first of them.
    const auto openFirst = [this](const QStringList &paths) { openFile(paths.first()); };
    new FileDrops(this, openFirst);
    // A second watcher sits on the viewport, because drops over the text land on the editor's
    // viewport and not on the window.
    new FileDrops(m_editor->viewport(), openFirst);
}

void MainWindow::wireCommands()
{
    Commands &c = *m_commands;
    // The keys that press buttons, from the same table as every other key.
    for (const CommandRow &row : commandTable())
        if (row.command == Command::ButtonKey)
            setButtonKey(m_controls.get<QAbstractButton>(row.button), row.keys.first());

    const struct
    {
        Command command;
        void (*operation)(platform::ScintillaEditor &);
    } editorOperations[] = {
        {Command::Undo, Undo},
        {Command::Redo, Redo},
        {Command::Cut, Cut},
        {Command::Copy, Copy},
        {Command::Paste, Paste},
        {Command::DeleteSelection, DeleteSelection},
        {Command::SelectAll, SelectAll},
    };
    // The same operations the edit buttons use, now reachable by their command keys.
    for (const auto &o : editorOperations)
        c.on(o.command, this, [this, operation = o.operation] { operation(*m_editor); });
    c.on(Command::OpenFile, this, &MainWindow::chooseFileToOpen);
    c.on(Command::RestoreDraft, this, &MainWindow::chooseOlderDraft);
    wireCodeHelpCommands(c, *m_codeChecker, *m_htmlColouring);
    c.on(Command::NetMusic, this, &MainWindow::insertNetMusic);
    c.on(Command::ForumSettings, this, &MainWindow::editForumSettings);
    // snippetLibrary() creates the window on its first use, so these commands are the first to
    // build it.
    c.on(Command::SaveSnippet, this, [this] { snippetLibrary().saveFromEditor(); });
    c.on(Command::SnippetLibrary, this, [this] { snippetLibrary().open(); });
    c.on(Command::FollowPreview, this, [this] { m_followPreview->toggle(); });
    // Every window the follow preview opens gets the commands scoped to InFollowPreviewWindow.
    connect(m_followPreview.get(), &FollowPreview::windowOpened, this,
            [this](QWidget &window) { m_commands->addKeysTo(window, InFollowPreviewWindow); });
    // The menu at the caret, for the keyboard.
    c.on(Command::EditorMenu, this, [this] { showEditorMenu(m_editor->caretGlobalPos()); });

    // The FindWindow commands reach the same FindReplace actions as the main Find commands, each
    // as its own command entry.
    const struct
    {
        Command command;
        void (FindReplace::*action)();
    } findCommands[] = {
        {Command::Find, &FindReplace::openFind},
        {Command::Replace, &FindReplace::openReplace},
        {Command::FindNext, &FindReplace::findNext},
        {Command::FindPrevious, &FindReplace::findPrevious},
        {Command::FindWindowNext, &FindReplace::findNext},
        {Command::FindWindowPrevious, &FindReplace::findPrevious},
        {Command::FindWindowReplaceAll, &FindReplace::replaceAll},
        {Command::FindWindowClose, &FindReplace::closeAndReturn},
    };
    for (const auto &f : findCommands)
        c.on(f.command, this, [this, action = f.action] { (findReplace().*action)(); });
    c.on(Command::SnippetUndoDelete, this, [this] { snippetLibrary().undoDelete(); });
    c.on(Command::Guide, this, &MainWindow::openGuide);
    c.on(Command::ForumCode, this, [this] { m_forumCode->open(); });
    c.on(Command::ForumCodeImport, this, [this] { m_forumCode->importFromClipboard(); });
    c.on(Command::ForumCodeWindowCopy, this, [this] {
        // If no forum-code window is open, this command and the next one do nothing.
        if (ForumCodeWindow *w = m_forumCode->window())
            w->copyAll();
    });
    c.on(Command::ForumCodeWindowClose, this, [this] {
        if (ForumCodeWindow *w = m_forumCode->window())
            w->close();
    });
    connect(m_forumCode.get(), &ForumCode::windowOpened, this,
            [this](QWidget &window) { m_commands->addKeysTo(window, InForumCodeWindow); });
}

FindReplace &MainWindow::findReplace()
{
    // The window and its key bindings are made once; later calls return the same child window.
    if (!m_findReplace) {
        m_findReplace = new FindReplace(*m_editor, this);
        m_commands->addKeysTo(*m_findReplace, InFindWindow);
    }
    return *m_findReplace;
}

SnippetLibraryWindow &MainWindow::snippetLibrary()
{
    if (!m_snippetLibrary) {
        platform::FolderDialog *folders = m_services.folderDialog;
        // With no folder dialog supplied, the window makes and owns a system one that lives in
        // m_systemFolderDialog.
        if (!folders) {
            m_systemFolderDialog = std::make_unique<platform::SystemFolderDialog>();
            folders = m_systemFolderDialog.get();
        }
        m_snippetLibrary =
            new SnippetLibraryWindow(*m_editor, m_services.messageBoxes, *folders, this);
        m_commands->addKeysTo(*m_snippetLibrary, InSnippetWindow);
    }
    return *m_snippetLibrary;
}

void MainWindow::showEditorMenu(const QPoint &at)
{
    // Check states are refreshed just before the menu opens, so the menu shows the current
    // settings; exec() blocks until the menu closes.
    updateCodeHelpItems(*m_commands, *m_codeChecker, *m_htmlColouring);
    m_commands->action(Command::FollowPreview)->setChecked(m_followPreview->isOpen());
    EditorContextMenu menu(*m_editor, *m_commands);
    menu.exec(at);
}

void MainWindow::insertNetMusic()
{
    runNetMusicDialog(*m_editor, this);
}

void MainWindow::editForumSettings()
{
    // Only a dialog that saved new settings changes the checker's forum profile.
    if (runForumSettingsDialog(this))
        m_codeChecker->setForumProfile(savedForumProfile());
}

void MainWindow::showAbout()
{
    m_services.messageBoxes.showPlain(aboutCaption(), aboutText());
}

void MainWindow::paintEvent(QPaintEvent *)
{
    // Tiled from the top-left corner wherever the window is larger than the picture.
    QPainter p(this);
    p.drawTiledPixmap(rect(), m_background);
}

void MainWindow::preview()
{
    runPreview(*m_editor, *m_capturedTextBox, m_services.messageBoxes, m_workFolder,
               [this](PreviewFile &file) {
                   showPreviewWindow(file, m_services.messageBoxes, m_services.shellOpener, this);
                   // The first preview asks its browser which media it plays.
                   m_codeChecker->setPlayableFormats(cachedPlayableFormats());
               });
}

void MainWindow::keyPressEvent(QKeyEvent *e)
{
    // Only a bare Esc is handled here; Esc with modifiers and all other keys go to QWidget.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // A tool window of ours still open goes first: Esc puts away what was used last.
        if (!ToolWindows::of(*this).closeLastUsed())
            close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    // Closing asks nothing while the draft keeps the text. When it cannot, every close asks,
    // except on a termination signal, which cannot wait for an answer.
    if (!m_drafts->flushBeforeClose() && !platform::terminationRequested() &&
        !mayCloseWithoutDraft()) {
        e->ignore();
        return;
    }
    // Reached only when the close goes ahead.
    m_followPreview->close();
    QWidget::closeEvent(e);
}

bool MainWindow::mayCloseWithoutDraft()
{
    enum Answer
    {
        CopyAndClose,
        Save,
        CloseAnyway
    };
    const int answer =
        m_services.messageBoxes.ask(QStringLiteral("关闭"), m_drafts->notKeptMessage(),
                                    {QStringLiteral("复制到剪贴板并关闭"),
                                     QStringLiteral("保存文本..."), QStringLiteral("直接关闭")});
    // The answer is the index of the pressed button, in the order given above; any other value
    // leaves the window open.
    switch (answer) {
    case CopyAndClose:
        // The editor's raw bytes are decoded as UTF-8 for the clipboard.
        platform::writeClipboardText(QString::fromUtf8(m_editor->rawText()));
        return true;
    case Save:
        // If the save is cancelled or fails, the window stays open.
        return m_saveFlow->save();
    case CloseAnyway:
        return true;
    default:
        return false;
    }
}

void MainWindow::chooseOlderDraft()
{
    const QList<DraftKeeper::Offered> drafts = m_drafts->olderDrafts();
    DraftListWindow window(drafts, this);
    // A rejected dialog, or a chosen() below 0, opens nothing.
    if (window.exec() != QDialog::Accepted || window.chosen() < 0)
        return;
    // The index is applied to the list taken before the window opened.
    const platform::Result<void> opened = m_drafts->openOlderDraft(drafts[window.chosen()].files);
    if (!opened)
        m_services.messageBoxes.showError(QStringLiteral("恢复草稿"), opened.error().message);
}

bool MainWindow::openFile(const QString &path)
{
    // An absolute path keeps the save name and the work folder independent of the current
    // directory.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const platform::Result<DecodedText> opened = openTextFile(absolute);
    if (!opened) {
        m_services.messageBoxes.showError(QStringLiteral("打开文件"), opened.error().message);
        return false;
    }
    // Undecodable bytes would become replacement characters, and a save would write those
    // over the original: the user decides before the editor's text is replaced.
    if (opened->isDoubtful() &&
        !m_services.messageBoxes.askToOpen(QStringLiteral("打开文件"),
                                           undecodableQuestion(absolute, *opened)))
        return false;
    // The current text is kept as an older draft before it is replaced, so it can still be
    // restored.
    m_drafts->keepAsOlderDraft();
    m_editor->replaceAll(opened->text);
    m_saveFlow->setFileName(QDir::toNativeSeparators(absolute));
    // As after saving: later dialogs and previews start in the file's folder, where the
    // page's own relative addresses lead.
    m_workFolder.moveTo(QFileInfo(absolute).absolutePath());
    return true;
}

void MainWindow::chooseFileToOpen()
{
    platform::OpenDialogSettings settings;
    settings.filter = OpenFileTypes;
    settings.initialDirectory = m_workFolder.path();
    // An empty path means the dialog was cancelled, and nothing is opened.
    const QString path = m_services.openDialog.open(settings, this);
    if (!path.isEmpty())
        openFile(path);
}

void MainWindow::openGuide()
{
    const QString guide = guideFile();
    // A missing guide file and a failed shell open lead to the same message.
    if (guide.isEmpty() || !m_services.shellOpener.open(QUrl::fromLocalFile(guide)))
        m_services.messageBoxes.showError(QStringLiteral("使用说明"),
                                          QStringLiteral("无法打开使用说明。"));
}
