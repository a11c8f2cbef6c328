#pragma once

#include "Result.h"

#include <QByteArray>

namespace platform {

// The clipboard's text as 8-bit text, up to its first NUL; empty when it holds no text.
// Fails when the text could not be converted (see toEightBit).
Result<QByteArray> readClipboardText();

bool clipboardHasText();

} // namespace platform
