#pragma once

#include <QByteArray>

namespace platform {

// The clipboard's text as 8-bit text, up to its first NUL; empty when it holds no text.
QByteArray readClipboardText();

bool clipboardHasText();

} // namespace platform
