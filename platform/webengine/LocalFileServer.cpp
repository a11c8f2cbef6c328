#include "LocalFileServer.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr qsizetype MaxRequestHead = 16 * 1024;
constexpr qint64 Chunk = 64 * 1024;
constexpr int HeadTimeout = 30000;

bool isFontFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("woff") || suffix == QLatin1String("woff2") ||
           suffix == QLatin1String("ttf") || suffix == QLatin1String("otf") ||
           suffix == QLatin1String("eot");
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
        QByteArray range;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "range")
                range = line.mid(colon + 1);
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
        if (isFontFile(canonical))
            extra += "Access-Control-Allow-Origin: *\r\n";
        static const QMimeDatabase mimeTypes;
        const QByteArray type =
            mimeTypes.mimeTypeForFile(canonical, QMimeDatabase::MatchExtension).name().toLatin1();
        m_left = last - first + 1;
        m_socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                        "\r\nContent-Length: " + QByteArray::number(m_left) +
                        "\r\nAccept-Ranges: bytes\r\nCache-Control: no-store\r\n" + extra +
                        "Connection: close\r\n\r\n");
        if (method == "HEAD" || !m_file.seek(first))
            m_left = 0;
        sendMore();
    }

    void fail(const QByteArray &status, const QByteArray &extra = QByteArray())
    {
        m_socket->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\n" + extra +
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
