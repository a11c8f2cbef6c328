#pragma once

#include <QByteArray>

#include <vector>

// The tags of an HTML fragment as a browser's tokenizer finds them, with byte positions in
// the text. Comments, doctypes and the contents of script, style, textarea, title and xmp
// are skipped. The text is the editor's UTF-8; only ASCII bytes matter here.
struct ScannedAttribute
{
    qsizetype nameStart = 0;
    qsizetype nameEnd = 0;
    qsizetype valueStart = 0; // value bytes without their quotes
    qsizetype valueEnd = 0;
    char quote = 0; // '"', '\'' or 0 when unquoted
    bool hasValue = false;
    bool unterminated = false; // a quoted value whose closing quote never comes

    qsizetype end() const
    {
        return hasValue ? valueEnd + (quote && !unterminated ? 1 : 0) : nameEnd;
    }
};

struct ScannedTag
{
    qsizetype start = 0; // at '<'
    qsizetype end = 0;   // after '>', or the text's end when the tag never ends
    QByteArray name;     // lower case, without '/'
    bool isEnd = false;
    bool selfClosing = false;  // written "<x ... />"
    bool unterminated = false; // no '>' before the text ends
    std::vector<ScannedAttribute> attributes;
};

std::vector<ScannedTag> scanTags(const QByteArray &text);

// Byte helpers for the checks, ASCII case-insensitive.
bool equalsIgnoringCase(const QByteArray &text, qsizetype start, qsizetype end, const char *word);
QByteArray lowerAscii(const QByteArray &text, qsizetype start, qsizetype end);

// The first attribute of `tag` with this (lower-case) name, or nullptr.
const ScannedAttribute *findAttribute(const QByteArray &text, const ScannedTag &tag,
                                      const char *name);
// An attribute's value with blanks trimmed, as written (character references not decoded).
QByteArray attributeValue(const QByteArray &text, const ScannedAttribute &attribute);

// The index of the tag that starts at `position`, or -1.
int tagStartingAt(const std::vector<ScannedTag> &tags, qsizetype position);
