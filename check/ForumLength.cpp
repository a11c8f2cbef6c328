#include "check/ForumLength.h"

#include <QStringEncoder>

#include <vector>

// How Discuz! X measures a post: source/function/function_post.php, checkpost(), refuses a
// message when `strlen($message) > $_G['setting']['maxpostsize']`, that is, in bytes of the
// submitted text in the forum's character set. (Its dstrlen(), in function_core.php, counts
// a multi-byte UTF-8 character as 2, but checkpost() uses it for the subject only.)

namespace {

// The code point of the UTF-8 sequence at `p` and its length in bytes; a byte that starts no
// valid sequence is one U+FFFD, as the text would reach the browser.
char32_t decodeUtf8(const unsigned char *p, qsizetype left, int *length)
{
    const unsigned char b = p[0];
    int n = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (b < 0x80) {
        *length = 1;
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        n = 2, cp = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3, cp = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4, cp = b & 0x07, least = 0x10000;
    }
    if (n == 0 || n > left) {
        *length = 1;
        return 0xFFFD;
    }
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            *length = 1;
            return 0xFFFD;
        }
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        *length = 1;
        return 0xFFFD;
    }
    *length = n;
    return cp;
}

// "&#N;": how a browser submits a character the form's character set lacks.
int referenceLength(char32_t cp)
{
    return 3 + int(QByteArray::number(uint(cp)).size());
}

int utf8Length(char32_t cp)
{
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// Each character's length in GBK, found once per check: GBK has no character outside the
// Basic Multilingual Plane.
class GbkLengths
{
public:
    int of(char32_t cp)
    {
        if (cp >= 0x10000)
            return referenceLength(cp);
        qint8 &known = m_lengths[cp];
        if (known == 0) {
            const QChar c{char16_t(cp)};
            m_encoder.resetState();
            const QByteArray bytes = m_encoder.encode(QStringView(&c, 1));
            known =
                qint8(m_encoder.hasError() || bytes.isEmpty() ? referenceLength(cp) : bytes.size());
        }
        return known;
    }

private:
    QStringEncoder m_encoder{"GBK", QStringConverter::Flag::Stateless};
    std::vector<qint8> m_lengths = std::vector<qint8>(0x10000, 0);
};

} // namespace

ForumLength measureForumLength(const QByteArray &editorText, const ForumProfile &profile)
{
    ForumLength result;
    const auto *text = reinterpret_cast<const unsigned char *>(editorText.constData());
    const qsizetype size = editorText.size();
    std::optional<GbkLengths> gbk;
    if (profile.encoding == ForumProfile::Encoding::Gbk)
        gbk.emplace();

    for (qsizetype i = 0; i < size;) {
        int length = 1;
        int bytes = 1;
        if (text[i] == '\r' || text[i] == '\n') {
            // The browser sends every line break as CR LF.
            length = text[i] == '\r' && i + 1 < size && text[i + 1] == '\n' ? 2 : 1;
            bytes = 2;
        } else if (text[i] >= 0x80) {
            const char32_t cp = decodeUtf8(text + i, size - i, &length);
            bytes = gbk ? gbk->of(cp) : utf8Length(cp);
        }
        if (result.firstPastLimit < 0 && profile.maxBytes > 0 &&
            result.bytes + bytes > profile.maxBytes) {
            result.firstPastLimit = i;
            result.firstPastLimitEnd = i + length;
        }
        result.bytes += bytes;
        i += length;
    }
    return result;
}

qsizetype forumByteCount(const QByteArray &editorText, const ForumProfile &profile)
{
    return measureForumLength(editorText, profile).bytes;
}

qsizetype firstPositionPastLimit(const QByteArray &editorText, const ForumProfile &profile)
{
    return measureForumLength(editorText, profile).firstPastLimit;
}

std::optional<Finding> checkForumLength(const QByteArray &editorText, const ForumProfile &profile)
{
    const ForumLength length = measureForumLength(editorText, profile);
    if (length.firstPastLimit < 0)
        return std::nullopt;
    return Finding{0, length.firstPastLimit, length.firstPastLimitEnd, FindingKind::PostTooLong,
                   QStringLiteral("帖子 %1 字节，超过论坛上限 %2 字节")
                       .arg(length.bytes)
                       .arg(profile.maxBytes)};
}

QString forumLengthLine(const QByteArray &editorText, const ForumProfile &profile)
{
    const QString encoding = profile.encoding == ForumProfile::Encoding::Gbk
                                 ? QStringLiteral("GBK")
                                 : QStringLiteral("UTF-8");
    const qsizetype bytes = forumByteCount(editorText, profile);
    // A limit of 0 is no limit, not a forum that takes nothing.
    if (profile.maxBytes <= 0)
        return QStringLiteral("帖子长度：%1 字节（论坛不限长度，%2）").arg(bytes).arg(encoding);
    return QStringLiteral("帖子长度：%1 字节（论坛上限 %2 字节，%3）")
        .arg(bytes)
        .arg(profile.maxBytes)
        .arg(encoding);
}
