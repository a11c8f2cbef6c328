#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

// Find and replace over a text as plain functions: the pattern is always a QRegularExpression
// (plain text is escaped), matches are found on the UTF-16 text and handed out as positions in
// its UTF-8 form, the editor's own.

struct SearchOptions
{
    bool caseSensitive = false;
    bool wholeWord = false;
    bool regex = false;
};

// A range of the UTF-8 text, in bytes.
struct ByteRange
{
    qint64 start = 0;
    qint64 length = 0;
    qint64 end() const { return start + length; }
    bool operator==(const ByteRange &o) const { return start == o.start && length == o.length; }
};

// The pattern to search for; an invalid regular expression gives its message in Chinese.
platform::Result<QRegularExpression> compileSearch(const QString &pattern,
                                                   const SearchOptions &options);

// The UTF-8 offsets of ascending UTF-16 offsets of one text, walked forward from a known pair,
// so mapping every match of a text costs one pass over it.
class Utf8Walk
{
public:
    explicit Utf8Walk(const QString &text, qsizetype utf16 = 0, qint64 byte = 0)
        : m_text(text), m_utf16(utf16), m_byte(byte)
    {
    }
    // `utf16` is not before the last offset asked.
    qint64 byteAt(qsizetype utf16);

private:
    const QString &m_text;
    qsizetype m_utf16;
    qint64 m_byte;
};

// The UTF-16 offset of a byte offset of UTF-8 text (at a character's start).
qsizetype utf16OffsetOf(const QByteArray &utf8, qint64 byte);

// The replacement text of one match: in a regular expression search `$1`, `${1}`, `\1` (and `$0`,
// `$&`) stand for groups, `$$` and `\\` for themselves, `\n`, `\r`, `\t` for their characters;
// otherwise the replacement is taken as it is.
QString expandReplacement(const QString &replacement, const QRegularExpressionMatch &match,
                          bool regex);

// Matches of `re` inside text[from, to), at most `cap` of them (`capped` tells whether there
// are more), as byte ranges; `fromByte` is the byte offset of `from`. A set `cancelled` stops
// the search early.
struct FoundMatches
{
    std::vector<ByteRange> ranges;
    bool capped = false;
};
FoundMatches findMatches(const QString &text, const QRegularExpression &re, qsizetype from,
                         qsizetype to, qint64 fromByte, int cap,
                         const std::atomic_bool *cancelled = nullptr);

// The first match in text[from, to) at or after `at`, in UTF-16 offsets; an invalid match when
// there is none.
QRegularExpressionMatch firstMatchFrom(const QString &text, const QRegularExpression &re,
                                       qsizetype at, qsizetype to);

// Every match of text[from, to) replaced, built in one pass: the new text of the part from the
// first match's start to the last match's end, which is all that changes.
struct Replacement
{
    int count = 0;
    qsizetype start = 0; // UTF-16, in the old text
    qsizetype end = 0;
    QString text;
};
Replacement replaceMatches(const QString &text, const QRegularExpression &re,
                           const QString &replacement, bool regex, qsizetype from, qsizetype to);
