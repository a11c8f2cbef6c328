#pragma once

#include <QString>

// Turns a pasted music address into markup for a post: a music site's own outside player for
// a NetEase Cloud Music or QQ Music page, or an <audio> player for a direct audio file. Pure
// functions of their arguments: nothing here goes to the network, so a short link, which
// only its site can expand, is refused rather than followed.

enum class MusicSite
{
    NetEase,
    QQ,
};

enum class MusicPageKind
{
    Song,
    Playlist,
    Album,
};

// The sites' ids are numbers of 64 bits at most; a longer one is no id of theirs.
constexpr int MaxMusicIdDigits = 19;

// What an address is, as far as the words in it tell.
struct MusicAddress
{
    enum class Kind
    {
        Unknown,      // nothing this box takes
        AudioFile,    // .mp3, .m4a, .ogg, .wav or .flac
        Page,         // a song, playlist or album page with an all-digit id
        NeedsBrowser, // a music site's short link, or a page that names its song by letters
        BadId,        // a music page whose id is missing or not all digits
        LongId,       // a music page whose id has more than MaxMusicIdDigits digits
    };
    Kind kind = Kind::Unknown;
    MusicSite site = MusicSite::NetEase; // for Page, NeedsBrowser and BadId
    MusicPageKind page = MusicPageKind::Song;
    QString id;       // all digits, for Page
    int idDigits = 0; // for LongId
};

// The address trimmed of surrounding blanks; only http and https addresses are taken, and a
// site is recognised by its exact host name or a subdomain of it.
MusicAddress classifyMusicAddress(const QString &address);

struct NetMusicOptions
{
    bool autoplay = true;
    bool small = false; // the site's 32-pixel player instead of the full one
};

// The site's outside player for a recognised page. QQ Music's player has one size and no
// autoplay switch, so the options change nothing there.
QString musicPlayerMarkup(MusicSite site, MusicPageKind page, const QString &id,
                          const NetMusicOptions &options = NetMusicOptions());

// The Chinese refusals, for the dialog and the checker.
QString needsBrowserMessage();
QString notAcceptedMessage();

// Either markup to insert (refusal empty) or a Chinese refusal (markup empty).
struct NetMusicSnippet
{
    QString markup;
    QString refusal;
    bool isAccepted() const { return refusal.isEmpty(); }
};

// An address as it may stand in an attribute: characters no address can hold (blanks, control
// characters, quotes, '<', '>', '\\', '^', '`', '{', '|', '}') percent-encoded as UTF-8,
// everything else as given, so the attribute always ends where the address does.
QString percentEncodedAddress(const QString &address);

// The snippet of the 插入网络音乐 dialog for a pasted address. A direct audio address goes
// into the player trimmed and percent-encoded where it must be; nothing else is escaped.
NetMusicSnippet BuildNetMusicSnippet(const QString &address,
                                     const NetMusicOptions &options = NetMusicOptions());
