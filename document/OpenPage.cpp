#include "OpenPage.h"

#include "Page.h"
#include "platform/EightBitText.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QStringDecoder>

#include <cctype>

namespace {

bool isGbkLabel(const QByteArray &label)
{
    // The labels browsers read with the GBK decoder.
    static const QByteArrayList labels{"gb2312",      "gbk",       "x-gbk",          "cp936",
                                       "windows-936", "csgb2312",  "chinese",        "gb_2312",
                                       "gb_2312-80",  "iso-ir-58", "csiso58gb231280"};
    return labels.contains(label);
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

// The labels of UTF-16 as browsers know them. A page whose bytes hold a readable declaration
// is not UTF-16, so browsers read it as UTF-8 instead.
bool isUtf16Label(const QByteArray &label)
{
    static const QByteArrayList labels{"utf-16",  "utf-16le",        "utf-16be",
                                       "unicode", "unicodefeff",     "unicodefffe",
                                       "ucs-2",   "iso-10646-ucs-2", "csunicode"};
    return labels.contains(label);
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

// A label other than GBK's (decodeText reads GBK itself).
bool decodeDeclared(const QByteArray &bytes, const QByteArray &label, DecodedText *decoded)
{
    if (label == "utf-8" || label == "utf8" || isUtf16Label(label)) {
        *decoded = decodeWith(bytes, QStringConverter::Utf8);
        return true;
    }
    // gb18030 included: its four-byte characters are lost when read as GBK.
    QStringDecoder decoder(label.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return false;
    decoded->text = decoder.decode(bytes);
    decoded->undecodable = replacedPlaces(decoded->text, bytes, QStringEncoder(label.constData()));
    decoded->encoding = QString::fromLatin1(label).toUpper();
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
    if (!charset.isEmpty() && isGbkLabel(charset))
        return decodeGbk(bytes);
    if (!charset.isEmpty() && decodeDeclared(bytes, charset, &decoded))
        return decoded;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    decoded.text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        decoded.encoding = QStringLiteral("UTF-8");
        return decoded;
    }
    return decodeGbk(bytes);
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
    return QStringLiteral("文件：\n%1\n\n按 %2 编码读取时有 %3 处无法解码，这些地方将显示为"
                          "替换字符“\uFFFD”。保存后原来的字节就找不回来了。\n\n仍要打开吗？")
        .arg(QDir::toNativeSeparators(path), text.encoding)
        .arg(text.undecodable);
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
