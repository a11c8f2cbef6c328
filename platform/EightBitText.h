#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

namespace platform {

// The program's 8-bit text is GBK exactly as code page 936 has it. Characters GBK cannot
// hold become HTML decimal character references ("😀" -> "&#128512;"), so nothing the user
// typed is lost on the way to a page file.
//
// Conversion fails (Error::Kind::Unconvertible) only when ICU cannot open its GBK converter
// (its data is missing) or runs out of memory, so that no caller mistakes a failure for empty
// text.
Result<QByteArray> toEightBit(const QString &text);

// Decodes GBK bytes; byte sequences that are not valid GBK become a replacement character,
// and `undecodable`, when given, counts them. Fails as above.
Result<QString> fromEightBit(const QByteArray &bytes, qsizetype *undecodable = nullptr);

// Names the ICU converter used from now on; tests name one ICU lacks to make conversion
// fail. An empty name restores GBK.
void setEightBitConverterName(const QByteArray &icuName);

} // namespace platform
