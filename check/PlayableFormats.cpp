/*
 * A fixed table maps file extensions to media types. askedTypes lists each distinct type once, in
 * table order. mediaTypeOf prefers a type attribute found in that list and otherwise looks up the
 * address's extension. An instance holds the browser's yes-or-no answer for each type it was asked
 * about.
 */
#include "check/PlayableFormats.h"

namespace {

struct Extension
{
    const char *extension;
    const char *mediaType;
};

// The audio and video files forum posts link to, old Windows and RealMedia ones included.
const Extension Extensions[] = {
    {"mp3", "audio/mpeg"},
    {"m4a", "audio/mp4"},
    {"aac", "audio/aac"},
    {"ogg", "audio/ogg"},
    {"oga", "audio/ogg"},
    {"opus", "audio/ogg"},
    {"wav", "audio/wav"},
    {"weba", "audio/webm"},
    {"flac", "audio/flac"},
    {"wma", "audio/x-ms-wma"},
    {"mid", "audio/midi"},
    {"midi", "audio/midi"},
    {"ra", "audio/x-pn-realaudio"},
    {"ram", "audio/x-pn-realaudio"},
    {"mp4", "video/mp4"},
    {"m4v", "video/mp4"},
    {"webm", "video/webm"},
    {"ogv", "video/ogg"},
    {"wmv", "video/x-ms-wmv"},
    {"asf", "video/x-ms-asf"},
    {"avi", "video/x-msvideo"},
    {"flv", "video/x-flv"},
    {"mov", "video/quicktime"},
    {"mkv", "video/x-matroska"},
    {"rm", "application/vnd.rn-realmedia"},
    {"rmvb", "application/vnd.rn-realmedia"},
};

} // namespace

QByteArray PlayableFormats::extensionOf(const QByteArray &address)
{
    qsizetype end = address.size();
    // The path ends at the earlier of '?' and '#': "a/b.MP3?x=1.wav" leaves "a/b.MP3" and gives
    // "mp3".
    for (const char stop : {'?', '#'}) {
        const qsizetype at = address.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    const QByteArray path = address.left(end);
    const qsizetype dot = path.lastIndexOf('.');
    if (dot < 0 || path.indexOf('/', dot) >= 0)
        return {};
    return path.mid(dot + 1).toLower();
}

const QList<QByteArray> &PlayableFormats::askedTypes()
{
    // Built once, on the first call. "ogg", "oga" and "opus" share "audio/ogg", so that type is
    // listed once.
    static const QList<QByteArray> types = [] {
        QList<QByteArray> list;
        for (const Extension &e : Extensions)
            if (!list.contains(e.mediaType))
                list << QByteArray(e.mediaType);
        return list;
    }();
    return types;
}

QByteArray PlayableFormats::mediaTypeOf(const QByteArray &address, const QByteArray &typeAttribute)
{
    // A plug-in's type (Windows Media Player's, say) says nothing about the file itself.
    const QByteArray type = typeAttribute.split(';').first().trimmed().toLower();
    // The attribute is compared without parameters, trimmed and in lower case, so "Audio/MPEG;
    // codecs=mp3" gives "audio/mpeg". A type not in the list falls back to the extension.
    if (askedTypes().contains(type))
        return type;
    const QByteArray extension = extensionOf(address);
    for (const Extension &e : Extensions)
        if (extension == e.extension)
            return e.mediaType;
    return {};
}

std::optional<bool> PlayableFormats::canPlay(const QByteArray &mediaType) const
{
    const auto it = m_answers.constFind(mediaType);
    // Nothing means the browser was never asked about this type, which is not the same as false,
    // the browser's no.
    if (it == m_answers.cend())
        return std::nullopt;
    return *it;
}

bool PlayableFormats::knowsAll() const
{
    // True only when every asked type has an answer. Answers for other types do not count.
    for (const QByteArray &type : askedTypes())
        if (!m_answers.contains(type))
            return false;
    return true;
}
