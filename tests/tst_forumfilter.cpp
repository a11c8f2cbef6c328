// What Discuz! X's filter does to an HTML post, as findings.
#include "check/ForumFilter.h"

#include <QTest>

namespace {

// Maps the four filter kinds to the short labels used in the expected strings. Any other kind
// prints "?", which no expected entry contains.
const char *kindName(FindingKind kind)
{
    switch (kind) {
    case FindingKind::ForumScriptRemoved:
        return "Script";
    case FindingKind::ForumCodeConverted:
        return "Code";
    case FindingKind::ForumCodeRemoved:
        return "Removed";
    case FindingKind::ForumSmileyConverted:
        return "Smiley";
    default:
        return "?";
    }
}

} // namespace

class TestForumFilter : public QObject
{
    Q_OBJECT

private slots:
    void findings_data();
    void findings();
};

void TestForumFilter::findings_data()
{
    QTest::addColumn<QByteArray>("text"); // UTF-8, as the editor holds it
    // "line:kind=marked text" of each finding, in order.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("mention"); // a word the first message must hold

    // Ordinary HTML has no findings, including a CR LF and a link with a query string.
    QTest::newRow("plain HTML") << QByteArray("<p align=center>春江 <b>x</b></p>\r\n<a "
                                              "href=\"http://x.cn/a?b=1\">y</a>")
                                << QStringList() << QString();

    // Scripts: removed only when written within one line.
    QTest::newRow("one-line script")
        << QByteArray("<p>x</p>\r\n<SCRIPT type=\"text/javascript\">go()</Script> after")
        << QStringList{"2:Script=<SCRIPT type=\"text/javascript\">go()</Script>"} << "<script>";
    QTest::newRow("two scripts on one line")
        << QByteArray("<script>a()</script><b>x</b><script>b()</script>")
        << QStringList{"1:Script=<script>a()</script>", "1:Script=<script>b()</script>"}
        << QString();
    // A script is removed only when it lies within one line. A break inside it, whether LF or a
    // lone CR, leaves the script in place.
    QTest::newRow("script over several lines stays")
        << QByteArray("<script>\na()\n</script>") << QStringList() << QString();
    QTest::newRow("script over a lone CR stays")
        << QByteArray("<script>a()\r</script>") << QStringList() << QString();

    // Forum codes, only in a post that has "[/" or "[hr]" after its first character.
    QTest::newRow("bold") << QByteArray("[b]粗[/b]") << QStringList{"1:Code=[b]", "1:Code=[/b]"}
                          << "[b]";
    // With no "[/" and no "[hr]" after the first character, no forum code is parsed, so [b] and
    // [i] both stay as typed.
    QTest::newRow("no closing code: left alone")
        << QByteArray("[b]x[i]y") << QStringList() << QString();
    // "[/" at position 0 does not count. The search for it starts after the first character.
    QTest::newRow("\"[/\" only at the very start: left alone")
        << QByteArray("[/b]x[b]") << QStringList() << QString();
    QTest::newRow("[hr] turns parsing on")
        << QByteArray("x[hr][u]y") << QStringList{"1:Code=[hr]", "1:Code=[u]"} << QString();
    // Codes matched as plain strings are case-sensitive: [B] and [/B] stay, [s] and [/s] convert.
    // Colour codes, in the next row, match in any case.
    QTest::newRow("plain-string codes are case-sensitive")
        << QByteArray("[B]x[/B] [s]y[/s]") << QStringList{"1:Code=[s]", "1:Code=[/s]"} << QString();
    QTest::newRow("colour, any case")
        << QByteArray("<p>\r\n[COLOR=Red]x[/color]</p>")
        << QStringList{"2:Code=[COLOR=Red]", "2:Code=[/color]"} << "[COLOR=Red]";
    QTest::newRow("url and img, whole")
        << QByteArray("[url=http://a.cn]a[/url] [img]http://a.cn/b.jpg[/img]")
        << QStringList{"1:Code=[url=http://a.cn]a[/url]", "1:Code=[img]http://a.cn/b.jpg[/img]"}
        << QString();
    // The quote's range starts and ends at its codes. The blank before it and the one after are
    // left out.
    QTest::newRow("quote over lines, without the blanks around it")
        << QByteArray("a\r\n [quote]\r\nq\r\n[/quote] b")
        << QStringList{"2:Code=[quote]\r\nq\r\n[/quote]"} << QString();
    QTest::newRow("post background dropped")
        << QByteArray("x [postbg]bg1.jpg[/postbg]")
        << QStringList{"1:Removed=[postbg]bg1.jpg[/postbg]"} << "[postbg]";
    // Everything inside [code] is one finding. The script and the smiley in it are not reported on
    // their own, and the message mentions HTML.
    QTest::newRow("code block: shown as text, nothing in it parsed")
        << QByteArray("x[code]<script>a()</script> :) [b][/code]")
        << QStringList{"1:Code=[code]<script>a()</script> :) [b][/code]"} << "HTML";
    QTest::newRow("ed2k link, even without forum codes")
        << QByteArray("ed2k://|file|a.mp3|123|abc|/")
        << QStringList{"1:Code=ed2k://|file|a.mp3|123|abc|/"} << QString();

    // Smilies, case-sensitive, anywhere, longest first.
    QTest::newRow("smiley in text")
        << QByteArray("<p>好 :)</p>") << QStringList{"1:Smiley=:)"} << ":)";
    QTest::newRow("smiley inside an attribute")
        << QByteArray("<font style=\"color:Purple\">x</font>") << QStringList{"1:Smiley=:P"}
        << QString();
    // Smilies are matched longest first, so ":lol" is one smiley, not ":L" followed by "ol". The
    // lone ":L" later in the text is still found.
    QTest::newRow("longest first: :lol is not :L")
        << QByteArray(":lol :Lx") << QStringList{"1:Smiley=:lol", "1:Smiley=:L"} << QString();
    // {:3_65:} is not among the smilies, while {:2_25:} and {:3_64:} are.
    QTest::newRow("the other sets")
        << QByteArray("{:2_25:}{:3_64:}{:3_65:}")
        << QStringList{"1:Smiley={:2_25:}", "1:Smiley={:3_64:}"} << QString();
    // ":80" in an address and the lower-case ":p" and ":d" are not smilies.
    QTest::newRow("addresses and lower case are no smilies")
        << QByteArray("<a href=\"http://x.cn:80/a\">:p :d</a>") << QStringList() << QString();
    QTest::newRow("a smiley in a removed script is gone with it")
        << QByteArray("<script>s=':)'</script>") << QStringList{"1:Script=<script>s=':)'</script>"}
        << QString();
}

void TestForumFilter::findings()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    QFETCH(QString, mention);

    // Each finding's range is in bytes of the UTF-8 input. That range is decoded for the
    // "line:kind=text" form compared below.
    const std::vector<Finding> found = checkForumFilter(text);
    QStringList actual;
    for (const Finding &f : found)
        actual << QStringLiteral("%1:%2=%3")
                      .arg(f.line)
                      .arg(QLatin1String(kindName(f.kind)))
                      .arg(QString::fromUtf8(text.mid(f.start, f.end - f.start)));
    QCOMPARE(actual, expected);
    // Only rows that name a word check it, and those rows all expect findings. If nothing was
    // found, the QCOMPARE above has already failed and returned, so found[0] is not reached.
    if (!mention.isEmpty())
        QVERIFY2(found[0].message.contains(mention), qPrintable(found[0].message));
}

QTEST_APPLESS_MAIN(TestForumFilter)
#include "tst_forumfilter.moc"
