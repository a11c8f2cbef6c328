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

// Pages a link of the preview may lead to in its folder, shown in the main frame.
bool isPageKindOfFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("htm") || suffix == QLatin1String("html");
}

// An origin of the web (or any origin with a host) rather than the preview's own pages,
// whose origins are opaque ("null"), or the browser itself (no initiator).
bool isForeignInitiator(const QUrl &initiator)
{
    return !initiator.isEmpty() && initiator.toString() != QLatin1String("null") &&
           !previewscheme::isPreviewUrl(initiator);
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
           scheme == QLatin1String("ftp");
}

bool isWebSocketScheme(const QString &scheme)
{
    return scheme == QLatin1String("ws") || scheme == QLatin1String("wss");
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
    const QString scheme = url.scheme().toLower();
    if (type == Info::ResourceTypeSharedWorker || type == Info::ResourceTypeServiceWorker ||
        type == Info::ResourceTypeWebSocket || isWebSocketScheme(scheme))
        return Verdict::Block;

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
        if (!mayServeUnderScheme(path, QUrl()))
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

bool LocalFileConfinement::mayServeUnderScheme(const QString &path, const QUrl &initiator) const
{
    // A page of the web has no business with the user's files, whatever it asks through.
    if (isForeignInitiator(initiator))
        return false;
    if (m_memoryPages.contains(path))
        return m_folders.contains(folderOf(path));
    return (isPageKindOfFile(path) || isShownKindOfFile(path)) && isInPreviewedFolder(path);
}

bool LocalFileConfinement::mayOpenOutside(const QUrl &url)
{
    return isWebScheme(url.scheme().toLower()) && !isPrivateHost(url.host());
}

QStringList LocalFileConfinement::chromiumSwitches() const
{
    // The filter sees names only. Chromium itself refuses, by the address it connected to,
    // what a page of no network address (the preview's own) or of the web asks of this
    // machine or the private network, whatever name led there; secure pages need the
    // service's consent first. The file server of the preview counts as the web.
    return {QStringLiteral("--enable-features=BlockInsecurePrivateNetworkRequests,"
                           "BlockInsecurePrivateNetworkRequestsFromUnknown,"
                           "BlockInsecurePrivateNetworkRequestsForNavigations,"
                           "PrivateNetworkAccessForWorkers,PrivateNetworkAccessSendPreflights,"
                           "PrivateNetworkAccessRespectPreflightResults"),
            QStringLiteral("--ip-address-space-overrides=%1=public").arg(m_fileServer.endpoint())};
}

QString LocalFileConfinement::everyFrameScript()
{
    // Connections that pass no request the filter sees, or that it cannot judge: WebRTC's
    // (STUN and TURN reach any address and port, by address or by name), and a shared
    // worker's WebSocket, which no frame owns. A forum post needs neither, nor WebSockets at
    // all, so their constructors are taken out of every frame before its first script runs;
    // with SharedWorker gone no worker is left that the filter does not see.
    //
    // A frame made without an address (about:blank) gets no script of the profile, and its
    // page reaches into it at once. So the page's own ways to a frame's window (contentWindow
    // and its kin) take the constructors out before they answer, every call that inserts nodes
    // does so for the frames it made before it returns, and an observer of the document does
    // so for frames the parser or the update in place made, before the next script runs.
    return QStringLiteral(R"JS((function () {
  'use strict';
  var names = ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCDataChannel',
               'RTCIceTransport', 'WebSocket', 'SharedWorker'];
  var sealed = new WeakSet();
  function seal(win) {
    var doc, frames;
    try {
      doc = win.document;
      frames = lengthOf.call(win);
    } catch (e) {
      return; // another origin's frame: its own run of this script seals it
    }
    if (doc && !sealed.has(doc)) {
      sealed.add(doc);
      names.forEach(function (name) {
        try { delete win[name]; } catch (e) {}
        if (name in win) {
          try { Object.defineProperty(win, name, {value: undefined}); } catch (e) {}
        }
      });
      guard(win, doc);
    }
    for (var i = 0; i < frames; ++i)
      seal(win[i]);
  }
  var lengthOf = Object.getOwnPropertyDescriptor(window, 'length').get;
  function guard(win, doc) {
    function after(proto, name) {
      var original = proto && proto[name];
      if (typeof original !== 'function')
        return;
      Object.defineProperty(proto, name, {configurable: true, writable: true, value: function () {
        try { return original.apply(this, arguments); } finally { seal(win); }
      }});
    }
    function afterSet(proto, name) {
      var d = proto && Object.getOwnPropertyDescriptor(proto, name);
      if (!d || !d.set)
        return;
      Object.defineProperty(proto, name, {configurable: true, get: d.get, set: function (v) {
        try { d.set.call(this, v); } finally { seal(win); }
      }});
    }
    function before(proto, name, windowOf) {
      var d = proto && Object.getOwnPropertyDescriptor(proto, name);
      if (!d || !d.get)
        return;
      Object.defineProperty(proto, name, {configurable: true, get: function () {
        var got = d.get.call(this);
        if (got)
          seal(windowOf(got));
        return got;
      }});
    }
    function beforeCall(proto, name) {
      var original = proto && proto[name];
      if (typeof original !== 'function')
        return;
      Object.defineProperty(proto, name, {configurable: true, writable: true, value: function () {
        var got = original.apply(this, arguments);
        if (got && got.defaultView)
          seal(got.defaultView);
        return got;
      }});
    }
    var N = win.Node && win.Node.prototype, E = win.Element && win.Element.prototype,
        D = win.Document && win.Document.prototype;
    ['appendChild', 'insertBefore', 'replaceChild'].forEach(function (m) { after(N, m); });
    ['append', 'prepend', 'before', 'after', 'replaceWith', 'replaceChildren',
     'insertAdjacentElement', 'insertAdjacentHTML'].forEach(function (m) { after(E, m); });
    ['append', 'prepend', 'replaceChildren', 'write', 'writeln', 'execCommand'].forEach(
        function (m) { after(D, m); });
    after(win.Range && win.Range.prototype, 'insertNode');
    after(win.Range && win.Range.prototype, 'surroundContents');
    afterSet(E, 'innerHTML');
    afterSet(E, 'outerHTML');
    afterSet(win.ShadowRoot && win.ShadowRoot.prototype, 'innerHTML');
    ['HTMLIFrameElement', 'HTMLFrameElement', 'HTMLObjectElement'].forEach(function (k) {
      var proto = win[k] && win[k].prototype;
      before(proto, 'contentWindow', function (w) { return w; });
      before(proto, 'contentDocument', function (d) { return d.defaultView; });
      beforeCall(proto, 'getSVGDocument');
    });
    beforeCall(win.HTMLEmbedElement && win.HTMLEmbedElement.prototype, 'getSVGDocument');
    try {
      new win.MutationObserver(function () { seal(win); })
          .observe(doc, {childList: true, subtree: true});
    } catch (e) {}
  }
  seal(window);
})();)JS");
}
