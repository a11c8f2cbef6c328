#pragma once

#include <QByteArray>

namespace platform {
class ScintillaEditor;
class TextSlot;
} // namespace platform

// Takes the editor's whole text through the clipboard, as the user's own select-all and
// copy would, parks it in `parking` and returns it. Leaves the whole text selected with the
// caret at the start and the clipboard holding the text; an empty editor leaves the
// clipboard alone and captures the empty text.
QByteArray CaptureEditorText(platform::ScintillaEditor &editor, platform::TextSlot &parking);
