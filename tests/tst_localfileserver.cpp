// The preview's local file server, as any program on the machine can reach it: only the files
// it is allowed, only by the run's token, only read. And the rule the preview scheme's handler
// puts to every request, whoever made it.
#include "LocalFileConfinement.h"
#include "LocalFileServer.h"
#include "PreviewScheme.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The parsed reply to one raw exchange. A default Answer, with all three fields empty, is what ask
// returns when it cannot connect or finds no blank line ending the head.
struct Answer
{
    QByteArray status; // "200", "404", ...
    // Everything before the blank line, status line included. Header checks look for "\r\n" + line
    // + "\r\n", so they can never match the status line itself.
    QByteArray head;
    QByteArray body;
};

// One raw request, as Chromium or a stranger would send it.
Answer ask(quint16 port, const QByteArray &request)
{
    // Blocks the calling thread. It connects, writes the request, then keeps reading until the
    // server closes the connection or five seconds pass. The reply is complete only if the server
    // closes after answering.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    QByteArray all;
    QDeadlineTimer deadline(5000);
    // The loop ends when the socket leaves ConnectedState, not on Content-Length, so a HEAD reply
    // or an error reply is read whole.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(100);
        all += socket.readAll();
    }
    // Picks up bytes that arrived between the last read and the state change.
    all += socket.readAll();
    const qsizetype end = all.indexOf("\r\n\r\n");
    if (end < 0)
        return {};
    // The status is the second space-separated token of the reply, e.g. "HTTP/1.1 206 Partial
    // Content" gives "206". The body starts after the four bytes of "\r\n\r\n".
    return {all.split(' ').value(1), all.left(end), all.mid(end + 4)};
}

} // namespace

// Checks a real LocalFileServer over TCP with table-driven raw requests, and
// LocalFileConfinement's scheme rule, against one fixture folder. Both tests read m_shown, so they
// rely on QTest running initTestCase first.
class TestLocalFileServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void schemeServesOnlyThePreviewedFolder_data();
    void schemeServesOnlyThePreviewedFolder();

private:
    // Holds the whole fixture and removes it with the test object.
    QTemporaryDir m_dir;
    // Canonical, so the prefix test in answers() and the expected result of localFileOf use the
    // same spelling of the folder.
    QString m_shown; // canonical folder whose files may go out
};

void TestLocalFileServer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("shown")));
    // canonicalPath is taken only after mkdir, since it yields an empty string for a path that
    // does not exist.
    m_shown = QDir(m_dir.filePath(QStringLiteral("shown"))).canonicalPath();
    // True only when the file opened and every byte went out, so a short write fails the QVERIFY.
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // Ten bytes give the range rows known numbers: bytes=2-5 yields "2345", bytes=-3 yields the
    // last three bytes "789", and bytes=10- starts one past the last offset 9, so it gets 416.
    QVERIFY(write(m_shown + QStringLiteral("/pic.png"), "0123456789"));
    // Begins with the WOFF2 signature "wOF2", matching its name, for the one row expecting a font
    // with a CORS header.
    QVERIFY(write(m_shown + QStringLiteral("/face.woff2"), "wOF2 a font"));
    // A font by name only, and a real font's bytes under a second name of a file outside.
    QVERIFY(write(m_shown + QStringLiteral("/notes.woff"), "not a font at all"));
    // Lies in the temporary root, outside m_shown, and begins with the WOFF signature.
    QVERIFY(write(m_dir.filePath(QStringLiteral("outside.woff")), "wOFF outside"));
    // hard.woff becomes a second name for the same file, with a path inside the folder and real
    // font bytes. Its 404 row therefore shows the server refuses such a file even though its name
    // and bytes look allowed.
    QCOMPARE(::link(QFile::encodeName(m_dir.filePath(QStringLiteral("outside.woff"))).constData(),
                    QFile::encodeName(m_shown + QStringLiteral("/hard.woff")).constData()),
             0);
    QVERIFY(write(m_dir.filePath(QStringLiteral("outside2.png")), "outside picture"));
    // The same for a picture, so the hard-link refusal is not tied to fonts.
    QCOMPARE(::link(QFile::encodeName(m_dir.filePath(QStringLiteral("outside2.png"))).constData(),
                    QFile::encodeName(m_shown + QStringLiteral("/hard.png")).constData()),
             0);
    // Inside the folder, but refused by the ".txt" rule of the predicate in answers().
    QVERIFY(write(m_shown + QStringLiteral("/notes.txt"), "not for showing"));
    QVERIFY(write(m_dir.filePath(QStringLiteral("outside.png")), "outside"));
    // A symbolic link in the folder whose target is outside. Its own path passes the predicate, so
    // the 404 row shows the target matters.
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("outside.png")),
                        m_shown + QStringLiteral("/link.png")));
    // A directory with a picture suffix, for a row expecting 404 for something that is not a
    // regular file.
    QVERIFY(QDir(m_shown).mkdir(QStringLiteral("folder.png")));
    // A FIFO named as a picture. Opening it for reading would wait for a writer, so the row also
    // shows the request is answered within the test's timeout.
    QCOMPARE(::mkfifo(QFile::encodeName(m_shown + QStringLiteral("/pipe.png")).constData(), 0600),
             0);
}

// One row per raw request, with the expected status, the exact body and optionally one header
// line. "own" in the token and host columns is replaced in answers() by the server's real token
// and endpoint, and "@PORT@" by its port.
void TestLocalFileServer::answers_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("file");     // in the shown folder
    QTest::addColumn<QByteArray>("token"); // "own" for the server's
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("headLine"); // a line the head must hold, if any
    QTest::addColumn<QByteArray>("host");     // "own" for the server's endpoint

    QTest::newRow("picture") << QByteArray("GET") << "pic.png" << QByteArray("own") << QByteArray()
                             << QByteArray("200") << QByteArray("0123456789")
                             << QByteArray("Content-Type: image/png") << QByteArray("own");
    QTest::newRow("HEAD, no body")
        << QByteArray("HEAD") << "pic.png" << QByteArray("own") << QByteArray() << QByteArray("200")
        << QByteArray() << QByteArray("Content-Length: 10") << QByteArray("own");
    QTest::newRow("range") << QByteArray("GET") << "pic.png" << QByteArray("own")
                           << QByteArray("bytes=2-5") << QByteArray("206") << QByteArray("2345")
                           << QByteArray("Content-Range: bytes 2-5/10") << QByteArray("own");
    QTest::newRow("range from the end")
        << QByteArray("GET") << "pic.png" << QByteArray("own") << QByteArray("bytes=-3")
        << QByteArray("206") << QByteArray("789") << QByteArray() << QByteArray("own");
    QTest::newRow("range past the end")
        << QByteArray("GET") << "pic.png" << QByteArray("own") << QByteArray("bytes=10-")
        << QByteArray("416") << QByteArray() << QByteArray("Content-Range: bytes */10")
        << QByteArray("own");
    QTest::newRow("font, for any origin")
        << QByteArray("GET") << "face.woff2" << QByteArray("own") << QByteArray()
        << QByteArray("200") << QByteArray("wOF2 a font")
        << QByteArray("Access-Control-Allow-Origin: *") << QByteArray("own");
    // A well-formed token that is not this server's; it must look like a missing file, 404, not a
    // distinct refusal.
    QTest::newRow("another token")
        << QByteArray("GET") << "pic.png" << QByteArray("0123456789abcdef0123456789abcdef")
        << QByteArray() << QByteArray("404") << QByteArray() << QByteArray() << QByteArray("own");
    QTest::newRow("no token") << QByteArray("GET") << "pic.png" << QByteArray() << QByteArray()
                              << QByteArray("404") << QByteArray() << QByteArray()
                              << QByteArray("own");
    QTest::newRow("POST") << QByteArray("POST") << "pic.png" << QByteArray("own") << QByteArray()
                          << QByteArray("405") << QByteArray() << QByteArray() << QByteArray("own");
    // PUT names a file that does not exist, so the 405 does not depend on the file being there.
    QTest::newRow("PUT") << QByteArray("PUT") << "new.png" << QByteArray("own") << QByteArray()
                         << QByteArray("405") << QByteArray() << QByteArray() << QByteArray("own");
    QTest::newRow("file not allowed")
        << QByteArray("GET") << "notes.txt" << QByteArray("own") << QByteArray()
        << QByteArray("404") << QByteArray() << QByteArray() << QByteArray("own");
    QTest::newRow("link leading outside")
        << QByteArray("GET") << "link.png" << QByteArray("own") << QByteArray() << QByteArray("404")
        << QByteArray() << QByteArray() << QByteArray("own");
    QTest::newRow("up and out") << QByteArray("GET") << "../outside.png" << QByteArray("own")
                                << QByteArray() << QByteArray("404") << QByteArray() << QByteArray()
                                << QByteArray("own");
    QTest::newRow("folder") << QByteArray("GET") << "folder.png" << QByteArray("own")
                            << QByteArray() << QByteArray("404") << QByteArray() << QByteArray()
                            << QByteArray("own");
    QTest::newRow("FIFO") << QByteArray("GET") << "pipe.png" << QByteArray("own") << QByteArray()
                          << QByteArray("404") << QByteArray() << QByteArray() << QByteArray("own");
    // Named as a font, but its bytes lack a font signature, and the row expects 404.
    QTest::newRow("font by name only")
        << QByteArray("GET") << "notes.woff" << QByteArray("own") << QByteArray()
        << QByteArray("404") << QByteArray() << QByteArray() << QByteArray("own");
    QTest::newRow("font with a second hard link")
        << QByteArray("GET") << "hard.woff" << QByteArray("own") << QByteArray()
        << QByteArray("404") << QByteArray() << QByteArray() << QByteArray("own");
    QTest::newRow("picture with a second hard link")
        << QByteArray("GET") << "hard.png" << QByteArray("own") << QByteArray() << QByteArray("404")
        << QByteArray() << QByteArray() << QByteArray("own");
    // Host must match the server's endpoint. A name of this machine, localhost, another port and a
    // missing Host each get 421.
    QTest::newRow("a name of this machine as Host")
        << QByteArray("GET") << "pic.png" << QByteArray("own") << QByteArray() << QByteArray("421")
        << QByteArray() << QByteArray() << QByteArray("local.test:@PORT@");
    QTest::newRow("localhost as Host")
        << QByteArray("GET") << "pic.png" << QByteArray("own") << QByteArray() << QByteArray("421")
        << QByteArray() << QByteArray() << QByteArray("localhost:@PORT@");
    QTest::newRow("another port as Host")
        << QByteArray("GET") << "pic.png" << QByteArray("own") << QByteArray() << QByteArray("421")
        << QByteArray() << QByteArray() << QByteArray("127.0.0.1:1");
    QTest::newRow("no Host") << QByteArray("GET") << "pic.png" << QByteArray("own") << QByteArray()
                             << QByteArray("421") << QByteArray() << QByteArray() << QByteArray();
}

void TestLocalFileServer::answers()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, file);
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, range);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, headLine);
    QFETCH(QByteArray, host);

    const QString shown = m_shown;
    // Allows any path spelled under the shown folder except ".txt" names. The link, folder, FIFO
    // and hard-link names all pass it by spelling.
    LocalFileServer server(
        [shown](const QString &path) {
            return path.startsWith(shown + QLatin1Char('/')) &&
                   !path.endsWith(QLatin1String(".txt"));
        },
        nullptr);
    QVERIFY(server.isListening());
    const QUrl url = server.urlOf(m_shown + QLatin1Char('/') + file);
    // localFileOf must give back what urlOf was built from, even for "../outside.png", whose
    // expected string keeps the "..".
    QCOMPARE(server.localFileOf(url), m_shown + QLatin1Char('/') + file);
    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    // The token is the first path segment: splitting "/token/..." on '/' leaves an empty first
    // element, so index 1 is the token.
    const QByteArray own = path.split('/').value(1);
    if (token != "own")
        path.replace("/" + own, token.isEmpty() ? QByteArray() : "/" + token);
    if (host == "own")
        host = server.endpoint().toLatin1();
    host.replace("@PORT@", QByteArray::number(url.port()));
    // Every request carries Content-Length: 0, so POST and PUT are complete requests with an empty
    // body.
    const QByteArray request = method + ' ' + path + " HTTP/1.1\r\n" +
                               (host.isEmpty() ? QByteArray() : "Host: " + host + "\r\n") +
                               (range.isEmpty() ? QByteArray() : "Range: " + range + "\r\n") +
                               "Content-Length: 0\r\n\r\n";

    Answer answer;
    // Atomic because the asker thread writes it while QTRY reads it on this thread.
    std::atomic<bool> done = false;
    // The server answers from this thread's event loop; the asking blocks in another.
    QThread *asker = QThread::create([&] {
        answer = ask(url.port(), request);
        done = true;
    });
    asker->start();
    // QTRY processes this thread's events while it polls, which lets the server answer. Calling
    // asker->wait() first would block that loop, and ask would return an empty Answer after its
    // own timeouts.
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    // Reached only after done is set, so wait returns promptly and answer is no longer being
    // written.
    asker->wait();
    delete asker;

    QCOMPARE(answer.status, status);
    QCOMPARE(answer.body, body);
    if (!headLine.isEmpty())
        QVERIFY2(answer.head.contains("\r\n" + headLine + "\r\n"), answer.head.constData());
    // An Access-Control header may appear only on a 200 for a ".woff2" file. Every other row,
    // including the 404s for ".woff" names, must carry none.
    if (status != "200" || !file.endsWith(QLatin1String(".woff2")))
        QVERIFY(!answer.head.contains("Access-Control"));
    // Whatever the answer, nothing of the server is sniffed or runs script.
    QVERIFY2(answer.head.contains("\r\nX-Content-Type-Options: nosniff\r\n"),
             answer.head.constData());
    QVERIFY2(answer.head.contains("\r\nContent-Security-Policy: sandbox\r\n"),
             answer.head.constData());
}

// An empty initiator is a request with none, "null" an opaque origin, page a page under the
// ostrel-preview scheme, and web an http origin. served is the expected answer while temp.htm is
// shown.
void TestLocalFileServer::schemeServesOnlyThePreviewedFolder_data()
{
    QTest::addColumn<QString>("file"); // in the shown folder, or an absolute path
    QTest::addColumn<QString>("initiator");
    QTest::addColumn<bool>("served");

    const QString none, opaque = QStringLiteral("null"),
                        web = QStringLiteral("http://web.test:8080");
    // temp.htm is only named, never written, and is the page passed to showPage.
    const QString page = QStringLiteral("ostrel-preview:") + m_shown + QStringLiteral("/temp.htm");
    QTest::newRow("picture, for the browser") << "pic.png" << none << true;
    QTest::newRow("picture, for the preview's page") << "pic.png" << opaque << true;
    QTest::newRow("picture, for a page of the scheme") << "pic.png" << page << true;
    QTest::newRow("page beside, for the preview's page") << "other.htm" << opaque << true;
    // follow.htm exists only in MemoryPages, never on disk.
    QTest::newRow("page in memory") << "follow.htm" << none << true;
    QTest::newRow("picture, for a framed web page") << "pic.png" << web << false;
    QTest::newRow("page in memory, for a framed web page") << "follow.htm" << web << false;
    QTest::newRow("text file beside the page") << "notes.txt" << opaque << false;
    QTest::newRow("link leading outside") << "link.png" << opaque << false;
    QTest::newRow("up and out") << "../outside.png" << opaque << false;
    QTest::newRow("system file") << "/etc/passwd" << none << false;
    QTest::newRow("system file, for a framed web page") << "/etc/passwd" << web << false;
}

void TestLocalFileServer::schemeServesOnlyThePreviewedFolder()
{
    QFETCH(QString, file);
    QFETCH(QString, initiator);
    QFETCH(bool, served);
    // Creates the empty other.htm on disk for the "page beside" row; opening it WriteOnly is
    // enough to make it.
    QVERIFY(QFile(m_shown + QStringLiteral("/other.htm")).open(QIODevice::WriteOnly));
    MemoryPages memory;
    // Registers a page with no file behind it, so its row shows memory pages count as part of the
    // folder.
    memory.put(m_shown + QStringLiteral("/follow.htm"), "<p>follow</p>");
    LocalFileConfinement confinement(memory, nullptr);
    const QString path =
        file.startsWith(QLatin1Char('/')) ? file : m_shown + QLatin1Char('/') + file;
    const QUrl from = initiator.isEmpty() ? QUrl() : QUrl(initiator);

    // Nothing before a page of the folder is shown, and nothing after.
    QVERIFY(!confinement.mayServeUnderScheme(path, from));
    confinement.showPage(m_shown + QStringLiteral("/temp.htm"));
    // While the page is shown, the answer depends on both the file and the initiator: web origins
    // are refused even for files inside the folder.
    QCOMPARE(confinement.mayServeUnderScheme(path, from), served);
    confinement.forgetPage(m_shown + QStringLiteral("/temp.htm"));
    // After forgetPage the same request is refused again, so permission ends with the page.
    QVERIFY(!confinement.mayServeUnderScheme(path, from));
}

// Runs without a GUI; the QCoreApplication event loop is what QTRY spins in answers().
QTEST_GUILESS_MAIN(TestLocalFileServer)
#include "tst_localfileserver.moc"
