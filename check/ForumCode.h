#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The post in Discuz! X's own code, for members whose group may not post HTML, and back.
//
// What the forum does with the code follows source/function/function_discuzcode.php,
// discuzcode(), with HTML off and forum codes, [img] and media codes on: a closing tag is
// replaced even where its opening tag was refused, so the converter writes only opening forms
// the forum takes; a post without "[/" or "[hr]" past its first character is shown as plain
// text; pictures wider than the forum's picture width shrink, tables wider than 560 px become
// 98 %, [audio] is a 400×66 player and [media] keeps its width with the height of a player.
//
// Plain functions of their arguments, safe on any thread. Texts are UTF-8.

// A part of the post that the forum's code cannot carry, with the editor byte range of the tag
// it comes from and why it is lost (Chinese).
struct ForumCodeLoss
{
    qsizetype start = 0;
    qsizetype end = 0;
    QString reason;

    friend bool operator==(const ForumCodeLoss &a, const ForumCodeLoss &b)
    {
        return a.start == b.start && a.end == b.end && a.reason == b.reason;
    }
};

struct ForumCodeConversion
{
    QByteArray code;                   // the post in Discuz! code, UTF-8
    std::vector<ForumCodeLoss> losses; // in document order
};

// The forum's picture width (imagemaxwidth) out of the box.
constexpr int ForumPictureWidth = 600;

// The editor's HTML as Discuz! code: what the code can carry converted with its nesting, the
// text's whitespace and character references as a browser shows them, everything else listed.
ForumCodeConversion convertToForumCode(const QByteArray &html);

// Discuz! code as the forum renders it into HTML. Addresses the forum would not link or show
// (javascript:, data:, anything but http, https and ftp) stay text; every value that reaches
// an attribute is escaped.
enum class ForumCodeUse
{
    Import,  // HTML to go on working with in the editor: line ends "\n"
    Preview, // the forum's page: its classes and its picture width
};
QByteArray renderForumCode(const QByteArray &code, ForumCodeUse use = ForumCodeUse::Import);

// A whole page that shows the code as the forum's post column does, in the program's 8-bit text
// (GBK, as the preview's pages are); fails only when the text cannot be converted.
platform::Result<QByteArray> forumCodePreviewPage(const QByteArray &code);
