// The preview's local file server, as any program on the machine can reach it: only the files
// it is allowed, only by the run's token, only read.
#include "LocalFileServer.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

#include <sys/stat.h>

namespace {

struct Answer
{
    QByteArray status; // "200", "404", ...
    QByteArray head;
    QByteArray body;
};

// One raw request, as Chromium or a stranger would send it.
Answer ask(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    QByteArray all;
    QDeadlineTimer deadline(5000);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(100);
        all += socket.readAll();
    }
    all += socket.readAll();
    const qsizetype end = all.indexOf("\r\n\r\n");
    if (end < 0)
        return {};
    return {all.split(' ').value(1), all.left(end), all.mid(end + 4)};
}

} // namespace

class TestLocalFileServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();

private:
    QTemporaryDir m_dir;
    QString m_shown; // canonical folder whose files may go out
};

void TestLocalFileServer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("shown")));
    m_shown = QDir(m_dir.filePath(QStringLiteral("shown"))).canonicalPath();
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(write(m_shown + QStringLiteral("/pic.png"), "0123456789"));
    QVERIFY(write(m_shown + QStringLiteral("/face.woff2"), "font"));
    QVERIFY(write(m_shown + QStringLiteral("/notes.txt"), "not for showing"));
    QVERIFY(write(m_dir.filePath(QStringLiteral("outside.png")), "outside"));
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("outside.png")),
                        m_shown + QStringLiteral("/link.png")));
    QVERIFY(QDir(m_shown).mkdir(QStringLiteral("folder.png")));
    QCOMPARE(::mkfifo(QFile::encodeName(m_shown + QStringLiteral("/pipe.png")).constData(), 0600),
             0);
}

void TestLocalFileServer::answers_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("file");     // in the shown folder
    QTest::addColumn<QByteArray>("token"); // "own" for the server's
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("headLine"); // a line the head must hold, if any

    QTest::newRow("picture") << QByteArray("GET") << "pic.png" << QByteArray("own") << QByteArray()
                             << QByteArray("200") << QByteArray("0123456789")
                             << QByteArray("Content-Type: image/png");
    QTest::newRow("HEAD, no body")
        << QByteArray("HEAD") << "pic.png" << QByteArray("own") << QByteArray() << QByteArray("200")
        << QByteArray() << QByteArray("Content-Length: 10");
    QTest::newRow("range") << QByteArray("GET") << "pic.png" << QByteArray("own")
                           << QByteArray("bytes=2-5") << QByteArray("206") << QByteArray("2345")
                           << QByteArray("Content-Range: bytes 2-5/10");
    QTest::newRow("range from the end")
        << QByteArray("GET") << "pic.png" << QByteArray("own") << QByteArray("bytes=-3")
        << QByteArray("206") << QByteArray("789") << QByteArray();
    QTest::newRow("range past the end")
        << QByteArray("GET") << "pic.png" << QByteArray("own") << QByteArray("bytes=10-")
        << QByteArray("416") << QByteArray() << QByteArray("Content-Range: bytes */10");
    QTest::newRow("font, for any origin")
        << QByteArray("GET") << "face.woff2" << QByteArray("own") << QByteArray()
        << QByteArray("200") << QByteArray("font") << QByteArray("Access-Control-Allow-Origin: *");
    QTest::newRow("another token")
        << QByteArray("GET") << "pic.png" << QByteArray("0123456789abcdef0123456789abcdef")
        << QByteArray() << QByteArray("404") << QByteArray() << QByteArray();
    QTest::newRow("no token") << QByteArray("GET") << "pic.png" << QByteArray() << QByteArray()
                              << QByteArray("404") << QByteArray() << QByteArray();
    QTest::newRow("POST") << QByteArray("POST") << "pic.png" << QByteArray("own") << QByteArray()
                          << QByteArray("405") << QByteArray() << QByteArray();
    QTest::newRow("PUT") << QByteArray("PUT") << "new.png" << QByteArray("own") << QByteArray()
                         << QByteArray("405") << QByteArray() << QByteArray();
    QTest::newRow("file not allowed")
        << QByteArray("GET") << "notes.txt" << QByteArray("own") << QByteArray()
        << QByteArray("404") << QByteArray() << QByteArray();
    QTest::newRow("link leading outside")
        << QByteArray("GET") << "link.png" << QByteArray("own") << QByteArray() << QByteArray("404")
        << QByteArray() << QByteArray();
    QTest::newRow("up and out") << QByteArray("GET") << "../outside.png" << QByteArray("own")
                                << QByteArray() << QByteArray("404") << QByteArray()
                                << QByteArray();
    QTest::newRow("folder") << QByteArray("GET") << "folder.png" << QByteArray("own")
                            << QByteArray() << QByteArray("404") << QByteArray() << QByteArray();
    QTest::newRow("FIFO") << QByteArray("GET") << "pipe.png" << QByteArray("own") << QByteArray()
                          << QByteArray("404") << QByteArray() << QByteArray();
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

    const QString shown = m_shown;
    LocalFileServer server(
        [shown](const QString &path) {
            return path.startsWith(shown + QLatin1Char('/')) &&
                   !path.endsWith(QLatin1String(".txt"));
        },
        nullptr);
    QVERIFY(server.isListening());
    const QUrl url = server.urlOf(m_shown + QLatin1Char('/') + file);
    QCOMPARE(server.localFileOf(url), m_shown + QLatin1Char('/') + file);
    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    const QByteArray own = path.split('/').value(1);
    if (token != "own")
        path.replace("/" + own, token.isEmpty() ? QByteArray() : "/" + token);
    const QByteArray request =
        method + ' ' + path + " HTTP/1.1\r\nHost: " + server.endpoint().toLatin1() + "\r\n" +
        (range.isEmpty() ? QByteArray() : "Range: " + range + "\r\n") + "Content-Length: 0\r\n\r\n";

    Answer answer;
    std::atomic<bool> done = false;
    // The server answers from this thread's event loop; the asking blocks in another.
    QThread *asker = QThread::create([&] {
        answer = ask(url.port(), request);
        done = true;
    });
    asker->start();
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    asker->wait();
    delete asker;

    QCOMPARE(answer.status, status);
    QCOMPARE(answer.body, body);
    if (!headLine.isEmpty())
        QVERIFY2(answer.head.contains("\r\n" + headLine + "\r\n"), answer.head.constData());
    if (!file.endsWith(QLatin1String(".woff2")))
        QVERIFY(!answer.head.contains("Access-Control"));
}

QTEST_GUILESS_MAIN(TestLocalFileServer)
#include "tst_localfileserver.moc"
