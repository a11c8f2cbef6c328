/*
 * Checks that BuildPage wraps a byte fragment, unchanged, between a fixed CR LF header and footer,
 * comparing against a header spelled out here byte for byte. Save and Preview differ only in the
 * blank lines after body: the Preview header is two bytes longer, 400 against 398. With the
 * 22-byte footer, an empty page is therefore 422 or 420 bytes.
 */
#include "document/Page.h"

#include <QTest>

// Lets PageVariant serve as a column type in the data-driven rows.
Q_DECLARE_METATYPE(PageVariant)

namespace {

// Written out independently of the template so a changed byte shows up.
QByteArray expectedHeader(PageVariant variant)
{
    QByteArray h;
    h += "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n";
    h += "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n";
    h += "<head>\r\n";
    h += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />\r\n";
    h += "<title>TMP_NAME</title>\r\n";
    h += "<META NAME=\"Author\" CONTENT=\"\">\r\n";
    h += "<META NAME=\"Keywords\" CONTENT=\"\">\r\n";
    h += "<META NAME=\"Description\" CONTENT=\"\">\r\n";
    h += "</head>\r\n";
    h += "<body>\r\n";
    // Preview adds one more CR LF after body, the only byte difference between the variants.
    h += variant == PageVariant::Preview ? "\r\n\r\n" : "\r\n";
    return h;
}

// 22 bytes: two CR LFs, </body>, CR LF, </html>, CR LF.
const QByteArray Footer("\r\n\r\n</body>\r\n</html>\r\n");

} // namespace

class TestPage : public QObject
{
    Q_OBJECT

private slots:
    void wrapsTextBetweenHeaderAndFooter_data();
    void wrapsTextBetweenHeaderAndFooter();
    void emptyTextLeavesOnlyLineBreaksInTheBody_data();
    void emptyTextLeavesOnlyLineBreaksInTheBody();
    void templateLines();
};

void TestPage::wrapsTextBetweenHeaderAndFooter_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<PageVariant>("variant");
    QTest::addColumn<int>("length");

    const QByteArray chinese("\xD2\xF4\xBB\xAD<p>\r\n\xCE\xC4\xB1\xBE</p>"); // 音画<p>CRLF文本</p>
    const QByteArray withNul("a\0b", 3);
    // 423 is the 420-byte empty Save page plus the three bytes of abc.
    QTest::newRow("abc, save") << QByteArray("abc") << PageVariant::Save << 423;
    QTest::newRow("abc, preview") << QByteArray("abc") << PageVariant::Preview << 425;
    QTest::newRow("empty, save") << QByteArray() << PageVariant::Save << 420;
    QTest::newRow("empty, preview") << QByteArray() << PageVariant::Preview << 422;
    // 17 is the fragment's length: four GBK bytes, <p>, CR LF, four GBK bytes, </p>.
    QTest::newRow("GBK and CRLF kept") << chinese << PageVariant::Save << 398 + 17 + 22;
    // The markup goes in as its 20 bytes, nothing escaped; 400 is the Preview header.
    QTest::newRow("markup not escaped")
        << QByteArray("<b>&amp; \"x\" < y</b>") << PageVariant::Preview << 400 + 20 + 22;
    QTest::newRow("bare LF kept") << QByteArray("a\nb") << PageVariant::Save << 398 + 3 + 22;
    // The NUL in the middle counts as one of 3 bytes, neither cutting the text nor dropped.
    QTest::newRow("a NUL byte is just a byte") << withNul << PageVariant::Save << 398 + 3 + 22;
}

void TestPage::wrapsTextBetweenHeaderAndFooter()
{
    QFETCH(QByteArray, text);
    QFETCH(PageVariant, variant);
    QFETCH(int, length);

    const QByteArray page = BuildPage(text, variant);
    QCOMPARE(page.size(), length);
    QCOMPARE(page, expectedHeader(variant) + text + Footer);
    // No byte-order mark, and the page starts with its declaration.
    QVERIFY(page.startsWith("<!DOCTYPE html PUBLIC"));
}

void TestPage::emptyTextLeavesOnlyLineBreaksInTheBody_data()
{
    QTest::addColumn<PageVariant>("variant");
    QTest::addColumn<int>("lineBreaks");
    QTest::newRow("preview") << PageVariant::Preview << 5;
    QTest::newRow("save") << PageVariant::Save << 4;
}

void TestPage::emptyTextLeavesOnlyLineBreaksInTheBody()
{
    QFETCH(PageVariant, variant);
    QFETCH(int, lineBreaks);
    const QByteArray page = BuildPage(QByteArray(), variant);
    // Save leaves the header's CR LF, its one blank line and the footer's two, giving 4; Preview
    // adds one more, giving 5.
    QVERIFY(page.endsWith("<body>" + QByteArray("\r\n").repeated(lineBreaks) +
                          "</body>\r\n</html>\r\n"));
}

void TestPage::templateLines()
{
    // Split on LF, each piece but the last keeps its CR, which is the + 1 below.
    const QList<QByteArray> lines = BuildPage("abc", PageVariant::Save).split('\n');
    QCOMPARE(lines.at(0).size(), 121 + 1); // with its CR
    QCOMPARE(lines.at(1).size(), 43 + 1);
    // Every line of the template ends CR LF; none has a bare LF.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        QVERIFY2(lines.at(i).endsWith('\r'), lines.at(i).constData());
    QCOMPARE(BuildPage(QByteArray(), PageVariant::Preview).size(), 400 + 22);
    QCOMPARE(BuildPage(QByteArray(), PageVariant::Save).size(), 398 + 22);
}

QTEST_APPLESS_MAIN(TestPage)
#include "tst_page.moc"
