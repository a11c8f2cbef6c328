#include "TextSearch.h"

#include <algorithm>

platform::Result<QRegularExpression> compileSearch(const QString &pattern,
                                                   const SearchOptions &options)
{
    QString source = options.regex ? pattern : QRegularExpression::escape(pattern);
    // A word's letters are Unicode letters, digits and underscores, so Chinese text has words
    // as the editor sees them.
    if (options.wholeWord)
        source = QStringLiteral("(?<!\\w)(?:%1)(?!\\w)").arg(source);
    QRegularExpression::PatternOptions flags = QRegularExpression::MultilineOption;
    if (options.regex || options.wholeWord)
        flags |= QRegularExpression::UseUnicodePropertiesOption;
    if (!options.caseSensitive)
        flags |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression re(source, flags);
    if (!re.isValid()) {
        return platform::failure(QStringLiteral("正则表达式有误：%1（第 %2 个字符）")
                                     .arg(re.errorString())
                                     .arg(re.patternErrorOffset() + 1));
    }
    re.optimize();
    return re;
}

qint64 Utf8Walk::byteAt(qsizetype utf16)
{
    const QChar *chars = m_text.constData();
    qint64 byte = m_byte;
    for (qsizetype i = m_utf16; i < utf16; ++i) {
        const char16_t c = chars[i].unicode();
        // A surrogate pair is four bytes: two for each half.
        byte += c < 0x80 ? 1 : c < 0x800 || QChar::isSurrogate(c) ? 2 : 3;
    }
    m_utf16 = utf16;
    m_byte = byte;
    return byte;
}

qsizetype utf16OffsetOf(const QByteArray &utf8, qint64 byte)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.constData());
    const qint64 end = std::min<qint64>(byte, utf8.size());
    qsizetype units = 0;
    for (qint64 i = 0; i < end; ++i) {
        const unsigned char b = bytes[i];
        // A lead or single byte starts a character; a four-byte one takes two UTF-16 units.
        units += (b & 0xC0) != 0x80;
        units += b >= 0xF0;
    }
    return units;
}

QString expandReplacement(const QString &replacement, const QRegularExpressionMatch &match,
                          bool regex)
{
    if (!regex)
        return replacement;
    QString out;
    out.reserve(replacement.size());
    const int groups = match.lastCapturedIndex();
    const qsizetype n = replacement.size();
    // Reads a group number of up to two digits at i, taking the second only if that group exists.
    auto groupAt = [&](qsizetype &i) {
        int g = replacement.at(i).digitValue();
        ++i;
        if (i < n && replacement.at(i).isDigit() &&
            g * 10 + replacement.at(i).digitValue() <= groups) {
            g = g * 10 + replacement.at(i).digitValue();
            ++i;
        }
        return g;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = replacement.at(i);
        const QChar next = i + 1 < n ? replacement.at(i + 1) : QChar();
        if (c == QLatin1Char('$') && next.isDigit()) {
            ++i;
            out += match.captured(groupAt(i));
        } else if (c == QLatin1Char('$') && next == QLatin1Char('{')) {
            const qsizetype close = replacement.indexOf(QLatin1Char('}'), i + 2);
            bool isNumber = false;
            const int g = close < 0 ? -1 : replacement.mid(i + 2, close - i - 2).toInt(&isNumber);
            if (close < 0 || !isNumber) {
                out += c;
                ++i;
                continue;
            }
            out += match.captured(g);
            i = close + 1;
        } else if (c == QLatin1Char('$') && next == QLatin1Char('&')) {
            out += match.captured(0);
            i += 2;
        } else if (c == QLatin1Char('$') && next == QLatin1Char('$')) {
            out += c;
            i += 2;
        } else if (c == QLatin1Char('\\') && next.isDigit()) {
            ++i;
            out += match.captured(groupAt(i));
        } else if (c == QLatin1Char('\\') && !next.isNull()) {
            switch (next.unicode()) {
            case 'n':
                out += QLatin1Char('\n');
                break;
            case 'r':
                out += QLatin1Char('\r');
                break;
            case 't':
                out += QLatin1Char('\t');
                break;
            case '\\':
                out += QLatin1Char('\\');
                break;
            default:
                out += c;
                out += next;
            }
            i += 2;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

FoundMatches findMatches(const QString &text, const QRegularExpression &re, qsizetype from,
                         qsizetype to, qint64 fromByte, int cap, const std::atomic_bool *cancelled)
{
    FoundMatches found;
    Utf8Walk walk(text, from, fromByte);
    QRegularExpressionMatchIterator it = re.globalMatch(text, from);
    while (it.hasNext()) {
        if (cancelled && (found.ranges.size() & 1023) == 0 && cancelled->load())
            break;
        const QRegularExpressionMatch m = it.next();
        if (m.capturedEnd() > to)
            break;
        if (int(found.ranges.size()) == cap) {
            found.capped = true;
            break;
        }
        const qint64 start = walk.byteAt(m.capturedStart());
        found.ranges.push_back({start, walk.byteAt(m.capturedEnd()) - start});
    }
    return found;
}

QRegularExpressionMatch firstMatchFrom(const QString &text, const QRegularExpression &re,
                                       qsizetype at, qsizetype to)
{
    QRegularExpressionMatch m = re.match(text, at);
    if (m.hasMatch() && m.capturedEnd() <= to)
        return m;
    return {};
}

Replacement replaceMatches(const QString &text, const QRegularExpression &re,
                           const QString &replacement, bool regex, qsizetype from, qsizetype to)
{
    Replacement r;
    qsizetype copied = -1; // where the old text is copied up to
    QRegularExpressionMatchIterator it = re.globalMatch(text, from);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedEnd() > to)
            break;
        if (copied < 0) {
            r.start = m.capturedStart();
            copied = r.start;
        }
        r.text.append(QStringView(text).mid(copied, m.capturedStart() - copied));
        r.text.append(expandReplacement(replacement, m, regex));
        copied = m.capturedEnd();
        ++r.count;
    }
    r.end = std::max<qsizetype>(copied, r.start);
    return r;
}
