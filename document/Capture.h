#pragma once

#include "platform/Result.h"

#include <QByteArray>

namespace platform {
class CapturedTextBox;
class ScintillaEditor;
} // namespace platform

// Takes the editor's whole text through the clipboard, as the user's own select-all and
// copy would, keeps it in `box` and returns it. Leaves the whole text selected with the
// caret at the start and the clipboard holding the text; an empty editor leaves the
// clipboard alone and captures the empty text. Fails, with captureFailedMessage(), when the
// clipboard's text could not be converted to 8-bit text; `box` then keeps what it had.
platform::Result<QByteArray> CaptureEditorText(platform::ScintillaEditor &editor,
                                               platform::CapturedTextBox &box);

// What a failed capture tells the user.
QString captureFailedMessage();
