#pragma once

#include "platform/SaveFileDialog.h"

class QWidget;
class WorkFolder;

namespace platform {
class CapturedTextBox;
class MessageBoxes;
class ScintillaEditor;
} // namespace platform

// The click handler of 保存文本1 together with the settings of 保存通用对话框1, which live
// as long as the window: the last confirmed path is where the next save starts. The dialog
// opens in the work folder, and a successful save moves the work folder to the file's folder.
class SaveFlow
{
public:
    static const QString FileTypes; // "文本文件|*.txt|网页文件|*.html;*.htm|所有文件|*.*"

    SaveFlow(platform::ScintillaEditor &editor, platform::CapturedTextBox &box,
             platform::SaveFileDialog &dialog, platform::MessageBoxes &messageBoxes,
             WorkFolder &workFolder, QWidget *owner);

    // Captures the editor's text, asks for a path and writes the text there as a page.
    // A failed capture or write is reported to the user; a successful save shows nothing.
    // True when the text was written.
    bool save();

    // The path the next save dialog starts at, as after a save there.
    void setFileName(const QString &path) { m_dialogSettings.fileName = path; }
    // The path of the last save, or the one setFileName() gave.
    QString fileName() const { return m_dialogSettings.fileName; }

private:
    platform::ScintillaEditor &m_editor;
    platform::CapturedTextBox &m_box;
    platform::SaveFileDialog &m_dialog;
    platform::MessageBoxes &m_messageBoxes;
    WorkFolder &m_workFolder;
    QWidget *m_owner;
    platform::SaveDialogSettings m_dialogSettings;
};
