// Input that other programs or careless hands produce: huge pastes, bytes that are not
// UTF-8, NUL bytes, megabyte-long field values, save paths longer than the system allows.
// Each must end in the right bytes or a clear message, without a crash or a hang.

#include "EditorFixture.h"
#include "FakeMessageBoxes.h"
#include "MainWindowFixture.h"
#include "document/Capture.h"
#include "document/Page.h"
#include "platform/CapturedTextBox.h"
#include "platform/EightBitText.h"
#include "platform/SaveFileDialog.h"
#include "platform/ScintillaEditor.h"
#include "ui/editor/EditorOperations.h"
#include "ui/windows/MainWindow.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Sci = QsciScintillaBase;
using editortest::sci;

class TestBadInput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pasteOfFiftyMegabytes();
    void pasteOfInvalidUtf8_data();
    void pasteOfInvalidUtf8();
    void nulByte_data();
    void nulByte();
    void nulThroughTheClipboard_data();
    void nulThroughTheClipboard();
    void megabyteFieldValue_data();
    void megabyteFieldValue();
    void longSavePath_data();
    void longSavePath();

private:
    platform::ScintillaEditor &editor() const { return m_window->editor(); }
    void clickButton(const char *name);
    // Lets the window paint the editor's new text, as it would before the next user action.
    void paint();
    QByteArray capture()
    {
        return CaptureEditorText(editor(), m_window->capturedTextBox())
            .value_or("<conversion failed>");
    }

    MainWindowFixture m_fixture;
    std::unique_ptr<MainWindow> &m_window = m_fixture.window;
    FakeMessageBoxes &m_messages = m_fixture.messageBoxes;
};

void TestBadInput::init()
{
    QVERIFY(m_fixture.open(false));
}

void TestBadInput::cleanup()
{
    m_window.reset();
}

void TestBadInput::clickButton(const char *name)
{
    auto *button = qobject_cast<QAbstractButton *>(m_window->control(QString::fromUtf8(name)));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestBadInput::paint()
{
    m_window->repaint();
    QCoreApplication::processEvents();
}

void TestBadInput::pasteOfFiftyMegabytes()
{
    const QString line = QStringLiteral("<P>音画论坛 Harrowby：<IMG src=\"图片地址\" border=0> "
                                        "春江潮水连海平，海上明月共潮生。😀</P>\r\n");
    const qsizetype lineBytes = platform::toEightBit(line).value().size();
    const QString text = line.repeated(50 * 1024 * 1024 / lineBytes + 1);
    const QByteArray expected = platform::toEightBit(text).value();
    QVERIFY(expected.size() >= 50 * 1024 * 1024);

    QGuiApplication::clipboard()->setText(text);
    QElapsedTimer timer;
    timer.start();
    clickButton("粘贴按钮1");
    paint();
    const qint64 pasted = timer.restart();
    QCOMPARE(sci(editor(), Sci::SCI_GETLINECOUNT), text.count(QLatin1Char('\n')) + 1);

    const QByteArray captured = capture();
    const qint64 captureMs = timer.restart();
    qInfo("50 MB: paste and paint %lld ms, capture %lld ms", pasted, captureMs);
    QCOMPARE(captured.size(), expected.size());
    QVERIFY(captured == expected);

    // The whole paste is one undo step.
    clickButton("撤销按钮1");
    QCOMPARE(editor().length(), 0L);
}

void TestBadInput::pasteOfInvalidUtf8_data()
{
    // Bytes another program put on the clipboard as text/plain, which is UTF-8 by
    // definition; what is not UTF-8 arrives as U+FFFD, which 8-bit text holds as a
    // character reference, one for each byte that does not fit. The valid text around it
    // must survive.
    QTest::addColumn<QByteArray>("clipboardBytes");
    QTest::addColumn<QByteArray>("captured");
    QTest::newRow("stray byte") << QByteArray("ab\xff"
                                              "cd")
                                << QByteArray("ab&#65533;cd");
    QTest::newRow("sequence cut short at the end")
        << QByteArray("ab\xe4\xb8") << QByteArray("ab&#65533;&#65533;");
    QTest::newRow("sequence cut short before ASCII") << QByteArray("\xe4\xb8"
                                                                   "ab")
                                                     << QByteArray("&#65533;&#65533;ab");
    QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf"
                                                  "b")
                                    << QByteArray("a&#65533;&#65533;b");
    QTest::newRow("encoded surrogate") << QByteArray("a\xed\xa0\x80"
                                                     "b")
                                       << QByteArray("a&#65533;&#65533;&#65533;b");
    QTest::newRow("GBK bytes labelled as text")
        << QByteArray("\xd6\xd0\xce\xc4 ok") << QByteArray("&#65533;&#65533;&#65533;&#65533; ok");
    QTest::newRow("valid Chinese between invalid bytes")
        << QByteArray("\xff\xe4\xb8\xad\xff") << QByteArray("&#65533;\xd6\xd0&#65533;");
}

void TestBadInput::pasteOfInvalidUtf8()
{
    QFETCH(QByteArray, clipboardBytes);
    QFETCH(QByteArray, captured);

    auto *data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), clipboardBytes);
    QGuiApplication::clipboard()->setMimeData(data);
    InsertAtCaret(editor(), "<P>");
    clickButton("粘贴按钮1");
    InsertAtCaret(editor(), "</P>");
    paint();

    // The editor holds valid UTF-8 whatever came in.
    const QByteArray raw = editor().rawText();
    QCOMPARE(QString::fromUtf8(raw).toUtf8(), raw);
    QCOMPARE(capture(), "<P>" + captured + "</P>");
}

void TestBadInput::nulByte_data()
{
    // A NUL reaches the document only through inserted 8-bit text; the capture, like any
    // 8-bit clipboard text, ends at it.
    QTest::addColumn<QByteArray>("inserted");
    QTest::addColumn<QByteArray>("captured");
    QTest::newRow("in the middle") << QByteArray("ab\0cd", 5) << QByteArray("ab");
    QTest::newRow("at the start") << QByteArray("\0abc", 4) << QByteArray();
    QTest::newRow("at the end") << QByteArray("abc\0", 4) << QByteArray("abc");
    QTest::newRow("after Chinese") << QByteArray("\xd6\xd0\0\xce\xc4", 5) << QByteArray("\xd6\xd0");
    QTest::newRow("two") << QByteArray("a\0b\0c", 5) << QByteArray("a");
}

void TestBadInput::nulByte()
{
    QFETCH(QByteArray, inserted);
    QFETCH(QByteArray, captured);

    InsertAtCaret(editor(), inserted);
    paint();
    QCOMPARE(editor().text(), inserted); // the editor keeps every byte
    // Typing and editing around the NUL works as anywhere else.
    QTest::keyClick(&editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&editor(), QStringLiteral("x"));
    QTest::keyClick(&editor(), Qt::Key_Backspace);
    QCOMPARE(editor().text(), inserted);

    QCOMPARE(capture(), captured);
    QCOMPARE(m_window->capturedTextBox().text(), captured);
    QCOMPARE(BuildPage(m_window->capturedTextBox().text(), PageVariant::Save).size(),
             398 + captured.size() + 22);
}

void TestBadInput::nulThroughTheClipboard_data()
{
    // Another program's text with a NUL: the paste keeps all of it, the NUL as U+FFFD where
    // it was, and 全选复制 hands all of it on.
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    const QChar nul(0), mark(QChar::ReplacementCharacter);
    QTest::newRow("in the middle") << QStringLiteral("ab") + nul + QStringLiteral("cd")
                                   << QStringLiteral("ab") + mark + QStringLiteral("cd");
    QTest::newRow("at the start") << nul + QStringLiteral("音画") << mark + QStringLiteral("音画");
    QTest::newRow("at the end") << QStringLiteral("abc") + nul << QStringLiteral("abc") + mark;
    QTest::newRow("two") << QStringLiteral("a") + nul + nul + QStringLiteral("b")
                         << QStringLiteral("a") + mark + mark + QStringLiteral("b");
}

void TestBadInput::nulThroughTheClipboard()
{
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QGuiApplication::clipboard()->setText(pasted);
    clickButton("粘贴按钮1");
    paint();
    QCOMPARE(QString::fromUtf8(editor().rawText()), shown);

    QGuiApplication::clipboard()->clear();
    clickButton("全选复制1");
    QCOMPARE(QGuiApplication::clipboard()->text(), shown);

    // A NUL already in the document (inserted 8-bit text) goes to the clipboard as a blank,
    // as Scintilla hands it over, never cutting what follows.
    editor().clear();
    InsertAtCaret(editor(), QByteArray("x\0y", 3));
    clickButton("全选复制1");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("x y"));
}

void TestBadInput::megabyteFieldValue_data()
{
    QTest::addColumn<QByteArray>("value");
    const QByteArray address = "http://example.com/" + QByteArray("a/").repeated(512 * 1024);
    QTest::newRow("1 MB address on one line") << address.left(1024 * 1024);
    QTest::newRow("1 MB of Chinese on one line")
        << platform::toEightBit(QStringLiteral("春江潮水连海平，"))
               .value()
               .repeated(1024 * 1024 / 16);
    QTest::newRow("1 MB of short lines") << QByteArray("<BR />\r\n").repeated(1024 * 1024 / 8);
}

void TestBadInput::megabyteFieldValue()
{
    QFETCH(QByteArray, value);
    // As a dialog builds it: the field value between the tags of a snippet.
    const QByteArray snippet = "<IMG src=\"" + value + "\" border=0>";

    QElapsedTimer timer;
    timer.start();
    InsertAtCaret(editor(), snippet);
    paint();
    const qint64 inserted = timer.restart();
    // Typing at the end of the long line stays possible.
    QTest::keyClicks(&editor(), QStringLiteral("<BR>"));
    paint();
    qInfo("insert and paint %lld ms, typing 4 characters %lld ms", inserted, timer.elapsed());

    QCOMPARE(editor().caretPosition(), editor().length());
    QCOMPARE(capture(), snippet + "<BR>");
}

void TestBadInput::longSavePath_data()
{
    // Lengths in bytes of the path as the file system sees it (UTF-8). Linux allows 255
    // bytes for one name and 4095 for a whole path, where Windows allowed 259 characters for
    // a whole path.
    QTest::addColumn<int>("pathBytes"); // the whole path, folder included
    QTest::addColumn<int>("nameBytes"); // of which the file's own name
    QTest::addColumn<bool>("chinese");  // the name made of three-byte characters
    QTest::addColumn<bool>("saves");
    QTest::newRow("259 bytes") << 259 << 0 << false << true;
    QTest::newRow("300 bytes, a deep folder") << 300 << 0 << false << true;
    QTest::newRow("name of 255 bytes") << 0 << 255 << false << true;
    QTest::newRow("name of 256 bytes") << 0 << 256 << false << false;
    QTest::newRow("name of 100 Chinese characters, 300 bytes") << 0 << 300 << true << false;
    QTest::newRow("path of 5000 bytes") << 5000 << 0 << false << false;
}

void TestBadInput::longSavePath()
{
    QFETCH(int, pathBytes);
    QFETCH(int, nameBytes);
    QFETCH(bool, chinese);
    QFETCH(bool, saves);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Folders of 200-byte names until the rest fits into one name; the folders exist where
    // the system allows them.
    QString folder = dir.path();
    QString name;
    if (nameBytes > 0) {
        name = chinese ? QStringLiteral("音").repeated(nameBytes / 3)
                       : QString(nameBytes - 4, QLatin1Char('n')) + QStringLiteral(".htm");
    } else {
        while (pathBytes - int(folder.toUtf8().size()) - 1 > 200) {
            folder += QLatin1Char('/') + QString(199, QLatin1Char('d'));
            QDir().mkpath(folder); // fails past the system's limit, which is part of the case
        }
        const int rest = pathBytes - int(folder.toUtf8().size()) - 1;
        name = QString(rest - 4, QLatin1Char('n')) + QStringLiteral(".htm");
    }
    const QString path = folder + QLatin1Char('/') + name;
    if (pathBytes > 0)
        QCOMPARE(int(path.toUtf8().size()), pathBytes);
    else
        QCOMPARE(int(name.toUtf8().size()), nameBytes);

    InsertAtCaret(editor(), platform::toEightBit(QStringLiteral("<P>长路径</P>")).value());
    m_fixture.saveDialog.answers = {path};
    clickButton("保存文本1");

    if (saves) {
        QVERIFY2(m_messages.errors().isEmpty(), qPrintable(m_messages.errors().join('|')));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), BuildPage(m_window->capturedTextBox().text(), PageVariant::Save));
        return;
    }
    // The user is told, with the path; the text stays in the editor.
    QCOMPARE(m_messages.errors().size(), 1);
    QVERIFY2(m_messages.errors().first().contains(QStringLiteral("无法保存文件")),
             qPrintable(m_messages.errors().first()));
    QVERIFY(editor().text().contains(platform::toEightBit(QStringLiteral("长路径")).value()));
    // Nothing half-written: no file, no temporary file left beside it.
    QVERIFY(!QFileInfo::exists(path));
    const QStringList left = QDir(QFileInfo::exists(folder) ? folder : dir.path())
                                 .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
