#include "LocalFileConfinement.h"

#include <QDir>
#include <QFileInfo>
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

} // namespace

void LocalFileConfinement::setPage(const QString &path)
{
    m_folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
}

void LocalFileConfinement::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!allows(info.requestUrl(), info.resourceType()))
        info.block(true);
}

bool LocalFileConfinement::allows(const QUrl &url,
                                  QWebEngineUrlRequestInfo::ResourceType type) const
{
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return true;
    if (m_folder.isEmpty())
        return false;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return false;
    // Links are resolved first: a link in the folder may point anywhere.
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    const QString root =
        m_folder.endsWith(QLatin1Char('/')) ? m_folder : m_folder + QLatin1Char('/');
    if (file.isEmpty() || !file.startsWith(root))
        return false;

    using Info = QWebEngineUrlRequestInfo;
    switch (type) {
    case Info::ResourceTypeMainFrame:
        // The page itself, or a plain link to another page beside it: what it shows is
        // shown to the user, and the page that asked for it is gone.
        return true;
    case Info::ResourceTypeImage:
    case Info::ResourceTypeMedia:
    case Info::ResourceTypeStylesheet:
    case Info::ResourceTypeFontResource:
    case Info::ResourceTypeSubFrame:
    case Info::ResourceTypeObject:
    case Info::ResourceTypePluginResource:
        return isShownKindOfFile(file);
    default:
        return false;
    }
}
