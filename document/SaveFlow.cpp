#include "SaveFlow.h"

#include "Capture.h"
#include "Page.h"
#include "WorkFolder.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxes.h"

#include <QDir>
#include <QFileInfo>

const QString SaveFlow::FileTypes =
    QStringLiteral("文本文件|*.txt|网页文件|*.html;*.htm|所有文件|*.*");

SaveFlow::SaveFlow(platform::ScintillaEditor &editor, platform::CapturedTextBox &box,
                   platform::SaveFileDialog &dialog, platform::MessageBoxes &messageBoxes,
                   WorkFolder &workFolder, QWidget *owner)
    : m_editor(editor), m_box(box), m_dialog(dialog), m_messageBoxes(messageBoxes),
      m_workFolder(workFolder), m_owner(owner)
{
    // The design values of 保存通用对话框1: no title, the first type preselected, replacing
    // needs confirmation, the folder must exist, ".txt" completes a bare name.
    m_dialogSettings.defaultExtension = QStringLiteral(".txt");
    m_dialogSettings.filter = FileTypes;
}

bool SaveFlow::save()
{
    const QString caption = QStringLiteral("保存文本");
    // Captured before the dialog opens; the selection and the clipboard stay on cancel.
    const platform::Result<QByteArray> text = CaptureEditorText(m_editor, m_box);
    if (!text) {
        m_messageBoxes.showError(caption, text.error().message);
        return false;
    }

    m_dialogSettings.initialDirectory = m_workFolder.path();
    if (!m_dialog.open(m_dialogSettings, m_owner))
        return false;

    const QString path = m_dialogSettings.fileName;
    const platform::Result<void> result =
        platform::writeFileAtomically(path, BuildPage(*text, PageVariant::Save));
    if (!result) {
        // The work folder stays: a folder that took no file would take no preview page either.
        m_messageBoxes.showError(caption,
                                 QStringLiteral("无法保存文件：\n%1\n\n%2\n\n代码仍在编辑框中。")
                                     .arg(QDir::toNativeSeparators(path), result.error().message));
        return false;
    }
    // Later saves and previews start in the folder of the saved file.
    m_workFolder.moveTo(QFileInfo(path).absolutePath());
    return true;
}
