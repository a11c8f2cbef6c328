#pragma once

#include <QByteArray>

namespace platform {

// The clipboard's text as 8-bit text, up to its first NUL; empty when it holds no text.
// `ok` is set to false when the text could not be converted (see toEightBit).
QByteArray readClipboardText(bool *ok = nullptr);

bool clipboardHasText();

} // namespace platform
