#include "OpenPage.h"

#include "Page.h"
#include "platform/EightBitText.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QStringDecoder>

#include <cctype>
#include <initializer_list>

namespace {

const char *const Replacement = "replacement";
const char *const UserDefined = "x-user-defined";

// The Encoding Standard's labels, as browsers read them, by the encoding each names (the
// name as the converter knows it). Any other label is ignored by browsers, so here too.
struct EncodingLabels
{
    const char *encoding;
    std::initializer_list<const char *> labels;
};

const EncodingLabels browserEncodings[] = {
    {"UTF-8",
     {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"}},
    {"IBM866", {"866", "cp866", "csibm866", "ibm866"}},
    {"ISO-8859-2",
     {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2",
      "iso_8859-2:1987", "l2", "latin2"}},
    {"ISO-8859-3",
     {"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593", "iso_8859-3",
      "iso_8859-3:1988", "l3", "latin3"}},
    {"ISO-8859-4",
     {"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4",
      "iso_8859-4:1988", "l4", "latin4"}},
    {"ISO-8859-5",
     {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595",
      "iso_8859-5", "iso_8859-5:1988"}},
    {"ISO-8859-6",
     {"arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic", "ecma-114",
      "iso-8859-6", "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127", "iso8859-6", "iso88596",
      "iso_8859-6", "iso_8859-6:1987"}},
    {"ISO-8859-7",
     {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126",
      "iso8859-7", "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"}},
    {"ISO-8859-8",
     {"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138",
      "iso8859-8", "iso88598", "iso_8859-8", "iso_8859-8:1988", "visual"}},
    // The same characters as ISO-8859-8; only the direction of display differs.
    {"ISO-8859-8", {"csiso88598i", "iso-8859-8-i", "logical"}},
    {"ISO-8859-10",
     {"csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6"}},
    {"ISO-8859-13", {"iso-8859-13", "iso8859-13", "iso885913"}},
    {"ISO-8859-14", {"iso-8859-14", "iso8859-14", "iso885914"}},
    {"ISO-8859-15", {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"}},
    {"ISO-8859-16", {"iso-8859-16"}},
    {"KOI8-R", {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}},
    {"KOI8-U", {"koi8-ru", "koi8-u"}},
    {"macintosh", {"csmacintosh", "mac", "macintosh", "x-mac-roman"}},
    {"windows-874",
     {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
    {"windows-1250", {"cp1250", "windows-1250", "x-cp1250"}},
    {"windows-1251", {"cp1251", "windows-1251", "x-cp1251"}},
    // Latin-1 and ASCII labels too: browsers read them all as windows-1252.
    {"windows-1252",
     {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1",
      "iso-ir-100", "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1",
      "us-ascii", "windows-1252", "x-cp1252"}},
    {"windows-1253", {"cp1253", "windows-1253", "x-cp1253"}},
    {"windows-1254",
     {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9",
      "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"}},
    {"windows-1255", {"cp1255", "windows-1255", "x-cp1255"}},
    {"windows-1256", {"cp1256", "windows-1256", "x-cp1256"}},
    {"windows-1257", {"cp1257", "windows-1257", "x-cp1257"}},
    {"windows-1258", {"cp1258", "windows-1258", "x-cp1258"}},
    {"x-mac-cyrillic", {"x-mac-cyrillic", "x-mac-ukrainian"}},
    {"GBK",
     {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk",
      "iso-ir-58", "x-gbk"}},
    {"GB18030", {"gb18030"}},
    {"Big5-HKSCS", {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
    {"EUC-JP", {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
    {"ISO-2022-JP", {"csiso2022jp", "iso-2022-jp"}},
    {"Shift_JIS",
     {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j",
      "x-sjis"}},
    {"windows-949",
     {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987",
      "ks_c_5601-1989", "ksc5601", "ksc_5601", "windows-949"}},
    // Encodings that hid markup from filters (as UTF-7 does): browsers show nothing of them.
    {Replacement,
     {"csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext", "iso-2022-kr", "replacement"}},
    // A declared UTF-16 cannot be true of bytes in which the declaration reads as ASCII:
    // browsers read them as UTF-8.
    {"UTF-8",
     {"unicodefffe", "utf-16be", "csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff",
      "utf-16", "utf-16le"}},
    {UserDefined, {"x-user-defined"}},
};

// The encoding browsers read for a label, or null for a label they ignore.
const char *browserEncodingOf(const QByteArray &label)
{
    for (const EncodingLabels &e : browserEncodings)
        for (const char *known : e.labels)
            if (label == known)
                return e.encoding;
    return nullptr;
}

// The charset a page or a style sheet declares in its first 1024 bytes (where browsers look
// for it), in lower case; empty when there is none.
QByteArray declaredCharset(const QByteArray &bytes)
{
    const QByteArray head = bytes.left(1024).toLower();
    for (qsizetype at = head.indexOf("charset"); at >= 0; at = head.indexOf("charset", at + 1)) {
        qsizetype i = at + 7;
        while (i < head.size() && (head[i] == ' ' || head[i] == '\t'))
            ++i;
        if (i >= head.size() || head[i] != '=')
            continue;
        ++i;
        while (i < head.size() &&
               (head[i] == ' ' || head[i] == '\t' || head[i] == '"' || head[i] == '\''))
            ++i;
        const qsizetype start = i;
        while (i < head.size() &&
               (std::isalnum(static_cast<unsigned char>(head[i])) || head[i] == '-' ||
                head[i] == '_' || head[i] == '.' || head[i] == ':'))
            ++i;
        if (i > start)
            return head.mid(start, i - start);
    }
    return {};
}

// The places where a decoder put a replacement character for bytes it could not decode: the
// replacement characters in the text, less those the bytes spelled out themselves.
qsizetype replacedPlaces(const QString &text, const QByteArray &bytes, QStringEncoder encoder)
{
    const qsizetype replaced = text.count(QChar::ReplacementCharacter);
    if (replaced == 0)
        return 0;
    const QByteArray spelled = encoder.encode(QString(QChar::ReplacementCharacter));
    const qsizetype genuine = encoder.hasError() || spelled.isEmpty() ? 0 : bytes.count(spelled);
    return qMax<qsizetype>(0, replaced - genuine);
}

platform::Result<DecodedText> decodeGbk(const QByteArray &bytes)
{
    DecodedText decoded;
    const platform::Result<QString> text = platform::fromEightBit(bytes, &decoded.undecodable);
    if (!text)
        return text.error();
    decoded.text = *text;
    decoded.encoding = QStringLiteral("GBK");
    return decoded;
}

DecodedText decodeWith(const QByteArray &bytes, QStringConverter::Encoding encoding)
{
    DecodedText decoded;
    // Stateless: a sequence cut off at the end counts as undecodable instead of vanishing.
    decoded.text = QStringDecoder(encoding, QStringDecoder::Flag::Stateless).decode(bytes);
    decoded.undecodable = replacedPlaces(decoded.text, bytes, QStringEncoder(encoding));
    decoded.encoding = QString::fromLatin1(QStringConverter::nameForEncoding(encoding));
    return decoded;
}

// x-user-defined: ASCII as ASCII, every other byte to a private-use character of its own.
DecodedText decodeUserDefined(const QByteArray &bytes)
{
    DecodedText decoded;
    decoded.text.reserve(bytes.size());
    for (const char c : bytes) {
        const uchar b = uchar(c);
        decoded.text += b < 0x80 ? QChar(b) : QChar(0xF780 + b - 0x80);
    }
    decoded.encoding = QStringLiteral("x-user-defined");
    return decoded;
}

// Decodes by an encoding browsers read a label as (GBK aside: decodeText reads GBK itself,
// since that conversion can fail); false for one this cannot decode by.
bool decodeDeclared(const QByteArray &bytes, const char *encoding, DecodedText *decoded)
{
    if (!encoding || encoding == Replacement)
        return false;
    if (encoding == UserDefined) {
        *decoded = decodeUserDefined(bytes);
        return true;
    }
    if (qstrcmp(encoding, "UTF-8") == 0) {
        *decoded = decodeWith(bytes, QStringConverter::Utf8);
        return true;
    }
    // gb18030 included: its four-byte characters are lost when read as GBK.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return false;
    decoded->text = decoder.decode(bytes);
    decoded->undecodable = replacedPlaces(decoded->text, bytes, QStringEncoder(encoding));
    decoded->encoding = QString::fromLatin1(encoding);
    return true;
}

} // namespace

QByteArray ownPageFragment(const QByteArray &bytes)
{
    // The saved variant only: the preview's header is the same with one line break more, so
    // a saved fragment that starts with a line break would lose it if that were tried too.
    const QByteArray header = pageHeader(PageVariant::Save);
    const QByteArray footer = pageFooter();
    if (bytes.size() < header.size() + footer.size() || !bytes.startsWith(header) ||
        !bytes.endsWith(footer))
        return {};
    // Not null even when empty: the empty fragment is a fragment too.
    return QByteArray(bytes.constData() + header.size(),
                      bytes.size() - header.size() - footer.size());
}

platform::Result<DecodedText> decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeWith(bytes.mid(3), QStringConverter::Utf8);
    if (bytes.startsWith("\xFF\xFE"))
        return decodeWith(bytes.mid(2), QStringConverter::Utf16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return decodeWith(bytes.mid(2), QStringConverter::Utf16BE);
    DecodedText decoded;
    const QByteArray charset = declaredCharset(bytes);
    const char *encoding = charset.isEmpty() ? nullptr : browserEncodingOf(charset);
    if (encoding && qstrcmp(encoding, "GBK") == 0)
        return decodeGbk(bytes);
    if (decodeDeclared(bytes, encoding, &decoded))
        return decoded;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    decoded.text = utf8.decode(bytes);
    if (utf8.hasError()) {
        const platform::Result<DecodedText> gbk = decodeGbk(bytes);
        if (!gbk)
            return gbk;
        decoded = *gbk;
    } else {
        decoded.encoding = QStringLiteral("UTF-8");
    }
    // A label browsers do not read by is ignored, as they ignore it; the member is asked,
    // since the file's maker meant something else.
    if (!charset.isEmpty())
        decoded.ignoredCharset = QString::fromLatin1(charset);
    return decoded;
}

platform::Result<DecodedText> openedText(const QByteArray &bytes)
{
    const QByteArray fragment = ownPageFragment(bytes);
    if (!fragment.isNull())
        return decodeGbk(fragment);
    return decodeText(bytes);
}

QString undecodableQuestion(const QString &path, const DecodedText &text)
{
    QString question = QStringLiteral("文件：\n%1\n\n").arg(QDir::toNativeSeparators(path));
    if (!text.ignoredCharset.isEmpty())
        question += QStringLiteral("文件声明的编码“%1”浏览器不认（或这里无法按它读取），"
                                   "已改按 %2 编码读取，内容可能不对。")
                        .arg(text.ignoredCharset, text.encoding);
    if (text.undecodable > 0)
        question += QStringLiteral("按 %1 编码读取时有 %2 处无法解码，这些地方将显示为"
                                   "替换字符“\uFFFD”。保存后原来的字节就找不回来了。")
                        .arg(text.encoding)
                        .arg(text.undecodable);
    return question + QStringLiteral("\n\n仍要打开吗？");
}

bool isEditableText(const QString &text)
{
    return !text.contains(QChar(0));
}

platform::Result<DecodedText> openTextFile(const QString &path)
{
    using Kind = platform::Error::Kind;
    const QString name = QDir::toNativeSeparators(path);
    const platform::Result<QByteArray> read = platform::readFile(path, MaxOpenFileSize);
    if (!read) {
        const platform::Error &e = read.error();
        switch (e.kind) {
        case Kind::Missing:
            return platform::failure(QStringLiteral("找不到文件：\n%1").arg(name), e.kind);
        case Kind::NotAFile:
            return platform::failure(QStringLiteral("无法打开：\n%1\n\n%2").arg(name, e.message),
                                     e.kind);
        case Kind::TooLarge:
            return platform::failure(
                QStringLiteral("无法打开文件：\n%1\n\n%2").arg(name, e.message), e.kind);
        default:
            return platform::failure(
                QStringLiteral("无法读取文件：\n%1\n\n%2").arg(name, e.message), e.kind);
        }
    }
    const platform::Result<DecodedText> opened = openedText(*read);
    if (!opened)
        return platform::failure(
            QStringLiteral("无法打开文件：\n%1\n\n%2").arg(name, opened.error().message),
            opened.error().kind);
    const DecodedText &text = *opened;
    if (!isEditableText(text.text))
        return platform::failure(
            QStringLiteral("无法打开文件：\n%1\n\n这不是文本文件：其中含有空字节。").arg(name));
    return text;
}
