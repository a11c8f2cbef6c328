// A post's length in the forum's bytes, counted by hand, and where it first passes the limit.
#include "check/ForumLength.h"
#include "check/FragmentCheck.h"

#include <QTest>

namespace {

// Builds a profile with the given encoding and limit. The limit defaults to 10000, the forum's
// default elsewhere in these tests.
ForumProfile profile(ForumProfile::Encoding encoding, int maxBytes = 10000)
{
    ForumProfile p;
    p.encoding = encoding;
    p.maxBytes = maxBytes;
    return p;
}

} // namespace

class TestForumLength : public QObject
{
    Q_OBJECT

private slots:
    void bytes_data();
    void bytes();
    void firstPastLimit_data();
    void firstPastLimit();
    void findingInTheCheck();
    void reportLine();
};

void TestForumLength::bytes_data()
{
    QTest::addColumn<QString>("text"); // the editor's text, held as UTF-8
    QTest::addColumn<int>("gbk");
    QTest::addColumn<int>("utf8");

    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("ASCII") << "<p>abc</p>" << 10 << 10;
    // Each Chinese character, simplified or traditional, counts 2 bytes in GBK and 3 in UTF-8: 6
    // and 9 for three characters.
    QTest::newRow("Chinese, simplified and traditional") << "春江這" << 6 << 9;
    QTest::newRow("euro sign, one byte in GBK") << "€" << 1 << 3;
    QTest::newRow("emoji: a reference in GBK") << "😀" << 9 << 4;   // &#128512;
    QTest::newRow("Hangul: a reference in GBK") << "한" << 8 << 3; // &#54620;
    // Every line break is counted as two bytes, whether the editor has LF, CR LF or a lone CR.
    // "\n\r\n\r" holds three breaks, so it counts 6.
    QTest::newRow("LF sent as CR LF") << "a\nb" << 4 << 4;
    QTest::newRow("CR LF stays CR LF") << "a\r\nb" << 4 << 4;
    QTest::newRow("lone CR sent as CR LF") << "a\rb" << 4 << 4;
    QTest::newRow("blank lines") << "\n\r\n\r" << 6 << 6;
    // In GBK: 音画 4 + "<br>" 4 + break 2 + the nine-character reference 9 = 19. In UTF-8: 6 + 4 + 2
    // + 4 = 16.
    QTest::newRow("mixed") << "音画<br>\n😀" << 19 << 16;
}

void TestForumLength::bytes()
{
    QFETCH(QString, text);
    QFETCH(int, gbk);
    QFETCH(int, utf8);
    const QByteArray editor = text.toUtf8();
    QCOMPARE(forumByteCount(editor, profile(ForumProfile::Encoding::Gbk)), gbk);
    QCOMPARE(forumByteCount(editor, profile(ForumProfile::Encoding::Utf8)), utf8);
}

void TestForumLength::firstPastLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isGbk");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QByteArray>("firstPast"); // the editor bytes from there to its end

    QTest::newRow("exactly at the limit") << "abc" << true << 3 << QByteArray();
    QTest::newRow("one past") << "abcd" << true << 3 << QByteArray("d");
    // a and b take 2 of the 3 bytes, and 春 needs 2 more. So 春 is the first past the limit even
    // though one byte of room is left.
    QTest::newRow("a Chinese character that half fits")
        << "ab春c" << true << 3 << QByteArray("春c");
    QTest::newRow("the same in UTF-8") << "春江" << false << 4 << QByteArray("江");
    // a takes 1 byte and the break needs 2, making 3 > 2, so the break is the first past.
    QTest::newRow("a line break counts two") << "a\nb" << true << 2 << QByteArray("\nb");
    // In GBK the emoji becomes a 9-byte reference, so 1 + 9 = 10 > 9. In UTF-8 it is 4 bytes,
    // giving 1 + 4 = 5.
    QTest::newRow("a reference that does not fit") << "a😀" << true << 9 << QByteArray("😀");
    QTest::newRow("the emoji fits in UTF-8") << "a😀" << false << 9 << QByteArray();
    QTest::newRow("no limit") << "abc" << true << 0 << QByteArray();
}

void TestForumLength::firstPastLimit()
{
    QFETCH(QString, text);
    QFETCH(bool, isGbk);
    QFETCH(int, maxBytes);
    QFETCH(QByteArray, firstPast);
    const QByteArray editor = text.toUtf8();
    const ForumProfile p =
        profile(isGbk ? ForumProfile::Encoding::Gbk : ForumProfile::Encoding::Utf8, maxBytes);
    const qsizetype at = firstPositionPastLimit(editor, p);
    // A negative position means nothing passes the limit. Otherwise the editor bytes from that
    // position to the end are compared.
    QCOMPARE(at < 0 ? QByteArray() : editor.mid(at), firstPast);
}

void TestForumLength::findingInTheCheck()
{
    // 1 + 2 + 3 + 10 + 4 bytes in GBK; 花 is the first character past 10.
    const QByteArray editor = QStringLiteral("x\r\n<p>春江花月夜</p>").toUtf8();
    const ForumProfile small = profile(ForumProfile::Encoding::Gbk, 10);
    std::vector<Finding> found = checkFragment(editor, PlayableFormats(), small);
    QCOMPARE(found.size(), size_t(1));
    QCOMPARE(found[0].kind, FindingKind::PostTooLong);
    QCOMPARE(found[0].line, 2);
    QCOMPARE(editor.mid(found[0].start, found[0].end - found[0].start),
             QStringLiteral("花").toUtf8());
    QCOMPARE(found[0].message, QStringLiteral("帖子 20 字节，超过论坛上限 10 字节"));

    // The forum's default takes it; a long post is flagged by default too.
    QVERIFY(checkFragment(editor).empty());
    found = checkFragment(QByteArray("<p>x</p>\n").repeated(1200));
    QCOMPARE(found.size(), size_t(1));
    QCOMPARE(found[0].message, QStringLiteral("帖子 12000 字节，超过论坛上限 10000 字节"));
    // Each line "<p>x</p>\n" counts 10 forum bytes, its LF as 2, so 1200 lines give 12000. In the
    // editor each line is 9 bytes, so the 1001st line starts at 9000.
    QCOMPARE(found[0].start, 9000); // the 1001st line: 1000 lines of 10 bytes fill the limit
}

void TestForumLength::reportLine()
{
    const QByteArray editor = QStringLiteral("春\n").toUtf8();
    // "春\n" counts 2 + 2 = 4 in GBK and 3 + 2 = 5 in UTF-8. A limit of 0 changes the wording to
    // 论坛不限长度.
    QCOMPARE(forumLengthLine(editor, ForumProfile()),
             QStringLiteral("帖子长度：4 字节（论坛上限 10000 字节，GBK）"));
    QCOMPARE(forumLengthLine(editor, profile(ForumProfile::Encoding::Utf8, 20000)),
             QStringLiteral("帖子长度：5 字节（论坛上限 20000 字节，UTF-8）"));
    QCOMPARE(forumLengthLine(editor, profile(ForumProfile::Encoding::Gbk, 0)),
             QStringLiteral("帖子长度：4 字节（论坛不限长度，GBK）"));
}

QTEST_APPLESS_MAIN(TestForumLength)
#include "tst_forumlength.moc"
