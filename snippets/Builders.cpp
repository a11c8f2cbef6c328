/*
 * Forms the HTML of the insert dialogs by placing the given fields between fixed tag text, and
 * converts colours for the link snippet. Each builder is one stateless expression, and the
 * embed-page builder reuses the positioned block of the fixed snippets.
 */
#include "Builders.h"

#include "FixedSnippets.h"

QByteArray BuildImageSnippet(const QByteArray &address, const QByteArray &border)
{
    return "<img src=\"" + address + "\" border=\"" + border + "\" />";
}

QByteArray BuildLinkSnippet(const QByteArray &address, const QByteArray &size, unsigned colourValue,
                            const QByteArray &text)
{
    // Two blanks before target, as the forum's posts have always had them.
    return "<a href=\"" + address + "\"  target=\"_blank\"><font size=\"" + size + "\" color=\"" +
           ColourToHtmlHex(colourValue) + "\">" + text + "</font></a>";
}

QByteArray BuildTextSnippet(const QByteArray &text)
{
    return "<p>" + text + "</p>";
}

QByteArray BuildFlashSnippet(const QByteArray &width, const QByteArray &height,
                             const QByteArray &address, bool transparent)
{
    return "<embed width=\"" + width + "\" height=\"" + height + "\" src=\"" + address +
           (transparent ? "\" wmode=\"transparent\">" : "\">");
}

QByteArray BuildMusicSnippet(const QByteArray &address)
{
    return "<EMBED src=\"" + address + "\" hidden=\"true\" type=audio/mpeg autostart=true loop=-1>";
}

QByteArray BuildEmbedPageSnippet(const QByteArray &address, const QByteArray &width,
                                 const QByteArray &height)
{
    // Built on the first call; the frame sits between two runs of eight breaks, and its src, width
    // and height go in unquoted, exactly as given.
    static const QByteArray eightBreaks = QByteArrayLiteral("<BR><BR><BR><BR><BR><BR><BR><BR>");
    // The same positioned block as the picture wall, but with no line end after its tag.
    return eightBreaks + FixedSnippets::PositionedDivOpen +
           "<IFRAME marginWidth=0 marginHeight=0 src=" + address + " frameBorder=0 width=" + width +
           " height=" + height + " scrolling=no></IFRAME></div>" + eightBreaks;
}

QByteArray ColourToHtmlHex(unsigned colourValue)
{
    // The byte order is reversed: 0x00336699 gives red 0x99, green 0x66 and blue 0x33, so rgb is
    // 0x996633 and the result is #996633.
    const unsigned red = colourValue & 0xFF;
    const unsigned green = (colourValue & 0xFF00) / 256;
    const unsigned blue = (colourValue & 0xFF0000) / 65536;
    const unsigned rgb = (red << 16) | (green << 8) | blue;
    // rightJustified pads short values: 0x00FF0000 gives rgb 0xFF, then "FF", then #0000FF.
    return '#' + QByteArray::number(rgb, 16).toUpper().rightJustified(6, '0');
}
