#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

// Opening a file in the editor: which of its bytes the editor shows, and as which characters.

// The open dialog's file types: the saved pages first, so that they show at once.
inline const QString OpenFileTypes =
    QStringLiteral("网页文件|*.htm;*.html|文本文件|*.txt|所有文件|*.*");

// Larger files are refused: no post is that long, and the editor would crawl.
constexpr qint64 MaxOpenFileSize = 64 * 1024 * 1024;

// The bytes between header and footer when `bytes` is a page this program saved, so that
// save, open, save gives the same file; a null array when it is not.
QByteArray ownPageFragment(const QByteArray &bytes);

// Text decoded from bytes, and how many places in the bytes did not decode: each became a
// replacement character, and saving would not give the original bytes back.
struct DecodedText
{
    QString text;
    qsizetype undecodable = 0;
    QString encoding; // the encoding the bytes were read in, as the user knows it: "GBK", ...
    // The charset the text declares when browsers ignore it (utf-7, utf-32, ibm037, ...), so
    // that it was read as if undeclared.
    QString ignoredCharset;
    // Whether to ask before the text replaces the editor's.
    bool isDoubtful() const { return undecodable > 0 || !ignoredCharset.isEmpty(); }
};

// Decodes a text file as browsers do: a byte-order mark (UTF-8, UTF-16) decides; else the
// charset the text declares near its start when it is one of the labels browsers read (the
// Encoding Standard's: gb2312 and gbk as GBK, iso-8859-1 as windows-1252, a declared UTF-16
// as UTF-8, since bytes that carry a declaration readable as ASCII are not UTF-16); else
// UTF-8 when the bytes are valid UTF-8; else GBK. Another label (utf-7, utf-32, ibm037) or
// one of the encodings browsers refuse to show (hz-gb-2312, iso-2022-kr, ...) is ignored and
// named in `ignoredCharset`. Fails only when GBK cannot be converted (see
// platform::fromEightBit).
platform::Result<DecodedText> decodeText(const QByteArray &bytes);

// The editor's text for a file's bytes: the fragment of a page of this program's (in GBK, as
// the page declares), or else the whole file decoded.
platform::Result<DecodedText> openedText(const QByteArray &bytes);

// Whether decoded text may go into the editor: text, not a binary file (it holds no NUL).
bool isEditableText(const QString &text);

// Reads a file for the editor. A file that is missing, is no regular file, cannot be read,
// is larger than MaxOpenFileSize or is not text (holds a NUL) fails with a message naming it.
// A file that opens with undecodable places says how many in `undecodable`, for the opener to
// ask about before the text replaces the editor's.
platform::Result<DecodedText> openTextFile(const QString &path);

// What the opener asks before using a doubtful text: undecodable places, an ignored charset.
QString undecodableQuestion(const QString &path, const DecodedText &text);
