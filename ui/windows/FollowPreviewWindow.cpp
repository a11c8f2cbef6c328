#include "FollowPreviewWindow.h"

#include "PreviewNotes.h"
#include "document/Capture.h"
#include "document/FollowPage.h"
#include "document/WorkFolder.h"
#include "platform/BrowserModule.h"
#include "platform/MessageBoxes.h"
#include "platform/ScintillaEditor.h"
#include "platform/ShellOpener.h"
#include "ui/design/ControlFactory.h"
#include "ui/design/ToolWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QSize DefaultSize(480, 500);
// How long after showing or refreshing an activation counts as brought by it.

QString caption()
{
    return QStringLiteral("跟随预览");
}

} // namespace

FollowPreviewWindow::FollowPreviewWindow(platform::BrowserFactory &browsers,
                                         platform::ScintillaEditor &editor,
                                         const WorkFolder &workFolder,
                                         platform::ShellOpener &opener)
    : QWidget(nullptr, Qt::Window), m_editor(editor), m_workFolder(workFolder), m_opener(opener)
{
    setWindowTitle(caption());
    setAccessibleName(caption());
    // The caret stays in the editor: showing this window activates nothing, and neither does a
    // page loaded or updated in it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // It goes with the main window and never keeps the program running on its own.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose);

    m_browser = browsers.createBrowser(this);
    m_browser->setTakesFocusOnLoad(false);
    m_browser->widget()->setAccessibleName(QStringLiteral("跟随预览页面"));

    m_pause = new QCheckBox(QStringLiteral("暂停刷新"), this);
    m_pause->setObjectName(QStringLiteral("暂停刷新1"));
    m_pause->setAccessibleName(QStringLiteral("暂停刷新"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("状态标签1"));
    // Read by its text, as the check report's summary is.
    m_status->setAccessibleDescription(QStringLiteral("跟随预览状态"));
    m_status->setWordWrap(true);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_pause);
    bottom->addWidget(m_status, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_browser->widget(), 1);
    layout->addLayout(bottom);

    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(PauseMs);
    connect(&m_typingPause, &QTimer::timeout, this, &FollowPreviewWindow::refresh);
    connect(&m_editor, &platform::ScintillaEditor::textEdited, this,
            &FollowPreviewWindow::textChanged);
    connect(m_pause, &QCheckBox::toggled, this, &FollowPreviewWindow::setPaused);

    m_browser->setNewWindowHandler([this](const QUrl &address) { openInUserBrowser(address); });
    m_browser->setRendererEndedHandler(
        [this](platform::RendererEnd how) { showRendererEnded(how); });
}

FollowPreviewWindow::~FollowPreviewWindow()
{
    // The browser goes first, while this window is whole: a page on its way reports nothing.
    m_browser->setNewWindowHandler({});
    m_browser->setRendererEndedHandler({});
    delete m_browser->widget();
}

void FollowPreviewWindow::showBeside(QWidget &mainWindow)
{
    // As tall as the main window, or taller; its kept place and size, once it has one.
    resize(DefaultSize.width(), qMax(DefaultSize.height(), mainWindow.frameGeometry().height()));
    ToolWindows::of(mainWindow).add(*this, QStringLiteral("followPreview"));
    m_handBack.arm();
    show();
    refresh();
}

void FollowPreviewWindow::changeEvent(QEvent *e)
{
    m_handBack.changed(*e);
    QWidget::changeEvent(e);
}

void FollowPreviewWindow::textChanged()
{
    m_outOfDate = true;
    if (m_pause->isChecked()) {
        showStatus(QStringLiteral("已暂停刷新，页面不是最新的。"), false);
        return;
    }
    // Each change starts the pause again: the page follows when typing rests.
    m_typingPause.start();
}

void FollowPreviewWindow::refresh()
{
    if (m_busy) {
        // One more page once this one is shown, however many changes come meanwhile.
        m_changedMeanwhile = true;
        return;
    }
    m_outOfDate = false;
    const platform::Result<QByteArray> page = BuildFollowPage(m_editor);
    if (!page) {
        showStatus(page.error().message.simplified(), true);
        emit refreshed();
        return;
    }
    const QString path = followPagePath(m_workFolder);
    if (path.isEmpty()) {
        showStatus(QStringLiteral("工作文件夹已不存在，页面无法更新。"), true);
        emit refreshed();
        return;
    }
    m_busy = true;
    ++m_refreshes;
    m_handBack.arm();
    m_browser->showPageInPlace(path, *page,
                               [this](platform::InPlaceOutcome outcome) { refreshDone(outcome); });
}

void FollowPreviewWindow::refreshDone(platform::InPlaceOutcome outcome)
{
    m_busy = false;
    if (outcome == platform::InPlaceOutcome::Failed)
        showStatus(QStringLiteral("页面未能显示，下次刷新时再试。"), true);
    else if (outcome == platform::InPlaceOutcome::TimedOut)
        showStatus(QStringLiteral("页面%1秒内没有响应（脚本不停运行或对话框未关闭），已停止该页面；"
                                  "下次刷新时会重新显示。")
                       .arg(platform::InPlaceTimeLimitMs / 1000),
                   true);
    else if (m_pause->isChecked() && m_outOfDate)
        showStatus(QStringLiteral("已暂停刷新，页面不是最新的。"), false);
    else
        showStatus(QString(), false);
    emit refreshed();
    if (m_changedMeanwhile) {
        m_changedMeanwhile = false;
        if (!m_pause->isChecked())
            refresh();
    }
}

void FollowPreviewWindow::setPaused(bool paused)
{
    if (paused) {
        m_typingPause.stop();
        showStatus(m_outOfDate ? QStringLiteral("已暂停刷新，页面不是最新的。")
                               : QStringLiteral("已暂停刷新。"),
                   false);
        return;
    }
    showStatus(QString(), false);
    refresh();
}

void FollowPreviewWindow::openInUserBrowser(const QUrl &address)
{
    openWebAddressInUserBrowser(m_opener, address);
}

void FollowPreviewWindow::showRendererEnded(platform::RendererEnd how)
{
    showStatus(rendererEndedNote(how, QStringLiteral("下次刷新时会重新显示。")), true);
}

void FollowPreviewWindow::showStatus(const QString &text, bool trouble)
{
    m_status->setText(text);
    m_status->setStyleSheet(trouble ? troubleStyle() : QString());
}

FollowPreview::FollowPreview(QWidget &mainWindow, platform::ScintillaEditor &editor,
                             const WorkFolder &workFolder, platform::MessageBoxes &messageBoxes,
                             platform::ShellOpener &opener)
    : m_mainWindow(mainWindow), m_editor(editor), m_workFolder(workFolder),
      m_messageBoxes(messageBoxes), m_opener(opener)
{
    // F12 is the main window's command (ui/design/Commands.h).
}

FollowPreview::~FollowPreview()
{
    close();
    // At once, not later: the window reads the editor, which goes with the main window.
    delete m_window;
}

void FollowPreview::toggle()
{
    if (isOpen())
        close();
    else
        open();
}

void FollowPreview::open()
{
    if (isOpen())
        return;
    QString why;
    platform::BrowserFactory *browsers = platform::loadBrowserModule(&why);
    if (!browsers) {
        m_messageBoxes.showError(
            caption(),
            QStringLiteral("无法载入跟随预览的浏览器模块，预览窗口不能打开。\n\n%1").arg(why));
        return;
    }
    m_window = new FollowPreviewWindow(*browsers, m_editor, m_workFolder, m_opener);
    emit windowOpened(*m_window);
    m_window->showBeside(m_mainWindow);
}

void FollowPreview::close()
{
    if (m_window)
        m_window->close();
}
