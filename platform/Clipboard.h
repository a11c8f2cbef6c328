#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

namespace platform {

// The clipboard's text as 8-bit text, up to its first NUL; empty when it holds no text.
// Fails when the text could not be converted (see toEightBit).
Result<QByteArray> readClipboardText();

bool clipboardHasText();

// Puts Unicode text on the clipboard, as other programs on the desktop read it.
void writeClipboardText(const QString &text);

} // namespace platform
