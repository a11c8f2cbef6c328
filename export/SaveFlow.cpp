#include "SaveFlow.h"

#include "Capture.h"
#include "Page.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxes.h"
#include "platform/TextSlot.h"

#include <QDir>
#include <QFileInfo>

const QString SaveFlow::FileTypes =
    QStringLiteral("文本文件|*.txt|网页文件|*.html;*.htm|所有文件|*.*");

SaveFlow::SaveFlow(platform::ScintillaEditor &editor, platform::TextSlot &parking,
                   platform::SaveFileDialog *dialog, platform::MessageBoxes *messageBoxes,
                   QWidget *owner)
    : m_editor(editor), m_parking(parking), m_dialog(dialog), m_messageBoxes(messageBoxes),
      m_owner(owner)
{
    // The design values of 保存通用对话框1: no title, the first type preselected, replacing
    // needs confirmation, the folder must exist.
    m_dialogSettings.defaultExtension = QStringLiteral(".txt");
}

void SaveFlow::save()
{
    // Captured before the dialog opens; the selection and the clipboard stay on cancel.
    CaptureEditorText(m_editor, m_parking);

    m_dialogSettings.initialDirectory = platform::currentDirectory();
    m_dialogSettings.defaultExtension = QStringLiteral(".txt");
    m_dialogSettings.filter = FileTypes;
    if (!m_dialog || !m_dialog->open(m_dialogSettings, m_owner))
        return;

    const QString path = m_dialogSettings.fileName;
    // The dialog leaves the process in the chosen folder; later saves and previews start
    // there.
    platform::setCurrentDirectory(QFileInfo(path).absolutePath());

    const QByteArray page = BuildPage(m_parking.text(), PageVariant::Save);
    const platform::WriteResult result = platform::writeFileAtomically(path, page);
    if (!result.ok && m_messageBoxes) {
        m_messageBoxes->showError(QStringLiteral("保存文本"),
                                  QStringLiteral("无法保存文件：\n%1\n\n%2\n\n代码仍在编辑框中。")
                                      .arg(QDir::toNativeSeparators(path), result.error));
    }
}
