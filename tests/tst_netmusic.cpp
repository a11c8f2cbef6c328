// Pasted music addresses against the markup the 插入网络音乐 dialog inserts, or its refusal.
#include "snippets/NetMusic.h"

#include <QTest>

namespace {

// Builds the expected NetEase player markup. The rows use type 2 for songs, 1 for albums and 0 for
// playlists, and the frame is always 20 pixels taller than the player: 86/66 normal, 52/32 small,
// 450/430 for a playlist. For example, netEase(2, "5", 1, 52, 32) is a small song that plays
// automatically.
QString netEase(int type, const char *id, int auto_, int frameHeight, int playerHeight)
{
    return QStringLiteral("<iframe frameborder=\"no\" border=\"0\" marginwidth=\"0\" "
                          "marginheight=\"0\" width=330 height=%1 "
                          "src=\"https://music.163.com/outchain/player?type=%2&id=%3&auto=%4"
                          "&height=%5\"></iframe>")
        .arg(frameHeight)
        .arg(type)
        .arg(QLatin1String(id))
        .arg(auto_)
        .arg(playerHeight);
}

// Builds the expected QQ player, which has a fixed 330x86 size; only the songid changes.
QString qq(const char *id)
{
    return QStringLiteral("<iframe frameborder=\"no\" border=\"0\" marginwidth=\"0\" "
                          "marginheight=\"0\" width=330 height=86 "
                          "src=\"https://i.y.qq.com/n2/m/outchain/player/index.html?songid=%1"
                          "&songtype=0\"></iframe>")
        .arg(QLatin1String(id));
}

} // namespace

class TestNetMusic : public QObject
{
    Q_OBJECT

private slots:
    void snippet_data();
    void snippet();
};

void TestNetMusic::snippet_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("autoplay");
    QTest::addColumn<bool>("small");
    QTest::addColumn<QString>("markup");      // empty when refused
    QTest::addColumn<QStringList>("refusal"); // words the refusal must hold

    // The refusal for an address that only its site can resolve must mention the browser and the
    // full address.
    const QStringList browser{QStringLiteral("浏览器"), QStringLiteral("完整地址")};
    // Words that must appear in a refusal that lists the address kinds the box accepts.
    const QStringList accepted{QStringLiteral("网易云音乐或QQ音乐的歌曲/歌单/专辑链接"),
                               QStringLiteral("mp3/m4a/ogg/wav/flac")};

    // NetEase Cloud Music: every form of a song's page gives the same player.
    for (const char *address :
         {"https://music.163.com/#/song?id=186016", "http://music.163.com/song?id=186016",
          "https://music.163.com/song?id=186016&userid=77",
          "  https://y.music.163.com/m/song?id=186016 ", "https://music.163.com/#/m/song?id=186016",
          "https://music.163.com/m/song/?id=186016",
          "https://MUSIC.163.com/#/song?id=186016&market=baiduqk"})
        QTest::newRow(address) << QString::fromLatin1(address) << true << false
                               << netEase(2, "186016", 1, 86, 66) << QStringList();
    // Turning autoplay off changes only auto=1 to auto=0.
    QTest::newRow("song, autoplay off") << "https://music.163.com/#/song?id=5" << false << false
                                        << netEase(2, "5", 0, 86, 66) << QStringList();
    // The small option shrinks a song's frame and player heights from 86/66 to 52/32.
    QTest::newRow("song, small") << "https://music.163.com/song?id=5" << true << true
                                 << netEase(2, "5", 1, 52, 32) << QStringList();
    QTest::newRow("playlist") << "https://music.163.com/#/playlist?id=2884035" << true << false
                              << netEase(0, "2884035", 1, 450, 430) << QStringList();
    QTest::newRow("album, small, no autoplay")
        << "https://music.163.com/album?id=34720" << false << true << netEase(1, "34720", 0, 52, 32)
        << QStringList();
    // The id is read from the query even when the route follows it in the fragment.
    QTest::newRow("id outside the route") << "https://music.163.com/?id=7#/song" << true << false
                                          << netEase(2, "7", 1, 86, 66) << QStringList();

    // QQ Music: only a numeric songid makes a player; the options do not apply.
    QTest::newRow("qq songid in the query")
        << "https://i.y.qq.com/v8/playsong.html?songid=102065756&source=yqq#wechat_redirect"
        << false << true << qq("102065756") << QStringList();
    // A songid in the fragment is found as well as one in the query.
    QTest::newRow("qq songid in the fragment")
        << "https://y.qq.com/portal/player.html#songid=97773&x=1" << true << false << qq("97773")
        << QStringList();
    // A songmid made of letters makes no player; the refusal sends the user to the browser.
    QTest::newRow("qq songmid only") << "https://i.y.qq.com/v8/playsong.html?songmid=0039MnYb0qxYhV"
                                     << true << false << QString() << browser;
    QTest::newRow("qq song page by letters") << "https://y.qq.com/n/ryqq/songDetail/0039MnYb0qxYhV"
                                             << true << false << QString() << browser;

    // Short links need their site to expand them.
    for (const char *address :
         {"http://163cn.tv/xYz12", "https://c6.y.qq.com/base/fcgi-bin/u?__=abc",
          "https://url.cn/5aBcD"})
        QTest::newRow(address) << QString::fromLatin1(address) << true << false << QString()
                               << browser;

    // Audio files play in the browser's own player.
    QTest::newRow("mp3") << "http://example.com/a/song.mp3" << true << false
                         << "<audio src=\"http://example.com/a/song.mp3\" controls autoplay "
                            "loop></audio>"
                         << QStringList();
    // Surrounding blanks are trimmed, the extension matches regardless of case and may be followed
    // by a query, and no autoplay drops the autoplay attribute.
    QTest::newRow("upper-case FLAC with a query, no autoplay")
        << " https://x.cn/B.FLAC?sign=1&t=2 " << false << false
        << "<audio src=\"https://x.cn/B.FLAC?sign=1&t=2\" controls loop></audio>" << QStringList();
    for (const char *address : {"https://x.cn/a.m4a", "https://x.cn/a.ogg", "https://x.cn/a.wav"})
        QTest::newRow(address) << QString::fromLatin1(address) << true << false
                               << QStringLiteral(
                                      "<audio src=\"%1\" controls autoplay loop></audio>")
                                      .arg(QLatin1String(address))
                               << QStringList();

    // Characters no address holds are percent-encoded, so the attribute ends where the
    // address does and the code stays one player; '%' and the rest stay as typed.
    QTest::newRow("quote and tag in the query")
        << "https://x.cn/a.mp3?x\"><script>alert(1)</script>" << false << false
        << "<audio src=\"https://x.cn/a.mp3?x%22%3E%3Cscript%3Ealert(1)%3C/script%3E\" controls "
           "loop></audio>"
        << QStringList();
    // Worked example: blank becomes %20, backslash %5C, braces %7B and %7D, bar %7C, caret %5E and
    // backquote %60.
    QTest::newRow("blank, backslash and braces in the path")
        << "https://x.cn/my song\\{1}|^`.mp3" << false << false
        << "<audio src=\"https://x.cn/my%20song%5C%7B1%7D%7C%5E%60.mp3\" controls loop></audio>"
        << QStringList();
    // A tab becomes %09, while an existing %20, Chinese characters, single quotes and & are kept
    // as typed.
    QTest::newRow("tab, already encoded and Chinese kept")
        << "https://x.cn/歌\t%20曲.mp3?a='b'&c=1" << false << false
        << QStringLiteral("<audio src=\"https://x.cn/歌%09%20曲.mp3?a='b'&c=1\" controls "
                          "loop></audio>")
        << QStringList();

    // Refused, with what the box accepts.
    const QString digits19 = QStringLiteral("1234567890123456789");
    // Nineteen digits is the longest id accepted. One more digit is refused, and the refusal
    // reports the length it found.
    QTest::newRow("id of 19 digits")
        << "https://music.163.com/song?id=" + digits19 << true << false
        << netEase(2, "1234567890123456789", 1, 86, 66) << QStringList();
    QTest::newRow("id of 20 digits")
        << "https://music.163.com/song?id=" + digits19 + "0" << true << false << QString()
        << QStringList{QStringLiteral("太长"), QStringLiteral("20 位")};
    // The QQ songid has the same length rule, and the refusal states the actual count of 400.
    QTest::newRow("qq id of 400 digits")
        << "https://y.qq.com/x?songid=" + QString(400, QLatin1Char('7')) << true << false
        << QString() << QStringList{QStringLiteral("太长"), QStringLiteral("400 位")};
    // A bad or missing id gets the accepted-address words plus a mention of digits.
    const QStringList badId = accepted + QStringList{QStringLiteral("数字")};
    QTest::newRow("non-numeric id")
        << "https://music.163.com/#/song?id=18a6" << true << false << QString() << badId;
    QTest::newRow("missing id") << "https://music.163.com/#/song" << true << false << QString()
                                << badId;
    QTest::newRow("qq non-numeric songid")
        << "https://y.qq.com/x?songid=12x" << true << false << QString() << badId;
    // The host must match as a whole name: a longer name ending elsewhere, user info before @ and
    // a prefixed name are all refused.
    QTest::newRow("lookalike host") << "https://music.163.com.evil.example/#/song?id=1" << true
                                    << false << QString() << accepted;
    QTest::newRow("lookalike through user info")
        << "https://music.163.com@evil.example/song?id=1" << true << false << QString() << accepted;
    QTest::newRow("lookalike name")
        << "https://evilmusic.163.com/song?id=1" << true << false << QString() << accepted;
    // Only song, playlist and album pages are accepted; an artist page is refused.
    QTest::newRow("artist page") << "https://music.163.com/#/artist?id=6452" << true << false
                                 << QString() << accepted;
    // The audio extension must end the path. mp4 is not an accepted extension, and .mp3 that
    // appears only in the query does not count.
    QTest::newRow("a video file") << "https://x.cn/a.mp4" << true << false << QString() << accepted;
    QTest::newRow("mp3 only in the query")
        << "https://x.cn/play?f=a.mp3" << true << false << QString() << accepted;
    // An address without a scheme is refused, and so is input that is blank after trimming.
    QTest::newRow("no scheme") << "music.163.com/#/song?id=1" << true << false << QString()
                               << accepted;
    QTest::newRow("empty") << "   " << true << false << QString() << accepted;
}

void TestNetMusic::snippet()
{
    QFETCH(QString, address);
    QFETCH(bool, autoplay);
    QFETCH(bool, small);
    QFETCH(QString, markup);
    QFETCH(QStringList, refusal);

    NetMusicOptions options;
    options.autoplay = autoplay;
    options.small = small;
    // The options apply only to NetEase and audio markup; QQ rows expect the same player whatever
    // their flags.
    const NetMusicSnippet s = BuildNetMusicSnippet(address, options);
    QCOMPARE(s.markup, markup);
    // An address is accepted exactly when the row expects no refusal words. Otherwise each
    // expected word must appear in the refusal text, which QVERIFY2 prints on failure.
    QCOMPARE(s.isAccepted(), refusal.isEmpty());
    for (const QString &word : refusal)
        QVERIFY2(s.refusal.contains(word), qPrintable(s.refusal));
}

// No QApplication is created, since the tests only build strings.
QTEST_APPLESS_MAIN(TestNetMusic)
#include "tst_netmusic.moc"
