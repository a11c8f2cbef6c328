// HTML to Discuz! code and back, case by case from the forum's own rules
// (function_discuzcode.php): what each tag becomes, what is lost and why, how the forum
// renders the code with its traps, and the refusals of the import.
#include "check/ForumCode.h"
#include "check/ForumLength.h"
#include "snippets/Builders.h"
#include "snippets/FixedSnippets.h"
#include "snippets/NetMusic.h"

#include <QRegularExpression>
#include <QTest>

// Test class for the forum-code conversion and rendering. QtTest runs each private slot as a test.
// A slot named X_data fills a table first, and X then runs once per row, reading the row's columns
// with QFETCH.
class TestForumCode : public QObject
{
    Q_OBJECT

private slots:
    // Rows pairing an HTML fragment with the exact Discuz! code expected from convertToForumCode.
    // Each row also records a choice the converter makes: to map, to drop, or to break up.
    void conversion_data();
    void conversion();
    void losses_data();
    void losses();
    void convertedWholePostHasNoLosses();
    void theProgramsOwnSnippetsConvert_data();
    void theProgramsOwnSnippetsConvert();
    void rendering_data();
    void rendering();
    void importRefusesHostileAddresses_data();
    void importRefusesHostileAddresses();
    void previewPageShowsTheForumsPictureWidth();
    void byteCountOfTheCode();
};

void TestForumCode::conversion_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("code");

    // Both bold tags map to the same code, so the code cannot tell which one the HTML used.
    QTest::newRow("bold") << "<b>a</b><strong>b</strong>"
                          << "[b]a[/b][b]b[/b]";
    QTest::newRow("italic, underline, strike")
        << "<i>a</i><em>b</em><u>c</u><s>d</s><strike>e</strike><del>f</del>"
        << "[i]a[/i][i]b[/i][u]c[/u][s]d[/s][s]e[/s][s]f[/s]";
    QTest::newRow("nesting kept") << "<b>x<i>a<u>b</u></i>c</b>"
                                  << "[b]x[i]a[u]b[/u][/i]c[/b]";
    // Tags left open at the end of the input are closed in reverse order of opening, innermost
    // first. The code stays balanced for the forum's renderer.
    QTest::newRow("unclosed tags closed in order") << "<b><i>a"
                                                   << "[b][i]a[/i][/b]";
    // Colours of any notation are written as #RRGGBB in upper case, because the rendering rows
    // show the forum leaving other notations such as hsl() as text.
    QTest::newRow("named colour as hex") << "<font color=\"red\">x</font>"
                                         << "[color=#FF0000]x[/color]";
    QTest::newRow("legacy hex without #") << "<font color=\"00ff00\">x</font>"
                                          << "[color=#00FF00]x[/color]";
    // Each channel becomes two hex digits. 0 → 00, 128 → 80, 255 → FF, giving #0080FF.
    QTest::newRow("CSS rgb()") << "<span style=\"color: rgb(0, 128, 255)\">x</span>"
                               << "[color=#0080FF]x[/color]";
    // With 100% saturation and 25% lightness, the chroma is 0.5 and the offset is 0. Green becomes
    // 0.5 × 255 = 127.5, rounded to 128 = 80, giving #008000.
    QTest::newRow("CSS hsl() as hex, which the forum takes")
        << "<span style=\"color:hsl(120,100%,25%)\">x</span>"
        << "[color=#008000]x[/color]";
    // Each digit of a three-digit hex colour is doubled: f → FF, 0 → 00.
    QTest::newRow("short hex") << "<span style=\"color:#f00\">x</span>"
                               << "[color=#FF0000]x[/color]";
    QTest::newRow("background of text") << "<span style=\"background-color:yellow\">x</span>"
                                        << "[backcolor=#FFFF00]x[/backcolor]";
    QTest::newRow("font size 1-7") << "<font size=\"5\">x</font>"
                                   << "[size=5]x[/size]";
    // A relative legacy size counts from 3, so +2 gives [size=5].
    QTest::newRow("font size relative") << "<font size=\"+2\">x</font>"
                                        << "[size=5]x[/size]";
    // Pixel and point sizes keep their unit and number, decimals included, since the size code
    // takes them as they are.
    QTest::newRow("CSS px") << "<span style=\"font-size:14px\">x</span>"
                            << "[size=14px]x[/size]";
    QTest::newRow("CSS pt with decimals") << "<span style=\"font-size:10.5pt\">x</span>"
                                          << "[size=10.5pt]x[/size]";
    // An em size is turned into pixels at 16px per em: 1.5 × 16 = 24px.
    QTest::newRow("CSS em in px") << "<span style=\"font-size:1.5em\">x</span>"
                                  << "[size=24px]x[/size]";
    // CSS keywords are put on the legacy 1–7 scale, here x-large → 5.
    QTest::newRow("CSS keyword") << "<span style=\"font-size:x-large\">x</span>"
                                 << "[size=5]x[/size]";
    // Only the text remains. The rendering row for [size=100] shows the forum leaving the opening
    // as text while its [/size] still closes a font tag.
    QTest::newRow("size of 100px or more: no code the forum takes")
        << "<span style=\"font-size:120px\">x</span>"
        << "x";
    // Quotes around family names are removed and the list is kept.
    QTest::newRow("font face without quotes") << "<font face=\"'楷体', serif\">x</font>"
                                              << "[font=楷体, serif]x[/font]";
    // The four CSS properties come out nested in the order b, i, u, s, whatever their order in the
    // style.
    QTest::newRow("CSS weight, style, decoration")
        << "<span style=\"font-weight:700;font-style:italic;text-decoration:underline "
           "line-through\">x</span>"
        << "[b][i][u][s]x[/s][/u][/i][/b]";
    QTest::newRow("align attribute") << "<p align=\"center\">x</p>"
                                     << "[align=center]x[/align]";
    QTest::newRow("center") << "<center>x</center>y"
                            << "[align=center]x[/align]y";
    QTest::newRow("text-align") << "<div style=\"text-align:right\">x</div>"
                                << "[align=right]x[/align]";
    // Justify is dropped, because the rendering row shows [align=justify] left as text with a
    // stray closing </div>.
    QTest::newRow("justify: no code, which the forum would leave as text")
        << "<p style=\"text-align:justify\">x</p>"
        << "x";
    // A paragraph break becomes a blank line. A single <br> becomes one newline (next row).
    QTest::newRow("paragraphs") << "<p>a</p><p>b</p>"
                                << "a\n\nb";
    QTest::newRow("line breaks") << "a<br>b<br/><br>c"
                                 << "a\nb\n\nc";
    // A block boundary gives one newline before and after the block's text, not a blank line.
    QTest::newRow("block after text") << "a<div>b</div>c"
                                      << "a\nb\nc";
    // Runs of spaces, tabs and newlines become one space, and the text is trimmed at both ends.
    QTest::newRow("whitespace collapses as in a browser") << "  a \n\t b  "
                                                          << "a b";
    QTest::newRow("spaces around tags") << "a <b> b </b> c"
                                        << "a [b]b[/b] c";
    // Non-breaking spaces survive as ordinary spaces. The forum's renderer turns runs of spaces
    // back into &nbsp; (see the rendering rows).
    QTest::newRow("non-breaking spaces kept") << "a&nbsp;&nbsp;&nbsp;b"
                                              << "a   b";
    // Character references are decoded, because the code is plain text for the forum, not HTML.
    // Decimal and hex numeric forms are both handled.
    QTest::newRow("references decoded") << "&lt;b&gt; &amp; &quot;&#20013;&#x6587;&copy;"
                                        << "<b> & \"中文©";
    // Text that would read as a code gets an empty [b][/b] pair right after its opening bracket,
    // so the forum no longer sees a tag name there. [*] is treated the same way.
    QTest::newRow("text that reads like a code is broken up")
        << "[b]x[/b] [*]"
        << "[[b][/b]b]x[[b][/b]/b] [[b][/b]*]";
    // A bracket followed by a digit or a space is left as it is.
    QTest::newRow("bracket before a non-letter stays") << "[1] a[ b"
                                                       << "[1] a[ b";
    // The &amp; in the attribute is decoded before the address goes into the code.
    QTest::newRow("link") << "<a href=\"http://a.com/x?y=1&amp;z=2\">t</a>"
                          << "[url=http://a.com/x?y=1&z=2]t[/url]";
    QTest::newRow("www link") << "<a href=\"www.a.com\">t</a>"
                              << "[url=www.a.com]t[/url]";
    // A protocol-relative address is given https:.
    QTest::newRow("protocol-relative link") << "<a href=\"//a.com/\">t</a>"
                                            << "[url=https://a.com/]t[/url]";
    QTest::newRow("e-mail link") << "<a href=\"mailto:me@a.com\">mail</a>"
                                 << "[email=me@a.com]mail[/email]";
    // Brackets and the single quote are percent-encoded inside the address, so they cannot end the
    // [url=…] code early.
    QTest::newRow("bracket and quote in an address encoded")
        << "<a href=\"http://a.com/[1]'\">t</a>"
        << "[url=http://a.com/%5B1%5D%27]t[/url]";
    // Links whose address is javascript: or relative lose the link and keep the text. The losses
    // rows list them.
    QTest::newRow("javascript link keeps its text") << "<a href=\"javascript:alert(1)\">t</a>"
                                                    << "t";
    QTest::newRow("relative link keeps its text") << "<a href=\"page.htm\">t</a>"
                                                  << "t";
    // A link with no content produces nothing at all.
    QTest::newRow("empty link left out") << "<a href=\"http://a.com/\"></a>x"
                                         << "x";
    QTest::newRow("picture in a link")
        << "<a href=\"http://a.com/\"><img src=\"http://a.com/p.gif\"></a>"
        << "[url=http://a.com/][img]http://a.com/p.gif[/img][/url]";
    QTest::newRow("picture") << "<img src=\"http://a.com/p.jpg\" alt=\"x\">"
                             << "[img]http://a.com/p.jpg[/img]";
    // A picture size is written only when both sides are known. A width alone gives a bare [img],
    // which the losses rows tie to the forum's 600 width.
    QTest::newRow("picture with width and height")
        << "<img src=\"http://a.com/p.jpg\" width=\"800\" height=\"600\">"
        << "[img=800,600]http://a.com/p.jpg[/img]";
    QTest::newRow("picture with CSS size")
        << "<img style=\"width:120px;height:90px\" src=\"https://a.com/p.png\">"
        << "[img=120,90]https://a.com/p.png[/img]";
    QTest::newRow("picture with width only") << "<img src=\"http://a.com/p.jpg\" width=\"300\">"
                                             << "[img]http://a.com/p.jpg[/img]";
    QTest::newRow("data: picture left out") << "<img src=\"data:image/png;base64,AAAA\">x"
                                            << "x";
    // A newline is put before [hr] but not after it.
    QTest::newRow("hr") << "a<hr>b"
                        << "a\n[hr]b";
    // The forum renders a post as plain text unless it holds "[/" or an [hr] after the first
    // character. The empty [b][/b] in front supplies the "[/" and moves [hr] off the first
    // character.
    QTest::newRow("leading hr, the only code, still read as one") << "<hr>b"
                                                                  << "[b][/b][hr]b";
    // No padding is needed here, because [/b] already turns codes on.
    QTest::newRow("hr in a post of other codes") << "<hr><b>b</b>"
                                                 << "[hr][b]b[/b]";
    // List items are separated by a newline, with none after the last item.
    QTest::newRow("unordered list") << "<ul><li>a</li><li>b</li></ul>"
                                    << "[list][*]a\n[*]b[/list]";
    // An unclosed <li> ends at the next <li> or at the end of the list. Text after </ol> follows
    // [/list] directly.
    QTest::newRow("ordered list, items unclosed") << "<ol><li>a<li>b</ol>c"
                                                  << "[list=1][*]a\n[*]b[/list]c";
    QTest::newRow("ordered list of letters") << "<ol type=\"A\"><li>a</li></ol>"
                                             << "[list=A][*]a[/list]";
    // Whitespace between list tags is dropped, and the inner list follows the item text after a
    // newline.
    QTest::newRow("nested lists") << "<ul>\n <li>a\n  <ul><li>b</li></ul>\n </li>\n</ul>"
                                  << "[list][*]a\n[list][*]b[/list][/list]";
    QTest::newRow("blockquote") << "<blockquote>q</blockquote>t"
                                << "[indent]q[/indent]t";
    // A heading becomes bold at 24px, the same size the em row gives for 1.5em, followed by a
    // paragraph break.
    QTest::newRow("heading") << "<h2>T</h2>x"
                             << "[size=24px][b]T[/b][/size]\n\nx";
    // Table width and bgcolor give [table=500,#EEEEEE]. A cell width gives [td=100]. Spans give
    // [td=colspan,rowspan]: colspan 2 → 2,1 and rowspan 2 → 1,2. A row background gives
    // [tr=#FF0000]. Cell text is trimmed.
    QTest::newRow("table with width, colours, spans and widths")
        << "<table width=\"500\" bgcolor=\"#eeeeee\">\n<tr>\n <td width=\"100\"> a </td>"
           "<td colspan=\"2\">b</td></tr>\n<tr style=\"background-color:red\"><td "
           "rowspan=\"2\">c</td></tr></table>"
        << "[table=500,#EEEEEE][tr][td=100]a[/td][td=2,1]b[/td][/tr][tr=#FF0000][td=1,2]c[/td][/tr]"
           "[/table]";
    // A percent width is kept with its % sign. A header cell becomes an ordinary cell with bold
    // text. tbody leaves nothing behind.
    QTest::newRow("table in per cent, header cells bold")
        << "<table style=\"width:80%\"><tbody><tr><th>h</th></tr></tbody></table>"
        << "[table=80%][tr][td][b]h[/b][/td][/tr][/table]";
    QTest::newRow("empty table left out") << "<table></table>x"
                                          << "x";
    // The inner table is flattened to text: its cells are joined by a space, and it starts on a
    // new line after the outer cell's text.
    QTest::newRow("table in a table becomes text")
        << "<table><tr><td>a<table><tr><td>b</td><td>c</td></tr></table></td></tr></table>"
        << "[table][tr][td]a\nb c[/td][/tr][/table]";
    QTest::newRow("audio") << "<audio src=\"http://a.com/s.mp3\" controls></audio>"
                           << "[audio]http://a.com/s.mp3[/audio]";
    // The first source's address is used and the fallback text inside <audio> is dropped.
    QTest::newRow("audio with a source and fallback text")
        << "<audio controls><source src=\"http://a.com/s.ogg\" type=\"audio/ogg\">旧浏览器</audio>"
        << "[audio]http://a.com/s.ogg[/audio]";
    // The media type in the code comes from the file's extension, followed by the width and the
    // height.
    QTest::newRow("video")
        << "<video src=\"http://a.com/v.mp4\" width=\"640\" height=\"360\"></video>"
        << "[media=mp4,640,360]http://a.com/v.mp4[/media]";
    QTest::newRow("background music of the music button")
        << "<EMBED src=\"http://a.com/m.mp3\" hidden=\"true\" type=audio/mpeg autostart=true "
           "loop=-1>"
        << "[audio]http://a.com/m.mp3[/audio]";
    // The song player's id is moved into the site's direct song address, and the player's own
    // parameters are dropped. The next row differs only in its type parameter and becomes a link
    // instead.
    QTest::newRow("NetEase song player")
        << "<iframe frameborder=\"no\" border=\"0\" marginwidth=\"0\" marginheight=\"0\" width=330 "
           "height=86 src=\"https://music.163.com/outchain/player?type=2&id=123&auto=1&height=66\">"
           "</iframe>"
        << "[audio]https://music.163.com/song/media/outer/url?id=123.mp3[/audio]";
    QTest::newRow("NetEase playlist player as a link")
        << "<iframe "
           "src=\"https://music.163.com/outchain/player?type=0&id=9&auto=1&height=430\"></iframe>"
        << "[url=https://music.163.com/outchain/player?type=0&id=9&auto=1&height=430]"
           "https://music.163.com/outchain/player?type=0&id=9&auto=1&height=430[/url]";
    // Script contents are dropped whole, including the markup they write.
    QTest::newRow("script left out") << "a<script>document.write('<b>x</b>')</script>b"
                                     << "ab";
    QTest::newRow("style sheet left out") << "<style>p{color:red}</style>x"
                                          << "x";
    QTest::newRow("comment left out") << "a<!-- <b>c</b> -->b"
                                      << "ab";
    QTest::newRow("Flash left out") << "<embed src=\"http://a.com/f.swf\" width=\"400\">x"
                                    << "x";
    QTest::newRow("other frames left out") << "<iframe src=\"http://a.com/\">f</iframe>x"
                                           << "x";
    // The block's background has no code and is dropped, while its text colour is kept.
    QTest::newRow("block background left out")
        << "<div style=\"background-color:#000;color:#fff\">x</div>"
        << "[color=#FFFFFF]x[/color]";
}

// Converts the row's HTML as UTF-8 bytes and compares the resulting code bytes as UTF-8 text.
void TestForumCode::conversion()
{
    QFETCH(QString, html);
    QFETCH(QString, code);
    QCOMPARE(QString::fromUtf8(convertToForumCode(html.toUtf8()).code), code);
}

// Rows where part of the HTML cannot be carried by the code. Each row names the opening tag the
// loss is reported at and one word that must appear in its reason.
void TestForumCode::losses_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("tag");    // the tag the loss is listed at
    QTest::addColumn<QString>("reason"); // a word of its reason

    // The leading text puts the div at a nonzero offset, so the reported start is tested against a
    // real position.
    QTest::newRow("background picture") << "x<div style=\"background:url(a.jpg)\">y</div>"
                                        << "<div style=\"background:url(a.jpg)\">"
                                        << "背景图片";
    QTest::newRow("background picture attribute")
        << "<table background=\"a.jpg\"><tr><td>y</td></tr></table>"
        << "<table background=\"a.jpg\">"
        << "背景图片";
    QTest::newRow("block background colour") << "<p style=\"background-color:red\">y</p>"
                                             << "<p style=\"background-color:red\">"
                                             << "块的背景色";
    QTest::newRow("cell background colour") << "<table><tr><td bgcolor=\"red\">y</td></tr></table>"
                                            << "<td bgcolor=\"red\">"
                                            << "单元格的背景色";
    QTest::newRow("positioning") << "<div style=\"position:absolute;left:0\">y</div>"
                                 << "<div style=\"position:absolute;left:0\">"
                                 << "定位";
    // A float on a picture is reported under the same positioning reason as position:absolute.
    QTest::newRow("float of a picture") << "<img style=\"float:left\" src=\"http://a.com/p.gif\">"
                                        << "<img style=\"float:left\" src=\"http://a.com/p.gif\">"
                                        << "定位";
    QTest::newRow("filter") << "<span style=\"filter:blur(2px)\">y</span>"
                            << "<span style=\"filter:blur(2px)\">"
                            << "滤镜";
    QTest::newRow("animation") << "<span style=\"animation:spin 1s\">y</span>"
                               << "<span style=\"animation:spin 1s\">"
                               << "动画";
    QTest::newRow("marquee") << "<marquee>y</marquee>"
                             << "<marquee>"
                             << "滚动字幕";
    QTest::newRow("script") << "<script>x()</script>"
                            << "<script>"
                            << "脚本";
    QTest::newRow("event handler") << "<b onclick=\"x()\">y</b>"
                                   << "<b onclick=\"x()\">"
                                   << "脚本";
    QTest::newRow("javascript link") << "<a href=\"javascript:x()\">y</a>"
                                     << "<a href=\"javascript:x()\">"
                                     << "脚本";
    QTest::newRow("frame") << "<iframe src=\"http://a.com/\"></iframe>"
                           << "<iframe src=\"http://a.com/\">"
                           << "框架";
    // A music site's player is kept only as a link, and that is still reported as a loss.
    QTest::newRow("music site's player, kept as a link")
        << "<iframe src=\"https://i.y.qq.com/n2/m/outchain/player/index.html?songid=1\"></iframe>"
        << "<iframe src=\"https://i.y.qq.com/n2/m/outchain/player/index.html?songid=1\">"
        << "只留下链接";
    QTest::newRow("Flash embed") << "<embed src=\"f.swf\">"
                                 << "<embed src=\"f.swf\">"
                                 << "Flash";
    QTest::newRow("Flash object")
        << "<object data=\"f.swf\"><param name=\"movie\" value=\"f.swf\"></object>"
        << "<object data=\"f.swf\">"
        << "Flash";
    QTest::newRow("size outside the code") << "<span style=\"font-size:3vw\">y</span>"
                                           << "<span style=\"font-size:3vw\">"
                                           << "字号";
    QTest::newRow("justify") << "<p align=\"justify\">y</p>"
                             << "<p align=\"justify\">"
                             << "两端对齐";
    QTest::newRow("relative picture") << "<img src=\"p.jpg\">"
                                      << "<img src=\"p.jpg\">"
                                      << "相对地址";
    QTest::newRow("data: picture") << "<img src=\"data:image/gif;base64,R0\">"
                                   << "<img src=\"data:image/gif;base64,R0\">"
                                   << "data:";
    // The reason for a one-sided picture size mentions 600, the width the rendering rows shrink
    // pictures to.
    QTest::newRow("picture with one side") << "<img src=\"http://a.com/p.gif\" width=\"50%\">"
                                           << "<img src=\"http://a.com/p.gif\" width=\"50%\">"
                                           << "600";
    QTest::newRow("autoplay and loop")
        << "<audio src=\"http://a.com/s.mp3\" controls autoplay loop></audio>"
        << "<audio src=\"http://a.com/s.mp3\" controls autoplay loop>"
        << "自动播放";
    QTest::newRow("table in a table")
        << "<table><tr><td><table class=\"in\"><tr><td>y</td></tr></table></td></tr></table>"
        << "<table class=\"in\">"
        << "表格里的表格";
    // Styles with no dedicated reason are named in the reason by their property names.
    QTest::newRow("other styles named") << "<div style=\"border:1px solid;padding:4px\">y</div>"
                                        << "<div style=\"border:1px solid;padding:4px\">"
                                        << "border、padding";
}

// Checks that the conversion reports a loss whose reason holds the row's word. start and end are
// byte offsets into the UTF-8 input, with end exclusive.
void TestForumCode::losses()
{
    QFETCH(QString, html);
    QFETCH(QString, tag);
    QFETCH(QString, reason);
    const QByteArray bytes = html.toUtf8();
    const ForumCodeConversion c = convertToForumCode(bytes);
    QVERIFY2(!c.losses.empty(), "nothing listed");
    const QByteArray tagBytes = tag.toUtf8();
    // Several losses can be reported for one input, so the first one whose reason contains the
    // word is taken.
    const auto it = std::find_if(c.losses.begin(), c.losses.end(),
                                 [&](const ForumCodeLoss &l) { return l.reason.contains(reason); });
    // On failure, the first reported reason is shown, to tell what was reported instead.
    QVERIFY2(it != c.losses.end(), qPrintable(c.losses.front().reason));
    // The place is the whole tag the part comes from.
    QCOMPARE(bytes.mid(it->start, it->end - it->start), tagBytes);
}

// A post made only of things the code can carry must convert with an empty loss list.
void TestForumCode::convertedWholePostHasNoLosses()
{
    // What the code carries is converted without a word in the list.
    const QByteArray post = "<p align=center><font color=\"#ff0000\" size=\"5\" "
                            "face=\"楷体\"><b>春江花月夜</b></font></p>\n"
                            "<p><img src=\"http://a.com/p.jpg\" width=\"500\" height=\"300\"></p>\n"
                            "<ul><li><a href=\"http://a.com/\">链接</a></li></ul><hr>\n"
                            "<table width=\"400\"><tr><td>一</td><td>二</td></tr></table>\n"
                            "<audio src=\"http://a.com/s.mp3\" controls></audio>";
    // The font's colour, size and face are written outermost face, then size, then colour,
    // whatever the order of the attributes.
    const ForumCodeConversion c = convertToForumCode(post);
    // front() is called only when the list is not empty, so a passing run never reads an empty
    // list.
    QVERIFY2(c.losses.empty(), qPrintable(c.losses.empty() ? QString() : c.losses.front().reason));
    QCOMPARE(
        QString::fromUtf8(c.code),
        QStringLiteral("[align=center][font=楷体][size=5][color=#FF0000][b]春江花月夜[/b][/color]"
                       "[/size][/font][/align]\n[img=500,300]http://a.com/p.jpg[/img]\n\n"
                       "[list][*][url=http://a.com/]链接[/url][/list][hr][table=400][tr][td]一[/td]"
                       "[td]二[/td][/tr][/table][audio]http://a.com/s.mp3[/audio]"));
}

// Output of the program's own snippet builders, with whether converting it must report a loss.
void TestForumCode::theProgramsOwnSnippetsConvert_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<bool>("lossy");

    QTest::newRow("bold") << FixedSnippets::Bold << false;
    QTest::newRow("paragraph") << FixedSnippets::Paragraph << false;
    QTest::newRow("picture") << BuildImageSnippet("http://a.com/p.jpg", "0") << false;
    // Positioned blocks, Flash and the background-music embed cannot convert fully, so these rows
    // expect losses.
    QTest::newRow("picture wall (positioned)") << FixedSnippets::FullScreenDiv << true;
    QTest::newRow("coloured link")
        << BuildLinkSnippet("http://a.com/", "3", 0x0000FF, "链接") << false;
    QTest::newRow("Flash") << BuildFlashSnippet("400", "300", "http://a.com/f.swf", true) << true;
    QTest::newRow("background music") << BuildMusicSnippet("http://a.com/m.mp3") << true;
    QTest::newRow("NetEase song")
        << musicPlayerMarkup(MusicSite::NetEase, MusicPageKind::Song, QStringLiteral("1")).toUtf8()
        << true;
}

// Each snippet is converted and then rendered the way the forum would render it.
void TestForumCode::theProgramsOwnSnippetsConvert()
{
    // What the program's own buttons make leaves no HTML behind in the code, and the forum's
    // rendering of that code holds no code left as text.
    QFETCH(QByteArray, html);
    QFETCH(bool, lossy);
    const ForumCodeConversion c = convertToForumCode(html);
    // No '<' may be left in the code, meaning no raw HTML tag passes through.
    QVERIFY2(!c.code.contains('<'), c.code.constData());
    QCOMPARE(!c.losses.empty(), lossy);
    const QByteArray rendered = renderForumCode(c.code);
    // Matches a lowercase tag name, or a star, after "[" or "[/", followed by "=" or "]". Such a
    // match in the rendered output means the forum left a code as text.
    static const QRegularExpression leftover(QStringLiteral("\\[/?[a-z*]+[=\\]]"));
    QVERIFY2(!leftover.match(QString::fromUtf8(rendered)).hasMatch(), rendered.constData());
}

// Rows pairing Discuz! code with the exact HTML renderForumCode produces, including the cases
// where the forum leaves a code as text.
void TestForumCode::rendering_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("html");

    // Without "[/" the whole post stays text, but HTML is still escaped and each newline gets <br
    // />.
    QTest::newRow("a post without \"[/\" is plain text") << "[b]x\n<i>"
                                                         << "[b]x<br />\n&lt;i&gt;";
    QTest::newRow("\"[/\" at the first character only") << "[/b]x[b]"
                                                        << "[/b]x[b]";
    QTest::newRow("[hr] at the first character only") << "[hr]b"
                                                      << "[hr]b";
    // An [hr] after the first character turns codes on even with no "[/", and the unclosed [b] is
    // rendered open.
    QTest::newRow("[hr] alone turns codes on") << "[b]x[hr]"
                                               << "<strong>x<hr class=\"l\" />";
    QTest::newRow("bold") << "[b]x[/b]"
                          << "<strong>x</strong>";
    QTest::newRow("colour") << "[color=#FF0000]x[/color]"
                            << "<font color=\"#FF0000\">x</font>";
    QTest::newRow("size in px") << "[size=14px]x[/size]"
                                << "<font style=\"font-size:14px\">x</font>";
    // The trap rows show an opening code the forum rejects left as text, while its closing code is
    // still replaced. The HTML is left unbalanced, which is why the converter avoids these forms.
    QTest::newRow("trap: [size=100] stays, its end still closes") << "[size=100]x[/size]"
                                                                  << "[size=100]x</font>";
    QTest::newRow("trap: colour with a space") << "[color=#F00 ]x[/color]"
                                               << "[color=#F00 ]x</font>";
    QTest::newRow("trap: hsl() colour") << "[color=hsl(0,100%,50%)]x[/color]"
                                        << "[color=hsl(0,100%,50%)]x</font>";
    QTest::newRow("trap: justify") << "[align=justify]x[/align]"
                                   << "[align=justify]x</div>";
    QTest::newRow("align") << "[align=center]x[/align]"
                           << "<div align=\"center\">x</div>";
    // An image wider than 600 is scaled to width 600. The height keeps the ratio: 600 × 600 / 800
    // = 450.
    QTest::newRow("picture wider than the forum's shrinks")
        << "[img=800,600]http://a.com/p.jpg[/img]"
        << "<img width=\"600\" height=\"450\" src=\"http://a.com/p.jpg\" border=\"0\" alt=\"\" />";
    QTest::newRow("picture without scheme gets http://")
        << "[img]a.com/p.jpg[/img]"
        << "<img src=\"http://a.com/p.jpg\" border=\"0\" alt=\"\" />";
    // Widths up to 560 are written in pixels. The next row shows 800 becoming 98%.
    QTest::newRow("table up to 560 px") << "[table=500][tr][td]a[/td][/tr][/table]"
                                        << "<table cellspacing=\"0\" class=\"t_table\" "
                                           "style=\"width:500px\"><tr><td>a</td></tr></table>";
    QTest::newRow("table over 560 px becomes 98%")
        << "[table=800,#EEEEEE][tr][td]a[/td][/tr][/table]"
        << "<table cellspacing=\"0\" class=\"t_table\" style=\"width:98%\" "
           "bgcolor=\"#EEEEEE\"><tr><td>a</td></tr></table>";
    // [td=2,1,50%] gives colspan 2 and width 50%, with a rowspan of 1 omitted. A single number
    // such as [td=30] is a width.
    QTest::newRow("cells with spans, rows with colour")
        << "[table][tr=#FF0000][td=2,1,50%]a[/td][td=30]b[/td][/tr][/table]"
        << "<table cellspacing=\"0\" class=\"t_table\"><tr style=\"background-color:#FF0000\"><td "
           "colspan=\"2\" width=\"50%\">a</td><td width=\"30\">b</td></tr></table>";
    // Table tags are rendered only when a row begins the table. Otherwise all table codes vanish
    // and only their text is left.
    QTest::newRow("table not starting with a row loses its cells")
        << "[table]x[tr][td]a[/td][/tr][/table]"
        << "xa";
    QTest::newRow("audio is a 400x66 player")
        << "[audio]http://a.com/s.mp3[/audio]"
        << "<audio controls=\"controls\" preload=\"none\" src=\"http://a.com/s.mp3\" "
           "style=\"width:400px;height:66px\"></audio>";
    // For audio through [media], the width in the code is kept and the height is always 66.
    QTest::newRow("media audio keeps its width, height 66")
        << "[media=mp3,300,200]http://a.com/s.mp3[/media]"
        << "<audio controls=\"controls\" preload=\"none\" src=\"http://a.com/s.mp3\" "
           "style=\"width:300px;height:66px\"></audio>";
    QTest::newRow("media video")
        << "[media=mp4,640,360]http://a.com/v.mp4[/media]"
        << "<video controls=\"controls\" preload=\"none\" width=\"640\" height=\"360\" "
           "src=\"http://a.com/v.mp4\"></video>";
    // List items are rendered without closing </li> tags.
    QTest::newRow("list") << "[list][*]a\n[*]b[/list]"
                          << "<ul><li>a<li>b</ul>";
    QTest::newRow("numbered list") << "[list=1][*]a[/list]"
                                   << "<ul type=\"1\" class=\"litype_1\"><li>a</ul>";
    QTest::newRow("link") << "[url=http://a.com]t[/url]"
                          << "<a href=\"http://a.com\" target=\"_blank\">t</a>";
    QTest::newRow("link of its text")
        << "[url]www.a.com[/url]"
        << "<a href=\"http://www.a.com\" target=\"_blank\">www.a.com</a>";
    QTest::newRow("e-mail") << "[email=me@a.com]m[/email]"
                            << "<a href=\"mailto:me@a.com\">m</a>";
    QTest::newRow("quote") << "[quote]q[/quote]"
                           << "<div class=\"quote\"><blockquote>q</blockquote></div>";
    // Two spaces become two &nbsp;. Three become &nbsp;, a space, &nbsp;. An existing &amp; is
    // escaped again, while a numeric reference stays. [hr] turns codes on.
    QTest::newRow("spaces kept, entities escaped")
        << "a  b   c &amp; &#8482;[hr]"
        << "a&nbsp;&nbsp;b&nbsp; &nbsp;c &amp;amp; &#8482;<hr class=\"l\" />";
}

// Uses renderForumCode's default use, with no second argument.
void TestForumCode::rendering()
{
    QFETCH(QString, code);
    QFETCH(QString, html);
    QCOMPARE(QString::fromUtf8(renderForumCode(code.toUtf8())), html);
}

// Codes whose addresses or attribute values must not reach the rendered HTML as script, handlers
// or foreign schemes.
void TestForumCode::importRefusesHostileAddresses_data()
{
    QTest::addColumn<QString>("code");

    QTest::newRow("javascript: link") << "[url=javascript:alert(1)]x[/url]";
    QTest::newRow("javascript: link with spaces") << "[url= javascript:alert(1)]x[/url]";
    QTest::newRow("javascript: as link text") << "[url]javascript:alert(1)[/url]";
    QTest::newRow("data: link") << "[url=data:text/html,<script>alert(1)</script>]x[/url]";
    QTest::newRow("javascript: picture") << "[img]javascript:alert(1)[/img]";
    QTest::newRow("data: picture") << "[img=10,10]data:image/svg+xml,<svg onload=alert(1)>[/img]";
    QTest::newRow("file: picture") << "[img]file:///etc/passwd[/img]";
    QTest::newRow("javascript: audio") << "[audio]javascript:alert(1)[/audio]";
    QTest::newRow("data: media") << "[media=mp4,100,100]data:video/mp4,AAAA[/media]";
    QTest::newRow("vbscript: e-mail") << "[email=vbscript:x]y[/email]";
    // These rows put a double quote into a value, so that a naive renderer would close the
    // attribute and start a new one.
    QTest::newRow("quote out of a link") << "[url=http://a.com/\"onmouseover=\"alert(1)]x[/url]";
    QTest::newRow("quote out of a picture") << "[img]http://a.com/p.gif\" onerror=\"alert(1)[/img]";
    QTest::newRow("quote out of a font") << "[font=a\" onmouseover=\"alert(1)]x[/font]";
    QTest::newRow("quote out of a table colour")
        << "[table=100,#fff\" onclick=\"x][tr][td]a[/td][/tr][/table]";
    QTest::newRow("script as text") << "<script>alert(1)</script>[b]x[/b]";
    // The scheme is written with a numeric character reference, both as link text and as a picture
    // address.
    QTest::newRow("escaped scheme")
        << "[url=http://a.com]&#106;avascript:alert(1)[/url][img]&#106;avascript:alert(1)[/img]";
}

// Every row is rendered for both import and preview, and all four checks must hold for each.
void TestForumCode::importRefusesHostileAddresses()
{
    QFETCH(QString, code);
    for (const ForumCodeUse use : {ForumCodeUse::Import, ForumCodeUse::Preview}) {
        const QString html = QString::fromUtf8(renderForumCode(code.toUtf8(), use));
        QVERIFY2(!html.contains(QLatin1String("<script"), Qt::CaseInsensitive), qPrintable(html));
        // No attribute of its own outside the quoted values: no handler, no broken-out quote.
        QString outsideValues = html;
        // Quoted values are removed first, so only the markup the renderer itself wrote is
        // searched. An on… attribute found there means a quote escaped its value.
        outsideValues.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"")));
        static const QRegularExpression handler(QStringLiteral("<[^>]*\\son\\w+\\s*="),
                                                QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(!handler.match(outsideValues).hasMatch(), qPrintable(html));
        // Allows spaces before the scheme inside the quoted href or src, to match the row that
        // begins with a space.
        static const QRegularExpression address(
            QStringLiteral("(href|src)\\s*=\\s*\"\\s*(javascript|vbscript|data|file):"),
            QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(!address.match(html).hasMatch(), qPrintable(html));
        // No <svg element may appear anywhere, even as a value.
        static const QRegularExpression svg(QStringLiteral("<svg"),
                                            QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(!svg.match(html).hasMatch(), qPrintable(html));
    }
}

// Builds the preview page for a picture with no size, a rule, a Chinese character and an emoji.
void TestForumCode::previewPageShowsTheForumsPictureWidth()
{
    // A picture without a size is shrunk by the forum's script to its picture width; the page
    // is 8-bit text as the preview's pages are.
    const platform::Result<QByteArray> page =
        forumCodePreviewPage("[img]http://a.com/p.jpg[/img][hr]春😀");
    // The result must hold a page before it is dereferenced.
    QVERIFY(page);
    QVERIFY(page->startsWith("<!DOCTYPE html>"));
    // The width limit applies only to zoom pictures with no width attribute, so sized pictures
    // keep their own width.
    QVERIFY(page->contains("img.zoom:not([width]){max-width:600px}"));
    QVERIFY(page->contains("<img class=\"zoom\" src=\"http://a.com/p.jpg\""));
    QVERIFY(page->contains("charset=gb2312"));
    // The Chinese character is written as its 8-bit encoded bytes. The emoji has no form in that
    // encoding and is written as a numeric character reference.
    QVERIFY(page->contains("\xB4\xBA&#128512;"));
}

// Counts the converted code in bytes for the forum's two encodings.
void TestForumCode::byteCountOfTheCode()
{
    // The code's length is counted as 检查代码 counts the post: GBK bytes, CR LF line ends.
    const ForumCodeConversion c = convertToForumCode("<b>中文</b><br>😀");
    // <br> became "\n" in the code. It is counted as two bytes below.
    QCOMPARE(c.code, QByteArray("[b]中文[/b]\n😀"));
    // A default-constructed profile counts in GBK.
    ForumProfile gbk;
    // GBK count: "[b]" 3, two Chinese characters 4, "[/b]" 4, CR LF 2, and the emoji as the nine
    // characters of "&#128512;" (the form the preview page uses), total 22.
    QCOMPARE(forumByteCount(c.code, gbk), 3 + 4 + 4 + 2 + 9);
    ForumProfile utf8;
    utf8.encoding = ForumProfile::Encoding::Utf8;
    // UTF-8 count: the Chinese characters take 6 bytes and the emoji 4, total 19.
    QCOMPARE(forumByteCount(c.code, utf8), 3 + 6 + 4 + 2 + 4);
}

// Runs the tests with a core application and no GUI. The moc output is included because the
// Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestForumCode)
#include "tst_forumcode.moc"
