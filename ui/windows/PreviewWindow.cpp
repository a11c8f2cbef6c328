#include "PreviewWindow.h"

#include "PreviewNotes.h"
#include "PreviewWindowDesign.h"
#include "document/PreviewFile.h"
#include "platform/BrowserModule.h"
#include "platform/MessageBoxes.h"
#include "platform/ShellOpener.h"
#include "ui/design/ControlFactory.h"
#include "ui/windows/FreeDrag.h"
#include "ui/windows/PlayableFormatsCache.h"

#include <QAbstractButton>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

PreviewWindow::PreviewWindow(platform::BrowserFactory &browsers, PreviewFile &file,
                             platform::ShellOpener &opener, QWidget *parent)
    // A caption bar without system menu and without close, minimise or maximise box.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_file(file),
      m_opener(opener)
{
    const WindowDesign &design = previewWindowDesign();
    applyWindowDesign(this, design);
    m_controls = buildControls(this, design);
    new FreeDrag(this);

    // The browser fills its place in the design; focus given to the place goes to it.
    QWidget &place = m_controls.get<QWidget>("互联网浏览器1");
    m_browser = browsers.createBrowser(&place);
    auto *layout = new QVBoxLayout(&place);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser->widget());
    place.setFocusProxy(m_browser->widget());

    auto &closeButton = m_controls.get<QAbstractButton>("超级按钮1");
    connect(&closeButton, &QAbstractButton::clicked, this, &PreviewWindow::closeWithButton);
    closeButton.setFocus();

    m_controls.get<QLabel>("提示标签1").setWordWrap(true);
    if (m_file.inPrivateFolder())
        showNote(QStringLiteral("当前文件夹无法写入，预览页放在了临时文件夹中：页面里的相对地址"
                                "（如旁边的图片）不会显示。"),
                 false);
    m_browser->setNewWindowHandler([this](const QUrl &address) { openInUserBrowser(address); });
    m_browser->setRendererEndedHandler(
        [this](platform::RendererEnd how) { showRendererEnded(how); });

    // The creation handler.
    m_browser->navigateToLocalFile(m_file.path());
    // The browser is up now anyway: the code checker learns which media it plays.
    askPlayableFormats(*m_browser);
}

PreviewWindow::~PreviewWindow()
{
    // The browser goes with the window's children, after this window's own members; nothing
    // it reports on its way out may reach them.
    m_browser->setNewWindowHandler({});
    m_browser->setRendererEndedHandler({});
}

void PreviewWindow::closeWithButton()
{
    m_file.remove();
    // Posted, so the window closes after this handler has returned.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void PreviewWindow::openInUserBrowser(const QUrl &address)
{
    openWebAddressInUserBrowser(m_opener, address);
}

void PreviewWindow::showRendererEnded(platform::RendererEnd how)
{
    showNote(rendererEndedNote(how, QStringLiteral("请点“关闭窗口”，然后重新预览。")), true);
}

void PreviewWindow::showNote(const QString &text, bool trouble)
{
    auto &note = m_controls.get<QLabel>("提示标签1");
    note.setText(text);
    note.setStyleSheet(trouble ? troubleStyle() : QString());
    note.setVisible(true);
}

void showPreviewWindow(PreviewFile &file, platform::MessageBoxes &messageBoxes,
                       platform::ShellOpener &opener, QWidget *parent)
{
    QString why;
    platform::BrowserFactory *browsers = platform::loadBrowserModule(&why);
    if (!browsers) {
        messageBoxes.showError(
            QStringLiteral("实时预览"),
            QStringLiteral("无法载入实时预览的浏览器模块，预览窗口不能打开。\n\n%1").arg(why));
        return;
    }
    // Its parent keeps it above the main window and out of the taskbar.
    PreviewWindow window(*browsers, file, opener, parent);
    window.exec();
}
