// The fragment checker as a plain function: fragments against the findings expected of them,
// where each finding sits, and the program's own snippets. Then the same check within bounds,
// as the editor runs it, with libtidy in the check helper's process.
#include "check/BoundedCheck.h"
#include "check/FragmentCheck.h"
#include "check/HelperProtocol.h"
#include "platform/CheckHelper.h"
#include "platform/EightBitText.h"
#include "snippets/Builders.h"
#include "snippets/FixedSnippets.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace {

// Covers every kind the switch names. A value outside them falls through to "?" after the switch.
const char *kindName(FindingKind kind)
{
    switch (kind) {
    case FindingKind::UnclosedTag:
        return "Unclosed";
    case FindingKind::MismatchedTag:
        return "Mismatched";
    case FindingKind::UnknownTag:
        return "UnknownTag";
    case FindingKind::UnknownAttribute:
        return "UnknownAttribute";
    case FindingKind::BrokenAttributeValue:
        return "BrokenValue";
    case FindingKind::DuplicateAttribute:
        return "Duplicate";
    case FindingKind::FlashContent:
        return "Flash";
    case FindingKind::HiddenAutoplay:
        return "HiddenAutoplay";
    case FindingKind::PlaceholderAddress:
        return "Placeholder";
    case FindingKind::DoubledAddress:
        return "Doubled";
    case FindingKind::UnplayableFormat:
        return "Unplayable";
    case FindingKind::MusicPageAsMedia:
        return "MusicPage";
    case FindingKind::PostTooLong:
        return "TooLong";
    case FindingKind::ForumScriptRemoved:
        return "ScriptRemoved";
    case FindingKind::ForumCodeConverted:
        return "CodeConverted";
    case FindingKind::ForumCodeRemoved:
        return "CodeRemoved";
    case FindingKind::ForumSmileyConverted:
        return "Smiley";
    }
    return "?";
}

// "line:kind" of each finding, in order.
QString summary(const std::vector<Finding> &findings)
{
    QStringList parts;
    for (const Finding &f : findings)
        parts << QStringLiteral("%1:%2").arg(f.line).arg(QLatin1String(kindName(f.kind)));
    // The labels are joined with single spaces. No findings give an empty string, which is what
    // the rows expecting "" compare against.
    return parts.join(QLatin1Char(' '));
}

// The editor holds UTF-8: the snippets' GBK as the editor shows it.
QByteArray editorText(const QByteArray &eightBit)
{
    // Requires the bytes to convert. .value() is called on the result without a check.
    return platform::fromEightBit(eightBit).value().toUtf8();
}

// What the preview's browser answered on this machine, made up: MP3 and WebM play, WMA and
// MP4 do not, and FLAC was never asked.
PlayableFormats someAnswers()
{
    PlayableFormats formats;
    // Every asked type except audio/flac gets an answer, and the answer is true only for
    // audio/mpeg and video/webm. FLAC therefore stays unanswered, which the row about a format
    // never asked relies on.
    for (const QByteArray &type : PlayableFormats::askedTypes())
        if (type != "audio/flac")
            formats.setAnswer(type, type == "audio/mpeg" || type == "video/webm");
    return formats;
}

// Everything of each finding, for comparing two checks.
QString detailed(const std::vector<Finding> &findings)
{
    // Line, kind, byte range and message together, so a difference in any field between two checks
    // shows up in the comparison.
    QStringList parts;
    for (const Finding &f : findings)
        parts << QStringLiteral("%1:%2:%3-%4 %5")
                     .arg(f.line)
                     .arg(QLatin1String(kindName(f.kind)))
                     .arg(f.start)
                     .arg(f.end)
                     .arg(f.message);
    return parts.join(QLatin1Char('\n'));
}

// The fragment that makes libtidy take gigabytes and minutes: nothing nests deeper than 400.
QByteArray runawayFragment()
{
    // 400 nested <font> tags, then 10000 repetitions of "<p>x": 2400 + 40000 bytes in all.
    return QByteArray("<font>").repeated(400) + QByteArray("<p>x").repeated(10000);
}

// The check as the editor runs it, waited for.
CheckOutcome checkBounded(const QByteArray &text, const PlayableFormats &formats = {})
{
    // Waits up to 60 s for finished. On a timeout it only warns and returns whatever outcome the
    // check holds, so the caller's comparisons are the ones that fail.
    BoundedCheck check;
    QSignalSpy finished(&check, &BoundedCheck::finished);
    check.start(text, formats);
    if (!finished.wait(60000))
        qWarning("the bounded check did not finish");
    return check.outcome();
}

// The most memory this process has held so far, in KiB; -1 where the system does not say.
qint64 peakMemoryKiB()
{
    // Reads the VmHWM line of /proc/self/status, given there in kB. The file exists only on Linux,
    // so elsewhere the open fails and -1 is returned.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

class TestFragmentCheck : public QObject
{
    Q_OBJECT

private slots:
    void findings_data();
    void findings();
    void ownSnippets_data();
    void ownSnippets();
    void allSnippetsInOnePost();
    void formatsStaySilentUntilAnswered();
    void report();

    void helperAnswerCutShortIsRefused();
    void runawayFragmentIsStoppedOutsideThisProcess();
    void newerStartStopsTheRunningHelper();
    void missingHelperIsReported();
};

void TestFragmentCheck::findings_data()
{
    QTest::addColumn<QByteArray>("fragment"); // UTF-8, as the editor holds it
    QTest::addColumn<QString>("expected");
    // The first finding's range in the fragment, and words its message must name.
    QTest::addColumn<QByteArray>("underlined");
    QTest::addColumn<QStringList>("mentions");

    // Structure, from libtidy.
    QTest::newRow("clean") << QByteArray("<P align=center><FONT size=4 color=#FF5080>春江花月夜"
                                         "</FONT></P>\r\n<P>春江潮水连海平<BR>\r\n<img "
                                         "src=\"a.jpg\" border=0>")
                           << "" << QByteArray() << QStringList();
    // An empty fragment gives no findings. Its bounded check below still has to report the
    // structure as checked.
    QTest::newRow("empty") << QByteArray() << "" << QByteArray() << QStringList();
    // Only the start tag <foo> is reported. The matching </foo> adds no second finding.
    QTest::newRow("unknown tag, its end tag not again")
        << QByteArray("<foo>x</foo>") << "1:UnknownTag" << QByteArray("<foo>")
        << QStringList{"<foo>"};
    QTest::newRow("unknown attribute")
        << QByteArray("<p>a</p>\r\n<p bar=\"1\">t</p>") << "2:UnknownAttribute"
        << QByteArray("bar=\"1\"") << QStringList{"<p>", "bar"};
    QTest::newRow("unknown tag with a backslash in its name")
        << QByteArray("<foo\\n>x</foo\\n>") << "1:UnknownTag" << QByteArray("<foo\\n>")
        << QStringList{"<foo\\n>"};
    QTest::newRow("attributes HTML allows that libtidy does not know")
        << QByteArray("<div data-x=\"1\" onclick=\"f()\" twffan=\"done\">x</div><marquee "
                      "scrollamount=2 direction=up>m</marquee><video src=\"a.webm\" controls "
                      "muted playsinline></video>")
        << "" << QByteArray() << QStringList();
    QTest::newRow("an embed takes any attribute")
        << QByteArray("<embed src=\"a.mp3\" autostart=false loop=-1 wmode=opaque>") << ""
        << QByteArray() << QStringList();
    // Without quotes the value ends at the blank, leaving "b.jpg" as stray text. The range covers
    // the whole "src=a b.jpg".
    QTest::newRow("unquoted value cut at a blank")
        << QByteArray("<img src=a b.jpg alt=x>") << "1:BrokenValue" << QByteArray("src=a b.jpg")
        << QStringList{"src", "b.jpg"};
    // Of two equal attributes, the later one is marked.
    QTest::newRow("duplicate attribute: the later one")
        << QByteArray("<p class=\"a\" class=\"b\">d</p>") << "1:Duplicate"
        << QByteArray("class=\"b\"") << QStringList{"<p>", "class"};
    QTest::newRow("duplicate style")
        << QByteArray("<p style=\"a:1\" style=\"b:2\">d</p>") << "1:Duplicate"
        << QByteArray("style=\"b:2\"") << QStringList{"style"};
    // With crossed tags, the finding marks the inner <i> and names the </b> that closes across it.
    QTest::newRow("crossed tags") << QByteArray("<b><i>x</b></i>") << "1:Mismatched"
                                  << QByteArray("<i>") << QStringList{"<i>", "</b>"};
    QTest::newRow("stray end tag") << QByteArray("<p>a</p>\n</div>") << "2:Mismatched"
                                   << QByteArray("</div>") << QStringList{"</div>"};
    QTest::newRow("an end tag of a void element is harmless")
        << QByteArray("<embed src=\"a.mp3\"></embed><img src=\"a.jpg\"></img>") << ""
        << QByteArray() << QStringList();
    // A second <b> where </b> was meant is taken as a mismatch, and the message names </b>.
    QTest::newRow("start tag meant as end tag")
        << QByteArray("<b>x<b>y") << "1:Mismatched" << QByteArray("<b>") << QStringList{"</b>"};
    QTest::newRow("unclosed to the end of the post")
        << QByteArray("a\r\n<font color=red>x") << "2:Unclosed" << QByteArray("<font color=red>")
        << QStringList{"<font>", "</font>"};
    QTest::newRow("unclosed block") << QByteArray("<div>open\r\n<p>x</p>") << "1:Unclosed"
                                    << QByteArray("<div>") << QStringList{"</div>"};
    QTest::newRow("optional end tags left out")
        << QByteArray("<ul><li>a<li>b</ul><table><tr><td>a<td>b<tr><td>c</table><p>x<p>y") << ""
        << QByteArray() << QStringList();
    QTest::newRow("quote never closed, underlined on its own line")
        << QByteArray("<p>ok</p>\r\n<a href=\"x>link</a>\r\nmore") << "2:Unclosed 2:BrokenValue"
        << QByteArray("<a href=\"x>link</a>") << QStringList{"<a>"};
    QTest::newRow("quote left over")
        << QByteArray("<img src=\"a.jpg\" alt=\"q\"\" />") << "1:BrokenValue"
        << QByteArray("<img src=\"a.jpg\" alt=\"q\"\" />") << QStringList{"<img>"};
    QTest::newRow("tag without its >") << QByteArray("<p <b>x</b>") << "1:BrokenValue"
                                       << QByteArray("<p <b>") << QStringList{"<p>"};
    // Neither the comment nor the script's text is read as tags. The only finding is the forum's
    // removal of the one-line script, with no mention to check.
    QTest::newRow("comments and scripts are not tags (the forum drops a one-line script)")
        << QByteArray("<!-- <foo> --><script>if (a<b) document.write('<foo>')</script>")
        << "1:ScriptRemoved" << QByteArray("<script>if (a<b) document.write('<foo>')</script>")
        << QStringList();

    // Lines and columns are the editor's, whatever the line ends and characters.
    QTest::newRow("CR LF lines") << QByteArray("x\r\n\r\n<foo>") << "3:UnknownTag"
                                 << QByteArray("<foo>") << QStringList();
    QTest::newRow("LF lines") << QByteArray("x\n\n<foo>") << "3:UnknownTag" << QByteArray("<foo>")
                              << QStringList();
    QTest::newRow("lone CR lines") << QByteArray("x\r\r<b>\r<i></b></i>") << "4:Mismatched"
                                   << QByteArray("<i>") << QStringList();
    QTest::newRow("Chinese, emoji and tabs before it")
        << QByteArray("中文\t\t😀<foo>x</foo>") << "1:UnknownTag" << QByteArray("<foo>")
        << QStringList();
    // The explicit length of 11 keeps the bytes after the NUL in the array. The check still
    // reports nothing past the NUL.
    QTest::newRow("the page ends at a NUL, as the capture does")
        << QByteArray("<foo>\0<bar>", 11) << "1:UnknownTag" << QByteArray("<foo>") << QStringList();
    // 1000 nested <div> tags give a single Unclosed finding whose message names 500.
    QTest::newRow("nested deeper than libtidy takes: one finding, no crash")
        << QByteArray("<div>").repeated(1000) << "1:Unclosed" << QByteArray("<div>")
        << QStringList{"500"};

    // What a forum post needs.
    QTest::newRow("Flash embed") << QByteArray("<embed src=\"http://x.cn/a.swf?v=1\">") << "1:Flash"
                                 << QByteArray("<embed src=\"http://x.cn/a.swf?v=1\">")
                                 << QStringList{"Flash"};
    QTest::newRow("Flash object, its params and its embed")
        << QByteArray("<object classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\">\r\n<param "
                      "name=\"movie\" value=\"a.swf\">\r\n<embed src=\"a.swf\"></object>")
        << "1:Flash 1:Smiley 3:Flash" // the forum also reads "clsid:D" as the smiley ":D"
        << QByteArray("<object classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-"
                      "444553540000\">")
        << QStringList();
    QTest::newRow("Flash object by type") << QByteArray("<object data=\"movie\" "
                                                        "type=\"application/x-shockwave-flash\">"
                                                        "</object>")
                                          << "1:Flash" << QByteArray() << QStringList();
    // Autoplaying audio without controls is hidden. The message names the attributes to write
    // instead.
    QTest::newRow("hidden autoplaying audio")
        << QByteArray("<audio src=\"a.mp3\" autoplay loop></audio>") << "1:HiddenAutoplay"
        << QByteArray("<audio src=\"a.mp3\" autoplay loop>")
        << QStringList{"<audio controls autoplay loop"};
    QTest::newRow("audio readers can start") << QByteArray("<audio controls autoplay loop "
                                                           "src=\"a.mp3\"></audio>")
                                             << "" << QByteArray() << QStringList();
    // Hidden autoplay needs both conditions: zero size or display none, and autostart. Either one
    // alone, as in the next rows, gives no finding.
    QTest::newRow("zero-size autostarting embed")
        << QByteArray("<embed src=\"a.mp3\" autostart=\"true\" width=0 height=\"0px\">")
        << "1:HiddenAutoplay" << QByteArray() << QStringList();
    QTest::newRow("hidden by style") << QByteArray("<embed src=\"a.mp3\" autostart=1 "
                                                   "style=\"display: none\">")
                                     << "1:HiddenAutoplay" << QByteArray() << QStringList();
    QTest::newRow("hidden but not autostarting")
        << QByteArray("<embed src=\"a.mp3\" hidden=true autostart=false>") << "" << QByteArray()
        << QStringList();
    QTest::newRow("autostarting in sight") << QByteArray("<embed src=\"a.mp3\" autostart=true>")
                                           << "" << QByteArray() << QStringList();
    QTest::newRow("placeholders and empty addresses")
        << QByteArray("<img src=\"https://\">\r\n<a href=\"\">x</a>\r\n<IMG src=\"图片地址\" "
                      "border=0>\r\n<img src=\"a.jpg\"><a href=\"#top\">t</a>")
        << "1:Placeholder 2:Placeholder 3:Placeholder" << QByteArray("src=\"https://\"")
        << QStringList{"https://"};
    QTest::newRow("an address pasted after the prefilled http://")
        << QByteArray("<img src=\"http://http://x.cn/a.jpg\">") << "1:Doubled"
        << QByteArray("src=\"http://http://x.cn/a.jpg\"")
        << QStringList{"“http://http://”", "删去前面多出的“http://”"};
    QTest::newRow("an https address after the prefilled http://, in a link")
        << QByteArray("<p>x</p>\r\n<a href='HTTP://https://x.cn/'>x</a>") << "2:Doubled"
        << QByteArray("href='HTTP://https://x.cn/'")
        << QStringList{"“HTTP://https://”", "删去前面多出的“HTTP://”"};
    // The first finding's range is not compared here. The message has to name both addresses and
    // tell the user to keep only one.
    QTest::newRow("a picture's address pasted onto the one before")
        << QByteArray("<img src=\"http://x.cn/photos/2024/a.jpghttp://y.cn/b.jpg\">") << "1:Doubled"
        << QByteArray()
        << QStringList{"“http://x.cn/photos/2024/a.jpg”", "“http://y.cn/b.jpg”", "只留下"};
    QTest::newRow("a sound's address pasted onto the one before, in a plug-in parameter")
        << QByteArray("<object><param name=\"url\" value=\"a.mp3https://y.cn/b.mp3\"></object>")
        << "1:Doubled" << QByteArray("value=\"a.mp3https://y.cn/b.mp3\"")
        << QStringList{"“a.mp3”", "“https://y.cn/b.mp3”"};
    // An address carried inside another, as a path or a query value, and a host name that starts
    // with "http", are not taken as a doubled address.
    QTest::newRow("addresses passed on inside an address are no slip")
        << QByteArray("<a href=\"https://web.archive.org/web/2020/http://x.cn/\">a</a><a "
                      "href=\"http://x.cn/go?url=http://y.cn/\">b</a><img "
                      "src=\"http://httpbin.org/a.jpg\">")
        << "" << QByteArray() << QStringList();
    QTest::newRow("unplayable format, also behind a plug-in type")
        << QByteArray("<embed src=\"song.wma\">\r\n<embed src=\"b.wma\" "
                      "type=\"application/x-mplayer2\">\r\n<embed src=\"song.mp3\">")
        << "1:Unplayable 2:Unplayable" << QByteArray("src=\"song.wma\"") << QStringList{"WMA"};
    // One playable source is enough: the WebM answers true, so the unplayable MP4 beside it is not
    // flagged.
    QTest::newRow("a video with one playable source plays")
        << QByteArray("<video controls><source src=\"b.mp4\"><source src=\"b.webm\"></video>") << ""
        << QByteArray() << QStringList();
    QTest::newRow("a video with no playable source")
        << QByteArray("<video controls>\r\n<source src=\"b.mp4\" type=\"video/mp4\"></video>")
        << "2:Unplayable" << QByteArray("src=\"b.mp4\"") << QStringList{"MP4"};
    QTest::newRow("a format never asked about stays silent")
        << QByteArray("<embed src=\"a.flac\">") << "" << QByteArray() << QStringList();
    // The message has to give the player to use instead. Its heights and autoplay flag are 86, 66
    // and 1, the music dialog's defaults.
    QTest::newRow("a music page as an embed's sound, with the player to use instead")
        << QByteArray("<p>x</p>\r\n<embed src=\"https://music.163.com/#/song?id=186016\" "
                      "autostart=true>")
        << "2:MusicPage" << QByteArray("src=\"https://music.163.com/#/song?id=186016\"")
        << QStringList{"无法播放",
                       "<iframe frameborder=\"no\" border=\"0\" marginwidth=\"0\" "
                       "marginheight=\"0\" width=330 height=86 "
                       "src=\"https://music.163.com/outchain/player?type=2&id=186016&auto=1&"
                       "height=66\"></iframe>"};
    // A playlist address leads to a player with type=0 instead of the song's type=2.
    QTest::newRow("a music playlist as an audio's sound")
        << QByteArray("<audio controls src='https://y.music.163.com/m/playlist?id=9'></audio>")
        << "1:MusicPage" << QByteArray("src='https://y.music.163.com/m/playlist?id=9'")
        << QStringList{"type=0&id=9"};
    QTest::newRow("a short link as an embed's sound: open it in a browser first")
        << QByteArray("<embed src=\"http://163cn.tv/abc\">") << "1:MusicPage" << QByteArray()
        << QStringList{"浏览器"};
    // A player in an iframe, a music page in a link, a music site's sound file and a "song?id="
    // address on another site are all left alone.
    QTest::newRow("music pages where they belong, and sound files of a music site")
        << QByteArray("<iframe src=\"https://music.163.com/outchain/player?type=2&id=1\">"
                      "</iframe><a href=\"https://music.163.com/#/song?id=1\">x</a><audio "
                      "controls src=\"https://music.163.com/song/media/outer/url?id=1.mp3\">"
                      "</audio><embed src=\"https://x.cn/song?id=1\">")
        << "" << QByteArray() << QStringList();
}

void TestFragmentCheck::findings()
{
    QFETCH(QByteArray, fragment);
    QFETCH(QString, expected);
    QFETCH(QByteArray, underlined);
    QFETCH(QStringList, mentions);

    // The copy shows that checkFragment leaves the caller's bytes unchanged.
    const QByteArray before = fragment;
    const std::vector<Finding> found = checkFragment(fragment, someAnswers());
    QCOMPARE(summary(found), expected);
    QCOMPARE(fragment, before);
    if (!underlined.isEmpty())
        QCOMPARE(fragment.mid(found[0].start, found[0].end - found[0].start), underlined);
    for (const QString &word : mentions)
        QVERIFY2(found[0].message.contains(word), qPrintable(found[0].message));
    // Every finding, not only the first, must have a non-empty range inside the fragment and a
    // message.
    for (const Finding &f : found) {
        QVERIFY(f.start >= 0 && f.start < f.end && f.end <= fragment.size());
        QVERIFY(!f.message.isEmpty());
    }

    // The same, every position and word, when libtidy runs in the helper.
    const CheckOutcome bounded = checkBounded(fragment, someAnswers());
    // The structure must really have been checked in the helper. Otherwise the findings compared
    // could hold only the forum checks.
    QCOMPARE(bounded.structure, StructureState::Checked);
    QCOMPARE(detailed(bounded.findings), detailed(found));
}

void TestFragmentCheck::ownSnippets_data()
{
    QTest::addColumn<QByteArray>("snippet"); // GBK, as the builders make it
    QTest::addColumn<QString>("expected");

    // Each dialog's OK with its designed initial values, and every fixed snippet: nothing
    // but the forum-post findings that are true of them.
    QTest::newRow("image") << BuildImageSnippet("http://", "0") << "1:Placeholder";
    QTest::newRow("link") << BuildLinkSnippet("http://", "4", 0x008050FF,
                                              platform::toEightBit(QStringLiteral("文本")).value())
                          << "1:Placeholder";
    QTest::newRow("text, empty") << BuildTextSnippet("") << "";
    QTest::newRow("text, two lines")
        << BuildTextSnippet(platform::toEightBit(QStringLiteral("第一行\r\n第二行")).value()) << "";
    QTest::newRow("flash, transparent")
        << BuildFlashSnippet("200", "300", "http://", true) << "1:Placeholder";
    QTest::newRow("flash, plain") << BuildFlashSnippet("200", "300", "http://", false)
                                  << "1:Placeholder";
    // With a real .swf in place of the placeholder, only the Flash finding remains.
    QTest::newRow("flash with its .swf")
        << BuildFlashSnippet("200", "300", "a.swf", true) << "1:Flash";
    QTest::newRow("music") << BuildMusicSnippet("http://") << "1:HiddenAutoplay 1:Placeholder";
    QTest::newRow("embed page") << BuildEmbedPageSnippet("http://", "1000", "500")
                                << "1:Placeholder";
    QTest::newRow("line break") << FixedSnippets::LineBreak << "";
    QTest::newRow("break tag") << FixedSnippets::BreakTag << "";
    QTest::newRow("bold") << FixedSnippets::Bold << "";
    QTest::newRow("italic") << FixedSnippets::Italic << "";
    QTest::newRow("space") << FixedSnippets::Space << "";
    QTest::newRow("underline") << FixedSnippets::Underline << "";
    QTest::newRow("paragraph") << FixedSnippets::Paragraph << "";
    QTest::newRow("full-screen DIV") << FixedSnippets::FullScreenDiv
                                     << "2:Placeholder 3:Placeholder 4:Placeholder 5:Placeholder";
}

void TestFragmentCheck::ownSnippets()
{
    QFETCH(QByteArray, snippet);
    QFETCH(QString, expected);
    // Snippets are built in GBK, so they are turned into the editor's UTF-8 before the check, as
    // the editor would hold them.
    QCOMPARE(summary(checkFragment(editorText(snippet), someAnswers())), expected);
}

void TestFragmentCheck::allSnippetsInOnePost()
{
    // One post of every snippet, a line each: the findings keep their snippets' lines.
    const QList<QByteArray> snippets{
        FixedSnippets::FullScreenDiv,                                               // lines 1-6
        BuildImageSnippet("http://", "0"),                                          // 7
        BuildTextSnippet(platform::toEightBit(QStringLiteral("一\r\n二")).value()), // 8-9
        BuildMusicSnippet("http://"),                                               // 10
        FixedSnippets::Bold + FixedSnippets::Italic + FixedSnippets::Underline +
            FixedSnippets::Paragraph + FixedSnippets::BreakTag + FixedSnippets::Space, // 11
        BuildEmbedPageSnippet("http://", "1000", "500"),                               // 12
    };
    QByteArray post;
    for (const QByteArray &s : snippets)
        post += s + FixedSnippets::LineBreak;
    QCOMPARE(summary(checkFragment(editorText(post), someAnswers())),
             QStringLiteral("2:Placeholder 3:Placeholder 4:Placeholder 5:Placeholder "
                            "7:Placeholder 10:HiddenAutoplay 10:Placeholder 12:Placeholder"));
}

void TestFragmentCheck::formatsStaySilentUntilAnswered()
{
    const QByteArray post("<embed src=\"song.wma\"><video src=\"v.mp4\" controls></video>");
    // Without browser answers, neither the WMA nor the MP4 is flagged. With someAnswers, both are.
    QCOMPARE(summary(checkFragment(post)), QString());
    QCOMPARE(summary(checkFragment(post, someAnswers())),
             QStringLiteral("1:Unplayable 1:Unplayable"));
}

void TestFragmentCheck::report()
{
    // No findings give the single line "没有发现问题。", whatever the limit.
    QCOMPARE(findingsReport({}, 100), QStringLiteral("没有发现问题。"));

    // Each message whole, the fix after its first "：" included.
    const std::vector<Finding> found =
        checkFragment("<foo>\r\n\r\n<img src=\"http://\">\r\n<img src=\"a.jpg\" alt=\"q\"\" />");
    QCOMPARE(found.size(), size_t(3));
    QCOMPARE(findingsReport(found, 100),
             QStringLiteral(
                 "发现 3 处问题：\n第 1 行：%1\n第 3 行：地址还是占位的“http://”：请换成真正的"
                 "地址。\n第 4 行：%2")
                 .arg(found[0].message, found[2].message));
    QVERIFY2(found[0].message.startsWith(QStringLiteral("不认识的标记 <foo>：")),
             qPrintable(found[0].message));

    // A long list says how many it leaves out; the squiggles mark them all.
    const std::vector<Finding> many = checkFragment(QByteArray("<img src=\"\">\n").repeated(5));
    QCOMPARE(many.size(), size_t(5));
    const QStringList lines = findingsReport(many, 3).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[3].startsWith(QStringLiteral("第 3 行：")));
    QCOMPARE(lines[4], QStringLiteral("……另有 2 处没有列出，编辑框里都已标出。"));
}

void TestFragmentCheck::helperAnswerCutShortIsRefused()
{
    // A helper that dies while writing leaves part of an answer: only the whole one counts.
    const QByteArray fragment("<foo>\r\n<b><i>x</b></i><p a=1 a=2>");
    const std::vector<Finding> found = checkFragment(fragment);
    QVERIFY(found.size() >= 3);
    // The answer is written and read back, then completed against the fragment. The result must
    // match the direct check field for field.
    const QByteArray answer = writeHelperAnswer(found);
    const std::optional<std::vector<Finding>> read = readHelperAnswer(answer);
    QVERIFY(read);
    QCOMPARE(detailed(completeFindings(fragment, *read)), detailed(found));
    // Every shorter prefix must be refused, including the empty one at cut 0, so a helper that
    // died mid-answer yields nothing.
    for (qsizetype cut = 0; cut < answer.size(); ++cut)
        QVERIFY2(!readHelperAnswer(answer.left(cut)), qPrintable(QString::number(cut)));
}

void TestFragmentCheck::runawayFragmentIsStoppedOutsideThisProcess()
{
    // With a forum finding before it, which the check still reports.
    const QByteArray text = "<img src=\"http://\">\r\n" + runawayFragment();
    const qint64 peakBefore = peakMemoryKiB();
    const CheckOutcome outcome = checkBounded(text);
    QCOMPARE(outcome.structure, StructureState::TooComplex);
    QVERIFY2(outcome.note.startsWith(QStringLiteral("代码太复杂，未能检查")),
             qPrintable(outcome.note));
    // The forum findings stay, the post's length past the forum's limit among them.
    QCOMPARE(summary(outcome.findings), QStringLiteral("1:Placeholder 2:TooLong"));
    // The report opens with the note saying the structure could not be checked, before any
    // findings.
    QVERIFY(outcomeReport(outcome, 30).startsWith(outcome.note));
    // libtidy took its gigabyte elsewhere, if anywhere.
    if (peakBefore >= 0)
        QVERIFY2(peakMemoryKiB() - peakBefore < 64 * 1024,
                 qPrintable(QStringLiteral("%1 KiB more").arg(peakMemoryKiB() - peakBefore)));
}

void TestFragmentCheck::newerStartStopsTheRunningHelper()
{
    BoundedCheck check;
    QSignalSpy finished(&check, &BoundedCheck::finished);
    check.start(runawayFragment());
    // Waits until a helper process has actually started, so that the next start has a running
    // helper to stop.
    QTRY_VERIFY(check.helperProcessId() != 0);
    const qint64 runaway = check.helperProcessId();

    check.start("<foo>x</foo>");
    QVERIFY(finished.wait(60000));
    // Only one finished signal arrives, for the newer text. The runaway check never reports.
    QCOMPARE(finished.size(), 1); // the older text's run never reports
    QCOMPARE(check.outcome().structure, StructureState::Checked);
    QCOMPARE(summary(check.outcome().findings), QStringLiteral("1:UnknownTag"));
    QVERIFY(!check.isRunning());
#ifdef Q_OS_UNIX
    // Killed, not left to run to its limits.
    QTRY_VERIFY(::kill(pid_t(runaway), 0) == -1 && errno == ESRCH);
#else
    Q_UNUSED(runaway);
#endif
}

void TestFragmentCheck::missingHelperIsReported()
{
    const QString missing =
        QDir::temp().filePath(QStringLiteral("no-such-folder/ostrelhtml-check"));
    platform::setCheckHelperFile(missing);
    const CheckOutcome outcome = checkBounded("<foo>\r\n<img src=\"http://\">");
    // The helper path used by the build is restored straight after the check, before any
    // comparison can return early, so later tests use the real helper.
    platform::setCheckHelperFile(QStringLiteral(OHE_CHECK_HELPER_FILE));

    QCOMPARE(outcome.structure, StructureState::NotRun);
    // The note starts with the missing-helper text and names the path with the system's
    // separators.
    QVERIFY2(outcome.note.startsWith(QStringLiteral("未能检查 HTML 结构：找不到检查程序")) &&
                 outcome.note.contains(QDir::toNativeSeparators(missing)),
             qPrintable(outcome.note));
    // The forum checks still run; the structure finding about <foo> cannot be had.
    QCOMPARE(summary(outcome.findings), QStringLiteral("2:Placeholder"));
    // The report's first line is exactly the note, above the forum findings that could still be
    // made.
    QCOMPARE(outcomeReport(outcome, 30).split(QLatin1Char('\n')).first(), outcome.note);
}

QTEST_GUILESS_MAIN(TestFragmentCheck)
#include "tst_fragmentcheck.moc"
