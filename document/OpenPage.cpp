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

bool decodeDeclared(const QByteArray &bytes, const QByteArray &label, QString *text)
{
    if (isGbkLabel(label)) {
        *text = platform::fromEightBit(bytes).value_or(QString());
        return true;
    }
    if (label == "utf-8" || label == "utf8") {
        *text = QString::fromUtf8(bytes);
        return true;
    }
    // gb18030 included: its four-byte characters are lost when read as GBK.
    QStringDecoder decoder(label.constData());
    if (!decoder.isValid())
        return false;
    *text = decoder.decode(bytes);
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

QString decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    QString text;
    const QByteArray charset = declaredCharset(bytes);
    if (!charset.isEmpty() && decodeDeclared(bytes, charset, &text))
        return text;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return platform::fromEightBit(bytes).value_or(QString());
}

QString openedText(const QByteArray &bytes)
{
    const QByteArray fragment = ownPageFragment(bytes);
    if (!fragment.isNull())
        return platform::fromEightBit(fragment).value_or(QString());
    return decodeText(bytes);
}

bool isEditableText(const QString &text)
{
    return !text.contains(QChar(0));
}

platform::Result<QString> openTextFile(const QString &path)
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
    QString text = openedText(*read);
    if (!isEditableText(text))
        return platform::failure(
            QStringLiteral("无法打开文件：\n%1\n\n这不是文本文件：其中含有空字节。").arg(name));
    return text;
}
