/*
 * Builds the 论坛代码 tool window and the object that opens it. The editor's textEdited signal
 * restarts a single-shot pause timer; when it fires, refresh converts the raw text and updates the
 * code box, the byte-count label and the loss list, then showPreview hands a page to the browser
 * in place. m_busy and m_changedMeanwhile keep at most one page on its way: changes that arrive
 * meanwhile set the flag, and previewDone sends exactly one more page. ForumCode builds the window
 * on first open, registers it with ToolWindows and emits windowOpened before it is shown, deletes
 * it at once on destruction, and imports forum code from the clipboard.
 */
#include "ForumCodeWindow.h"

#include "ForumCodeWindowDesign.h"
#include "check/ForumLength.h"
#include "document/WorkFolder.h"
#include "platform/BrowserModule.h"
#include "platform/Clipboard.h"
#include "platform/EightBitText.h"
#include "platform/MessageBoxes.h"
#include "platform/ScintillaEditor.h"
#include "ui/design/ControlFactory.h"
#include "ui/design/ToolWindows.h"
#include "ui/editor/EditorOperations.h"
#include "ui/editor/ForumSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// How long after showing or refreshing an activation counts as brought by it.

// Where the preview's page appears to be: a hidden name in the work folder, so that relative
// addresses resolve as in the saved page. Nothing is written there.
QString previewPath(const WorkFolder &workFolder)
{
    // An empty work-folder path gives an empty result, which showPreview reports on the status
    // line instead of loading a page.
    const QString folder = workFolder.path();
    if (folder.isEmpty())
        return QString();
    return folder + QDir::separator() + QStringLiteral(".ostrelhtml-forumcode.htm");
}

} // namespace

ForumCodeWindow::ForumCodeWindow(platform::BrowserFactory *browsers, const QString &whyNoBrowser,
                                 platform::ScintillaEditor &editor, const WorkFolder &workFolder)
    : QWidget(nullptr, Qt::Window), m_editor(editor), m_workFolder(workFolder)
{
    const WindowDesign &design = forumCodeWindowDesign();
    applyWindowDesign(this, design);
    // m_controls must be built before any accessor below is used, since codeBox, lossList and the
    // labels each look their control up by design name.
    m_controls = buildControls(this, design);
    // The caret stays in the editor: showing this window activates nothing.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Closing does not end the application, and the window deletes itself when closed; ForumCode's
    // QPointer then reads null, so the next open builds a new window.
    setAttribute(Qt::WA_DeleteOnClose);

    QPlainTextEdit &code = codeBox();
    code.setReadOnly(true);
    code.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    code.setAccessibleName(QStringLiteral("论坛代码"));
    // Both filters send Ctrl+C to eventFilter, so it copies the whole code from the list as well
    // as from the box.
    code.installEventFilter(this);
    lossList().setAccessibleName(QStringLiteral("无法转换"));
    lossList().installEventFilter(this);
    lengthLabel().setAccessibleName(QStringLiteral("论坛字节数"));
    statusLine().setAccessibleName(QStringLiteral("论坛预览状态"));

    QWidget &place = m_controls.get<QWidget>("论坛预览1");
    if (browsers) {
        // The browser fills the 论坛预览1 place through a margin-less layout, and the place forwards
        // focus to it; setTakesFocusOnLoad(false) keeps page loads from taking the caret from the
        // editor.
        m_browser = browsers->createBrowser(&place);
        m_browser->setTakesFocusOnLoad(false);
        m_browser->widget()->setAccessibleName(QStringLiteral("论坛显示效果"));
        auto *layout = new QVBoxLayout(&place);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_browser->widget());
        place.setFocusProxy(m_browser->widget());
        // Links go nowhere from here: the preview is for looking.
        m_browser->setNewWindowHandler([](const QUrl &) {});
        // An ended renderer only changes the status line; the next showPreview loads the page
        // again.
        m_browser->setRendererEndedHandler([this](platform::RendererEnd) {
            showStatus(QStringLiteral("预览页面的进程已结束，下次刷新时会重新显示。"), true);
        });
    } else {
        // With no browser the place cannot take focus, and every later showPreview returns at its
        // first check; whyNoBrowser is shown with its whitespace collapsed.
        place.setFocusPolicy(Qt::NoFocus);
        showStatus(QStringLiteral("预览无法显示：%1").arg(whyNoBrowser.simplified()), true);
    }

    // Because textChanged restarts the timer, refresh runs only PauseMs (300 ms) after the last
    // edit, however fast the typing.
    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(PauseMs);
    connect(&m_typingPause, &QTimer::timeout, this, &ForumCodeWindow::refresh);
    connect(&m_editor, &platform::ScintillaEditor::textEdited, this, &ForumCodeWindow::textChanged);
    connect(&m_controls.get<QAbstractButton>("复制按钮1"), &QAbstractButton::clicked, this,
            &ForumCodeWindow::copyAll);
    // List rows follow the order of m_conversion.losses, so the row number indexes it directly;
    // goToLoss ignores the extra summary or "none" row.
    connect(&lossList(), &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { goToLoss(lossList().row(item)); });
    // Ctrl+C where nothing is selected, and Esc, are commands the main window gives it.
}

ForumCodeWindow::~ForumCodeWindow()
{
    if (m_browser) {
        // The browser goes first, while this window is whole: a page on its way reports nothing.
        m_browser->setNewWindowHandler({});
        m_browser->setRendererEndedHandler({});
        delete m_browser->widget();
    }
}

QPlainTextEdit &ForumCodeWindow::codeBox() const
{
    return m_controls.get<QPlainTextEdit>("论坛代码框1");
}

QListWidget &ForumCodeWindow::lossList() const
{
    return m_controls.get<QListWidget>("无法转换列表1");
}

QLabel &ForumCodeWindow::lengthLabel() const
{
    return m_controls.get<QLabel>("字节标签1");
}

QLabel &ForumCodeWindow::statusLine() const
{
    return m_controls.get<QLabel>("状态标签1");
}

void ForumCodeWindow::showAndFollow()
{
    // The hand-back is armed before show() here and before every page load in showPreview, and
    // changeEvent feeds it each change; refresh then converts at once instead of waiting for a
    // pause.
    m_handBack.arm();
    show();
    refresh();
}

bool ForumCodeWindow::eventFilter(QObject *watched, QEvent *e)
{
    // Ctrl+C with nothing selected copies the whole code; with a selection, the selection.
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        // ShortcutOverride is accepted as well, so the Copy sequence arrives here as a KeyPress
        // instead of being taken as a shortcut; copying happens only on the KeyPress, and
        // returning true for both keeps the box's own copy from running.
        if (key->matches(QKeySequence::Copy)) {
            e->accept();
            if (e->type() == QEvent::KeyPress) {
                if (watched == &codeBox() && codeBox().textCursor().hasSelection())
                    codeBox().copy();
                else
                    copyAll();
            }
            return true;
        }
    }
    // Every other event goes on to its control unchanged.
    return QWidget::eventFilter(watched, e);
}

void ForumCodeWindow::changeEvent(QEvent *e)
{
    m_handBack.changed(*e);
    QWidget::changeEvent(e);
}

void ForumCodeWindow::textChanged()
{
    // Each change starts the pause again: the window follows when typing rests.
    m_typingPause.start();
}

void ForumCodeWindow::refresh()
{
    // Stopping the timer lets refresh be called directly (showAndFollow, ForumCode::open) without
    // a pending pause running it a second time.
    m_typingPause.stop();
    ++m_refreshes;
    // m_conversion is replaced on every refresh; copyAll and goToLoss read only this latest
    // result, not the live editor text.
    m_conversion = convertToForumCode(m_editor.rawText());
    const QByteArray &code = m_conversion.code;
    // The box is reset only when the code differs, so an unchanged conversion keeps the reader's
    // selection and caret.
    if (code != m_shownCode) {
        // The box keeps its scroll position where it can.
        const int scroll = codeBox().verticalScrollBar()->value();
        codeBox().setPlainText(QString::fromUtf8(code));
        codeBox().verticalScrollBar()->setValue(scroll);
    }

    // The profile is read on each refresh, so a change in 论坛设置 applies on the next one. maxBytes 0
    // means no limit; with maxBytes 10000, 10001 bytes turns the label to the trouble style.
    const ForumProfile profile = savedForumProfile();
    const qsizetype bytes = forumByteCount(code, profile);
    lengthLabel().setText(forumLengthLine(code, profile));
    lengthLabel().setStyleSheet(profile.maxBytes > 0 && bytes > profile.maxBytes ? troubleStyle()
                                                                                 : QString());

    QListWidget &list = lossList();
    // The current row is restored after the rebuild only while it is still one of the listed loss
    // rows.
    const int current = list.currentRow();
    list.clear();
    const auto &losses = m_conversion.losses;
    // With 1500 losses, 1000 rows are listed, each with its 1-based editor line, then one row
    // "……另有 500 处未列出".
    const int listed = int(qMin<size_t>(losses.size(), MaxListedRows));
    for (int i = 0; i < listed; ++i)
        list.addItem(QStringLiteral("第 %1 行：%2")
                         .arg(m_editor.lineFromPosition(long(losses[size_t(i)].start)) + 1)
                         .arg(losses[size_t(i)].reason));
    if (losses.empty())
        list.addItem(QStringLiteral("（没有：整篇帖子都能转成论坛代码）"));
    else if (losses.size() > size_t(MaxListedRows))
        list.addItem(QStringLiteral("……另有 %1 处未列出").arg(losses.size() - MaxListedRows));
    if (current >= 0 && current < listed)
        list.setCurrentRow(current);
    // m_shownCode is set before showPreview, which builds the page from it, so a page deferred
    // while busy still carries the newest code.
    m_shownCode = code;
    showPreview();
}

void ForumCodeWindow::showPreview()
{
    if (!m_browser)
        return;
    // Three edits during one load set the flag once and lead to only one further page.
    if (m_busy) {
        // One more page once this one is shown, however many changes come meanwhile.
        m_changedMeanwhile = true;
        return;
    }
    const QString path = previewPath(m_workFolder);
    if (path.isEmpty()) {
        showStatus(QStringLiteral("工作文件夹已不存在，预览无法更新。"), true);
        return;
    }
    const platform::Result<QByteArray> page = forumCodePreviewPage(m_shownCode);
    if (!page) {
        showStatus(page.error().message.simplified(), true);
        return;
    }
    // m_busy stays set until the browser's callback reaches previewDone; isIdle reports false
    // meanwhile.
    m_busy = true;
    m_handBack.arm();
    m_browser->showPageInPlace(path, *page,
                               [this](platform::InPlaceOutcome outcome) { previewDone(outcome); });
}

void ForumCodeWindow::previewDone(platform::InPlaceOutcome outcome)
{
    // Every finished load counts and emits previewShown, failed or not; the deferred page, if any,
    // is sent only after that.
    m_busy = false;
    ++m_previews;
    if (outcome == platform::InPlaceOutcome::Failed)
        showStatus(QStringLiteral("预览未能显示，下次刷新时再试。"), true);
    else
        showStatus(QString(), false);
    emit previewShown();
    if (m_changedMeanwhile) {
        m_changedMeanwhile = false;
        showPreview();
    }
}

void ForumCodeWindow::copyAll()
{
    // The clipboard gets the code of the last refresh, which may lag the editor by up to one
    // typing pause.
    platform::writeClipboardText(QString::fromUtf8(m_conversion.code));
}

void ForumCodeWindow::goToLoss(int row)
{
    // Rows outside the losses, the "none" row and the summary row after MaxListedRows select
    // nothing.
    if (row < 0 || size_t(row) >= m_conversion.losses.size() || row >= MaxListedRows)
        return;
    const ForumCodeLoss &loss = m_conversion.losses[size_t(row)];
    // The text may have changed since the list was made; the place is clamped to it.
    const long length = m_editor.length();
    m_editor.selectAndShow(long(qMin<qsizetype>(loss.start, length)),
                           long(qMin<qsizetype>(loss.end, length)));
}

void ForumCodeWindow::showStatus(const QString &text, bool trouble)
{
    statusLine().setText(text);
    // An empty text with trouble false clears both the message and its style.
    statusLine().setStyleSheet(trouble ? troubleStyle() : QString());
}

ForumCode::ForumCode(QWidget &mainWindow, platform::ScintillaEditor &editor,
                     const WorkFolder &workFolder, platform::MessageBoxes &messageBoxes)
    : m_mainWindow(mainWindow), m_editor(editor), m_workFolder(workFolder),
      m_messageBoxes(messageBoxes)
{
}

ForumCode::~ForumCode()
{
    // At once, not later: the window reads the editor, which goes with the main window.
    delete m_window;
}

void ForumCode::open()
{
    // A second open converts at once and raises the window; raise() does not activate it.
    if (m_window) {
        m_window->refresh();
        m_window->raise();
        return;
    }
    QString why;
    // loadBrowserModule may return null and fill `why`; the window is built either way and shows
    // why it has no preview.
    platform::BrowserFactory *browsers = platform::loadBrowserModule(&why);
    m_window = new ForumCodeWindow(browsers, why, m_editor, m_workFolder);
    ToolWindows::of(m_mainWindow).add(*m_window, QStringLiteral("forumCode"));
    emit windowOpened(*m_window);
    m_window->showAndFollow();
}

void ForumCode::importFromClipboard()
{
    QString code = QGuiApplication::clipboard()->text();
    // The clipboard text is cut at its first NUL character: "ab", NUL, "cd" becomes "ab". Text of
    // only whitespace is reported as nothing to import.
    code.truncate(code.indexOf(QChar(0)) < 0 ? code.size() : code.indexOf(QChar(0)));
    if (code.trimmed().isEmpty()) {
        m_messageBoxes.showError(QStringLiteral("从论坛代码导入"),
                                 QStringLiteral("剪贴板里没有文字，没有可导入的论坛代码。"));
        return;
    }
    // The forum code is rendered to HTML and converted to eight-bit text; if conversion fails its
    // message is shown and nothing is inserted, otherwise the whole result goes in at the caret as
    // one undo step.
    const QByteArray html = renderForumCode(code.toUtf8(), ForumCodeUse::Import);
    const platform::Result<QByteArray> eightBit = platform::toEightBit(QString::fromUtf8(html));
    if (!eightBit) {
        m_messageBoxes.showError(QStringLiteral("从论坛代码导入"), eightBit.error().message);
        return;
    }
    insertAtCaretAsOneStep(m_editor, *eightBit);
}
