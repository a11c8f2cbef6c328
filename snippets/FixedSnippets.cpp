/*
 * Defines the fixed texts of the snippet buttons, and builds the picture wall once at start-up
 * from the positioned opening tag and the picture placeholder.
 */
#include "FixedSnippets.h"

namespace FixedSnippets {

const QByteArray LineBreak = QByteArrayLiteral("\r\n");
const QByteArray BreakTag = QByteArrayLiteral("<BR />");
const QByteArray Bold = QByteArrayLiteral("<B> </B>");
const QByteArray Italic = QByteArrayLiteral("<I></I>");
const QByteArray Space = QByteArrayLiteral("&nbsp;");
const QByteArray Underline = QByteArrayLiteral("<U> </U>");
const QByteArray Paragraph = QByteArrayLiteral("<P></P>");

const QByteArray PositionedDivOpen = QByteArrayLiteral(
    "<div style=\"LEFT: -16px; WIDTH: 800px; POSITION: relative; TOP:120px;\" twffan=\"done\"> ");

// "图片地址" in GBK.
const QByteArray PicturePlaceholder = QByteArrayLiteral("\xCD\xBC\xC6\xAC\xB5\xD8\xD6\xB7");

namespace {

// Yields the opening tag, then four placeholder images, each on a new CRLF line and followed by
// three breaks, then the closing tag on its own line and ten breaks.
QByteArray fullScreenDiv()
{
    const QByteArray image =
        QByteArrayLiteral("<IMG src=\"") + PicturePlaceholder + "\" border=0><BR><BR><BR>";
    QByteArray div = PositionedDivOpen;
    for (int i = 0; i < 4; ++i)
        div += "\r\n" + image;
    div += "\r\n</div><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR>";
    return div;
}
} // namespace

// fullScreenDiv reads PositionedDivOpen and PicturePlaceholder, and constants in one file are
// initialised in the order they stand, so this one must come after both.
const QByteArray FullScreenDiv = fullScreenDiv();

} // namespace FixedSnippets
