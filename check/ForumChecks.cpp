/*
 * Checks a post's scanned tags for what the forum and the preview cannot use: addresses that are
 * empty, placeholders or pasted onto another; Flash; music that plays by itself while hidden;
 * music-site pages given as sound files; and formats the local Qt WebEngine cannot play.
 * checkForumPost feeds the tags to Checker::visit in document order, then calls finish. Checker
 * keeps the open <object> and the open <audio> or <video> as state. Their findings wait until the
 * element's end tag, the next element of the same sort, or finish. A media element's format
 * findings are dropped when any of its sources plays.
 */
#include "check/ForumChecks.h"

#include "snippets/FixedSnippets.h"
#include "snippets/NetMusic.h"

#include <cctype>

namespace {

// Attributes that hold an address.
const char *const AddressAttributes[] = {"src", "href", "data", "background", "poster"};
// The <param> names that hold an object's address.
const char *const AddressParams[] = {"movie", "src", "url", "filename"};

// The DIV template's placeholder (FixedSnippets::PicturePlaceholder) in UTF-8, as the checked
// text has it. Spelled out rather than converted: a converter that is unavailable would give
// an empty placeholder, which every address contains.
const QByteArray &picturePlaceholder()
{
    // Built once, on first use, from a UTF-16 literal; no locale codec takes part.
    static const QByteArray utf8 = QStringLiteral("图片地址").toUtf8();
    return utf8;
}

// Exact, case-sensitive comparison; callers lower the value first when case must not matter.
bool isOneOf(const QByteArray &value, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (value == w)
            return true;
    return false;
}

// A plug-in parameter such as autostart=true: on unless it says false.
bool isOn(const QByteArray &text, const ScannedAttribute *a)
{
    // A missing attribute is off. Any value other than the four words, compared in lower case,
    // counts as on, so "True", "1" and "yes" all start playback.
    return a && !isOneOf(attributeValue(text, *a).toLower(), {"false", "0", "no", "off"});
}

// "0", "0px" and "0.0" are zero. A missing attribute, one without a value, or one that does not
// read as a number is not.
bool isZeroSize(const QByteArray &text, const ScannedAttribute *a)
{
    if (!a || !a->hasValue)
        return false;
    QByteArray v = attributeValue(text, *a).toLower();
    // Only a "px" unit is stripped; "0em" does not read as a number and so is not zero.
    if (v.endsWith("px"))
        v.chop(2);
    bool ok = false;
    const double size = v.toDouble(&ok);
    return ok && size == 0;
}

QString flashMessage()
{
    return QStringLiteral("Flash 已无处可播放：各浏览器自 2021 年起不再支持 Flash（.swf），"
                          "Qt WebEngine 也没有插件。");
}

// Where a second address begins inside an address, or -1. Doubled are "http://http://…"
// (a whole address pasted after the dialogs' prefilled "http://") and "….jpghttp://…" (pasted
// onto the address that was there), where the second follows the first scheme or a letter or
// digit. One after "/", "=" and the like is an address passed on
// ("https://web.archive.org/web/2020/http://…", "…?url=http://…"), no slip.
qsizetype secondAddressAt(const QByteArray &address)
{
    const QByteArray lower = address.toLower();
    const qsizetype schemeEnd = lower.startsWith("http://")    ? 7
                                : lower.startsWith("https://") ? 8
                                                               : -1;
    // The search starts at 1 so the address's own leading scheme is never counted; indexOf gives
    // -1 when no more "http" follows, which ends the loop.
    for (qsizetype at = lower.indexOf("http", 1); at > 0; at = lower.indexOf("http", at + 1)) {
        const QByteArrayView rest = QByteArrayView(lower).sliced(at);
        if (!rest.startsWith("http://") && !rest.startsWith("https://"))
            continue;
        const char before = lower.at(at - 1);
        // The cast keeps UTF-8 bytes above 0x7F from reaching isalnum as negative values.
        if (at == schemeEnd || std::isalnum(static_cast<unsigned char>(before)))
            return at;
    }
    return -1;
}

QString doubledAddressMessage(const QByteArray &address, qsizetype secondAt)
{
    // Both halves are split at secondAt, so first + second is the whole address.
    const QString first = QString::fromUtf8(address.left(secondAt));
    const QString second = QString::fromUtf8(address.mid(secondAt));
    if (first.compare(QLatin1String("http://"), Qt::CaseInsensitive) == 0 ||
        first.compare(QLatin1String("https://"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("地址的开头重复了（“%1%2”）：多半是在预先填好的“%1”后面又粘贴了"
                              "完整的地址。请删去前面多出的“%1”。")
            .arg(first, second.left(second.indexOf(QLatin1String("//")) + 2));
    // Long addresses are shown by their ends that meet.
    const QString tail = first.size() > 40 ? QStringLiteral("…") + first.right(40) : first;
    const QString head = second.size() > 40 ? second.left(40) + QStringLiteral("…") : second;
    return QStringLiteral("两个地址连在了一起：“%1”后面紧接着又是“%2”。多半是粘贴新地址时没有先"
                          "删掉原来的地址。请只留下要用的那一个。")
        .arg(tail, head);
}

bool isFlash(const QByteArray &address, const QByteArray &type)
{
    // The media type is matched in lower case as a substring; the address is judged by its
    // extension only.
    const QByteArray t = type.toLower();
    return t.contains("shockwave-flash") || t.contains("futuresplash") ||
           PlayableFormats::extensionOf(address) == "swf";
}

// Holds references to the text and the formats, so both must outlive it. m_object and m_media
// point into the tag vector given to checkForumPost and are valid only during that call.
class Checker
{
public:
    Checker(const QByteArray &text, const PlayableFormats &formats)
        : m_text(text), m_formats(formats)
    {
    }

    void visit(const ScannedTag &tag);
    // Closes an object and a media element still open at the end of the text, so their held
    // findings still come out.
    void finish()
    {
        finishObject();
        finishMedia();
    }
    // In the order they were added. Object findings are added when the object closes, so they can
    // follow findings of tags inside it.
    std::vector<Finding> findings;

private:
    // A missing attribute and an empty value give the same empty array.
    QByteArray value(const ScannedTag &tag, const char *name) const
    {
        const ScannedAttribute *a = findAttribute(m_text, tag, name);
        return a ? attributeValue(m_text, *a) : QByteArray();
    }
    void add(qsizetype start, qsizetype end, FindingKind kind, const QString &message)
    {
        // Line stays 0 here; findings leave this file without line numbers.
        findings.push_back({0, start, end, kind, message});
    }
    void checkAddress(const ScannedAttribute &a);
    bool isHidden(const ScannedTag &tag) const;
    bool autoplays(const ScannedTag &tag) const;
    void checkHiddenAutoplay(const ScannedTag &tag, bool autoplay);
    void checkMusicPage(const ScannedTag &tag);
    // The format finding for one address, or nothing when the answer is "playable" or not
    // known; `playable` learns of a playable one.
    void checkFormat(const ScannedTag &tag, bool *playable, std::vector<Finding> *into);
    void finishObject();
    void finishMedia();

    const QByteArray &m_text;
    const PlayableFormats &m_formats;

    // Only one object is tracked: a new <object> finishes the one before it.
    const ScannedTag *m_object = nullptr; // the open <object>
    bool m_objectFlash = false;
    bool m_objectAutoplay = false;

    const ScannedTag *m_media = nullptr; // the open <audio> or <video>
    bool m_mediaPlayable = false;
    // Format findings of the element's own src and of its <source> children.
    std::vector<Finding> m_mediaFindings; // reported only when no source plays
};

// Only one finding per attribute. The empty check comes first, then the bare scheme or template
// placeholder, then the doubled address. Each finding spans from the attribute's name to its end.
void Checker::checkAddress(const ScannedAttribute &a)
{
    const QByteArray address = attributeValue(m_text, a);
    const QString name = QString::fromUtf8(m_text.mid(a.nameStart, a.nameEnd - a.nameStart));
    // An attribute written with no value reads as empty here too.
    if (address.isEmpty())
        add(a.nameStart, a.end(), FindingKind::PlaceholderAddress,
            QStringLiteral("地址是空的：%1 还没有填上地址。").arg(name));
    else if (isOneOf(address.toLower(), {"http://", "https://"}) ||
             address.contains(picturePlaceholder()))
        add(a.nameStart, a.end(), FindingKind::PlaceholderAddress,
            QStringLiteral("地址还是占位的“%1”：请换成真正的地址。")
                .arg(QString::fromUtf8(address)));
    else if (const qsizetype secondAt = secondAddressAt(address); secondAt > 0)
        add(a.nameStart, a.end(), FindingKind::DoubledAddress,
            doubledAddressMessage(address, secondAt));
}

// Width and height count only when zero, so a tiny but non-zero player is not hidden.
bool Checker::isHidden(const ScannedTag &tag) const
{
    // Browsers hide any element with a hidden attribute, whatever its value.
    if (findAttribute(m_text, tag, "hidden") ||
        isZeroSize(m_text, findAttribute(m_text, tag, "width")) ||
        isZeroSize(m_text, findAttribute(m_text, tag, "height")))
        return true;
    // Spaces and tabs are removed so "display : none" matches; line ends inside the style are not
    // removed.
    QByteArray style = value(tag, "style").toLower();
    style.replace(' ', "").replace('\t', "");
    if (style.contains("display:none") || style.contains("visibility:hidden"))
        return true;
    // An <audio> without controls shows nothing at all.
    return tag.name == "audio" && !findAttribute(m_text, tag, "controls");
}

// On <audio> and <video>, autoplay is a boolean attribute whose presence starts playback. On
// <embed> and <object> the value decides, through isOn.
bool Checker::autoplays(const ScannedTag &tag) const
{
    if (tag.name == "audio" || tag.name == "video")
        return findAttribute(m_text, tag, "autoplay") != nullptr;
    return isOn(m_text, findAttribute(m_text, tag, "autostart")) ||
           isOn(m_text, findAttribute(m_text, tag, "autoplay"));
}

void Checker::checkHiddenAutoplay(const ScannedTag &tag, bool autoplay)
{
    // A player that does not autoplay is never reported, however hidden.
    if (autoplay && isHidden(tag))
        add(tag.start, tag.end, FindingKind::HiddenAutoplay,
            QStringLiteral("隐藏的自动播放音乐可能没有声音：读者与页面互动之前，浏览器会阻止有声的"
                           "自动播放，而隐藏的播放器读者又点不到。可改用读者能自己开始播放的 "
                           "<audio controls autoplay loop src=\"…\"></audio>。"));
}

// Only the src attribute is classified. An address of any other kind gives no finding.
void Checker::checkMusicPage(const ScannedTag &tag)
{
    const ScannedAttribute *src = findAttribute(m_text, tag, "src");
    if (!src)
        return;
    // Page addresses get a suggested player markup built from site, page and id; NeedsBrowser
    // addresses get the shared explanation.
    const MusicAddress a = classifyMusicAddress(QString::fromUtf8(attributeValue(m_text, *src)));
    const QString notAFile = QStringLiteral("这是音乐网站的网页，不是音频文件，无法播放；");
    if (a.kind == MusicAddress::Kind::Page)
        add(src->nameStart, src->end(), FindingKind::MusicPageAsMedia,
            notAFile + QStringLiteral("请改用外链播放器：") +
                musicPlayerMarkup(a.site, a.page, a.id));
    else if (a.kind == MusicAddress::Kind::NeedsBrowser)
        add(src->nameStart, src->end(), FindingKind::MusicPageAsMedia,
            notAFile + needsBrowserMessage());
}

// mediaTypeOf derives the type from the address and the type attribute. An empty type or an
// unknown answer gives nothing, so only a known "no" is reported.
void Checker::checkFormat(const ScannedTag &tag, bool *playable, std::vector<Finding> *into)
{
    const ScannedAttribute *src = findAttribute(m_text, tag, "src");
    const QByteArray address = src ? attributeValue(m_text, *src) : QByteArray();
    const QByteArray type = PlayableFormats::mediaTypeOf(address, value(tag, "type"));
    if (type.isEmpty())
        return;
    const std::optional<bool> answer = m_formats.canPlay(type);
    if (!answer)
        return;
    if (*answer) {
        if (playable)
            *playable = true;
        return;
    }
    const QByteArray extension = PlayableFormats::extensionOf(address);
    const QString format = QString::fromUtf8(extension.isEmpty() ? type : extension.toUpper());
    // A <source> with a type but no src is reported over the whole tag.
    into->push_back({0, src ? src->nameStart : tag.start, src ? src->end() : tag.end,
                     FindingKind::UnplayableFormat,
                     QStringLiteral("实时预览播放不了这种格式（%1）：本机的 Qt WebEngine "
                                    "不支持它，读者的浏览器也未必能播放。")
                         .arg(format)});
}

// A Flash object gets only the Flash finding, never the hidden-autoplay one. Autoplay can come
// from the object's attributes or from a later <param>.
void Checker::finishObject()
{
    if (!m_object)
        return;
    if (m_objectFlash)
        add(m_object->start, m_object->end, FindingKind::FlashContent, flashMessage());
    else
        checkHiddenAutoplay(*m_object, m_objectAutoplay);
    m_object = nullptr;
}

// Held format findings come out only when no source of this element was playable; with one
// playable source all are dropped.
void Checker::finishMedia()
{
    if (m_media && !m_mediaPlayable)
        findings.insert(findings.end(), m_mediaFindings.begin(), m_mediaFindings.end());
    m_media = nullptr;
    m_mediaPlayable = false;
    m_mediaFindings.clear();
}

// Tags arrive in document order; end tags only close state and never add findings.
void Checker::visit(const ScannedTag &tag)
{
    // Only the end tag of the open media element's own name finishes it. An unmatched </audio> is
    // ignored.
    if (tag.isEnd) {
        if (tag.name == "object")
            finishObject();
        else if (m_media && tag.name == m_media->name)
            finishMedia();
        return;
    }
    // Every address attribute of every tag is checked, whatever the tag. The break ensures that
    // each attribute is checked once.
    for (const ScannedAttribute &a : tag.attributes)
        for (const char *name : AddressAttributes)
            if (equalsIgnoringCase(m_text, a.nameStart, a.nameEnd, name)) {
                checkAddress(a);
                break;
            }

    // A <param> is checked as an address when its name is one of AddressParams, even outside an
    // object. It marks Flash and autoplay only inside an open object.
    if (tag.name == "param") {
        const QByteArray name = value(tag, "name").toLower();
        const ScannedAttribute *valueAttribute = findAttribute(m_text, tag, "value");
        for (const char *addressParam : AddressParams)
            if (name == addressParam && valueAttribute) {
                checkAddress(*valueAttribute);
                // Inside a <param>, Flash is judged by the value's extension alone; there is no
                // type to read.
                if (m_object && isFlash(attributeValue(m_text, *valueAttribute), {}))
                    m_objectFlash = true;
            }
        if (m_object && (name == "autostart" || name == "autoplay") && isOn(m_text, valueAttribute))
            m_objectAutoplay = true;
    } else if (tag.name == "embed") {
        // A Flash embed returns early, so no autoplay, music-page or format finding is added for
        // it.
        if (isFlash(value(tag, "src"), value(tag, "type"))) {
            add(tag.start, tag.end, FindingKind::FlashContent, flashMessage());
            return;
        }
        checkHiddenAutoplay(tag, autoplays(tag));
        checkMusicPage(tag);
        // An <embed> has no alternative sources, so its format finding is added at once.
        checkFormat(tag, nullptr, &findings);
    } else if (tag.name == "object") {
        // Objects are not nested here: an open one is reported before the new one replaces it.
        finishObject();
        m_object = &tag;
        // The object is Flash by its data address or type, or when its classid contains this
        // value.
        m_objectFlash =
            isFlash(value(tag, "data"), value(tag, "type")) ||
            value(tag, "classid").toLower().contains("d27cdb6e-ae6d-11cf-96b8-444553540000");
        m_objectAutoplay = autoplays(tag);
    } else if (tag.name == "audio" || tag.name == "video") {
        // A media element inside another finishes the outer one first.
        finishMedia();
        m_media = &tag;
        checkHiddenAutoplay(tag, autoplays(tag));
        if (tag.name == "audio")
            checkMusicPage(tag);
        // Without a src, only the <source> children decide playability.
        if (findAttribute(m_text, tag, "src"))
            checkFormat(tag, &m_mediaPlayable, &m_mediaFindings);
    } else if (tag.name == "source" && m_media) {
        // A <source> outside <audio> or <video> is not checked.
        checkFormat(tag, &m_mediaPlayable, &m_mediaFindings);
    }
}

} // namespace

// The tags must be scanned from the same text, in document order.
std::vector<Finding> checkForumPost(const QByteArray &text, const std::vector<ScannedTag> &tags,
                                    const PlayableFormats &formats)
{
    Checker checker(text, formats);
    for (const ScannedTag &tag : tags)
        checker.visit(tag);
    checker.finish();
    return std::move(checker.findings);
}
