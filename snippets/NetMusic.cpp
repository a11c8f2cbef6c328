/*
 * Sorts a pasted music address by its scheme, host, path, query and fragment alone, then makes it
 * a site's player frame, an <audio> tag or a Chinese refusal. classifyMusicAddress picks the site
 * by host and hands the address to classifyNetEase or classifyQQ, which find the page kind and id;
 * idKind and page turn that id into a MusicAddress. BuildNetMusicSnippet switches on the kind. No
 * state is kept between calls.
 */
#include "NetMusic.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The leading dot keeps out a mere suffix: for y.qq.com, i.y.qq.com matches but xy.qq.com does
// not.
bool isHostOrSubdomain(const QString &host, const QString &domain)
{
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

bool isAllDigits(const QString &text)
{
    // Empty is not digits, so a missing id becomes BadId; only ASCII 0 to 9 count, not other
    // Unicode digits.
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

MusicAddress::Kind idKind(const QString &id)
{
    if (!isAllDigits(id))
        return MusicAddress::Kind::BadId;
    // Digits are checked before length: "12a" is BadId, a 20-digit number is LongId, "123" is
    // Page.
    return id.size() > MaxMusicIdDigits ? MusicAddress::Kind::LongId : MusicAddress::Kind::Page;
}

MusicAddress page(MusicAddress::Kind kind, MusicSite site, MusicPageKind pageKind = {},
                  const QString &id = {})
{
    MusicAddress a;
    a.kind = kind;
    a.site = site;
    a.page = pageKind;
    // Only a usable id is handed on.
    if (kind == MusicAddress::Kind::Page)
        a.id = id;
    // Counted for every kind; with the defaults, as for a short link, the id is empty and this is
    // 0.
    a.idDigits = int(id.size());
    return a;
}

// The site's web player keeps its route after "#": music.163.com/#/song?id=1; its mobile
// pages put "m/" before it. Either way the route is song, playlist or album, and the id is
// the route's own parameter, else the address's.
MusicAddress classifyNetEase(const QUrl &url)
{
    QString path = url.path();
    QString query = url.query();
    const QString fragment = url.fragment();
    if (fragment.startsWith(QLatin1Char('/'))) {
        const qsizetype mark = fragment.indexOf(QLatin1Char('?'));
        // For #/song?id=1 the path becomes /song and the query id=1; with no '?', left(-1) takes
        // the whole fragment and the address's own query stays.
        path = fragment.left(mark);
        if (mark >= 0)
            query = fragment.mid(mark + 1);
    }
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // Removes only "/m" and keeps the slash, so /m/song becomes /song.
    if (path.startsWith(QLatin1String("/m/")))
        path.remove(0, 2);

    MusicPageKind kind;
    if (path == QLatin1String("/song"))
        kind = MusicPageKind::Song;
    else if (path == QLatin1String("/playlist"))
        kind = MusicPageKind::Playlist;
    else if (path == QLatin1String("/album"))
        kind = MusicPageKind::Album;
    else
        return {};

    QString id = QUrlQuery(query).queryItemValue(QStringLiteral("id"));
    // Matters when the route has a query without id, as in ?id=3#/song?from=x, where the address's
    // id=3 is used.
    if (id.isEmpty())
        id = QUrlQuery(url.query()).queryItemValue(QStringLiteral("id"));
    return page(idKind(id), MusicSite::NetEase, kind, id);
}

// QQ Music's pages name a song by a number (songid) or by letters and digits (songmid); only
// the number makes an outside player.
MusicAddress classifyQQ(const QUrl &url)
{
    // A songid= counts only at the start or after '?', '&' or '/', so xsongid= does not; the '&'
    // joining query and fragment keeps the query's last value from running into the fragment.
    static const QRegularExpression songId(QStringLiteral("(?:^|[?&/])songid=([^&]*)"));
    const QString parameters = url.query() + QLatin1Char('&') + url.fragment();
    const QRegularExpressionMatch m = songId.match(parameters);
    if (m.hasMatch())
        return page(idKind(m.captured(1)), MusicSite::QQ, MusicPageKind::Song, m.captured(1));
    if (parameters.contains(QLatin1String("songmid=")) ||
        url.path().contains(QLatin1String("/songDetail/")))
        return page(MusicAddress::Kind::NeedsBrowser, MusicSite::QQ);
    return {};
}

bool isAudioFile(const QUrl &url)
{
    // Only the path, lowered, is tested, so a.MP3?x=1 is an audio file and a.mp3.html is not.
    const QString path = url.path().toLower();
    for (const char *extension : {".mp3", ".m4a", ".ogg", ".wav", ".flac"})
        if (path.endsWith(QLatin1String(extension)))
            return true;
    return false;
}

} // namespace

MusicAddress classifyMusicAddress(const QString &address)
{
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    const QString host = url.host(); // QUrl gives it in lower case

    // Short links: only their site knows where they lead.
    if (isHostOrSubdomain(host, QStringLiteral("163cn.tv")))
        return page(MusicAddress::Kind::NeedsBrowser, MusicSite::NetEase);
    // Short links are tested before the site pages, so c6.y.qq.com, itself under y.qq.com, goes to
    // the browser rather than to classifyQQ.
    if (host == QLatin1String("c6.y.qq.com") || isHostOrSubdomain(host, QStringLiteral("url.cn")))
        return page(MusicAddress::Kind::NeedsBrowser, MusicSite::QQ);

    // A site host whose page is not recognised falls through to the audio test, so
    // music.163.com/a.mp3 is still an audio file.
    if (isHostOrSubdomain(host, QStringLiteral("music.163.com"))) {
        const MusicAddress a = classifyNetEase(url);
        if (a.kind != MusicAddress::Kind::Unknown)
            return a;
    } else if (isHostOrSubdomain(host, QStringLiteral("y.qq.com"))) {
        const MusicAddress a = classifyQQ(url);
        if (a.kind != MusicAddress::Kind::Unknown)
            return a;
    }
    if (isAudioFile(url))
        return page(MusicAddress::Kind::AudioFile, MusicSite::NetEase);
    return {};
}

QString musicPlayerMarkup(MusicSite site, MusicPageKind page, const QString &id,
                          const NetMusicOptions &options)
{
    static const QString frame = QStringLiteral(
        "<iframe frameborder=\"no\" border=\"0\" marginwidth=\"0\" marginheight=\"0\" width=330 "
        "height=%1 src=\"%2\"></iframe>");
    // QQ Music gets a fixed 86-pixel frame; the page kind and options are not read.
    if (site == MusicSite::QQ)
        return frame.arg(86).arg(
            QStringLiteral(
                "https://i.y.qq.com/n2/m/outchain/player/index.html?songid=%1&songtype=0")
                .arg(id));

    // The site's outside player: type 2 a song, 0 a playlist, 1 an album; the frame is 20
    // pixels taller than the player it holds. Always https: the site's own "//music.163.com"
    // would point at a file on disk in a saved page.
    const int type = page == MusicPageKind::Song ? 2 : page == MusicPageKind::Playlist ? 0 : 1;
    // A full song player is 66 high, so its frame is 86 with type=2; a small playlist player is 32
    // in a 52 frame with type=0.
    const int playerHeight = options.small ? 32 : page == MusicPageKind::Song ? 66 : 430;
    return frame.arg(playerHeight + 20)
        .arg(QStringLiteral("https://music.163.com/outchain/player?type=%1&id=%2&auto=%3&height=%4")
                 .arg(type)
                 .arg(id)
                 .arg(options.autoplay ? 1 : 0)
                 .arg(playerHeight));
}

QString percentEncodedAddress(const QString &address)
{
    static const QString unsafe = QStringLiteral(" \"<>\\^`{|}");
    QString out;
    out.reserve(address.size());
    for (const QChar c : address) {
        // Each character encoded here is below 0x80, so two hex digits make its one UTF-8 byte: "a
        // b|c" becomes a%20b%7Cc, while '%' and non-ASCII text are kept.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || unsafe.contains(c))
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString needsBrowserMessage()
{
    return QStringLiteral(
        "短链接或只带字母编号（songmid）的链接，不联网无法变成播放器：请先在浏览器"
        "里打开它，再把地址栏里的完整地址粘贴过来。");
}

QString notAcceptedMessage()
{
    return QStringLiteral("认不出这个地址：这里可以填网易云音乐或QQ音乐的歌曲/歌单/专辑链接，或 "
                          "mp3/m4a/ogg/wav/flac 文件地址。");
}

NetMusicSnippet BuildNetMusicSnippet(const QString &address, const NetMusicOptions &options)
{
    const MusicAddress a = classifyMusicAddress(address);
    switch (a.kind) {
    case MusicAddress::Kind::Page:
        return {musicPlayerMarkup(a.site, a.page, a.id, options), {}};
    case MusicAddress::Kind::AudioFile:
        // Both placeholders are filled in one call, so a sequence such as %20 inside the address
        // is not taken for a placeholder.
        return {QStringLiteral("<audio src=\"%1\" controls%2 loop></audio>")
                    .arg(percentEncodedAddress(address.trimmed()),
                         options.autoplay ? QStringLiteral(" autoplay") : QString()),
                {}};
    case MusicAddress::Kind::NeedsBrowser:
        return {{}, needsBrowserMessage()};
    case MusicAddress::Kind::BadId:
        return {{}, QStringLiteral("链接里的编号不全是数字。") + notAcceptedMessage()};
    case MusicAddress::Kind::LongId:
        return {
            {},
            QStringLiteral("链接里的编号太长了（%1 位，网站的编号最多 %2 位），请检查地址是否完整、"
                           "有没有多粘贴了数字。")
                .arg(a.idDigits)
                .arg(MaxMusicIdDigits)};
    case MusicAddress::Kind::Unknown:
        break;
    }
    // Unknown breaks out of the switch to this refusal.
    return {{}, notAcceptedMessage()};
}
