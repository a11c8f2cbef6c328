/*
 * Checks the snippet builders byte for byte. Each data row pairs a builder's output with the exact
 * bytes expected and with a length summed from the fixed pieces and the field values, so a change
 * to any fixed piece of markup fails twice: once as a byte mismatch and once as a length off by
 * the size of the change. Field values go in verbatim, including quotes, angle brackets, CRLF and
 * GBK bytes. ColourToHtmlHex is tested on its own, and the last case checks that the embedded page
 * opens with the shared positioned block.
 */
#include "snippets/Builders.h"
#include "snippets/FixedSnippets.h"

#include <QTest>

// GBK for "文本" and "中文".
static const QByteArray WenBen("\xCE\xC4\xB1\xBE");
static const QByteArray ZhongWen("\xD6\xD0\xCE\xC4");

class TestBuilders : public QObject
{
    Q_OBJECT

private slots:
    void colourToHtmlHex_data();
    void colourToHtmlHex();
    void snippets_data();
    void snippets();
    void embedPageReusesThePositionedBlock();
};

// The input reads as 0x00BBGGRR: the low byte is red, the next is green and the third is blue. For
// example, 0x008050FF gives R=FF, G=50, B=80, which is "#FF5080".
void TestBuilders::colourToHtmlHex_data()
{
    QTest::addColumn<unsigned>("value");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("black") << 0u << QByteArray("#000000");
    QTest::newRow("red is the low byte") << 0x0000FFu << QByteArray("#FF0000");
    QTest::newRow("green") << 0x00FF00u << QByteArray("#00FF00");
    QTest::newRow("blue is the third byte") << 0xFF0000u << QByteArray("#0000FF");
    QTest::newRow("picker's initial colour") << 0x008050FFu << QByteArray("#FF5080");
    // Each channel keeps two digits: 0x000A0B0C splits into R=0C, G=0B, B=0A and gives "#0C0B0A",
    // not "#CBA".
    QTest::newRow("leading zeros kept") << 0x000A0B0Cu << QByteArray("#0C0B0A");
    QTest::newRow("white") << 0x00FFFFFFu << QByteArray("#FFFFFF");
    QTest::newRow("high byte ignored") << 0xFF8050FFu << QByteArray("#FF5080");
    QTest::newRow("high byte ignored, zeros") << 0x80000001u << QByteArray("#010000");
}

void TestBuilders::colourToHtmlHex()
{
    QFETCH(unsigned, value);
    QFETCH(QByteArray, hex);
    const QByteArray got = ColourToHtmlHex(value);
    QCOMPARE(got, hex);
    // The result is always '#' plus six digits, including when the high byte is set.
    QCOMPARE(got.size(), 7);
}

void TestBuilders::snippets_data()
{
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("length");

    // The length is summed from its parts: `<img src="` is 10 bytes, the address 5, `" border="`
    // 10, the value 1, and `" />` 4, for 30 in all.
    QTest::newRow("image") << BuildImageSnippet("a.jpg", "0")
                           << QByteArray("<img src=\"a.jpg\" border=\"0\" />")
                           << 10 + 5 + 10 + 1 + 4;
    QTest::newRow("image, empty fields")
        << BuildImageSnippet("", "") << QByteArray("<img src=\"\" border=\"\" />") << 24;
    // Values are not escaped, so a quote in the address closes the attribute early exactly as
    // typed.
    QTest::newRow("image, quotes and brackets unchanged")
        << BuildImageSnippet("x\" onload=\"y", "<b>")
        << QByteArray("<img src=\"x\" onload=\"y\" border=\"<b>\" />") << 10 + 12 + 10 + 3 + 4;

    // The 31 bytes run from the closing quote of href through `<font size="`, and they include the
    // two blanks. The 9 bytes are `" color="`, the 7 are the hex colour, and the 11 are
    // `</font></a>`.
    QTest::newRow("link, two blanks before target")
        << BuildLinkSnippet("a.htm", "4", 0x0000FF, WenBen)
        << "<a href=\"a.htm\"  target=\"_blank\"><font size=\"4\" color=\"#FF0000\">" + WenBen +
               "</font></a>"
        << 9 + 5 + 31 + 1 + 9 + 7 + 2 + 4 + 11;
    QTest::newRow("link, dialog's initial values")
        << BuildLinkSnippet("http://", "4", 0x008050FF, WenBen)
        << "<a href=\"http://\"  target=\"_blank\"><font size=\"4\" color=\"#FF5080\">" + WenBen +
               "</font></a>"
        << 9 + 7 + 31 + 1 + 9 + 7 + 2 + 4 + 11;
    // Colour 0 still gives the full "#000000", which is why 7 stays in the sum when every other
    // field is empty.
    QTest::newRow("link, empty fields")
        << BuildLinkSnippet("", "", 0, "")
        << QByteArray(
               "<a href=\"\"  target=\"_blank\"><font size=\"\" color=\"#000000\"></font></a>")
        << 9 + 31 + 9 + 7 + 2 + 11;

    // The 3 bytes are `<p>`, the 5 are "one\r\n", the 4 are the two GBK characters and the last 4
    // are `</p>`. The CRLF is not turned into markup.
    QTest::newRow("text, two lines keep CRLF") << BuildTextSnippet("one\r\n" + ZhongWen)
                                               << "<p>one\r\n" + ZhongWen + "</p>" << 3 + 5 + 4 + 4;
    QTest::newRow("text, empty") << BuildTextSnippet("") << QByteArray("<p></p>") << 7;
    QTest::newRow("text, markup unchanged")
        << BuildTextSnippet("<b>\"x\"</b>") << QByteArray("<p><b>\"x\"</b></p>") << 3 + 10 + 4;

    // The 22 bytes are `" wmode="transparent">`. Without transparency the tag closes with just
    // `">`, which is the 2 bytes in the next row.
    QTest::newRow("flash, transparent")
        << BuildFlashSnippet("200", "300", "b.swf", true)
        << QByteArray("<embed width=\"200\" height=\"300\" src=\"b.swf\" wmode=\"transparent\">")
        << 14 + 3 + 10 + 3 + 7 + 5 + 22;
    QTest::newRow("flash, plain") << BuildFlashSnippet("200", "300", "b.swf", false)
                                  << QByteArray(
                                         "<embed width=\"200\" height=\"300\" src=\"b.swf\">")
                                  << 14 + 3 + 10 + 3 + 7 + 5 + 2;
    QTest::newRow("flash, empty plain")
        << BuildFlashSnippet("", "", "", false)
        << QByteArray("<embed width=\"\" height=\"\" src=\"\">") << 14 + 10 + 7 + 2;

    // The 12 bytes are `<EMBED src="`, and the 55 are the fixed tail from the closing quote
    // through `loop=-1>`.
    QTest::newRow("music") << BuildMusicSnippet("c.mp3")
                           << QByteArray("<EMBED src=\"c.mp3\" hidden=\"true\" type=audio/mpeg "
                                         "autostart=true loop=-1>")
                           << 12 + 5 + 55;
    QTest::newRow("music, Chinese address with line end")
        << BuildMusicSnippet(ZhongWen + "\r\n.mp3")
        << "<EMBED src=\"" + ZhongWen +
               "\r\n.mp3\" hidden=\"true\" type=audio/mpeg autostart=true loop=-1>"
        << 12 + 10 + 55;

    const QByteArray embedHead(
        "<BR><BR><BR><BR><BR><BR><BR><BR><div style=\"LEFT: -16px; WIDTH: 800px; POSITION: "
        "relative; TOP:120px;\" twffan=\"done\"> <IFRAME marginWidth=0 marginHeight=0 src=");
    const QByteArray embedTail(" scrolling=no></IFRAME></div><BR><BR><BR><BR><BR><BR><BR><BR>");
    // These sizes are checked first so that the lengths below can be summed from them. For
    // "d.htm", 159 + 5 + 21 (" frameBorder=0 width=") + 4 + 8 (" height=") + 3 + 61 gives 261.
    QCOMPARE(embedHead.size(), 159);
    QCOMPARE(embedTail.size(), 61);
    QTest::newRow("embed page") << BuildEmbedPageSnippet("d.htm", "1000", "500")
                                << embedHead + "d.htm frameBorder=0 width=1000 height=500" +
                                       embedTail
                                << 261;
    QTest::newRow("embed page, empty")
        << BuildEmbedPageSnippet("", "", "")
        << embedHead + " frameBorder=0 width= height=" + embedTail << 159 + 21 + 8 + 61;
    // Width and height go in unquoted as well, so GBK bytes in the height sit bare after
    // `height=`.
    QTest::newRow("embed page, quoted address unchanged")
        << BuildEmbedPageSnippet("\"x y\"", "1", ZhongWen)
        << embedHead + "\"x y\" frameBorder=0 width=1 height=" + ZhongWen + embedTail
        << 159 + 5 + 21 + 1 + 8 + 4 + 61;
}

void TestBuilders::snippets()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, expected);
    QFETCH(int, length);
    QCOMPARE(built, expected);
    QCOMPARE(built.size(), length);
}

void TestBuilders::embedPageReusesThePositionedBlock()
{
    // The picture wall and the embedded page open the same block; no line end follows it here.
    const QByteArray snippet = BuildEmbedPageSnippet("d.htm", "1", "2");
    const QByteArray block = FixedSnippets::PositionedDivOpen;
    // Offset 32 is the eight leading `<BR>` tags at four bytes each. The next check requires
    // `<IFRAME` to follow the block directly, with no bytes between.
    QCOMPARE(snippet.mid(32, block.size()), block);
    QCOMPARE(snippet.mid(32 + block.size(), 7), QByteArray("<IFRAME"));
}

// No QApplication is created, because the builders work on byte arrays alone.
QTEST_APPLESS_MAIN(TestBuilders)
#include "tst_builders.moc"
