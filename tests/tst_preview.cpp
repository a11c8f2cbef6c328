// The live preview against the real Qt WebEngine, loaded from the browser module as the
// program loads it. Kept in an executable of its own: Chromium starts once per process.
#include "FakeMessageBoxes.h"
#include "MainWindowFixture.h"
#include "ModalRun.h"
#include "export/Capture.h"
#include "export/PreviewFlow.h"
#include "platform/BrowserModule.h"
#include "platform/EightBitText.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxes.h"
#include "platform/ScintillaEditor.h"
#include "snippets/EditorOperations.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/PreviewWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <unistd.h>

namespace {

constexpr int WebTimeout = 15000;

// Serves a picture and a sound on 127.0.0.1 and notes every path asked for.
class TinyHttpServer : public QObject
{
public:
    TinyHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString base() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    QStringList requests;

private:
    void serve(QTcpSocket *socket)
    {
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n"))
                return;
            const QByteArray path = request->split(' ').value(1);
            requests << QString::fromLatin1(path);
            QByteArray body, type;
            if (path.endsWith(".png")) {
                QImage image(8, 8, QImage::Format_RGB32);
                image.fill(Qt::red);
                QBuffer buffer(&body);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
                type = "image/png";
            } else {
                body = silentWave();
                type = "audio/wav";
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }

    // Two seconds of 8 kHz 8-bit mono silence.
    static QByteArray silentWave()
    {
        const quint32 samples = 16000;
        QByteArray w;
        auto u32 = [&w](quint32 v) {
            for (int i = 0; i < 4; ++i)
                w.append(char((v >> (8 * i)) & 0xff));
        };
        auto u16 = [&w](quint16 v) {
            w.append(char(v & 0xff));
            w.append(char(v >> 8));
        };
        w.append("RIFF");
        u32(36 + samples);
        w.append("WAVEfmt ");
        u32(16);
        u16(1);
        u16(1);
        u32(8000);
        u32(8000);
        u16(1);
        u16(8);
        w.append("data");
        u32(samples);
        w.append(QByteArray(samples, char(0x80)));
        return w;
    }

    QTcpServer m_server;
};

QString readBrowserText(platform::BrowserView &browser, const QString &expected)
{
    // Ask again until the page shows the expected text or the time is up: the page loads on
    // its own after the navigation.
    auto last = std::make_shared<QString>();
    QDeadlineTimer deadline(WebTimeout);
    do {
        auto done = std::make_shared<bool>(false);
        browser.readPlainText([last, done](const QString &text) {
            *last = text;
            *done = true;
        });
        if (!QTest::qWaitFor([done] { return *done; }, 5000))
            return QString();
        if (last->trimmed() == expected)
            break;
        QTest::qWait(50);
    } while (!deadline.hasExpired());
    return last->trimmed();
}

QVariant evaluate(platform::BrowserView &browser, const QString &script)
{
    auto result = std::make_shared<QVariant>();
    auto done = std::make_shared<bool>(false);
    browser.runJavaScript(script, [result, done](const QVariant &v) {
        *result = v;
        *done = true;
    });
    if (!QTest::qWaitFor([done] { return *done; }, 5000))
        return QVariant();
    return *result;
}

QAbstractButton *button(const MainWindow &w, const char *name)
{
    return qobject_cast<QAbstractButton *>(w.control(QString::fromUtf8(name)));
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsTheEditorTextAsAPage_data();
    void showsTheEditorTextAsAPage();
    void windowHasItsDesign();
    void closeButtonDeletesTheFileEscKeepsIt();
    void secondPreviewShowsNewContent();
    void replacesAnExistingFile();
    void followsTheCurrentDirectory();
    void loadsRemoteAndRelativeAddresses();
    void musicStartsWithoutAClick();
    void unwritableFileIsReportedAndOpensNoWindow();
    void conversionFailureWritesNoPageAndOpensNoWindow();
    void folderThatDisappearsWhileTheWindowIsOpen();
    void missingOrBrokenModuleIsReported_data();
    void missingOrBrokenModuleIsReported();

private:
    void setCode(const QString &code);
    // Clicks 实时预览1; `inside` runs while the preview window is open. Returns whether a
    // preview window opened. The window is closed afterwards if `inside` left it open.
    bool preview(const std::function<void(PreviewWindow &)> &inside = {});
    QString tempHtm() const { return m_fixture.workPath(QStringLiteral("temp.htm")); }

    MainWindowFixture m_fixture;
    std::unique_ptr<MainWindow> &m_window = m_fixture.window;
    FakeMessageBoxes &m_messages = m_fixture.messageBoxes;
};

void TestPreview::initTestCase()
{
    platform::setBrowserModuleFile(QStringLiteral(OHE_BROWSER_MODULE_FILE));
}

void TestPreview::init()
{
    QVERIFY(m_fixture.enterWorkFolder());
    QVERIFY(m_fixture.open(false));
}

void TestPreview::cleanup()
{
    m_window.reset();
    m_fixture.leaveWorkFolder();
    platform::setEightBitConverterName(QByteArray());
}

void TestPreview::setCode(const QString &code)
{
    ClearAll(m_window->editor());
    m_window->editor().addText(platform::toEightBit(code));
}

bool TestPreview::preview(const std::function<void(PreviewWindow &)> &inside)
{
    const ModalRun run = runWhileModal<PreviewWindow>(
        [&] {
            QAbstractButton *opener = button(*m_window, "实时预览1");
            QVERIFY(opener);
            QTest::mouseClick(opener, Qt::LeftButton);
        },
        [&](PreviewWindow &window) {
            if (inside)
                inside(window);
        },
        0); // a window `inside` left open closes at once
    return run.opened;
}

void TestPreview::showsTheEditorTextAsAPage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("fileSize");
    QTest::newRow("ascii") << QStringLiteral("abc") << QStringLiteral("abc") << 425;
    // Two bytes per character: the page's gb2312 label must be honoured.
    QTest::newRow("chinese") << QStringLiteral("中文预览，你好") << QStringLiteral("中文预览，你好")
                             << 422 + 14;
    // What GBK lacks travels as a character reference and still shows as itself.
    QTest::newRow("beyond gbk") << QStringLiteral("a😀b") << QStringLiteral("a😀b") << 422 + 2 + 9;
    QTest::newRow("markup") << QStringLiteral("<b>粗</b><br>x") << QStringLiteral("粗\nx")
                            << 422 + 14;
}

void TestPreview::showsTheEditorTextAsAPage()
{
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QFETCH(int, fileSize);
    setCode(code);
    const bool opened = preview([&](PreviewWindow &window) {
        QCOMPARE(QFileInfo(tempHtm()).size(), qint64(fileSize));
        QTRY_COMPARE_WITH_TIMEOUT(window.browser().url(), QUrl::fromLocalFile(tempHtm()),
                                  WebTimeout);
        QCOMPARE(readBrowserText(window.browser(), shown), shown);
        // The page's own title never reaches the caption.
        QCOMPARE(window.browser().title(), QStringLiteral("TMP_NAME"));
        QCOMPARE(window.windowTitle(), QStringLiteral("实时预览"));
    });
    QVERIFY(opened);
    QVERIFY(m_messages.errors().isEmpty());
}

void TestPreview::windowHasItsDesign()
{
    setCode(QStringLiteral("x"));
    QVERIFY(preview([&](PreviewWindow &window) {
        QCOMPARE(window.size(), QSize(494, 371));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        const Qt::WindowFlags flags = window.windowFlags();
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(!(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(window.pos(), QPoint((screen.width() - 500) / 2, (screen.height() - 400) / 2));

        auto *close = qobject_cast<QAbstractButton *>(window.control(QStringLiteral("超级按钮1")));
        QWidget *browser = window.control(QStringLiteral("互联网浏览器1"));
        QVERIFY(close && browser);
        QCOMPARE(close->geometry(), QRect(406, 340, 75, 28));
        QCOMPARE(close->text(), QStringLiteral("关闭窗口"));
        QCOMPARE(close->toolTip(), QStringLiteral("关闭窗口"));
        QCOMPARE(browser->geometry(), QRect(6, 0, 481, 336));
        QVERIFY(browser->isAncestorOf(window.browser().widget()));
        // The close button opens the Tab cycle; the browser follows.
        QTRY_COMPARE(QApplication::focusWidget(), close);
        QTest::keyClick(close, Qt::Key_Tab);
        QTRY_VERIFY(browser->isAncestorOf(QApplication::focusWidget()));

        // A left press on bare background drags the window; one on a control does not.
        const QPoint start = window.pos();
        QTest::mousePress(close, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(close, QPoint(-60, -30));
        QTest::mouseRelease(close, Qt::LeftButton, {}, QPoint(-60, -30));
        QCOMPARE(window.pos(), start);
        QVERIFY(window.isVisible());
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(3, 360));
        QTest::mouseMove(&window, QPoint(33, 380));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(33, 380));
        QTRY_COMPARE(window.pos(), start + QPoint(30, 20));
    }));
}

void TestPreview::closeButtonDeletesTheFileEscKeepsIt()
{
    setCode(QStringLiteral("abc"));
    QVERIFY(preview([&](PreviewWindow &window) {
        QVERIFY(QFileInfo::exists(tempHtm()));
        QTest::mouseClick(window.control(QStringLiteral("超级按钮1")), Qt::LeftButton);
        // The file goes at once; the close is posted, so the window is still there.
        QVERIFY(!QFileInfo::exists(tempHtm()));
        QVERIFY(window.isVisible());
        QTRY_VERIFY(!window.isVisible());
    }));
    QVERIFY(!QFileInfo::exists(tempHtm()));

    // Esc from the focused close button closes too, and leaves the file.
    QVERIFY(preview([&](PreviewWindow &window) {
        QTRY_COMPARE(QApplication::focusWidget(), window.control(QStringLiteral("超级按钮1")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!window.isVisible());
    }));
    QVERIFY(QFileInfo::exists(tempHtm()));
}

void TestPreview::secondPreviewShowsNewContent()
{
    setCode(QStringLiteral("first"));
    QVERIFY(preview([&](PreviewWindow &window) {
        QCOMPARE(readBrowserText(window.browser(), QStringLiteral("first")),
                 QStringLiteral("first"));
    }));
    setCode(QStringLiteral("second"));
    QVERIFY(preview([&](PreviewWindow &window) {
        QCOMPARE(readBrowserText(window.browser(), QStringLiteral("second")),
                 QStringLiteral("second"));
    }));
}

void TestPreview::replacesAnExistingFile()
{
    QFile old(tempHtm());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'z'));
    old.close();

    setCode(QStringLiteral("new"));
    QVERIFY(preview([&](PreviewWindow &window) {
        QCOMPARE(QFileInfo(tempHtm()).size(), qint64(425));
        QCOMPARE(readBrowserText(window.browser(), QStringLiteral("new")), QStringLiteral("new"));
        QTest::mouseClick(window.control(QStringLiteral("超级按钮1")), Qt::LeftButton);
        QTRY_VERIFY(!window.isVisible());
    }));
    QVERIFY(!QFileInfo::exists(tempHtm()));
}

void TestPreview::followsTheCurrentDirectory()
{
    // A save moves the current directory to the saved file's folder.
    QTemporaryDir savedTo;
    QVERIFY(platform::setCurrentDirectory(savedTo.path()));
    const QString moved = QDir(savedTo.path()).filePath(QStringLiteral("temp.htm"));
    QCOMPARE(PreviewFilePath(), QDir::toNativeSeparators(QDir::currentPath()) + QDir::separator() +
                                    QStringLiteral("temp.htm"));

    setCode(QStringLiteral("moved"));
    QVERIFY(preview([&](PreviewWindow &window) {
        QVERIFY(QFileInfo::exists(moved));
        QVERIFY(!QFileInfo::exists(tempHtm()));
        QTRY_COMPARE_WITH_TIMEOUT(window.browser().url(), QUrl::fromLocalFile(moved), WebTimeout);
        QCOMPARE(readBrowserText(window.browser(), QStringLiteral("moved")),
                 QStringLiteral("moved"));
        QTest::mouseClick(window.control(QStringLiteral("超级按钮1")), Qt::LeftButton);
        QTRY_VERIFY(!window.isVisible());
    }));
    QVERIFY(!QFileInfo::exists(moved));
}

void TestPreview::loadsRemoteAndRelativeAddresses()
{
    TinyHttpServer server;
    QImage local(5, 7, QImage::Format_RGB32);
    local.fill(Qt::blue);
    QVERIFY(local.save(m_fixture.workPath(QStringLiteral("near.png"))));

    setCode(QStringLiteral("<img id=\"far\" src=\"%1/pic.png\"><img id=\"near\" src=\"near.png\">")
                .arg(server.base()));
    QVERIFY(preview([&](PreviewWindow &window) {
        QTRY_VERIFY_WITH_TIMEOUT(server.requests.contains(QStringLiteral("/pic.png")), WebTimeout);
        // The relative address resolves against the folder temp.htm sits in.
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(window.browser(),
                     QStringLiteral("document.getElementById('near').naturalWidth"))
                .toInt(),
            5, WebTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(window.browser(),
                     QStringLiteral("document.getElementById('far').naturalWidth"))
                .toInt(),
            8, WebTimeout);
    }));
}

void TestPreview::musicStartsWithoutAClick()
{
    TinyHttpServer server;
    setCode(
        QStringLiteral("<audio id=\"m\" src=\"%1/tune.wav\" autoplay></audio>").arg(server.base()));
    QVERIFY(preview([&](PreviewWindow &window) {
        QTRY_VERIFY_WITH_TIMEOUT(server.requests.contains(QStringLiteral("/tune.wav")), WebTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(window.browser(), QStringLiteral("document.getElementById('m').paused"))
                .toBool(),
            false, WebTimeout);
    }));
}

void TestPreview::unwritableFileIsReportedAndOpensNoWindow()
{
    // A folder in the file's place: no one, root included, can write the file there.
    QVERIFY(QDir(m_fixture.workPath()).mkdir(QStringLiteral("temp.htm")));
    setCode(QStringLiteral("abc"));
    QVERIFY(!preview());
    QCOMPARE(m_messages.errors().size(), 1);
    QVERIFY2(m_messages.errors().first().contains(PreviewFilePath()),
             qPrintable(m_messages.errors().first()));
    QVERIFY(QFileInfo(tempHtm()).isDir());
}

void TestPreview::conversionFailureWritesNoPageAndOpensNoWindow()
{
    setCode(QStringLiteral("<p>中文</p>"));
    // A converter ICU does not have: the captured text cannot become GBK.
    platform::setEightBitConverterName("no-such-converter");
    bool windowOpened = false;
    RunPreview(m_window->editor(), m_window->capturedTextBox(), m_messages,
               [&] { windowOpened = true; });
    QVERIFY(!windowOpened);
    QCOMPARE(m_messages.shown.size(), 1);
    QVERIFY(m_messages.shown.first().error);
    QCOMPARE(m_messages.shown.first().caption, QStringLiteral("实时预览"));
    QCOMPARE(m_messages.shown.first().text, captureFailedMessage());
    QVERIFY(!QFileInfo::exists(tempHtm()));
    QCOMPARE(QDir(m_fixture.workPath())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    // The text stays in the editor.
    QCOMPARE(m_window->editor().rawText(), QStringLiteral("<p>中文</p>").toUtf8());
}

void TestPreview::folderThatDisappearsWhileTheWindowIsOpen()
{
    // The current directory goes away between the preview's write and its close (another
    // program cleans up, a removable disk leaves).
    const QString folder = m_fixture.workPath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(platform::setCurrentDirectory(folder));
    const bool rootHadTempHtm = QFileInfo::exists(QStringLiteral("/temp.htm"));
    setCode(QStringLiteral("abc"));
    QVERIFY(preview([&](PreviewWindow &window) {
        QCOMPARE(readBrowserText(window.browser(), QStringLiteral("abc")), QStringLiteral("abc"));
        QVERIFY(QDir(folder).removeRecursively());
        // The close button's delete finds nothing and says nothing; the window still closes.
        QTest::mouseClick(window.control(QStringLiteral("超级按钮1")), Qt::LeftButton);
        QTRY_VERIFY(!window.isVisible());
    }));
    QVERIFY(m_messages.errors().isEmpty());

    // The next preview, still in the vanished folder: the user is told, no window opens, and
    // no temp.htm appears anywhere else (the root of the file system included).
    setCode(QStringLiteral("def"));
    QVERIFY(!preview());
    QCOMPARE(m_messages.errors().size(), 1);
    QVERIFY2(m_messages.errors().first().contains(QStringLiteral("当前文件夹")),
             qPrintable(m_messages.errors().first()));
    QCOMPARE(QFileInfo::exists(QStringLiteral("/temp.htm")), rootHadTempHtm);
    QVERIFY(!QFileInfo::exists(folder));
}

void TestPreview::missingOrBrokenModuleIsReported_data()
{
    QTest::addColumn<QString>("contents"); // empty: no file at all
    QTest::newRow("missing") << QString();
    QTest::newRow("not a library") << QStringLiteral("not a library");
}

void TestPreview::missingOrBrokenModuleIsReported()
{
    QFETCH(QString, contents);
    const QString module = m_fixture.workPath(QStringLiteral("libbroken.so"));
    if (!contents.isEmpty()) {
        QFile file(module);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents.toUtf8());
    }
    platform::setBrowserModuleFile(module);
    setCode(QStringLiteral("abc"));
    const bool opened = preview();
    platform::setBrowserModuleFile(QStringLiteral(OHE_BROWSER_MODULE_FILE));
    QVERIFY(!opened);
    QCOMPARE(m_messages.errors().size(), 1);
    QVERIFY2(m_messages.errors().first().contains(QStringLiteral("浏览器模块")),
             qPrintable(m_messages.errors().first()));
}

int main(int argc, char *argv[])
{
    // Chromium refuses to run as root with its sandbox on; only then is it turned off.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // As in the program: set before the application object exists, though the browser
    // module is loaded only later.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestPreview test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preview.moc"
