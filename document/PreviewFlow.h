#pragma once

#include <QString>

#include <functional>

class PreviewFile;
class WorkFolder;

namespace platform {
class CapturedTextBox;
class MessageBoxes;
class ScintillaEditor;
} // namespace platform

// Where the preview page goes first: the work folder, this platform's separator, temp.htm.
// Formed anew at each use, so a save that moves the work folder moves the preview. Empty when
// the work folder is gone (it was deleted).
QString PreviewFilePath(const WorkFolder &workFolder);

// The click of 实时预览1: captures the editor's text, wraps it as a preview page and writes
// it (see PreviewFile::write: temp.htm in the work folder, another name beside a temp.htm
// that is not ours, a private folder when the work folder cannot take it), then runs
// `showPreviewWindow` with that file, which returns once the window has closed. When the text
// cannot be converted or no file can be written anywhere the user is told why and no window
// opens, since it would show a stale page or an error page.
void runPreview(platform::ScintillaEditor &editor, platform::CapturedTextBox &box,
                platform::MessageBoxes &messageBoxes, const WorkFolder &workFolder,
                const std::function<void(PreviewFile &)> &showPreviewWindow);
