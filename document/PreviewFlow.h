#pragma once

#include <QString>

#include <functional>

class PreviewFile;

namespace platform {
class CapturedTextBox;
class MessageBoxes;
class ScintillaEditor;
} // namespace platform

// Where the preview page goes first: the current directory, this platform's separator,
// temp.htm. Formed anew at each use, so a save that moves the current directory moves the
// preview. Empty when the current directory cannot be read (it was deleted).
QString PreviewFilePath();

// The click of 实时预览1: captures the editor's text, wraps it as a preview page and writes
// it (see PreviewFile::write: temp.htm in the current directory, another name beside a
// temp.htm that is not ours, a private folder when the current one cannot take it), then runs
// `showPreviewWindow` with that file, which returns once the window has closed. When the text
// cannot be converted or no file can be written anywhere the user is told why and no window
// opens, since it would show a stale page or an error page.
void runPreview(platform::ScintillaEditor &editor, platform::CapturedTextBox &box,
                platform::MessageBoxes &messageBoxes,
                const std::function<void(PreviewFile &)> &showPreviewWindow);
