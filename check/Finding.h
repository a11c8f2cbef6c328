#pragma once

#include <QString>

// What the fragment checker can find.
enum class FindingKind
{
    // The HTML structure, from libtidy's diagnostics.
    UnclosedTag,
    MismatchedTag,
    UnknownTag,
    UnknownAttribute,
    BrokenAttributeValue, // a quote missing or left over, or an unquoted value cut at a blank
    DuplicateAttribute,
    // What a forum post needs.
    FlashContent,
    HiddenAutoplay,
    PlaceholderAddress,
    DoubledAddress, // one address pasted onto another: "http://http://…", "….jpghttp://…"
    UnplayableFormat,
    MusicPageAsMedia, // a music site's web page given to <embed> or <audio> as if a sound file
    PostTooLong,      // longer than the forum takes, at the first character past its limit
                      // What the forum's own filter does to the post (check/ForumFilter.h).
    ForumScriptRemoved,
    ForumCodeConverted,
    ForumCodeRemoved,
    ForumSmileyConverted,
};

inline bool isStructureFinding(FindingKind kind)
{
    return kind <= FindingKind::DuplicateAttribute;
}

// One finding: where it is in the editor's document and what to tell the user.
struct Finding
{
    int line = 0;        // 1-based, as the editor's margin numbers it
    qsizetype start = 0; // byte range in the editor's (UTF-8) document
    qsizetype end = 0;
    FindingKind kind = FindingKind::UnclosedTag;
    QString message; // Chinese
};
