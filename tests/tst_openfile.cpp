/*
 * Tests how the main window turns a file on disk into editor text, and how it refuses or questions
 * a file. Data-driven rows feed raw bytes to openedText and check the decoded text, the encoding
 * name, any ignored charset label and the count of undecodable places. Other tests write real
 * files into a fresh temporary folder, then open them through MainWindow::openFile, Ctrl+O, the
 * editor's context menu or a drag and drop. The fixture's fake message boxes, save and open
 * dialogs and shell opener get their answers before the action that asks, and are inspected
 * afterwards. init opens a new window and folder for every test, and cleanup closes them.
 */
#include "EditorFixture.h"
#include "MainWindowFixture.h"
#include "document/OpenPage.h"
#include "document/Page.h"
#include "document/SaveFlow.h"
#include "platform/EightBitText.h"
#include "platform/FileSystem.h"
#include "platform/OpenFileDialog.h"
#include "ui/editor/EditorOperations.h"
#include "ui/windows/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace editortest;

namespace {

// Encodes with the program's own 8-bit converter, the same one the open path decodes with, so
// expected GBK bytes and decoding agree. value() is taken unchecked, so every string passed here
// must convert.
QByteArray gbk(const QString &text)
{
    return platform::toEightBit(text).value();
}

// Encodes through Qt's QStringEncoder by codec name, apart from the program's converter, for
// UTF-16 and the other encodings the rows need.
QByteArray encoded(const char *codec, const QString &text)
{
    QStringEncoder encoder(codec);
    return encoder.encode(text);
}

// On failure, QVERIFY and QCOMPARE return only from this helper. The calling test records the
// failure but carries on with whatever the file holds.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestOpenFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void decodes_data();
    void decodes();
    void charsetLabels_data();
    void charsetLabels();
    void browserLabelsAllDecode_data();
    void browserLabelsAllDecode();
    void opens_data();
    void opens();
    void undecodableBytesOpenOnlyWhenTheUserSaysSo_data();
    void undecodableBytesOpenOnlyWhenTheUserSaysSo();
    void ignoredCharsetAsksFirst_data();
    void ignoredCharsetAsksFirst();
    void saveOpenSaveGivesTheSameFile();
    void openingIsOneUndoStep();
    void ctrlOAsksForAFile();
    void menuItemAsksForAFile();
    void guideItemOpensTheGuide();
    void droppedFileOpens_data();
    void droppedFileOpens();

private:
    // Reads the editor's raw bytes as UTF-8, the form every expected text below is compared in.
    QString editorText() const { return QString::fromUtf8(m_window->editor().rawText()); }

    MainWindowFixture m_fixture;
    // Replaced in init, so each test gets a new empty folder, and the previous one goes when its
    // QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> m_folder; // where the files to open are
    // These references point into m_fixture, which is declared first so it exists before they
    // bind. m_window refers to the fixture's pointer itself, so it follows the window each open()
    // creates.
    FakeMessageBoxes &m_boxes = m_fixture.messageBoxes;
    FakeSaveDialog &m_saveDialog = m_fixture.saveDialog;
    FakeOpenDialog &m_openDialog = m_fixture.openDialog;
    std::unique_ptr<MainWindow> &m_window = m_fixture.window;
};

void TestOpenFile::init()
{
    // Clears any save answers and recorded calls a previous test left, before the window is
    // opened.
    m_saveDialog = FakeSaveDialog();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_fixture.open());
}

void TestOpenFile::cleanup()
{
    m_fixture.close();
}

void TestOpenFile::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("undecodable"); // places that did not decode
    const QString post = QStringLiteral("<p>音画论坛 €</p>\r\n第二行");
    const QString emoji = QStringLiteral("<p>音画😀</p>");

    // A page built by BuildPage opens as just the text between its template header and footer, not
    // the whole file.
    QTest::newRow("own page: the fragment") << BuildPage(gbk(post), PageVariant::Save) << post << 0;
    // The template header already ends with a line break, so the fragment's own leading CR LF must
    // survive the stripping.
    QTest::newRow("own page whose fragment starts with a line break")
        << BuildPage("\r\n" + gbk(post), PageVariant::Save) << "\r\n" + post << 0;
    // An empty fragment gives an empty text, not the template.
    QTest::newRow("own page, empty") << BuildPage({}, PageVariant::Save) << QString() << 0;
    // Without the footer the file is not taken for an own page, and all of it decodes. The ASCII
    // header reads the same in Latin-1 as in GBK.
    QTest::newRow("own header without the footer: the whole file, in the declared GBK")
        << pageHeader(PageVariant::Save) + gbk(post)
        << QString::fromLatin1(pageHeader(PageVariant::Save)) + post << 0;
    // The BOM is consumed, not left as a character at the start of the text.
    QTest::newRow("UTF-8 with BOM") << "\xEF\xBB\xBF" + emoji.toUtf8() << emoji << 0;
    QTest::newRow("UTF-8 without BOM") << emoji.toUtf8() << emoji << 0;
    QTest::newRow("GBK without declaration") << gbk(post) << post << 0;
    QTest::newRow("UTF-16 LE with BOM") << "\xFF\xFE" + encoded("UTF-16LE", emoji) << emoji << 0;
    QTest::newRow("UTF-16 BE with BOM") << "\xFE\xFF" + encoded("UTF-16BE", emoji) << emoji << 0;
    const QString gbPage = QStringLiteral("<meta charset=\"GB2312\"><p>音画</p>");
    QTest::newRow("declared gb2312") << gbk(gbPage) << gbPage << 0;
    // Bytes that are valid UTF-8 as well as GBK: the declaration decides.
    const QByteArray gbkLooksUtf8 =
        "<meta content=\"text/html; charset=gbk\">" + QStringLiteral("中文").toUtf8();
    // The expected text comes from the 8-bit converter, so the row fails if these bytes are read
    // as UTF-8 despite the declaration.
    QTest::newRow("declared gbk, bytes valid UTF-8 too")
        << gbkLooksUtf8 << platform::fromEightBit(gbkLooksUtf8).value() << 0;
    const QString utf8Page = QStringLiteral("<meta charset='utf-8'><p>音画😀</p>");
    QTest::newRow("declared utf-8") << utf8Page.toUtf8() << utf8Page << 0;
    const QString gb18030Page = QStringLiteral("<meta charset=gb18030>😀音");
    QTest::newRow("declared gb18030 keeps four-byte characters")
        << encoded("GB18030", gb18030Page) << gb18030Page << 0;

    // A declared UTF-16 cannot be true of bytes in which the declaration reads as ASCII:
    // browsers read them as UTF-8.
    for (const char *label : {"utf-16", "UTF-16LE", "utf-16be"}) {
        const QString page =
            QStringLiteral("<meta charset=\"%1\"><p>音画😀</p>").arg(QString::fromLatin1(label));
        // addRow formats the row name printf-style with the label.
        QTest::addRow("declared %s, read as UTF-8", label) << page.toUtf8() << page << 0;
    }
    const QString utf16Page = QStringLiteral("<meta charset=\"utf-16\"><p>音画</p>");
    // With a BOM the bytes really are UTF-16 and decode as such, declaration included.
    QTest::newRow("UTF-16 with BOM and its declaration")
        << "\xFF\xFE" + encoded("UTF-16LE", utf16Page) << utf16Page << 0;

    // Bytes that do not decode are counted, each place once.
    const QString replacement(QChar::ReplacementCharacter);
    const QByteArray mislabelled = "<meta charset=\"utf-8\"><p>" + gbk(post) + "</p>";
    const QString mislabelledText = QString::fromUtf8(mislabelled);
    // The expected count is the number of replacement characters Qt's UTF-8 decoder yields for the
    // same bytes, so the opener must count places as that decoder does.
    QTest::newRow("GBK declared as utf-8")
        << mislabelled << mislabelledText
        << int(mislabelledText.count(QChar::ReplacementCharacter));
    // The lone 0xFF and the 0xC3 cut off at the end are one place each, so the count is 2.
    QTest::newRow("two stray bytes in declared utf-8")
        << QByteArray("<meta charset=utf-8>\xFF ok \xC3")
        << "<meta charset=utf-8>" + replacement + " ok " + replacement << 2;
    // U+FFFD written as its UTF-8 bytes decodes without error, so places are counted from decoding
    // failures, not from replacement characters in the result.
    QTest::newRow("a replacement character written in UTF-8 is no undecodable place")
        << ("<meta charset=utf-8>" + replacement + "音").toUtf8()
        << "<meta charset=utf-8>" + replacement + "音" << 0;
    // 0x81 starts a two-byte GBK character; 0x7F never ends one.
    QTest::newRow("GBK cut off in a character, undeclared")
        << gbk(post) + "\x81" << post + replacement << 1;
    // Inside an own page the fragment goes through the same 8-bit decoding. 0x81 0x7F is one
    // place, and the 0x7F is kept as its own character after the replacement.
    QTest::newRow("GBK with a broken character, in a page of this program's")
        << BuildPage("\x81\x7F" + gbk(post), PageVariant::Save) << replacement + "\x7F" + post << 1;
}

void TestOpenFile::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, undecodable);
    const platform::Result<DecodedText> opened = openedText(bytes);
    // Checked before dereferencing, so a failed open fails here rather than at the dereference.
    QVERIFY(opened);
    const DecodedText &decoded = *opened;
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.undecodable, qsizetype(undecodable));
}

void TestOpenFile::charsetLabels_data()
{
    // Only the labels browsers decode by are read by; any other is ignored as browsers ignore
    // it (the bytes read as if undeclared) and named, so that the opener asks first.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("ignored"); // the label ignored, empty when read by

    // UTF-7 would turn "+ADw-" into '<': hidden markup made live. Browsers do not know it.
    const QByteArray utf7 = "<meta charset=\"utf-7\"><p>+ADw-script+AD4-alert(1)+ADw-/script+AD4-";
    // Every byte here is ASCII, so the Latin-1 reading is the expected text and the "+ADw-"
    // sequences stay literal.
    QTest::newRow("utf-7") << utf7 << QString::fromLatin1(utf7) << "UTF-8"
                           << "utf-7";
    const QString chinese = QStringLiteral("<meta charset=IBM037><p>音画</p>");
    // The label is ignored, so the UTF-8 bytes are read as UTF-8, just as if nothing were
    // declared.
    QTest::newRow("ibm037, an EBCDIC") << chinese.toUtf8() << chinese << "UTF-8"
                                       << "ibm037";
    const QByteArray utf32 = "<meta charset=\"utf-32\"><p>abc</p>";
    QTest::newRow("utf-32") << utf32 << QString::fromLatin1(utf32) << "UTF-8"
                            << "utf-32";
    const QString cp936 = QStringLiteral("<meta charset=cp936><p>音画</p>");
    // Ignoring a label does not force UTF-8. Undeclared GBK bytes are still recognised as GBK, and
    // the encoding column says so.
    QTest::newRow("cp936, not a browser label: GBK as undeclared") << gbk(cp936) << cp936 << "GBK"
                                                                   << "cp936";
    // Encodings that hid markup: browsers show a replacement character for the whole page.
    const QByteArray hz = "<meta charset=\"HZ-GB-2312\">~{<:Ky2;~}";
    QTest::newRow("hz-gb-2312") << hz << QString::fromLatin1(hz) << "UTF-8"
                                << "hz-gb-2312";
    const QByteArray kr = "<meta charset=iso-2022-kr>\x1b$)C";
    QTest::newRow("iso-2022-kr") << kr << QString::fromLatin1(kr) << "UTF-8"
                                 << "iso-2022-kr";

    // Labels read by, under the encoding browsers take them for.
    QTest::newRow("iso-8859-1 is windows-1252")
        << QByteArray("<meta charset=iso-8859-1>\x80\xe9")
        << QStringLiteral("<meta charset=iso-8859-1>€é") << "windows-1252" << QString();
    // Bytes 0x93 and 0x94 come back as curly quotes, which only a windows-1252 reading gives, not
    // a strict ASCII one.
    QTest::newRow("us-ascii is windows-1252")
        << QByteArray("<meta charset=us-ascii>\x93x\x94")
        << QStringLiteral("<meta charset=us-ascii>“x”") << "windows-1252" << QString();
    QTest::newRow("koi8-r") << QByteArray("<meta charset=koi8-r>\xf0\xd2\xc9")
                            << QStringLiteral("<meta charset=koi8-r>При") << "KOI8-R" << QString();
    const QString japanese = QStringLiteral("<meta charset=shift_jis>日本語");
    QTest::newRow("shift_jis") << encoded("Shift_JIS", japanese) << japanese << "Shift_JIS"
                               << QString();
    const QString korean = QStringLiteral("<meta charset=euc-kr>한국어");
    // The encoding column names the decoder actually used, which can differ from the label: euc-kr
    // reads as windows-949, and big5 as Big5-HKSCS.
    QTest::newRow("euc-kr") << encoded("EUC-KR", korean) << korean << "windows-949" << QString();
    const QString big5 = QStringLiteral("<meta charset=big5>音樂");
    QTest::newRow("big5") << encoded("Big5", big5) << big5 << "Big5-HKSCS" << QString();
    // Each byte from 0x80 up maps to U+F780 plus its offset from 0x80, so 0x80 gives U+F780 and
    // 0xFF gives U+F7FF.
    QTest::newRow("x-user-defined: high bytes to private use")
        << QByteArray("<meta charset=x-user-defined>a\x80\xff")
        << QStringLiteral("<meta charset=x-user-defined>a") + QChar(0xF780) + QChar(0xF7FF)
        << "x-user-defined" << QString();
    const QString unicode11 = QStringLiteral("<meta charset=unicode11utf8>音");
    QTest::newRow("unicode11utf8") << unicode11.toUtf8() << unicode11 << "UTF-8" << QString();
}

void TestOpenFile::charsetLabels()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, encoding);
    QFETCH(QString, ignored);
    // value() is taken unchecked: every row here is expected to open, whether its label is ignored
    // or not.
    const DecodedText decoded = openedText(bytes).value();
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding, encoding);
    QCOMPARE(decoded.ignoredCharset, ignored);
    // No row has undecodable bytes, so isDoubtful below depends on the ignored label alone.
    QCOMPARE(decoded.undecodable, qsizetype(0));
    QCOMPARE(decoded.isDoubtful(), !ignored.isEmpty());
}

void TestOpenFile::browserLabelsAllDecode_data()
{
    // One label of each encoding browsers read: each has a decoder here too.
    QTest::addColumn<QByteArray>("label");
    // Every label here is one the opener must read by, unlike the ignored ones in charsetLabels.
    for (const char *label :
         {"ibm866",       "iso-8859-2",   "iso-8859-3",   "iso-8859-4",   "iso-8859-5",
          "iso-8859-6",   "iso-8859-7",   "iso-8859-8",   "iso-8859-8-i", "iso-8859-10",
          "iso-8859-13",  "iso-8859-14",  "iso-8859-15",  "koi8-u",       "macintosh",
          "windows-874",  "windows-1250", "windows-1251", "windows-1253", "windows-1254",
          "windows-1255", "windows-1256", "windows-1257", "windows-1258", "x-mac-cyrillic",
          "gb18030",      "euc-jp",       "iso-2022-jp"})
        QTest::newRow(label) << QByteArray(label);
}

void TestOpenFile::browserLabelsAllDecode()
{
    QFETCH(QByteArray, label);
    // Only ASCII follows the label, so whichever decoder the label selects must return the bytes
    // unchanged.
    const DecodedText decoded = openedText("<meta charset=" + label + ">abc").value();
    QCOMPARE(decoded.ignoredCharset, QString());
    QCOMPARE(decoded.text, QString::fromLatin1("<meta charset=" + label + ">abc"));
    // Only presence is checked, because the decoder's name can differ from the label.
    QVERIFY(!decoded.encoding.isEmpty());
}

void TestOpenFile::opens_data()
{
    QTest::addColumn<QString>("kind"); // "file" with bytes, "missing", "folder", "too large"
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");    // what the editor then holds
    QTest::addColumn<QString>("message"); // a part of the refusal, empty when it opens
    const QString post = QStringLiteral("<p>音画论坛</p>\r\n第二行");
    QTest::newRow("own page") << "file" << BuildPage(gbk(post), PageVariant::Save) << post
                              << QString();
    QTest::newRow("UTF-8 with BOM") << "file"
                                    << "\xEF\xBB\xBF" + post.toUtf8() << post << QString();
    QTest::newRow("UTF-8") << "file" << post.toUtf8() << post << QString();
    QTest::newRow("GBK") << "file" << gbk(post) << post << QString();
    // The 8-bit converter unavailable: refused with its message, not opened empty.
    QTest::newRow("GBK without a converter")
        << "file without a converter" << gbk(post) << QStringLiteral("before")
        << QStringLiteral("无法转换 GBK 编码");
    // An empty file opens and replaces the typed text with nothing.
    QTest::newRow("empty") << "file" << QByteArray("") << QString() << QString();
    // The explicit length 10 keeps the NUL bytes, where the char-pointer constructor would stop at
    // the first one.
    QTest::newRow("binary") << "file" << QByteArray("GIF89a\x01\x00\x00\x00", 10)
                            << QStringLiteral("before") << QStringLiteral("空字节");
    // No bytes are written for this kind; opens() makes the file one byte over the limit instead.
    QTest::newRow("too large") << "too large" << QByteArray() << QStringLiteral("before")
                               << QStringLiteral("64 MB");
    QTest::newRow("missing") << "missing" << QByteArray() << QStringLiteral("before")
                             << QStringLiteral("找不到");
    QTest::newRow("folder") << "folder" << QByteArray() << QStringLiteral("before")
                            << QStringLiteral("不是一个普通文件");
}

void TestOpenFile::opens()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The same non-ASCII name serves every kind: it is written as a file, made a folder, grown
    // past the limit, or left absent for "missing".
    const QString path = m_folder->filePath(QStringLiteral("帖子.html"));
    // startsWith also catches "file without a converter", which is written the same way.
    if (kind.startsWith(QLatin1String("file"))) {
        writeFile(path, bytes);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("too large")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(MaxOpenFileSize + 1)); // sparse: costs no disk
    }
    // The typed text is what a refused open must leave behind, and it gives undo exactly one step
    // to take back.
    InsertAtCaret(m_window->editor(), "before");

    if (kind == QLatin1String("file without a converter"))
        platform::setEightBitConverterName("no-such-converter");
    const bool opened = m_window->openFile(path);
    // Reset right after the call, before any comparison can return from the test, so later tests
    // get the default converter back.
    platform::setEightBitConverterName(QByteArray());
    // Opening succeeds exactly for the rows that expect no message.
    QCOMPARE(opened, message.isEmpty());
    QCOMPARE(editorText(), text);
    if (message.isEmpty()) {
        QVERIFY(m_boxes.shown.isEmpty());
        return;
    }
    // There must be exactly one error box, with its caption, the file's path in native separators
    // and the row's part of the message.
    QCOMPARE(m_boxes.errors().size(), 1);
    QCOMPARE(m_boxes.shown.first().caption, QStringLiteral("打开文件"));
    QVERIFY2(m_boxes.errors().first().contains(QDir::toNativeSeparators(path)) &&
                 m_boxes.errors().first().contains(message),
             qPrintable(m_boxes.errors().first()));
    // The refused file left no trace: undo still takes back the typing, nothing else.
    Undo(m_window->editor());
    QCOMPARE(editorText(), QString());
}

void TestOpenFile::undecodableBytesOpenOnlyWhenTheUserSaysSo_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("取消") << false;
    QTest::newRow("打开") << true;
}

void TestOpenFile::undecodableBytesOpenOnlyWhenTheUserSaysSo()
{
    QFETCH(bool, open);
    // A GBK page that says it is UTF-8: read as it says, five places do not decode.
    const QByteArray bytes = "<meta charset=\"utf-8\">" + gbk(QStringLiteral("音画")) +
                             "<p>\xFF</p>" + gbk(QStringLiteral("论坛"));
    const QString path = m_folder->filePath(QStringLiteral("标错编码.html"));
    writeFile(path, bytes);
    // Counted as decodes() checks it, from Qt's UTF-8 replacement characters; the question must
    // quote this number.
    const qsizetype places = QString::fromUtf8(bytes).count(QChar::ReplacementCharacter);
    QVERIFY(places > 0);
    InsertAtCaret(m_window->editor(), "before");
    const QString before = m_window->workFolder().path();
    m_boxes.asked.clear();
    // Index 0 picks the only offered answer, and -1 declines.
    m_boxes.answers = {open ? 0 : -1};

    // openFile's result reports whether the file was opened, which here follows the answer.
    QCOMPARE(m_window->openFile(path), open);
    QCOMPARE(m_boxes.asked.size(), 1);
    QCOMPARE(m_boxes.asked.first().answers, QStringList{QStringLiteral("打开")});
    const QString question = m_boxes.asked.first().text;
    QVERIFY2(question.contains(QStringLiteral("%1 处无法解码").arg(places)) &&
                 question.contains(QDir::toNativeSeparators(path)) &&
                 question.contains(QStringLiteral("UTF-8")),
             qPrintable(question));
    // When opened, the text is exactly the UTF-8 reading, replacement characters included.
    QCOMPARE(editorText(), open ? QString::fromUtf8(bytes) : QStringLiteral("before"));
    // Declined, the file left no trace: not the next save's name, not the work folder.
    QCOMPARE(m_window->workFolder().path(), open ? m_folder->path() : before);
}

void TestOpenFile::ignoredCharsetAsksFirst_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("取消") << false;
    QTest::newRow("打开") << true;
}

void TestOpenFile::ignoredCharsetAsksFirst()
{
    QFETCH(bool, open);
    // Plain ASCII that fully decodes as UTF-8, so the only reason to ask is the ignored label.
    const QByteArray bytes = "<meta charset=\"utf-7\"><p>+ADw-b+AD4-</p>";
    const QString path = m_folder->filePath(QStringLiteral("utf7.html"));
    writeFile(path, bytes);
    InsertAtCaret(m_window->editor(), "before");
    m_boxes.asked.clear();
    m_boxes.answers = {open ? 0 : -1};

    QCOMPARE(m_window->openFile(path), open);
    QCOMPARE(m_boxes.asked.size(), 1);
    const QString question = m_boxes.asked.first().text;
    // The question names the ignored label in quotes and the encoding used. It leaves out the
    // undecodable wording, because nothing failed to decode.
    QVERIFY2(question.contains(QStringLiteral("“utf-7”")) &&
                 question.contains(QStringLiteral("UTF-8")) &&
                 !question.contains(QStringLiteral("无法解码")),
             qPrintable(question));
    // Opened, the hidden markup stays the characters it is, never a live tag.
    QCOMPARE(editorText(), open ? QString::fromLatin1(bytes) : QStringLiteral("before"));
}

void TestOpenFile::saveOpenSaveGivesTheSameFile()
{
    platform::ScintillaEditor &editor = m_window->editor();
    // CR LF and LF, Chinese, a character GBK lacks (saved as a reference), a NUL-free page.
    editor.replaceAll(QStringLiteral("<p>音画 😀 €</p>\r\n<br>\nend\r\n"));
    const QString first = m_folder->filePath(QStringLiteral("first.txt"));
    const QString second = m_folder->filePath(QStringLiteral("second.txt"));
    // Both answers are queued up front: the first click saves to first, and the later one to
    // second.
    m_saveDialog.answers << first << second;
    QTest::mouseClick(m_fixture.control("保存文本1"), Qt::LeftButton);

    // Changing the text and moving the work folder away mean the second save's content and
    // starting folder can only come from the opened file.
    editor.replaceAll(QStringLiteral("something else"));
    QVERIFY(m_window->workFolder().moveTo(QDir::tempPath()));
    QVERIFY(m_window->openFile(first));
    QTest::mouseClick(m_fixture.control("保存文本1"), Qt::LeftButton);
    // Byte-for-byte equality means opening and saving again lost no line ending or character.
    QCOMPARE(readFile(second), readFile(first));
    // The save dialog started at the opened file, in its folder.
    QCOMPARE(m_saveDialog.opened.size(), 2);
    QCOMPARE(m_saveDialog.opened.last().fileName, QDir::toNativeSeparators(first));
    QCOMPARE(m_saveDialog.opened.last().initialDirectory,
             QDir::toNativeSeparators(m_folder->path()));
}

void TestOpenFile::openingIsOneUndoStep()
{
    platform::ScintillaEditor &editor = m_window->editor();
    QTest::keyClicks(&editor, "typed");
    // A selection exists before the open, so the checks below show that opening clears it rather
    // than keeping positions.
    select(editor, 2, 4);
    const QString path = m_folder->filePath(QStringLiteral("page.txt"));
    writeFile(path, "opened\r\ntext");
    QVERIFY(m_window->openFile(path));
    QCOMPARE(editor.text(), QByteArray("opened\r\ntext"));
    // Caret and anchor both at 0 mean the selection is gone and the caret is at the start.
    QCOMPARE(caret(editor), 0L);
    QCOMPARE(anchor(editor), 0L);
    // A single undo restores the typed text, so replacing it was recorded as one step, and redo
    // brings the file back.
    Undo(editor);
    QCOMPARE(editor.text(), QByteArray("typed"));
    Redo(editor);
    QCOMPARE(editor.text(), QByteArray("opened\r\ntext"));
}

void TestOpenFile::ctrlOAsksForAFile()
{
    const QString path = m_folder->filePath(QStringLiteral("page.htm"));
    writeFile(path, "from Ctrl+O");
    QVERIFY(m_window->workFolder().moveTo(m_folder->path()));
    InsertAtCaret(m_window->editor(), "kept");
    // Cancel changes nothing.
    m_openDialog.answers << QString() << path;
    QTest::keyClick(&m_window->editor(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_openDialog.opened.size(), 1);
    QCOMPARE(m_window->editor().text(), QByteArray("kept"));

    QTest::keyClick(&m_window->editor(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_window->editor().text(), QByteArray("from Ctrl+O"));
    // Web pages first (the saved pages show at once), in the current folder.
    QCOMPARE(m_openDialog.opened.size(), 2);
    QCOMPARE(m_openDialog.opened.first().filter, OpenFileTypes);
    // Index 0 selects the first filter, the web pages.
    QCOMPARE(m_openDialog.opened.first().filterIndex, 0);
    // The request the window passed is applied to a real QFileDialog, to check the filter strings
    // it produces.
    QFileDialog dialog;
    platform::SystemOpenFileDialog::configure(dialog, m_openDialog.opened.first());
    QCOMPARE(dialog.nameFilters(),
             QStringList({QStringLiteral("网页文件 (*.htm *.html)"),
                          QStringLiteral("文本文件 (*.txt)"), QStringLiteral("所有文件 (*)")}));
    QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("网页文件 (*.htm *.html)"));
    // The dialog starts in the work folder moved to above, shown in native separators.
    QCOMPARE(m_openDialog.opened.first().initialDirectory,
             QDir::toNativeSeparators(m_folder->path()));
}

void TestOpenFile::menuItemAsksForAFile()
{
    const QString path = m_folder->filePath(QStringLiteral("page.htm"));
    writeFile(path, "from the menu");
    m_openDialog.answers << path;
    QString chosen;
    // Fires while the context menu runs its own event loop, so sendEvent below returns only after
    // this triggers the item or closes the menu. Closing keeps a missing item from hanging the
    // test.
    QTimer::singleShot(50, this, [&chosen] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("打开...") && action->isEnabled()) {
                chosen = action->text();
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
    platform::ScintillaEditor &editor = m_window->editor();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                            editor.viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(editor.viewport(), &event);
    // chosen is set only if the item was found, enabled and triggered.
    QCOMPARE(chosen, QStringLiteral("打开..."));
    QCOMPARE(editor.text(), QByteArray("from the menu"));
}

// 使用说明 in the editor's menu hands the members' guide to the desktop.
void TestOpenFile::guideItemOpensTheGuide()
{
    bool found = false;
    // Same timed pick as in menuItemAsksForAFile; found records that the item was present and
    // enabled.
    QTimer::singleShot(50, this, [&found] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("使用说明") && action->isEnabled()) {
                found = true;
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
    platform::ScintillaEditor &editor = m_window->editor();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                            editor.viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(editor.viewport(), &event);
    QVERIFY(found);
    // The fixture's shell opener lists each URL handed to it, and exactly one local file is
    // expected.
    const QList<QUrl> &opened = m_fixture.shellOpener.opened;
    QCOMPARE(opened.size(), 1);
    QVERIFY2(opened.first().isLocalFile(), qPrintable(opened.first().toString()));
    QCOMPARE(QFileInfo(opened.first().toLocalFile()).fileName(), QStringLiteral("使用说明.md"));
    QFile guide(opened.first().toLocalFile());
    QVERIFY(guide.open(QIODevice::ReadOnly));
    // The handed-over file must exist and begin with the guide's title line.
    QVERIFY(guide.readLine().startsWith("# OstrelHTML简易代码编辑器 使用说明"));
    // No message box was shown, so handing over the guide raised no error.
    QVERIFY(m_boxes.shown.isEmpty());
}

void TestOpenFile::droppedFileOpens_data()
{
    QTest::addColumn<bool>("onEditor");
    QTest::newRow("on the editor") << true;
    QTest::newRow("on the window") << false;
}

void TestOpenFile::droppedFileOpens()
{
    QFETCH(bool, onEditor);
    const QString path = m_folder->filePath(QStringLiteral("dropped.html"));
    writeFile(path, "dropped");
    // Both the window itself and the editor's viewport must take the drop, at a point inside each.
    QWidget *target = onEditor ? m_window->editor().viewport() : m_window.get();
    const QPoint at = onEditor ? QPoint(30, 30) : QPoint(10, 10);
    QMimeData data;
    // A file manager drags the file's address and its name as text.
    data.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(m_folder->path())});
    data.setText(path);
    // Enter and move are each checked for acceptance, since a real drag delivers the drop only to
    // a target that accepted them, while sendEvent here delivers it regardless.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // The file's content ends up in the editor even though a folder URL came with it.
    QCOMPARE(m_window->editor().text(), QByteArray("dropped"));
}

// QTEST_MAIN creates the QApplication that the window and its widgets need.
QTEST_MAIN(TestOpenFile)
#include "tst_openfile.moc"
