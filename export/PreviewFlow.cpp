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
    // A current directory that cannot be read (deleted while the program was in it) gives
    // no path: "/temp.htm" would be a file in the root of the file system, not the user's,
    // which a program run as root would write and delete.
    const QString folder = platform::currentDirectory();
    if (folder.isEmpty())
        return QString();
    return folder + QDir::separator() + QStringLiteral("temp.htm");
}

void RunPreview(platform::ScintillaEditor &editor, platform::TextSlot &parking,
                platform::MessageBoxes *messageBoxes,
                const std::function<void()> &showPreviewWindow)
{
    CaptureEditorText(editor, parking);
    const QString path = PreviewFilePath();
    if (path.isEmpty()) {
        if (messageBoxes)
            messageBoxes->showError(
                QCoreApplication::translate("PreviewFlow", "实时预览"),
                QCoreApplication::translate(
                    "PreviewFlow", "当前文件夹已不存在或无法读取，无法写入预览文件 temp.htm。"));
        return;
    }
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
