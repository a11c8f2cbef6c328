#include "PreviewWindow.h"

#include "Controls.h"
#include "FreeDrag.h"
#include "export/PreviewFlow.h"
#include "platform/BrowserModule.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxes.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

const WindowDesign &previewWindowDesign()
{
    // Focus places follow the list from its last row towards its first.
    static const WindowDesign design{
        "实时预览",
        QSize(494, 371),
        QSize(500, 400),
        {
            {"互联网浏览器1", ControlKind::WebBrowser, 6, 0, 481, 336, true, 2, nullptr, nullptr},
            {"超级按钮1", ControlKind::CaptionedPictureButton, 406, 340, 75, 28, true, 1,
             "关闭窗口", "关闭窗口"},
        },
    };
    return design;
}

PreviewWindow::PreviewWindow(platform::BrowserFactory &browsers, QWidget *parent)
    // A caption bar without system menu and without close, minimise or maximise box.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    const WindowDesign &design = previewWindowDesign();
    applyWindowDesign(this, design);
    m_controls = buildControls(this, design, createControl);
    new FreeDrag(this);

    // The browser fills its place in the design; focus given to the place goes to it.
    QWidget *place = control(QStringLiteral("互联网浏览器1"));
    m_browser = browsers.createBrowser(place);
    auto *layout = new QVBoxLayout(place);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser->widget());
    place->setFocusProxy(m_browser->widget());

    auto *closeButton = qobject_cast<QAbstractButton *>(control(QStringLiteral("超级按钮1")));
    Q_ASSERT(closeButton);
    connect(closeButton, &QAbstractButton::clicked, this, &PreviewWindow::closeWithButton);
    closeButton->setFocus();

    // The creation handler.
    m_browser->navigateToLocalFile(PreviewFilePath());
}

void PreviewWindow::closeWithButton()
{
    platform::deleteFile(PreviewFilePath());
    // Posted, so the window closes after this handler has returned.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void showPreviewWindow(platform::MessageBoxes *messageBoxes, QWidget *parent)
{
    QString why;
    platform::BrowserFactory *browsers = platform::loadBrowserModule(&why);
    if (!browsers) {
        if (messageBoxes)
            messageBoxes->showError(
                PreviewWindow::tr("实时预览"),
                PreviewWindow::tr("无法载入实时预览的浏览器模块，预览窗口不能打开。\n\n%1")
                    .arg(why));
        return;
    }
    // Its parent keeps it above the main window and out of the taskbar.
    PreviewWindow window(*browsers, parent);
    window.exec();
}
