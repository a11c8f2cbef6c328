#include "PreviewWindow.h"

#include "PreviewWindowDesign.h"
#include "export/PreviewFlow.h"
#include "platform/BrowserModule.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxes.h"
#include "ui/widgets/FreeDrag.h"

#include <QAbstractButton>
#include <QVBoxLayout>

PreviewWindow::PreviewWindow(platform::BrowserFactory &browsers, QWidget *parent)
    // A caption bar without system menu and without close, minimise or maximise box.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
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

    // The creation handler.
    m_browser->navigateToLocalFile(PreviewFilePath());
}

void PreviewWindow::closeWithButton()
{
    platform::deleteFile(PreviewFilePath());
    // Posted, so the window closes after this handler has returned.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void showPreviewWindow(platform::MessageBoxes &messageBoxes, QWidget *parent)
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
    PreviewWindow window(*browsers, parent);
    window.exec();
}
