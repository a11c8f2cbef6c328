#include "PreviewFlow.h"

#include "Capture.h"
#include "Page.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxes.h"
#include "platform/TextSlot.h"

#include <QCoreApplication>
#include <QDir>

QString PreviewFilePath()
{
    return platform::currentDirectory() + QDir::separator() + QStringLiteral("temp.htm");
}

void RunPreview(platform::ScintillaEditor &editor, platform::TextSlot &parking,
                platform::MessageBoxes *messageBoxes,
                const std::function<void()> &showPreviewWindow)
{
    CaptureEditorText(editor, parking);
    const QString path = PreviewFilePath();
    const QByteArray page = BuildPage(parking.text(), PageVariant::Preview);
    const platform::WriteResult written = platform::writeFileAtomically(path, page);
    if (!written.ok) {
        if (messageBoxes)
            messageBoxes->showError(
                QCoreApplication::translate("PreviewFlow", "实时预览"),
                QCoreApplication::translate("PreviewFlow", "无法写入预览文件：\n%1\n\n%2")
                    .arg(path, written.error));
        return;
    }
    showPreviewWindow();
}
