#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The program's 8-bit text is GBK exactly as code page 936 has it. Characters GBK cannot
// hold become HTML decimal character references ("😀" -> "&#128512;"), so nothing the user
// typed is lost on the way to a page file.
//
// Conversion fails only when ICU cannot open its GBK converter (its data is missing) or runs
// out of memory; then the result is null and `ok`, when given, is set to false, so that no
// caller mistakes a failure for empty text.
QByteArray toEightBit(const QString &text, bool *ok = nullptr);

// Decodes GBK bytes; byte sequences that are not valid GBK become U+FFFD. Fails as above.
QString fromEightBit(const QByteArray &bytes, bool *ok = nullptr);

// Names the ICU converter used from now on; tests name one ICU lacks to make conversion
// fail. An empty name restores GBK.
void setEightBitConverterName(const QByteArray &icuName);

} // namespace platform
