#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <functional>

// The address scheme previewed pages are shown under instead of file://. Its documents have
// an opaque origin of their own, so a page may show the pictures, sounds, style sheets and
// fonts beside it but never read them back (a canvas is tainted, a style sheet's rules and a
// framed file are another origin's), and it cannot start shared or service workers, which
// would escape the request filter of its page.
//
// An address of the scheme is the local file's absolute path: "ostrel-preview:/home/u/temp.htm".
// Relative addresses in the page resolve beside it, as they would under file://.
namespace previewscheme {

inline constexpr char Name[] = "ostrel-preview";

// Registers the scheme with Qt WebEngine; must run before the first profile or page exists,
// and runs once however often it is called.
void registerScheme();

bool isPreviewUrl(const QUrl &url);
QUrl fromLocalFile(const QString &path);
// The local file an address of the scheme names; empty for any other address.
QString toLocalFile(const QUrl &url);

} // namespace previewscheme

// Pages kept in memory under a path of the local file system that need not exist there: the
// follow preview's page, which no file on disk ever holds, so nothing is left behind after a
// crash. Relative addresses in it resolve in the path's folder as for a file there.
class MemoryPages
{
public:
    void put(const QString &path, const QByteArray &page) { m_pages.insert(key(path), page); }
    void remove(const QString &path) { m_pages.remove(key(path)); }
    bool contains(const QString &path) const { return m_pages.contains(key(path)); }
    QByteArray page(const QString &path) const { return m_pages.value(key(path)); }

private:
    static QString key(const QString &path);
    QHash<QString, QByteArray> m_pages;
};

// Serves the scheme's addresses from the local files they name, or from memory. It does not
// trust that the request filter saw a request (a worker of a framed page goes past it): each
// request is put to `mayServe` with the local file and the origin that started it, and only
// a regular file, by GET, is read.
class PreviewSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    using Rule = std::function<bool(const QString &path, const QUrl &initiator)>;
    PreviewSchemeHandler(const MemoryPages &memoryPages, Rule mayServe, QObject *parent)
        : QWebEngineUrlSchemeHandler(parent), m_memoryPages(memoryPages),
          m_mayServe(std::move(mayServe))
    {
    }
    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    const MemoryPages &m_memoryPages;
    Rule m_mayServe;
};
