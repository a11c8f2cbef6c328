#pragma once

#include "check/Finding.h"
#include "check/ForumProfile.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A post's length as the forum measures it. Discuz! X refuses a post whose message is longer
// than maxpostsize in bytes of the forum's own character set, so the length is that of what
// the browser submits from the post box: the editor's text with every line break sent as
// CR LF and, on a GBK forum, every character GBK lacks sent as a decimal reference "&#N;".
//
// Plain functions of their arguments, safe on any thread. The text is the editor's UTF-8.

struct ForumLength
{
    qsizetype bytes = 0;              // the whole post's length in the forum's bytes
    qsizetype firstPastLimit = -1;    // editor byte position of the first character that does
                                      // not fit in the profile's maxBytes, or -1
    qsizetype firstPastLimitEnd = -1; // and the end of that character (of CR LF as one)
};

ForumLength measureForumLength(const QByteArray &editorText, const ForumProfile &profile);

// The post's length in the forum's bytes.
qsizetype forumByteCount(const QByteArray &editorText, const ForumProfile &profile);

// The editor byte position of the first character past the limit, or -1 when all fits.
qsizetype firstPositionPastLimit(const QByteArray &editorText, const ForumProfile &profile);

// The PostTooLong finding at the first character past the limit, without its line number;
// nothing when the post fits.
std::optional<Finding> checkForumLength(const QByteArray &editorText, const ForumProfile &profile);

// The first line of the check's report: "帖子长度：N 字节（论坛上限 M 字节，GBK）", or
// "（论坛不限长度，GBK）" when maxBytes is 0.
QString forumLengthLine(const QByteArray &editorText, const ForumProfile &profile);
