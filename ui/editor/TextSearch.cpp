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
    const QRegularExpression checked(source, flags);
    if (!checked.isValid()) {
        return platform::failure(QStringLiteral("正则表达式有误：%1（第 %2 个字符）")
                                     .arg(checked.errorString())
                                     .arg(checked.patternErrorOffset() + 1));
    }
    // The matcher's own limit, set in the pattern: QRegularExpression has no other way to it.
    QRegularExpression re(QStringLiteral("(*LIMIT_MATCH=%1)").arg(SearchBounds::StepLimit) + source,
                          flags);
    re.optimize();
    return re;
}

QRegularExpressionMatch BoundedSearch::first(qsizetype from)
{
    // A stretch of a few dozen places: the most one call can cost is that many attempts at
    // the step limit each, and calls this short still cost next to nothing (about a quarter
    // of a microsecond each here).
    constexpr qsizetype Stretch = 64;
    const qsizetype size = m_text.size();
    qsizetype at = from;
    qsizetype stretch = Stretch;
    while (m_end == SearchEnd::Finished && at <= size) {
        if (m_bounds.stop && m_bounds.stop->load(std::memory_order_relaxed)) {
            m_end = SearchEnd::Stopped;
            break;
        }
        if (m_bounds.deadline.hasExpired()) {
            m_end = SearchEnd::OutOfTime;
            break;
        }
        qsizetype viewEnd = std::min(size, at + stretch);
        // Never between the halves of a surrogate pair.
        if (viewEnd < size && QChar::isHighSurrogate(m_text.at(viewEnd - 1).unicode()))
            ++viewEnd;
        const bool whole = viewEnd == size;
        // The text is QString's own, valid UTF-16: checking it again on each call would cost
        // a pass over everything before the stretch.
        const QRegularExpressionMatch m = m_re.match(
            QStringView(m_text).left(viewEnd), at,
            whole ? QRegularExpression::NormalMatch : QRegularExpression::PartialPreferFirstMatch,
            QRegularExpression::DontCheckSubjectStringMatchOption);
        if (!m.isValid()) {
            m_end = SearchEnd::TooManySteps;
            break;
        }
        if (m.hasMatch())
            return m;
        if (whole)
            break;
        if (m.hasPartialMatch()) {
            // A match may start there and go on past the stretch: from there with more text.
            at = std::max(at, m.capturedStart());
            stretch *= 2;
        } else {
            at = viewEnd;
            stretch = Stretch;
        }
    }
    return {};
}

namespace {

// Where the search goes on after a match: its end, or past an empty match's place.
qsizetype after(const QString &text, const QRegularExpressionMatch &m)
{
    const qsizetype end = m.capturedEnd();
    if (end > m.capturedStart())
        return end;
    if (end < text.size() && QChar::isHighSurrogate(text.at(end).unicode()))
        return end + 2;
    return end + 1;
}

} // namespace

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
                         qsizetype to, qint64 fromByte, int cap, const SearchBounds &bounds)
{
    FoundMatches found;
    Utf8Walk walk(text, from, fromByte);
    BoundedSearch search(text, re, bounds);
    for (qsizetype at = from; at <= to;) {
        const QRegularExpressionMatch m = search.first(at);
        if (!m.hasMatch() || m.capturedEnd() > to)
            break;
        if (int(found.ranges.size()) == cap) {
            found.capped = true;
            break;
        }
        const qint64 start = walk.byteAt(m.capturedStart());
        found.ranges.push_back({start, walk.byteAt(m.capturedEnd()) - start});
        at = after(text, m);
    }
    found.end = search.end();
    return found;
}

QRegularExpressionMatch firstMatchFrom(const QString &text, const QRegularExpression &re,
                                       qsizetype at, qsizetype to, const SearchBounds &bounds,
                                       SearchEnd *end)
{
    BoundedSearch search(text, re, bounds);
    QRegularExpressionMatch m = search.first(at);
    if (end)
        *end = search.end();
    if (m.hasMatch() && m.capturedEnd() <= to)
        return m;
    return {};
}

FoundMatch lastMatchIn(const QString &text, const QRegularExpression &re, qsizetype from,
                       qsizetype to, qint64 fromByte, const SearchBounds &bounds)
{
    FoundMatch last;
    Utf8Walk walk(text, from, fromByte);
    BoundedSearch search(text, re, bounds);
    for (qsizetype at = from; at <= to;) {
        const QRegularExpressionMatch m = search.first(at);
        if (!m.hasMatch() || m.capturedEnd() > to)
            break;
        const qint64 start = walk.byteAt(m.capturedStart());
        last.range = ByteRange{start, walk.byteAt(m.capturedEnd()) - start};
        at = after(text, m);
    }
    last.end = search.end();
    return last;
}

Replacement replaceMatches(const QByteArray &utf8, const QString &text,
                           const QRegularExpression &re, const QString &replacement, bool regex,
                           qsizetype from, qsizetype to, const SearchBounds &bounds)
{
    Replacement r;
    qint64 copied = -1; // where the old text is copied up to, in bytes
    Utf8Walk walk(text);
    BoundedSearch search(text, re, bounds);
    for (qsizetype at = from; at <= to;) {
        const QRegularExpressionMatch m = search.first(at);
        if (!m.hasMatch() || m.capturedEnd() > to)
            break;
        const qint64 start = walk.byteAt(m.capturedStart());
        const qint64 end = walk.byteAt(m.capturedEnd());
        if (copied < 0) {
            r.start = start;
            copied = start;
        }
        r.utf8.append(utf8.constData() + copied, start - copied);
        r.utf8.append(expandReplacement(replacement, m, regex).toUtf8());
        copied = end;
        ++r.count;
        at = after(text, m);
    }
    r.searchEnd = search.end();
    if (r.searchEnd != SearchEnd::Finished)
        return Replacement{0, 0, 0, QByteArray(), r.searchEnd};
    r.end = std::max(copied, r.start);
    return r;
}
