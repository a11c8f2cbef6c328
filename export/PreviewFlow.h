#pragma once

#include <QString>

#include <functional>

namespace platform {
class CapturedTextBox;
class MessageBoxes;
class ScintillaEditor;
} // namespace platform

// Where the preview page lives: the current directory, this platform's separator, temp.htm.
// Formed anew at each use, so a save that moves the current directory moves the preview.
// Empty when the current directory cannot be read (it was deleted).
QString PreviewFilePath();

// The click of 实时预览1: captures the editor's text, wraps it as a preview page and writes
// it to PreviewFilePath, then runs `showPreviewWindow`, which returns once the window has
// closed. When the text cannot be converted or the page cannot be written (or the current
// directory is gone) the user is told why and no window opens, since it would show a stale
// page or an error page.
void RunPreview(platform::ScintillaEditor &editor, platform::CapturedTextBox &box,
                platform::MessageBoxes &messageBoxes,
                const std::function<void()> &showPreviewWindow);
