#include "LocalFileServer.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#include <sys/stat.h>

namespace {

constexpr qsizetype MaxRequestHead = 16 * 1024;
constexpr qint64 Chunk = 64 * 1024;
constexpr int HeadTimeout = 30000;

// Sent with every answer: no type is guessed from the bytes, and a document of the server
// (an SVG opened in a frame, say) runs no script and is an origin of its own.
constexpr char GuardHeaders[] = "X-Content-Type-Options: nosniff\r\n"
                                "Content-Security-Policy: sandbox\r\n";

bool hasFontName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("woff") || suffix == QLatin1String("woff2") ||
           suffix == QLatin1String("ttf") || suffix == QLatin1String("otf") ||
           suffix == QLatin1String("eot");
}

// A font by its bytes: WOFF, WOFF2, TrueType, OpenType, a collection, or Embedded OpenType
// (whose magic number sits at byte 34). A font goes out to any origin, so its name is not
// enough: any file of the folder can be named ".woff".
bool hasFontBytes(QFile &file)
{
    const QByteArray head = file.peek(36);
    static const char *const magics[] = {"wOFF", "wOF2", "OTTO", "true", "typ1", "ttcf"};
    for (const char *magic : magics) {
        if (head.startsWith(magic))
            return true;
    }
    if (head.startsWith(QByteArray("\x00\x01\x00\x00", 4)))
        return true;
    return head.size() >= 36 && head.at(34) == 'L' && head.at(35) == 'P';
}

// "bytes=FIRST-LAST", "bytes=FIRST-" or "bytes=-SUFFIX" of a file of `size` bytes; one range
// only, as media players ask. False when the range cannot be served.
bool parseRange(const QByteArray &value, qint64 size, qint64 &first, qint64 &last)
{
    const QByteArray spec = value.trimmed();
    if (!spec.startsWith("bytes=") || spec.contains(','))
        return false;
    const QList<QByteArray> ends = spec.mid(6).split('-');
    if (ends.size() != 2)
        return false;
    bool okFirst = false, okLast = false;
    const QByteArray from = ends[0].trimmed(), to = ends[1].trimmed();
    if (from.isEmpty()) {
        const qint64 suffix = to.toLongLong(&okLast);
        if (!okLast || suffix <= 0 || size == 0)
            return false;
        first = qMax<qint64>(0, size - suffix);
        last = size - 1;
        return true;
    }
    first = from.toLongLong(&okFirst);
    last = to.isEmpty() ? size - 1 : qMin(to.toLongLong(&okLast), size - 1);
    if (!okFirst || (!to.isEmpty() && !okLast) || first < 0)
        return false;
    return first < size && first <= last;
}

// One connection: reads one request head, answers it, and closes. A file goes out in
// slices as the socket drains, so a large video never holds up the window.
class Connection : public QObject
{
public:
    Connection(QTcpSocket *socket, const LocalFileServer &server,
               const std::function<bool(const QString &)> &mayServe)
        : QObject(socket), m_socket(socket), m_server(server), m_mayServe(mayServe)
    {
        connect(socket, &QTcpSocket::readyRead, this, &Connection::readHead);
        connect(socket, &QTcpSocket::bytesWritten, this, &Connection::sendMore);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(HeadTimeout, this, [this] {
            if (!m_answered)
                m_socket->abort();
        });
    }

private:
    void readHead()
    {
        if (m_answered) {
            m_socket->readAll(); // one request per connection
            return;
        }
        m_head.append(m_socket->readAll());
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_head.size() > MaxRequestHead)
                m_socket->abort();
            return;
        }
        m_answered = true;
        answer(m_head.left(end));
    }

    void answer(const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
        const QByteArray method = request.value(0);
        if (request.size() != 3 || (method != "GET" && method != "HEAD")) {
            fail("405 Method Not Allowed");
            return;
        }
        QByteArray range, host;
        int hosts = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = colon > 0 ? line.left(colon).trimmed().toLower() : QByteArray();
            if (name == "range")
                range = line.mid(colon + 1);
            else if (name == "host") {
                host = line.mid(colon + 1).trimmed().toLower();
                ++hosts;
            }
        }
        // Only by the address the server gave out: a name that leads to this machine (one a
        // page chose, whose address Chromium does not check) must not reach it.
        if (hosts != 1 || host != m_server.endpoint().toLatin1()) {
            fail("421 Misdirected Request");
            return;
        }

        const QUrl url = QUrl::fromEncoded(
            "http://127.0.0.1:" + QByteArray::number(m_socket->localPort()) + request[1],
            QUrl::StrictMode);
        const QString path = m_server.localFileOf(url);
        const QString canonical = path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
        // Links are followed to where they lead before asking, and only a regular file is read:
        // a FIFO or a device would block or never end.
        if (canonical.isEmpty() || !QFileInfo(canonical).isFile() || !m_mayServe(canonical)) {
            fail("404 Not Found");
            return;
        }
        m_file.setFileName(canonical);
        if (!m_file.open(QIODevice::ReadOnly)) {
            fail("404 Not Found");
            return;
        }
        // Asked of the file opened, not of the name: a second hard link makes a file outside
        // the folder readable as one inside it, and no link count says which name is its own.
        struct stat opened = {};
        if (::fstat(m_file.handle(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            opened.st_nlink != 1) {
            m_file.close();
            fail("404 Not Found");
            return;
        }
        const bool font = hasFontName(canonical);
        if (font && !hasFontBytes(m_file)) {
            m_file.close();
            fail("404 Not Found");
            return;
        }
        const qint64 size = m_file.size();
        qint64 first = 0, last = size - 1;
        QByteArray status = "200 OK";
        QByteArray extra;
        if (!range.isEmpty()) {
            if (!parseRange(range, size, first, last)) {
                fail("416 Range Not Satisfiable",
                     "Content-Range: bytes */" + QByteArray::number(size) + "\r\n");
                return;
            }
            status = "206 Partial Content";
            extra += "Content-Range: bytes " + QByteArray::number(first) + '-' +
                     QByteArray::number(last) + '/' + QByteArray::number(size) + "\r\n";
        }
        // Fonts are fetched in CORS mode and would not load without this; a page that could
        // read a font's bytes learns nothing it did not show.
        if (font)
            extra += "Access-Control-Allow-Origin: *\r\n";
        static const QMimeDatabase mimeTypes;
        const QByteArray type =
            mimeTypes.mimeTypeForFile(canonical, QMimeDatabase::MatchExtension).name().toLatin1();
        m_left = last - first + 1;
        m_socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                        "\r\nContent-Length: " + QByteArray::number(m_left) +
                        "\r\nAccept-Ranges: bytes\r\nCache-Control: no-store\r\n" + GuardHeaders +
                        extra + "Connection: close\r\n\r\n");
        if (method == "HEAD" || !m_file.seek(first))
            m_left = 0;
        sendMore();
    }

    void fail(const QByteArray &status, const QByteArray &extra = QByteArray())
    {
        m_socket->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\n" + GuardHeaders + extra +
                        "Connection: close\r\n\r\n");
        m_socket->disconnectFromHost();
    }

    void sendMore()
    {
        if (!m_answered || !m_file.isOpen())
            return;
        while (m_left > 0 && m_socket->bytesToWrite() < 4 * Chunk) {
            const QByteArray slice = m_file.read(qMin(Chunk, m_left));
            if (slice.isEmpty()) { // the file shrank under us
                m_socket->abort();
                return;
            }
            m_left -= slice.size();
            m_socket->write(slice);
        }
        if (m_left == 0) {
            m_file.close();
            m_socket->disconnectFromHost();
        }
    }

    QTcpSocket *m_socket;
    const LocalFileServer &m_server;
    const std::function<bool(const QString &)> &m_mayServe;
    QByteArray m_head;
    bool m_answered = false;
    QFile m_file;
    qint64 m_left = 0;
};

} // namespace

LocalFileServer::LocalFileServer(std::function<bool(const QString &)> mayServe, QObject *parent)
    : QObject(parent), m_mayServe(std::move(mayServe))
{
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    m_token = QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex();
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
    m_server.listen(QHostAddress::LocalHost, 0);
}

void LocalFileServer::serve(QTcpSocket *socket)
{
    new Connection(socket, *this, m_mayServe);
}

QString LocalFileServer::endpoint() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
}

QUrl LocalFileServer::urlOf(const QString &path) const
{
    if (!isListening())
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server.serverPort());
    url.setPath(QLatin1Char('/') + QLatin1String(m_token) + QUrl::fromLocalFile(path).path());
    return url;
}

QString LocalFileServer::localFileOf(const QUrl &url) const
{
    if (!isListening() || url.scheme() != QLatin1String("http") ||
        url.host() != QLatin1String("127.0.0.1") || url.port() != m_server.serverPort())
        return QString();
    const QString path = url.path();
    const QString prefix = QLatin1Char('/') + QLatin1String(m_token) + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return QString();
    QUrl file;
    file.setScheme(QStringLiteral("file"));
    file.setPath(path.mid(prefix.size() - 1));
    return file.toLocalFile();
}
