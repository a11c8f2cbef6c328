#include "platform/EightBitText.h"

#include <QTest>

class TestEightBitText : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void encodes_data();
    void encodes();
    void roundTripsGbk();
    void missingConverterFailsBothWays_data();
    void missingConverterFailsBothWays();
};

void TestEightBitText::cleanup()
{
    platform::setEightBitConverterName(QByteArray());
}

void TestEightBitText::encodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("<a href=\"x\">\r\n")
                           << QByteArray("<a href=\"x\">\r\n");
    QTest::newRow("han") << QStringLiteral("中") << QByteArray("\xD6\xD0");
    QTest::newRow("euro is 0x80 as in code page 936") << QStringLiteral("€") << QByteArray("\x80");
    QTest::newRow("emoji becomes a reference") << QStringLiteral("😀") << QByteArray("&#128512;");
    QTest::newRow("trade mark becomes a reference") << QStringLiteral("™") << QByteArray("&#8482;");
    QTest::newRow("placeholder") << QStringLiteral("图片地址")
                                 << QByteArray("\xCD\xBC\xC6\xAC\xB5\xD8\xD6\xB7");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("NUL survives") << QString(QChar(u'\0')) + "a" << QByteArray("\0a", 2);
}

void TestEightBitText::encodes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const platform::Result<QByteArray> encoded = platform::toEightBit(text);
    QVERIFY(encoded.has_value());
    QCOMPARE(encoded.value(), bytes);
}

void TestEightBitText::roundTripsGbk()
{
    // Many references in a row need more room than two bytes a character.
    const QString emojis = QString(QStringLiteral("😀")).repeated(1000);
    QCOMPARE(platform::toEightBit(emojis).value(), QByteArray("&#128512;").repeated(1000));

    const QString text = QStringLiteral("音画论坛 <p>文本</p>\r\n€").repeated(200);
    QCOMPARE(platform::fromEightBit(platform::toEightBit(text).value()).value(), text);
}

void TestEightBitText::missingConverterFailsBothWays_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << QStringLiteral("音画 abc");
    // Empty text too: a failure must never look like an empty page.
    QTest::newRow("empty") << QString();
}

void TestEightBitText::missingConverterFailsBothWays()
{
    QFETCH(QString, text);
    const QByteArray gbk = platform::toEightBit(text).value();
    platform::setEightBitConverterName("no-such-converter");

    const platform::Result<QByteArray> bytes = platform::toEightBit(text);
    QVERIFY(!bytes.has_value());
    QCOMPARE(bytes.error().kind, platform::Error::Kind::Unconvertible);
    QVERIFY(!bytes.error().message.isEmpty());
    const platform::Result<QString> decoded = platform::fromEightBit(gbk);
    QVERIFY(!decoded.has_value());
    QCOMPARE(decoded.error().kind, platform::Error::Kind::Unconvertible);

    // An empty name brings GBK back; a result, even of empty text, is never null.
    platform::setEightBitConverterName(QByteArray());
    const platform::Result<QByteArray> again = platform::toEightBit(text);
    QVERIFY(again.has_value());
    QVERIFY(!again->isNull());
    QCOMPARE(*again, gbk);
    const platform::Result<QString> back = platform::fromEightBit(gbk);
    QVERIFY(back.has_value());
    QVERIFY(!back->isNull());
    QCOMPARE(*back, text);
}

QTEST_APPLESS_MAIN(TestEightBitText)
#include "tst_eightbittext.moc"
