/*
 * Splits an HTML fragment into tag records with byte offsets in a single forward pass: memchr
 * jumps from '<' to '<', comments and declarations are stepped over, and each tag's name and
 * attributes are read. After a start tag of a raw-text element, the pass resumes at that element's
 * end tag, so markup inside it is never read. Tags come out ordered by start, which the binary
 * search in tagStartingAt relies on. The helpers lower and compare ASCII letters only and leave
 * every other byte as it is.
 */
#include "check/TagScanner.h"

#include <algorithm>
#include <cstring>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char toLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Elements whose contents are text up to their own end tag.
bool holdsRawText(const QByteArray &name)
{
    return name == "script" || name == "style" || name == "textarea" || name == "title" ||
           name == "xmp";
}

// Finds "</name" (any case) from `from`; returns the text's size when it never comes.
qsizetype findEndTagOf(const QByteArray &text, const QByteArray &name, qsizetype from)
{
    // Only the name's bytes after "</" are compared, so "</scripts" counts as an end of script,
    // and a name running past the text's end fails the length check.
    for (qsizetype i = text.indexOf("</", from); i >= 0; i = text.indexOf("</", i + 2))
        if (equalsIgnoringCase(text, i + 2, i + 2 + name.size(), name.constData()))
            return i;
    return text.size();
}

} // namespace

bool equalsIgnoringCase(const QByteArray &text, qsizetype start, qsizetype end, const char *word)
{
    const qsizetype length = qsizetype(std::strlen(word));
    // Only the text side is lowered, so `word` must already be lower case: "Div" never matches
    // anything.
    if (end - start != length || end > text.size())
        return false;
    const char *data = text.constData() + start;
    for (qsizetype i = 0; i < length; ++i)
        if (toLower(data[i]) != word[i])
            return false;
    return true;
}

QByteArray lowerAscii(const QByteArray &text, qsizetype start, qsizetype end)
{
    QByteArray lower = text.mid(start, end - start);
    for (char &c : lower)
        c = toLower(c);
    return lower;
}

const ScannedAttribute *findAttribute(const QByteArray &text, const ScannedTag &tag,
                                      const char *name)
{
    for (const ScannedAttribute &a : tag.attributes)
        if (equalsIgnoringCase(text, a.nameStart, a.nameEnd, name))
            return &a;
    return nullptr;
}

QByteArray attributeValue(const QByteArray &text, const ScannedAttribute &attribute)
{
    if (!attribute.hasValue)
        return {};
    return text.mid(attribute.valueStart, attribute.valueEnd - attribute.valueStart).trimmed();
}

int tagStartingAt(const std::vector<ScannedTag> &tags, qsizetype position)
{
    // Binary search by start, valid because scanTags pushes tags in increasing position.
    const auto it = std::lower_bound(tags.begin(), tags.end(), position,
                                     [](const ScannedTag &t, qsizetype p) { return t.start < p; });
    return it != tags.end() && it->start == position ? int(it - tags.begin()) : -1;
}

std::vector<ScannedTag> scanTags(const QByteArray &text)
{
    std::vector<ScannedTag> tags;
    // Every tag starts at a '<', so this count bounds the number of tags.
    tags.reserve(size_t(text.count('<')));
    const char *data = text.constData();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const char *lt = static_cast<const char *>(std::memchr(data + i, '<', size_t(size - i)));
        if (!lt)
            break;
        i = lt - data;
        // A '<' as the text's last byte starts nothing and ends the scan.
        if (i + 1 >= size)
            break;
        const char next = data[i + 1];
        if (next == '!' || next == '?') {
            // A comment ends at "-->", a doctype or other declaration at '>'.
            const bool comment = i + 3 < size && data[i + 2] == '-' && data[i + 3] == '-';
            // The "-->" search starts after "<!--", so the dashes of "<!-->" do not close it.
            const qsizetype close = comment ? text.indexOf("-->", i + 4) : text.indexOf('>', i + 2);
            // An unclosed comment or declaration swallows the rest of the text.
            i = close < 0 ? size : close + (comment ? 3 : 1);
            continue;
        }
        const bool isEnd = next == '/';
        const qsizetype nameStart = i + (isEnd ? 2 : 1);
        // In "a < b" or "</ x" the byte after the '<' is no letter, so the scan resumes one byte
        // on and the '<' stays text.
        if (nameStart >= size || !isAsciiLetter(data[nameStart])) {
            ++i; // a '<' that starts no tag is text
            continue;
        }
        ScannedTag tag;
        tag.start = i;
        tag.isEnd = isEnd;
        qsizetype p = nameStart;
        // The name stops at '/', so "<br/>" is named "br".
        while (p < size && !isBlank(data[p]) && data[p] != '/' && data[p] != '>')
            ++p;
        tag.name = lowerAscii(text, nameStart, p);

        // Attributes, as the tokenizer reads them: a name up to a blank, '/', '>' or '=',
        // then an optional value, quoted or running to the next blank or '>'.
        bool closed = false;
        while (p < size) {
            // A stray '/' between attributes is passed over like a blank.
            while (p < size && (isBlank(data[p]) || data[p] == '/'))
                ++p;
            if (p >= size)
                break;
            if (data[p] == '>') {
                // The name holds at least one letter, so p - 1 is still inside the tag.
                tag.selfClosing = data[p - 1] == '/';
                ++p;
                closed = true;
                break;
            }
            ScannedAttribute a;
            a.nameStart = p;
            // Stepping past the first byte before the loop keeps a leading '=' in the name: "<a
            // =x>" gives an attribute named "=x" with no value.
            ++p; // a name may start with '='
            while (p < size && !isBlank(data[p]) && data[p] != '/' && data[p] != '>' &&
                   data[p] != '=')
                ++p;
            a.nameEnd = p;
            qsizetype q = p;
            while (q < size && isBlank(data[q]))
                ++q;
            if (q < size && data[q] == '=') {
                ++q;
                while (q < size && isBlank(data[q]))
                    ++q;
                a.hasValue = true;
                if (q < size && (data[q] == '"' || data[q] == '\'')) {
                    a.quote = data[q];
                    a.valueStart = q + 1;
                    const char *close = static_cast<const char *>(
                        std::memchr(data + a.valueStart, a.quote, size_t(size - a.valueStart)));
                    // With no closing quote the value runs to the text's end, and the tag then
                    // ends unterminated.
                    a.unterminated = !close;
                    a.valueEnd = close ? close - data : size;
                    p = close ? a.valueEnd + 1 : size;
                } else {
                    a.valueStart = q;
                    while (q < size && !isBlank(data[q]) && data[q] != '>')
                        ++q;
                    a.valueEnd = q;
                    p = q;
                }
            }
            // An end tag's attributes are read only to find its '>', then dropped.
            if (!isEnd)
                tag.attributes.push_back(a);
        }
        tag.end = p;
        tag.unterminated = !closed;
        i = p;
        // Only a start tag that reached its '>' switches to raw text; the scan resumes at
        // "</name", which is then read as an end tag, or stops at the text's end when none comes.
        if (!isEnd && closed && holdsRawText(tag.name)) {
            tags.push_back(std::move(tag));
            i = findEndTagOf(text, tags.back().name, i);
            continue;
        }
        tags.push_back(std::move(tag));
    }
    return tags;
}
