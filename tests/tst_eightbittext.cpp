/*
 * Checks conversion between Unicode text and the program's eight-bit bytes: exact encodings, round
 * trips, that a browser decoding the bytes shows the original characters, and failure once the
 * converter name points to no converter. decodeAsBrowser is an independent decoder built on iconv
 * and is compiled only on Unix. Elsewhere it returns null, and the browser test skips. cleanup
 * resets the converter name after every test, so a failure test cannot affect the next one.
 */
#include "platform/EightBitText.h"

#include <QRegularExpression>
#include <QTest>

#ifdef Q_OS_UNIX
#include <iconv.h>
#endif

namespace {

// The page as a browser reads it: the bytes decoded as the WHATWG encoding standard decodes a
// page labelled gb2312 (its gb18030 decoder, glibc's here, which is not the codec under test),
// then every decimal character reference resolved. Null when the bytes do not decode.
QString decodeAsBrowser(const QByteArray &bytes)
{
#ifdef Q_OS_UNIX
    // An unsupported conversion makes iconv_open return -1. The null result makes the browser test
    // skip.
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == iconv_t(-1))
        return QString();
    // One input byte never turns into more than four UTF-8 bytes, so the output buffer has room
    // for the whole conversion in one call.
    QByteArray in = bytes, out(bytes.size() * 4 + 16, Qt::Uninitialized);
    char *inPtr = in.data(), *outPtr = out.data();
    size_t inLeft = size_t(in.size()), outLeft = size_t(out.size());
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // Any invalid or incomplete byte sequence makes iconv return -1, and the function returns
    // null.
    if (done == size_t(-1))
        return QString();
    // outLeft is the unused room at the end of the buffer, so the truncate keeps only the
    // converted bytes.
    out.truncate(out.size() - qsizetype(outLeft));
    QString text = QString::fromUtf8(out);
    static const QRegularExpression reference(QStringLiteral("&#(\\d+);"));
    QString shown;
    qsizetype from = 0;
    // Each "&#N;" becomes code point N, and the text between references is copied unchanged. For
    // example, "&#128512;" becomes one code point, which is two UTF-16 units in the QString.
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        shown += text.mid(from, m.capturedStart() - from);
        const char32_t codePoint = m.captured(1).toUInt();
        shown += QString::fromUcs4(&codePoint, 1);
        from = m.capturedEnd();
    }
    return shown + text.mid(from);
#else
    Q_UNUSED(bytes);
    return QString();
#endif
}

// Both ends are included: range(0x20, 0x7E) gives 95 characters.
QString range(char32_t first, char32_t last)
{
    QString text;
    for (char32_t c = first; c <= last; ++c)
        text += QString::fromUcs4(&c, 1);
    return text;
}

} // namespace

class TestEightBitText : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void encodes_data();
    void encodes();
    void roundTripsGbk();
    void browserShowsEveryCharacter_data();
    void browserShowsEveryCharacter();
    void missingConverterFailsBothWays_data();
    void missingConverterFailsBothWays();
};

void TestEightBitText::cleanup()
{
    platform::setEightBitConverterName(QByteArray());
}

// Characters without an eight-bit form become decimal references. Empty text gives empty bytes,
// and a NUL is kept as a byte instead of ending the output.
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
    // Each emoji is two UTF-16 units but nine bytes as a reference, so 1000 of them need 9000
    // bytes.
    QCOMPARE(platform::toEightBit(emojis).value(), QByteArray("&#128512;").repeated(1000));

    const QString text = QStringLiteral("音画论坛 <p>文本</p>\r\n€").repeated(200);
    // Every character here has an eight-bit form, so decoding the encoded text must give the text
    // back exactly.
    QCOMPARE(platform::fromEightBit(platform::toEightBit(text).value()).value(), text);
}

void TestEightBitText::browserShowsEveryCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("CJK Unified Ideographs") << range(0x4E00, 0x9FFF);
    QTest::newRow("Latin-1") << range(0x20, 0x7E) + range(0xA0, 0xFF);
    QTest::newRow("general punctuation") << range(0x2000, 0x206F);
    QTest::newRow("full-width forms") << range(0xFF01, 0xFFEF);
    QTest::newRow("emoji sequences")
        << QStringLiteral("❤️ 👨‍👩‍👧 👍🏽 🇨🇳 1️⃣ 🏳️‍🌈");
    QTest::newRow("pasted from a web page")
        << QStringLiteral("con\u00ADtent \u200B\u200C\u200D \u200E\u200F \u202Aa\u202C "
                          "\u2066b\u2069 \u2060\uFE0F\uFE00\u180E");
}

void TestEightBitText::browserShowsEveryCharacter()
{
    QFETCH(QString, text);
    // A one-letter probe shows whether iconv can decode at all. If not, the test skips instead of
    // failing.
    if (decodeAsBrowser("a").isNull())
        QSKIP("no reference decoder for GB18030 on this system");
    const platform::Result<QByteArray> page = platform::toEightBit(text);
    QVERIFY(page);
    const QString shown = decodeAsBrowser(page.value());
    // Finds the first index where the strings differ and reports both UTF-16 units in hex. It
    // prints 0 where one string has already ended.
    if (shown != text) {
        qsizetype i = 0;
        while (i < qMin(shown.size(), text.size()) && shown[i] == text[i])
            ++i;
        QFAIL(qPrintable(
            QStringLiteral("differs at %1: U+%2 shown as U+%3")
                .arg(i)
                .arg(i < text.size() ? text[i].unicode() : 0, 4, 16, QLatin1Char('0'))
                .arg(i < shown.size() ? shown[i].unicode() : 0, 4, 16, QLatin1Char('0'))));
    }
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
    // The expected bytes are made with the default converter, before the name is changed.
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
