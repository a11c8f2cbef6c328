#pragma once

#include <QByteArray>

// The snippets of the insert dialogs, formed from the dialogs' fields. Every input and result
// is 8-bit (GBK) text; inputs go in exactly as given, with nothing escaped, trimmed or
// checked, since composing raw HTML is the point.

QByteArray BuildImageSnippet(const QByteArray &address, const QByteArray &border);
// colourValue is 0x00BBGGRR; the highest byte is ignored.
QByteArray BuildLinkSnippet(const QByteArray &address, const QByteArray &size, unsigned colourValue,
                            const QByteArray &text);
QByteArray BuildTextSnippet(const QByteArray &text);
QByteArray BuildFlashSnippet(const QByteArray &width, const QByteArray &height,
                             const QByteArray &address, bool transparent);
QByteArray BuildMusicSnippet(const QByteArray &address);
QByteArray BuildEmbedPageSnippet(const QByteArray &address, const QByteArray &width,
                                 const QByteArray &height);

// "#RRGGBB" in upper-case hexadecimal from a 0x00BBGGRR value; always 7 bytes.
QByteArray ColourToHtmlHex(unsigned colourValue);
