#include "LocalFileConfinement.h"

#include "PreviewScheme.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QSet>
#include <QUrl>

namespace {

// Files a page shows rather than reads: what a picture, sound, video, style sheet or font
// element loads. A local page on a forum post uses these and nothing else.
bool isShownKindOfFile(const QString &path)
{
    static const QSet<QString> suffixes{
        // pictures
        QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
        QStringLiteral("jfif"), QStringLiteral("gif"), QStringLiteral("bmp"),
        QStringLiteral("webp"), QStringLiteral("svg"), QStringLiteral("ico"),
        QStringLiteral("avif"), QStringLiteral("apng"),
        // sound and video
        QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("ogg"), QStringLiteral("oga"),
        QStringLiteral("ogv"), QStringLiteral("opus"), QStringLiteral("m4a"), QStringLiteral("aac"),
        QStringLiteral("flac"), QStringLiteral("mp4"), QStringLiteral("m4v"),
        QStringLiteral("webm"), QStringLiteral("mid"), QStringLiteral("midi"),
        QStringLiteral("wma"), QStringLiteral("wmv"), QStringLiteral("asf"), QStringLiteral("mpg"),
        QStringLiteral("mpeg"), QStringLiteral("mov"), QStringLiteral("swf"),
        // style sheets and fonts
        QStringLiteral("css"), QStringLiteral("woff"), QStringLiteral("woff2"),
        QStringLiteral("ttf"), QStringLiteral("otf"), QStringLiteral("eot")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

bool isPrivateIpv4(quint32 a)
{
    auto in = [a](quint32 net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
    return in(0x00000000, 8)      // "this network", 0.0.0.0 reaches this machine
           || in(0x0a000000, 8)   // 10/8
           || in(0x64400000, 10)  // 100.64/10, carrier-grade NAT
           || in(0x7f000000, 8)   // loopback
           || in(0xa9fe0000, 16)  // link-local
           || in(0xac100000, 12)  // 172.16/12
           || in(0xc0a80000, 16); // 192.168/16
}

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("ws") || scheme == QLatin1String("wss") ||
           scheme == QLatin1String("ftp");
}

} // namespace

LocalFileConfinement::LocalFileConfinement(const MemoryPages &memoryPages, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent), m_memoryPages(memoryPages),
      // The server asks again, for what reaches it without a page's request (another program
      // on the machine that learnt an address).
      m_fileServer(
          [this](const QString &file) {
              return isShownKindOfFile(file) && isInPreviewedFolder(file);
          },
          nullptr)
{
}

bool LocalFileConfinement::isPrivateHost(const QString &host)
{
    QString name = host.toLower();
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")))
        return true;
    QHostAddress address;
    if (!address.setAddress(name))
        return false;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped); // also an IPv4 address mapped in IPv6
    if (mapped)
        return isPrivateIpv4(v4);
    if (address.isLoopback() || address.isLinkLocal() || address.isUniqueLocalUnicast() ||
        address.isSiteLocal() || address == QHostAddress(QHostAddress::AnyIPv6))
        return true;
    return false;
}

QString LocalFileConfinement::folderOf(const QString &pagePath)
{
    if (pagePath.isEmpty())
        return QString();
    return QFileInfo(QFileInfo(pagePath).absolutePath()).canonicalFilePath();
}

void LocalFileConfinement::showPage(const QString &path, const QString &previous)
{
    const QString folder = folderOf(path);
    if (!folder.isEmpty())
        ++m_folders[folder];
    if (!previous.isEmpty())
        forgetPage(previous);
}

void LocalFileConfinement::forgetPage(const QString &path)
{
    const QString folder = folderOf(path);
    auto it = m_folders.find(folder);
    if (it != m_folders.end() && --*it <= 0)
        m_folders.erase(it);
}

bool LocalFileConfinement::isInside(const QString &file, const QString &folder)
{
    // Links are resolved first: a link in the folder may point anywhere.
    const QString canonical = QFileInfo(file).canonicalFilePath();
    const QString root = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return !canonical.isEmpty() && !folder.isEmpty() && canonical.startsWith(root);
}

bool LocalFileConfinement::isInPreviewedFolder(const QString &file) const
{
    for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it) {
        if (isInside(file, it.key()))
            return true;
    }
    return false;
}

void LocalFileConfinement::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    switch (judge(info.requestUrl(), info.resourceType(), info.firstPartyUrl())) {
    case Verdict::Allow:
        break;
    case Verdict::Block:
        info.block(true);
        break;
    case Verdict::ShowUnderPreviewScheme:
        info.redirect(previewscheme::fromLocalFile(info.requestUrl().toLocalFile()));
        break;
    case Verdict::LoadFromFileServer:
        info.redirect(m_fileServer.urlOf(previewscheme::toLocalFile(info.requestUrl())));
        break;
    }
}

LocalFileConfinement::Verdict
LocalFileConfinement::judge(const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type,
                            const QUrl &firstParty) const
{
    using Info = QWebEngineUrlRequestInfo;
    if (type == Info::ResourceTypeSharedWorker || type == Info::ResourceTypeServiceWorker)
        return Verdict::Block;

    const QString scheme = url.scheme().toLower();
    if (isWebScheme(scheme)) {
        const QString served = m_fileServer.localFileOf(url);
        if (!served.isEmpty())
            return mayShow(served, type, firstParty) ? Verdict::Allow : Verdict::Block;
        return isPrivateHost(url.host()) ? Verdict::Block : Verdict::Allow;
    }

    const bool isFile = scheme == QLatin1String("file");
    if (!isFile && !previewscheme::isPreviewUrl(url)) {
        // What the engine makes itself (data:, blob:, about:) stays inside the page's origin;
        // any other scheme (qrc:, chrome:, a desktop handler's) has no business here.
        return scheme == QLatin1String("data") || scheme == QLatin1String("blob") ||
                       scheme == QLatin1String("about")
                   ? Verdict::Allow
                   : Verdict::Block;
    }

    const QString path =
        isFile ? (url.host().isEmpty() ||
                          url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                      ? url.toLocalFile()
                      : QString())
               : previewscheme::toLocalFile(url);
    if (path.isEmpty())
        return Verdict::Block;

    if (type == Info::ResourceTypeMainFrame) {
        // The page itself, or a plain link to another page beside it: what it shows is shown to
        // the user, and the page that asked for it is gone. Never as file://, where it could
        // read its neighbours.
        if (!isFile && m_memoryPages.contains(path))
            return m_folders.contains(folderOf(path)) ? Verdict::Allow : Verdict::Block;
        if (!isInPreviewedFolder(path))
            return Verdict::Block;
        return isFile ? Verdict::ShowUnderPreviewScheme : Verdict::Allow;
    }
    if (isFile)
        return Verdict::Block;
    switch (type) {
    case Info::ResourceTypeSubFrame:
    case Info::ResourceTypeObject:
    case Info::ResourceTypePluginResource:
        // A framed or embedded file is a document of its own origin under the scheme, which
        // the page cannot look into.
        return isShownFileOfPage(path, firstParty) ? Verdict::Allow : Verdict::Block;
    default:
        if (!mayShow(path, type, firstParty))
            return Verdict::Block;
        // Without the server (no loopback to listen on) the page still shows its pictures.
        return m_fileServer.isListening() ? Verdict::LoadFromFileServer : Verdict::Allow;
    }
}

bool LocalFileConfinement::isShownFileOfPage(const QString &path, const QUrl &firstParty) const
{
    // Only for a previewed page, and only from its own folder.
    const QString pageFolder = folderOf(previewscheme::toLocalFile(firstParty));
    return !pageFolder.isEmpty() && m_folders.contains(pageFolder) && isInside(path, pageFolder) &&
           isShownKindOfFile(path);
}

bool LocalFileConfinement::mayShow(const QString &path, QWebEngineUrlRequestInfo::ResourceType type,
                                   const QUrl &firstParty) const
{
    using Info = QWebEngineUrlRequestInfo;
    switch (type) {
    case Info::ResourceTypeImage:
    case Info::ResourceTypeMedia:
    case Info::ResourceTypeStylesheet:
    case Info::ResourceTypeFontResource:
        return isShownFileOfPage(path, firstParty);
    default:
        return false;
    }
}
