#include "PreviewFlow.h"

#include "Capture.h"
#include "Page.h"
#include "PreviewFile.h"
#include "WorkFolder.h"
#include "platform/MessageBoxes.h"

#include <QDir>

QString PreviewFilePath(const WorkFolder &workFolder)
{
    // A work folder that is gone (deleted while the program was in it) gives no path:
    // "/temp.htm" would be a file in the root of the file system, not the user's, which a
    // program run as root would write and delete.
    const QString folder = workFolder.path();
    if (folder.isEmpty())
        return QString();
    return folder + QDir::separator() + QStringLiteral("temp.htm");
}

void runPreview(platform::ScintillaEditor &editor, platform::CapturedTextBox &box,
                platform::MessageBoxes &messageBoxes, const WorkFolder &workFolder,
                const std::function<void(PreviewFile &)> &showPreviewWindow)
{
    const QString caption = QStringLiteral("实时预览");
    const platform::Result<QByteArray> text = CaptureEditorText(editor, box);
    if (!text) {
        messageBoxes.showError(caption, text.error().message);
        return;
    }
    platform::Result<PreviewFile> file =
        PreviewFile::write(workFolder.path(), BuildPage(*text, PageVariant::Preview));
    if (!file) {
        messageBoxes.showError(caption,
                               QStringLiteral("无法写入预览文件：\n%1\n\n%2")
                                   .arg(PreviewFilePath(workFolder), file.error().message));
        return;
    }
    showPreviewWindow(*file);
}
