#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>

// Serves the pictures, sounds, videos, style sheets and fonts beside a previewed page over
// HTTP on the loopback address, so that the page loads them from another origin than its own:
// Chromium then taints a canvas that draws such a picture and hides a style sheet's rules,
// which it does not for anything a scheme handler of Qt WebEngine 6.4 answers.
//
// Addresses carry a random token of the run, so no other program on the machine can guess
// them. Only GET and HEAD of regular files that `mayServe` allows are answered, read-only,
// with byte ranges for seeking in sound and video; nothing else (folders, links leading
// outside, other methods) is. It answers only to the Host it gave out ("127.0.0.1:port"),
// never a file with a second hard link, a font only when its bytes are one, and every answer
// forbids type sniffing and sandboxes any document of it (no script runs in its origin).
class LocalFileServer : public QObject
{
    Q_OBJECT

public:
    // `mayServe` gets the canonical path of a regular file and says whether it may go out.
    LocalFileServer(std::function<bool(const QString &)> mayServe, QObject *parent);

    bool isListening() const { return m_server.isListening(); }
    // "127.0.0.1:port", as Chromium names an address with its port.
    QString endpoint() const;
    // The address of the local file `path`; empty while the server is not listening.
    QUrl urlOf(const QString &path) const;
    // The local file an address of this server names; empty for any other address.
    QString localFileOf(const QUrl &url) const;

private:
    void serve(class QTcpSocket *socket);

    QTcpServer m_server;
    QByteArray m_token;
    std::function<bool(const QString &)> m_mayServe;
};
