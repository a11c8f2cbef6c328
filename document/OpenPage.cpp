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
        *text = platform::fromEightBit(bytes);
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
    const QByteArray header = PageHeader(PageVariant::Save);
    const QByteArray footer = PageFooter();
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
    return platform::fromEightBit(bytes);
}

QString openedText(const QByteArray &bytes)
{
    const QByteArray fragment = ownPageFragment(bytes);
    if (!fragment.isNull())
        return platform::fromEightBit(fragment);
    return decodeText(bytes);
}

OpenedFile openTextFile(const QString &path)
{
    const QString name = QDir::toNativeSeparators(path);
    const platform::ReadResult read = platform::readFile(path, MaxOpenFileSize);
    switch (read.status) {
    case platform::ReadResult::Read:
        break;
    case platform::ReadResult::Missing:
        return {{}, QStringLiteral("找不到文件：\n%1").arg(name)};
    case platform::ReadResult::NotAFile:
        return {{}, QStringLiteral("无法打开：\n%1\n\n这不是一个普通文件。").arg(name)};
    case platform::ReadResult::TooLarge:
        return {{},
                QStringLiteral("无法打开文件：\n%1\n\n文件有 %2 MB，超过了 %3 MB 的上限。")
                    .arg(name)
                    .arg(double(read.size) / (1024 * 1024), 0, 'f', 1)
                    .arg(MaxOpenFileSize / (1024 * 1024))};
    case platform::ReadResult::Unreadable:
        return {{}, QStringLiteral("无法读取文件：\n%1\n\n%2").arg(name, read.error)};
    }
    QString text = openedText(read.bytes);
    if (text.contains(QChar(0)))
        return {{},
                QStringLiteral("无法打开文件：\n%1\n\n这不是文本文件：其中含有空字节。").arg(name)};
    return {text, QString()};
}
