#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The program's 8-bit text is GBK exactly as code page 936 has it. Characters GBK cannot
// hold become HTML decimal character references ("😀" -> "&#128512;"), so nothing the user
// typed is lost on the way to a page file.
QByteArray toEightBit(const QString &text);

// Decodes GBK bytes; byte sequences that are not valid GBK become U+FFFD.
QString fromEightBit(const QByteArray &bytes);

} // namespace platform
