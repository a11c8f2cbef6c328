#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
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

// The pattern to search for; an invalid regular expression gives its message in Chinese. Each
// attempt to match at one place of the text is held to StepLimit steps of the matcher, so a
// pattern that backtracks without end fails there instead (see BoundedSearch).
platform::Result<QRegularExpression> compileSearch(const QString &pattern,
                                                   const SearchOptions &options);

// How a search ended.
enum class SearchEnd
{
    Finished,
    Stopped,      // its stop flag was raised
    TooManySteps, // one attempt passed the step limit: the pattern backtracks without end
    OutOfTime,    // the whole search passed its time limit
};

// What holds a search to its bounds: a flag that stops it, and a time it must end by.
struct SearchBounds
{
    static constexpr int StepLimit = 100000; // per attempt, about 1 ms of matching here
    static constexpr int TimeLimitMs = 15000;
    const std::atomic_bool *stop = nullptr;
    QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever);
};

// Searches a text one match at a time, within bounds. QRegularExpression cannot be interrupted
// while it matches, so it is handed the text in slices: each call tries only the places of a
// short stretch (a hard partial match tells when a match may go on past the stretch, and the
// stretch then grows), and each place is held to the step limit. Between calls the stop flag
// and the time limit are looked at, so a search ends within a few milliseconds of being told.
class BoundedSearch
{
public:
    BoundedSearch(const QString &text, const QRegularExpression &re, const SearchBounds &bounds)
        : m_text(text), m_re(re), m_bounds(bounds)
    {
    }
    // The first match starting at or after `from` (UTF-16); an invalid match when there is
    // none or the search ended early (see end()).
    QRegularExpressionMatch first(qsizetype from);
    // Finished unless a search ended early; then every later call finds nothing.
    SearchEnd end() const { return m_end; }

private:
    const QString &m_text;
    const QRegularExpression &m_re;
    SearchBounds m_bounds;
    SearchEnd m_end = SearchEnd::Finished;
};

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
// are more), as byte ranges; `fromByte` is the byte offset of `from`.
struct FoundMatches
{
    std::vector<ByteRange> ranges;
    bool capped = false;
    SearchEnd end = SearchEnd::Finished;
};
FoundMatches findMatches(const QString &text, const QRegularExpression &re, qsizetype from,
                         qsizetype to, qint64 fromByte, int cap, const SearchBounds &bounds = {});

// The first match in text[from, to) at or after `at`, in UTF-16 offsets; an invalid match when
// there is none.
QRegularExpressionMatch firstMatchFrom(const QString &text, const QRegularExpression &re,
                                       qsizetype at, qsizetype to, const SearchBounds &bounds = {},
                                       SearchEnd *end = nullptr);

// One match as a byte range, or none, and how the search for it ended.
struct FoundMatch
{
    std::optional<ByteRange> range;
    SearchEnd end = SearchEnd::Finished;
};
// The last match in text[from, to) (`fromByte` is the byte offset of `from`), found without
// keeping the ones before it.
FoundMatch lastMatchIn(const QString &text, const QRegularExpression &re, qsizetype from,
                       qsizetype to, qint64 fromByte, const SearchBounds &bounds = {});

// Every match of text[from, to) replaced, built in one pass: the new text (UTF-8) of the part
// from the first match's start to the last match's end, which is all that changes. `utf8` is
// the same text as `text`; the parts between matches are copied from it. Nothing is replaced
// unless the search finished.
struct Replacement
{
    int count = 0;
    qint64 start = 0; // bytes, in the old text
    qint64 end = 0;
    QByteArray utf8;
    SearchEnd searchEnd = SearchEnd::Finished;
};
Replacement replaceMatches(const QByteArray &utf8, const QString &text,
                           const QRegularExpression &re, const QString &replacement, bool regex,
                           qsizetype from, qsizetype to, const SearchBounds &bounds = {});
