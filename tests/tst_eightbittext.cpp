#include "platform/EightBitText.h"

#include <QTest>

class TestEightBitText : public QObject
{
    Q_OBJECT

private slots:
    void encodes_data();
    void encodes();
    void roundTripsGbk();
};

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
    QCOMPARE(platform::toEightBit(text), bytes);
}

void TestEightBitText::roundTripsGbk()
{
    // Many references in a row need more room than two bytes a character.
    const QString emojis = QString(QStringLiteral("😀")).repeated(1000);
    QCOMPARE(platform::toEightBit(emojis), QByteArray("&#128512;").repeated(1000));

    const QString text = QStringLiteral("音画论坛 <p>文本</p>\r\n€").repeated(200);
    QCOMPARE(platform::fromEightBit(platform::toEightBit(text)), text);
}

QTEST_APPLESS_MAIN(TestEightBitText)
#include "tst_eightbittext.moc"
