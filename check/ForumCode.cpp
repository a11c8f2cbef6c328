/*
 * Converts an editor's HTML into the forum's Discuz! code and lists what the code cannot carry. It
 * also renders Discuz! code back into HTML the way the forum shows it, for a preview page.
 * Converter walks scanTags' tags in order, writes the text between them and keeps a stack of open
 * elements with the closing codes each must write. A skip mode hides the content of elements that
 * cannot be carried, and block codes and collapsed white space are tracked so that line ends match
 * what the forum turns into <br>. Renderer applies a fixed chain of regular-expression passes to
 * the whole post, with code blocks lifted out before escaping and put back at the end.
 */
#include "check/ForumCode.h"

#include "check/TagScanner.h"
#include "platform/EightBitText.h"

#include <QColor>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

// ---------------------------------------------------------------------------------------------
// Small byte helpers

bool isBlank(char c)
{
    // The HTML blank set; a vertical tab is not a blank here.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Literals as string views know their length when compiled: no strlen per comparison.
bool oneOf(QByteArrayView word, std::initializer_list<std::string_view> words)
{
    // The lengths are compared first, so memcmp never reads past either side; no case folding.
    for (const std::string_view w : words)
        if (word.size() == qsizetype(w.size()) && std::memcmp(word.data(), w.data(), w.size()) == 0)
            return true;
    return false;
}

// ASCII only: bytes of multi-byte UTF-8 characters pass through unchanged, whatever the locale.
QByteArray lower(QByteArray bytes)
{
    for (char &c : bytes)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return bytes;
}

// The named references a post plausibly holds; others stay as written.
const struct
{
    const char *name;
    char32_t code;
} NamedReferences[] = {
    {"amp", '&'},      {"lt", '<'},        {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},     {"reg", 0xAE},     {"trade", 0x2122}, {"hellip", 0x2026},
    {"mdash", 0x2014}, {"ndash", 0x2013},  {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C},
    {"rdquo", 0x201D}, {"middot", 0xB7},   {"times", 0xD7},   {"divide", 0xF7},  {"laquo", 0xAB},
    {"raquo", 0xBB},   {"bull", 0x2022},   {"deg", 0xB0},     {"yen", 0xA5},     {"sect", 0xA7},
    {"para", 0xB6},    {"plusmn", 0xB1},   {"larr", 0x2190},  {"rarr", 0x2192},  {"uarr", 0x2191},
    {"darr", 0x2193},  {"hearts", 0x2665}, {"emsp", 0x2003},  {"ensp", 0x2002},  {"thinsp", 0x2009},
};

// Decodes the character reference at text[at] == '&'; returns its length, 0 when there is
// none, and the character in `code`.
qsizetype decodeReference(const QByteArray &text, qsizetype at, qsizetype end, char32_t &code)
{
    // Numeric: "&#x41;" reads hex digits "41", value 65, takes the optional ';' and returns 6.
    // "&#;" returns 0, so the '&' stays as text. Named: the whole run of letters and digits must
    // be a listed name.
    qsizetype i = at + 1;
    if (i < end && text[i] == '#') {
        ++i;
        const bool hex = i < end && (text[i] == 'x' || text[i] == 'X');
        if (hex)
            ++i;
        const qsizetype digits = i;
        quint64 value = 0;
        // At most 8 digits are read, so the value fits even when it is eight hex digits.
        while (i < end && i - digits < 8 &&
               (isDigit(text[i]) || (hex && ((text[i] >= 'a' && text[i] <= 'f') ||
                                             (text[i] >= 'A' && text[i] <= 'F'))))) {
            const char c = text[i];
            value = value * (hex ? 16 : 10) +
                    (isDigit(c) ? c - '0' : (c >= 'a' ? c - 'a' + 10 : c - 'A' + 10));
            ++i;
        }
        if (i == digits)
            return 0;
        if (i < end && text[i] == ';')
            ++i;
        // Zero, values past the Unicode range and surrogates all become U+FFFD rather than being
        // dropped.
        code = (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                   ? char32_t(0xFFFD)
                   : char32_t(value);
        return i - at;
    }
    // Up to 8 letters or digits are read and must match as a whole: "&ampx" reads "ampx", which is
    // not listed, so 0 is returned.
    qsizetype j = i;
    while (j < end && j - i < 8 && (isAsciiLetter(text[j]) || isDigit(text[j])))
        ++j;
    if (j == i)
        return 0;
    const QByteArray name = text.mid(i, j - i);
    for (const auto &r : NamedReferences) {
        if (name == r.name) {
            if (j < end && text[j] == ';')
                ++j;
            code = r.code;
            return j - at;
        }
    }
    return 0;
}

// Without an '&' the value is returned unchanged. Unknown references are copied byte by byte, and
// decoded characters are written as UTF-8.
QByteArray decodeReferences(const QByteArray &value)
{
    if (!value.contains('&'))
        return value;
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size();) {
        char32_t code = 0;
        const qsizetype n = value[i] == '&' ? decodeReference(value, i, value.size(), code) : 0;
        if (n == 0) {
            out += value[i++];
            continue;
        }
        out += QString::fromUcs4(&code, 1).toUtf8();
        i += n;
    }
    return out;
}

// Two decimals with trailing zeros dropped: 12.50 gives "12.5", 16.00 gives "16".
QByteArray numberText(double value)
{
    QByteArray text = QByteArray::number(value, 'f', 2);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
}

// ---------------------------------------------------------------------------------------------
// Values the code can carry

// "#RRGGBB" for a CSS or HTML colour, "" for none (transparent), a null array when unreadable.
QByteArray colourCode(const QByteArray &written)
{
    // Callers tell null from empty: null means unreadable and is reported as a loss, while ""
    // means no colour and is skipped. "red" gives "#FF0000".
    const QByteArray value = lower(written.trimmed());
    if (value.isEmpty())
        return QByteArray();
    if (value == "transparent" || value == "inherit" || value == "initial" || value == "none" ||
        value == "currentcolor")
        return QByteArray("");
    QColor colour;
    // Names, "#RGB" and "#RRGGBB" go to QColor; anything with '(' must match the functional
    // pattern below.
    if (!value.contains('(')) {
        QByteArray name = value;
        // HTML's legacy colour attributes take hex digits without "#".
        if (!name.startsWith('#') && (name.size() == 6 || name.size() == 3) &&
            std::all_of(name.begin(), name.end(),
                        [](char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }) &&
            !QColor::isValidColorName(QString::fromLatin1(name)))
            name.prepend('#');
        // A name QColor knows stays a name; a bare hex run that is not a name gets its '#'.
        colour = QColor::fromString(QLatin1StringView(name));
        return colour.isValid() ? colour.name(QColor::HexRgb).toUpper().toLatin1() : QByteArray();
    }
    // rgb, rgba, hsl or hsla with three components and an optional fourth after a comma, blank or
    // slash; each may carry '%'. The value is already lower case.
    static const QRegularExpression functional(
        QStringLiteral("^(rgba?|hsla?)\\(\\s*([-\\d.]+)(%?)[\\s,]+([-\\d.]+)(%?)[\\s,]+([-\\d.]+)"
                       "(%?)(?:[\\s,/]+([\\d.]+)(%?))?\\s*\\)$"));
    const QRegularExpressionMatch m = functional.match(QString::fromLatin1(value));
    if (m.hasMatch()) {
        // A component with '%' is divided by 100, otherwise by its scale: rgb(255, 128, 0) gives
        // 1.0, about 0.5 and 0, so "#FF8000".
        const auto part = [&](int n, double scale) {
            const double v = m.captured(n).toDouble();
            return m.captured(n + 1).isEmpty() ? v / scale : v / 100;
        };
        // Hue is in degrees and wrapped into 0–360, so -30 becomes 330. Saturation and lightness
        // without '%' are still divided by 100, so "50" reads as 0.5.
        const bool hsl = m.captured(1).startsWith(QLatin1String("hsl"));
        // An alpha of zero or less means transparent, as no colour. Any alpha above zero gives the
        // opaque colour, since [color] has no alpha.
        const double a = m.captured(8).isEmpty() ? 1 : part(8, 1);
        if (a <= 0)
            return QByteArray("");
        if (hsl)
            colour = QColor::fromHslF(
                std::fmod(std::fmod(m.captured(2).toDouble(), 360) + 360, 360) / 360,
                std::clamp(part(4, 100), 0.0, 1.0), std::clamp(part(6, 100), 0.0, 1.0));
        else
            colour = QColor::fromRgbF(std::clamp(part(2, 255), 0.0, 1.0),
                                      std::clamp(part(4, 255), 0.0, 1.0),
                                      std::clamp(part(6, 255), 0.0, 1.0));
    } else {
        // A function such as var(...) is unreadable.
        return QByteArray();
    }
    if (!colour.isValid())
        return QByteArray();
    return colour.name(QColor::HexRgb).toUpper().toLatin1();
}

// The forum's size code for an HTML font size attribute (1–7, or relative to 3).
QByteArray fontSizeAttribute(const QByteArray &written)
{
    // "+1" gives 1 + 3 = 4, "-2" gives 1, "9" is clamped to 7; a value that is not a number gives
    // null.
    const QByteArray value = written.trimmed();
    bool ok = false;
    int size = value.toInt(&ok);
    if (!ok)
        return QByteArray();
    if (value.startsWith('+') || value.startsWith('-'))
        size += 3;
    return QByteArray::number(std::clamp(size, 1, 7));
}

// The forum's size code for a CSS font size: "1"…"7" for the keywords, "Npx" / "Npt" below
// 100, which is what its [size=…] takes; a null array for what it cannot show.
QByteArray cssFontSize(const QByteArray &written)
{
    // "1.5em" gives 24 and "24px"; "150%" gives "24px"; "12pt" stays "12pt". Other units,
    // "larger", "smaller" and negative values give null.
    const QByteArray value = lower(written.trimmed());
    static const struct
    {
        const char *keyword;
        const char *size;
    } keywords[] = {{"xx-small", "1"}, {"x-small", "1"}, {"small", "2"},    {"medium", "3"},
                    {"large", "4"},    {"x-large", "5"}, {"xx-large", "6"}, {"xxx-large", "7"}};
    for (const auto &k : keywords)
        if (value == k.keyword)
            return k.size;
    qsizetype i = 0;
    while (i < value.size() && (isDigit(value[i]) || value[i] == '.'))
        ++i;
    bool ok = false;
    const double number = value.left(i).toDouble(&ok);
    // A leading '-' leaves i at 0, so negative sizes are refused here.
    if (!ok || i == 0 || number <= 0)
        return QByteArray();
    const QByteArray unit = value.mid(i).trimmed();
    double amount = number;
    QByteArray forumUnit = "px";
    if (unit == "pt")
        forumUnit = "pt";
    else if (unit == "em" || unit == "rem")
        amount = number * 16;
    else if (unit == "%")
        amount = number * 16 / 100;
    else if (unit != "px")
        return QByteArray();
    // numberText rounds to two decimals, so 99.995 would print as "100". The limit keeps the
    // printed number under 100, within the renderer's [size=…px] pattern of at most two integer
    // digits.
    if (amount >= 99.995)
        return QByteArray();
    return numberText(amount) + forumUnit;
}

// A font list as the forum's [font=…] takes it: no brackets, no quotes.
QByteArray fontFace(const QByteArray &written)
{
    // "'Some Font', serif" gives "Some Font, serif". Brackets would end the code and quotes or
    // angle brackets would end the rendered attribute. simplified also collapses inner blank runs.
    QByteArray face;
    for (char c : written)
        if (c != '"' && c != '\'' && c != '[' && c != ']' && c != '<' && c != '>' && c != '\n' &&
            c != '\r')
            face += c;
    return face.simplified();
}

// A length in CSS pixels or percent as the table codes take it: "N" or "N%", 1–4 digits.
QByteArray tableLength(const QByteArray &written)
{
    // "120px" gives "120", "33.6%" gives "34%". Zero, 10000 and more, and units other than px or %
    // give null.
    QByteArray value = lower(written.trimmed());
    if (value.endsWith("px"))
        value.chop(2);
    const bool percent = value.endsWith('%');
    if (percent)
        value.chop(1);
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok || number <= 0 || number >= 10000)
        return QByteArray();
    return QByteArray::number(qRound(number)) + (percent ? "%" : "");
}

// Picture and media sizes take pixels only; a percentage counts as no size.
QByteArray pixels(const QByteArray &written)
{
    const QByteArray length = tableLength(written);
    return length.endsWith('%') ? QByteArray() : length;
}

// An address as the codes may carry it: no bracket, quote, angle bracket or line end.
QByteArray codeAddress(const QByteArray &address)
{
    // Percent-encodes the characters that would end a code or the rendered attribute; line ends
    // and tabs are dropped. Everything else is left, including existing %-escapes.
    QByteArray out;
    out.reserve(address.size());
    for (char c : address) {
        switch (c) {
        case '[':
            out += "%5B";
            break;
        case ']':
            out += "%5D";
            break;
        case '"':
            out += "%22";
            break;
        case '\'':
            out += "%27";
            break;
        case '<':
            out += "%3C";
            break;
        case '>':
            out += "%3E";
            break;
        case ' ':
            out += "%20";
            break;
        case '\n':
        case '\r':
        case '\t':
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray addressExtension(const QByteArray &address)
{
    QByteArray path = address;
    const qsizetype cut = path.indexOf('?');
    if (cut >= 0)
        path.truncate(cut);
    const qsizetype hash = path.indexOf('#');
    if (hash >= 0)
        path.truncate(hash);
    const qsizetype dot = path.lastIndexOf('.');
    if (dot < 0 || dot < path.lastIndexOf('/'))
        return QByteArray();
    return lower(path.mid(dot + 1));
}

// Extensions in lower case; media() writes [audio] for these and [media] for the video ones.
bool isAudioExtension(const QByteArray &ext)
{
    return oneOf(ext, {"mp3", "wma", "wav", "mid", "midi", "m4a", "ogg", "oga", "aac", "flac",
                       "opus", "ra", "ram"});
}

bool isVideoExtension(const QByteArray &ext)
{
    return oneOf(ext, {"mp4", "webm", "ogv", "m4v", "mov", "flv", "wmv", "avi", "mpg", "mpeg",
                       "asf", "rm", "rmvb"});
}

enum class AddressKind
{
    Web,      // http, https, ftp, or a host the forum gives http:// (www.…)
    Mail,     // mailto:
    Script,   // javascript:, vbscript:
    Inline,   // data:
    Relative, // no scheme: the forum would put its own address in front
    Page,     // #name: a place in this page
    Other,    // another scheme
};

// Web and Mail addresses can be carried; every other kind is refused with a reason.
AddressKind addressKind(const QByteArray &address)
{
    // Leading and trailing blanks do not hide a scheme.
    const QByteArray a = lower(address.trimmed());
    if (a.startsWith("http://") || a.startsWith("https://") || a.startsWith("ftp://") ||
        a.startsWith("www.") || a.startsWith("//"))
        return AddressKind::Web;
    if (a.startsWith("mailto:"))
        return AddressKind::Mail;
    if (a.startsWith('#'))
        return AddressKind::Page;
    qsizetype i = 0;
    // Blanks and control bytes are passed over in the scheme and removed before the comparison, so
    // "java\nscript:" still counts as Script.
    while (i < a.size() && (isAsciiLetter(a[i]) || isDigit(a[i]) || a[i] == '+' || a[i] == '-' ||
                            a[i] == '.' || isBlank(a[i]) || a[i] < 0x20))
        ++i;
    // A scheme must begin with a letter; "C:\x" reads as scheme "c" and is Other. With no colon
    // the address is Relative, as "img/a.png" is.
    if (i < a.size() && a[i] == ':' && i > 0 && isAsciiLetter(a[0])) {
        QByteArray scheme;
        for (char c : a.left(i))
            if (!isBlank(c) && c >= 0x20)
                scheme += c;
        if (scheme == "javascript" || scheme == "vbscript")
            return AddressKind::Script;
        if (scheme == "data")
            return AddressKind::Inline;
        return AddressKind::Other;
    }
    return AddressKind::Relative;
}

QByteArray webAddress(const QByteArray &address)
{
    // A protocol-relative "//host/…" is given https.
    const QByteArray a = address.trimmed();
    if (a.startsWith("//"))
        return "https:" + a;
    return a;
}

// ---------------------------------------------------------------------------------------------
// Why a part is lost

QString reasonFor(AddressKind kind, bool picture)
{
    // Web and Mail are carried, so they have no reason and an empty string is returned; callers
    // ask only for the other kinds.
    switch (kind) {
    case AddressKind::Script:
        return QStringLiteral("脚本：论坛代码不能运行脚本，javascript: 地址被丢掉");
    case AddressKind::Inline:
        return QStringLiteral("内嵌的 data: 地址：论坛不显示，请先把文件传到网上");
    case AddressKind::Relative:
        return picture
                   ? QStringLiteral("相对地址的图片：论坛会把它接在论坛自己的网址后面，图片找不到")
                   : QStringLiteral("相对地址的链接：论坛会把它接在论坛自己的网址后面，链接失效");
    case AddressKind::Page:
        return QStringLiteral("页内链接（#…）：论坛代码没有页内跳转，只留下文字");
    case AddressKind::Other:
        return QStringLiteral("论坛不认这种地址，只留下文字");
    case AddressKind::Web:
    case AddressKind::Mail:
        break;
    }
    return QString();
}

// ---------------------------------------------------------------------------------------------
// HTML to Discuz! code

class Converter
{
public:
    // Keeps a reference to the HTML, which must outlive run().
    explicit Converter(const QByteArray &html) : m_html(html) {}

    ForumCodeConversion run();

private:
    // One entry per element opened and not yet closed; the stack order is the nesting the codes
    // are written in.
    struct Open
    {
        QByteArray name;
        QByteArray close;    // the codes that end it, innermost first
        QByteArray openCode; // what it opened with, to take back when it stays empty
        // -1 when the element wrote no code; closeTop then has nothing to take back.
        qsizetype openedAt = -1;
        bool block = false;
        bool paragraph = false;
        bool pre = false;
        int tableLevel = 0; // 1 for a table the code carries, 2 for one inside it
    };

    // add appends the opening and prepends the closing, so the codes nest: adding [b] then [i]
    // gives "[b][i]" and "[/i][/b]".
    struct Codes
    {
        QByteArray open;
        QByteArray close;
        void add(const QByteArray &code, const QByteArray &end)
        {
            open += code;
            close.prepend(end);
        }
    };

    void startTag(const ScannedTag &tag);
    void endTag(const QByteArray &name);
    void text(qsizetype from, qsizetype to);
    void lose(const ScannedTag &tag, const QString &reason);

    // Character references are decoded, so "a.php?x=1&amp;y=2" becomes "a.php?x=1&y=2".
    QByteArray attribute(const ScannedTag &tag, const char *name) const
    {
        const ScannedAttribute *a = findAttribute(m_html, tag, name);
        return a ? decodeReferences(attributeValue(m_html, *a)) : QByteArray();
    }
    bool hasAttribute(const ScannedTag &tag, const char *name) const
    {
        return findAttribute(m_html, tag, name) != nullptr;
    }
    QList<QPair<QByteArray, QByteArray>> style(const ScannedTag &tag) const;
    void formatting(const ScannedTag &tag, bool block, Codes &codes);

    // Output
    bool atLineStart() const
    {
        // Also true right after a block code, where the forum makes the line break itself, so no
        // extra '\n' is written there.
        return m_out.isEmpty() || m_out.endsWith('\n') || m_out.size() == m_blockEnd;
    }
    void beginContent();
    void flushSpace();
    void blockBoundary();
    void push(const ScannedTag &tag, const QByteArray &name, const Codes &codes, bool block);
    void closeTop();
    void closeUpTo(qsizetype index);
    int findOpen(std::initializer_list<std::string_view> names,
                 std::initializer_list<std::string_view> stopAt) const;
    int tableLevel() const { return m_open.empty() ? 0 : m_open.back().tableLevel; }
    bool inTableOutsideCell() const;

    void media(const ScannedTag &tag, const QByteArray &name);
    void frame(const ScannedTag &tag);
    void picture(const ScannedTag &tag);
    void link(const ScannedTag &tag);
    void table(const ScannedTag &tag, const QByteArray &name);

    const QByteArray &m_html;
    // All tags are scanned up front so media() can look ahead for a <source>.
    std::vector<ScannedTag> m_tags;
    size_t m_index = 0;
    QByteArray m_out;
    std::vector<ForumCodeLoss> m_losses;
    std::vector<Open> m_open;
    // Holds the end tag name that ends skipping; the first end tag of that name ends it, even when
    // the same element is nested inside.
    QByteArray m_skipUntil;    // inside an element whose content the code cannot carry
    qsizetype m_blockEnd = -1; // m_out's size just after the last block code
    bool m_pendingSpace = false;
    bool m_spaceWritten = false; // the last text written was a collapsible space
    bool m_gap = false;          // a paragraph ended: a blank line before the next content
    // The number of open <pre> and <xmp> elements; white space is kept while it is above zero.
    int m_pre = 0;
};

// The loss spans the start tag only, not the element's content.
void Converter::lose(const ScannedTag &tag, const QString &reason)
{
    m_losses.push_back({tag.start, tag.end, reason});
}

// Declarations are split at ';' outside quotes and parentheses, so "background:url(a;b)" stays
// whole. Names are lowered; values keep their case, minus "!important". "color: Red ;
// font-weight:bold !important" gives ("color", "Red") and ("font-weight", "bold").
QList<QPair<QByteArray, QByteArray>> Converter::style(const ScannedTag &tag) const
{
    QList<QPair<QByteArray, QByteArray>> properties;
    const QByteArray value = attribute(tag, "style");
    int depth = 0;
    char quote = 0;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        const QByteArray declaration = value.mid(start, end - start);
        const qsizetype colon = declaration.indexOf(':');
        // A declaration without a name before its colon is dropped.
        if (colon > 0) {
            QByteArray v = declaration.mid(colon + 1).trimmed();
            if (lower(v).endsWith("!important"))
                v = v.chopped(10).trimmed();
            properties.append({lower(declaration.left(colon).trimmed()), v});
        }
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            depth = qMax(0, depth - 1);
        } else if (c == ';' && depth == 0) {
            take(i);
            start = i + 1;
        }
    }
    take(value.size());
    return properties;
}

// The codes for an element's presentational attributes and inline style; what they cannot
// carry is listed against the tag.
void Converter::formatting(const ScannedTag &tag, bool block, Codes &codes)
{
    if (tag.attributes.empty())
        return; // most tags of a post: nothing to read
    QByteArray align, face, size, colour, background;
    bool bold = false, italic = false, underline = false, strike = false;
    QStringList unknown;
    bool positioned = false, animated = false, backgroundPicture = false, blockBackground = false,
         hidden = false;

    // "middle" is taken as centre; values other than left, center, right, middle and justify are
    // ignored without a loss.
    if (const QByteArray a = lower(attribute(tag, "align")); !a.isEmpty()) {
        if (a == "left" || a == "center" || a == "right" || a == "middle")
            align = a == "middle" ? "center" : a;
        else if (a == "justify")
            lose(tag, QStringLiteral("两端对齐：论坛的 [align] 只有左、中、右"));
    }
    // A background attribute on any tag is a background picture.
    if (hasAttribute(tag, "background"))
        backgroundPicture = true;
    if (tag.name == "font") {
        if (const QByteArray s = attribute(tag, "size"); !s.isEmpty()) {
            size = fontSizeAttribute(s);
            if (size.isNull())
                lose(tag, QStringLiteral("字号 %1：论坛代码认不出").arg(QString::fromUtf8(s)));
        }
        face = fontFace(attribute(tag, "face"));
        if (const QByteArray c = attribute(tag, "color"); !c.isEmpty()) {
            colour = colourCode(c);
            if (colour.isNull())
                lose(tag, QStringLiteral("颜色 %1：认不出").arg(QString::fromUtf8(c)));
        }
    }
    // Tables and rows carry bgcolor through their own codes, so it is not read for them here. On a
    // cell it is lost; on any other tag it counts as a block background.
    if (const QByteArray c = attribute(tag, "bgcolor");
        !c.isEmpty() && tag.name != "table" && tag.name != "tr") {
        if (tag.name == "td" || tag.name == "th")
            lose(tag, QStringLiteral("单元格的背景色：论坛代码只能给整行或整个表格上色"));
        else
            blockBackground = true;
    }

    // Later declarations overwrite earlier ones and the font attributes, so the last colour or
    // size written wins.
    for (const auto &[property, rawValue] : style(tag)) {
        const QByteArray value = lower(rawValue);
        if (property == "color") {
            colour = colourCode(rawValue);
            if (colour.isNull())
                lose(tag, QStringLiteral("颜色 %1：认不出").arg(QString::fromUtf8(rawValue)));
        } else if (property == "background-color" || property == "background") {
            if (value.contains("url(")) {
                backgroundPicture = true;
                continue;
            }
            // For the shorthand only the first blank-separated word is read as the colour: "#fff
            // no-repeat" gives "#FFFFFF".
            const QByteArray c =
                colourCode(property == "background"
                               ? rawValue.left(rawValue.indexOf(' ') < 0 ? rawValue.size()
                                                                         : rawValue.indexOf(' '))
                               : rawValue);
            // isEmpty is true for null as well, so an unreadable background colour is skipped here
            // without a loss, just as a transparent one is.
            if (c.isEmpty())
                continue;
            if (tag.name == "table" || tag.name == "tr")
                continue; // the table codes carry it
            if (tag.name == "td" || tag.name == "th")
                lose(tag, QStringLiteral("单元格的背景色：论坛代码只能给整行或整个表格上色"));
            else if (block)
                blockBackground = true;
            else
                background = c;
        } else if (property == "background-image") {
            if (value != "none")
                backgroundPicture = true;
        } else if (property == "font-size") {
            size = cssFontSize(rawValue);
            if (size.isNull())
                lose(tag, QStringLiteral("字号 %1：论坛的 [size] 只认 1–7 和 100 以下的 px、pt")
                              .arg(QString::fromUtf8(rawValue)));
        } else if (property == "font-family") {
            face = fontFace(rawValue);
        } else if (property == "font-weight") {
            // Weights of 600 and up count as bold. toInt gives 0 for words, so "normal" and
            // "lighter" are not bold.
            bold = value == "bold" || value == "bolder" || value.toInt() >= 600;
        } else if (property == "font-style") {
            italic = value == "italic" || value == "oblique";
        } else if (property == "text-decoration" || property == "text-decoration-line") {
            // Both decorations are read from one value, and each declaration sets both anew.
            underline = value.contains("underline");
            strike = value.contains("line-through");
        } else if (property == "text-align") {
            if (value == "left" || value == "center" || value == "right")
                align = value;
            else if (value == "justify")
                lose(tag, QStringLiteral("两端对齐：论坛的 [align] 只有左、中、右"));
        } else if (oneOf(property, {"position", "top", "left", "right", "bottom", "z-index",
                                    "float", "transform", "inset"})) {
            // Any of these properties counts, whatever its value, except "position: static" and
            // "float: none".
            if (!(property == "position" && value == "static") &&
                !(property == "float" && value == "none"))
                positioned = true;
        } else if (property == "filter" || property == "-webkit-filter" ||
                   property.startsWith("animation") || property.startsWith("transition") ||
                   property == "opacity") {
            animated = true;
        } else if (property == "display" || property == "visibility") {
            if (value == "none" || value == "hidden")
                hidden = true;
        } else if (property == "width" || property == "height") {
            // Only pictures, tables and cells carry a size; on any other element it is an unknown
            // style.
            if (tag.name == "img" || tag.name == "table" || tag.name == "td" || tag.name == "th")
                continue; // the picture and table codes carry them
            unknown << QString::fromUtf8(property);
        } else if (!property.isEmpty()) {
            unknown << QString::fromUtf8(property);
        }
    }

    // Losses are listed in this fixed order after all properties are read, one per sort even when
    // several properties caused it.
    if (backgroundPicture)
        lose(tag, QStringLiteral("背景图片：论坛代码不能给文字或块加背景图片"));
    if (blockBackground)
        lose(tag, QStringLiteral("块的背景色：论坛代码只能给文字本身加背景色（[backcolor]）"));
    if (positioned)
        lose(tag, QStringLiteral("CSS 定位（position、float、transform…）：论坛代码不能摆放位置"));
    if (animated)
        lose(tag, QStringLiteral("滤镜和动画：论坛代码没有滤镜、透明和动画"));
    if (hidden)
        lose(tag, QStringLiteral("隐藏的内容：论坛代码不能隐藏，这部分会显示出来"));
    if (!unknown.isEmpty()) {
        unknown.removeDuplicates();
        lose(tag, QStringLiteral("样式 %1：论坛代码没有对应的写法")
                      .arg(unknown.join(QStringLiteral("、"))));
    }

    // The codes nest in this order, alignment outermost: a span with "color:red;font-weight:bold"
    // gives "[color=#FF0000][b]" and "[/b][/color]".
    if (!align.isEmpty())
        codes.add("[align=" + align + "]", "[/align]");
    if (!face.isEmpty())
        codes.add("[font=" + face + "]", "[/font]");
    if (!size.isEmpty())
        codes.add("[size=" + size + "]", "[/size]");
    if (!colour.isEmpty())
        codes.add("[color=" + colour + "]", "[/color]");
    if (!background.isEmpty())
        codes.add("[backcolor=" + background + "]", "[/backcolor]");
    if (bold)
        codes.add("[b]", "[/b]");
    if (italic)
        codes.add("[i]", "[/i]");
    if (underline)
        codes.add("[u]", "[/u]");
    if (strike)
        codes.add("[s]", "[/s]");
}

void Converter::beginContent()
{
    // A blank line stands for the paragraph's margin; after a block code the forum's <br>
    // makes that line.
    if (m_gap) {
        // The gap is spent on the first content after a paragraph ends; at the very start of the
        // output no blank line is written.
        m_gap = false;
        if (!m_out.isEmpty())
            m_out += '\n';
    }
}

// m_spaceWritten is cleared only when non-blank text is written. Blanks on both sides of a code
// therefore still give one space: "a </b> b" has a single space.
void Converter::flushSpace()
{
    // One space for a run of white space, even where codes stand between its parts.
    if (m_pendingSpace && !atLineStart() && !m_spaceWritten) {
        m_out += ' ';
        m_spaceWritten = true;
    }
    m_pendingSpace = false;
}

void Converter::blockBoundary()
{
    if (!atLineStart())
        m_out += '\n';
    m_pendingSpace = false;
}

// Block elements start on a new line, and their opening code becomes a line start through
// m_blockEnd. Inline codes write a pending space before the code, so the space stays outside it.
void Converter::push(const ScannedTag &, const QByteArray &name, const Codes &codes, bool block)
{
    Open open;
    open.name = name;
    open.close = codes.close;
    open.openCode = codes.open;
    open.block = block;
    open.pre = name == "pre" || name == "xmp";
    // Paragraphs and headings leave a blank line after them when they close.
    open.paragraph = name == "p" || (name.size() == 2 && name[0] == 'h' && isDigit(name[1]));
    // Inherited from the parent; table() sets its own level after the push.
    open.tableLevel = tableLevel();
    if (block) {
        blockBoundary();
        // A block without codes, such as a plain <div>, only makes a line boundary and records no
        // openedAt.
        if (!codes.open.isEmpty()) {
            beginContent();
            open.openedAt = m_out.size();
            m_out += codes.open;
            m_blockEnd = m_out.size();
        }
    } else if (!codes.open.isEmpty()) {
        beginContent();
        flushSpace();
        open.openedAt = m_out.size();
        m_out += codes.open;
    }
    if (open.pre)
        ++m_pre;
    m_open.push_back(open);
}

void Converter::closeTop()
{
    // Copied before the pop, because the entry is still needed after it leaves the stack.
    Open open = m_open.back();
    m_open.pop_back();
    if (open.pre)
        --m_pre;
    // A code that holds nothing would stay on the page as text ([url=…][/url], [table][/table]):
    // take it back instead.
    if (open.openedAt >= 0 && m_out.size() == open.openedAt + open.openCode.size() &&
        m_out.endsWith(open.openCode)) {
        m_out.truncate(open.openedAt);
        if (m_blockEnd > m_out.size())
            m_blockEnd = -1;
        if (open.block)
            blockBoundary();
        return;
    }
    // A line end just before a closing code would be one more <br> on the forum, where the
    // browser shows none.
    if (!open.close.isEmpty() && m_out.endsWith('\n') &&
        m_out.size() > open.openedAt + open.openCode.size())
        m_out.chop(1);
    // Table parts drop a pending space, so none lands between their closing codes.
    if (oneOf(open.name, {"td", "th", "tr", "table"}))
        m_pendingSpace = false;
    m_out += open.close;
    // After these closing codes a line end is not written; m_blockEnd marks the line start, for
    // the forum breaks there itself. Other blocks end with a line end.
    if (open.block) {
        if (!open.close.isEmpty() &&
            (open.close.endsWith("[/align]") || open.close.endsWith("[/list]") ||
             open.close.endsWith("[/table]") || open.close.endsWith("[/indent]")))
            m_blockEnd = m_out.size();
        else
            blockBoundary();
        m_pendingSpace = false;
        if (open.paragraph)
            m_gap = true;
    }
}

// Closes the entries from the top down to and including index; closeUpTo(0) closes all.
void Converter::closeUpTo(qsizetype index)
{
    while (qsizetype(m_open.size()) > index)
        closeTop();
}

// Searches from the innermost entry outward. A name in stopAt ends the search with -1, so a new
// <li> never closes an item of an outer list across a <ul>.
int Converter::findOpen(std::initializer_list<std::string_view> names,
                        std::initializer_list<std::string_view> stopAt) const
{
    for (int i = int(m_open.size()) - 1; i >= 0; --i) {
        if (oneOf(m_open[i].name, names))
            return i;
        if (oneOf(m_open[i].name, stopAt))
            return -1;
    }
    return -1;
}

// The innermost table part decides: inside td, th or caption the text is kept, directly inside
// table, tr or a row group it is not.
bool Converter::inTableOutsideCell() const
{
    for (auto it = m_open.rbegin(); it != m_open.rend(); ++it) {
        if (oneOf(it->name, {"td", "th", "caption"}))
            return false;
        if (oneOf(it->name, {"table", "tr", "tbody", "thead", "tfoot"}))
            return true;
    }
    return false;
}

void Converter::text(qsizetype from, qsizetype to)
{
    // Text inside a skipped element is written nowhere.
    if (!m_skipUntil.isEmpty() || from >= to)
        return;
    const bool droppable = inTableOutsideCell();
    const char *data = m_html.constData();
    for (qsizetype i = from; i < to;) {
        const char c = data[i];
        // Comments and <! or <? declarations can sit in the text between tags. An unterminated one
        // consumes the rest of the range.
        if (c == '<' && i + 1 < to && (data[i + 1] == '!' || data[i + 1] == '?')) {
            // Comments and declarations are no part of the text.
            const bool comment = i + 3 < to && data[i + 2] == '-' && data[i + 3] == '-';
            const qsizetype end = comment ? m_html.indexOf("-->", i + 4) : m_html.indexOf('>', i);
            i = (end < 0 || end >= to) ? to : end + (comment ? 3 : 1);
            continue;
        }
        // Text directly in a table outside a cell is dropped, byte by byte.
        if (droppable) {
            ++i;
            continue;
        }
        if (isBlank(c)) {
            // Inside <pre> blanks are written as they stand: a CR is dropped and a form feed
            // becomes a space.
            if (m_pre) {
                beginContent();
                flushSpace();
                m_spaceWritten = false;
                if (c != '\r')
                    m_out += c == '\f' ? ' ' : c;
            } else {
                m_pendingSpace = true;
            }
            ++i;
            continue;
        }
        beginContent();
        flushSpace();
        m_spaceWritten = false;
        // A reference that does not decode falls through, and its '&' is written as plain text.
        if (c == '&') {
            char32_t code = 0;
            const qsizetype n = decodeReference(m_html, i, to, code);
            if (n > 0) {
                i += n;
                // A '[' written as a reference is broken up just like a literal one.
                if (code == 0xA0 || code == 0x2002 || code == 0x2003 || code == 0x2009)
                    m_out += ' '; // the forum keeps runs of spaces
                else if (code == '[')
                    m_out += "[[b][/b]";
                else
                    m_out += QString::fromUcs4(&code, 1).toUtf8();
                continue;
            }
        }
        // Example: the text "[b]" is written as "[[b][/b]b]", which the forum shows as "[b]".
        if (c == '[' && i + 1 < to &&
            (isAsciiLetter(data[i + 1]) || data[i + 1] == '/' || data[i + 1] == '*')) {
            // Text that reads like a code would become one: an empty [b][/b] breaks it up
            // and shows nothing.
            m_out += "[[b][/b]";
            ++i;
            continue;
        }
        // A run of plain text at once.
        qsizetype run = i + 1;
        while (run < to && !isBlank(data[run]) && data[run] != '&' && data[run] != '[' &&
               data[run] != '<')
            ++run;
        m_out.append(data + i, run - i);
        i = run;
    }
}

// An empty src writes nothing and lists no loss.
void Converter::picture(const ScannedTag &tag)
{
    const QByteArray src = attribute(tag, "src");
    const AddressKind kind = addressKind(src);
    if (src.isEmpty())
        return;
    if (kind != AddressKind::Web) {
        lose(tag, reasonFor(kind, true));
        return;
    }
    // Attributes give the size first; the style's width and height override them.
    QByteArray width = attribute(tag, "width"), height = attribute(tag, "height");
    for (const auto &[property, value] : style(tag)) {
        if (property == "width")
            width = value;
        else if (property == "height")
            height = value;
    }
    Codes unused;
    formatting(tag, false, unused); // lists what the picture code cannot carry
    const QByteArray w = pixels(width), h = pixels(height);
    beginContent();
    flushSpace();
    // [img=w,h] needs both sizes in pixels. With width="300" height="50%" the height is no pixel
    // count, so plain [img] is written with a loss.
    if (!w.isEmpty() && !h.isEmpty()) {
        m_out += "[img=" + w + "," + h + "]";
    } else {
        if (!width.isEmpty() || !height.isEmpty())
            lose(tag, QStringLiteral("图片大小：论坛的 [img=宽,高] 要同时有宽和高的像素数，"
                                     "这张图按原大小显示（宽不超过 %1 像素）")
                          .arg(ForumPictureWidth));
        m_out += "[img]";
    }
    // The address goes through the same escaping as links, and protocol-relative addresses get
    // https.
    m_out += codeAddress(webAddress(src)) + "[/img]";
}

// A link with an address of a refused kind still keeps its text and formatting; only the [url] is
// lost. An <a> without href writes only its formatting codes.
void Converter::link(const ScannedTag &tag)
{
    Codes codes;
    if (hasAttribute(tag, "href")) {
        const QByteArray href = attribute(tag, "href");
        switch (addressKind(href)) {
        case AddressKind::Web:
            codes.add("[url=" + codeAddress(webAddress(href)) + "]", "[/url]");
            break;
        case AddressKind::Mail: {
            static const QRegularExpression plain(
                QStringLiteral("^[a-z0-9\\-_.+]+@[a-z0-9\\-_]+[.][a-z0-9\\-_.]+$"),
                QRegularExpression::CaseInsensitiveOption);
            // Seven bytes drop "mailto:"; an address with a query such as "?subject=" fails the
            // plain pattern and becomes a [url] instead.
            const QByteArray address = href.trimmed().mid(7);
            if (plain.match(QString::fromUtf8(address)).hasMatch())
                codes.add("[email=" + address + "]", "[/email]");
            else
                codes.add("[url=" + codeAddress(href.trimmed()) + "]", "[/url]");
            break;
        }
        default:
            lose(tag, reasonFor(addressKind(href), false));
        }
    }
    formatting(tag, false, codes);
    push(tag, "a", codes, false);
}

// Only one table level is written as codes. A table inside it gets level 2 with no code, and its
// rows and cells become lines and spaces.
void Converter::table(const ScannedTag &tag, const QByteArray &name)
{
    Codes codes;
    if (name == "table") {
        // The forum finds a table's end by the first [/table]: one inside another would tear
        // the outer one apart, so an inner table becomes lines of text.
        if (tableLevel() >= 1) {
            lose(tag, QStringLiteral("表格里的表格：论坛会把外层表格拆乱，里面这张表只留下文字"));
            push(tag, name, codes, true);
            m_open.back().tableLevel = 2;
            return;
        }
        // Attributes first, the style then overrides; for a background only the first
        // blank-separated word is read.
        QByteArray width = attribute(tag, "width"), background = attribute(tag, "bgcolor");
        for (const auto &[property, value] : style(tag)) {
            if (property == "width")
                width = value;
            else if ((property == "background-color" || property == "background") &&
                     !lower(value).contains("url("))
                background = value.split(' ').first();
        }
        const QByteArray w = tableLength(width);
        const QByteArray bg = background.isEmpty() ? QByteArray() : colourCode(background);
        // [table=width,colour]: a colour is written only behind a width, since the code has no
        // form for a colour alone.
        QByteArray open = "[table";
        if (!w.isEmpty()) {
            open += "=" + w;
            if (!bg.isEmpty())
                open += "," + bg;
        } else if (!bg.isEmpty()) {
            lose(tag, QStringLiteral("表格背景色：论坛只在给了表格宽度时才带背景色"));
        }
        Codes unused;
        // Codes are discarded: table formatting is read only for its losses.
        formatting(tag, true, unused); // lists what it cannot carry
        codes.add(open + "]", "[/table]");
        push(tag, name, codes, true);
        m_open.back().tableLevel = 1;
        return;
    }
    // tableLevel is that of the innermost open element: 0 outside any table, 2 inside an inner
    // table. Rows and cells there, or stray ones, are not table codes.
    if (tableLevel() != 1) {
        // Rows and cells of an inner table (or of none): lines and spaces.
        if (name == "tr") {
            // A new row closes the open row of this table, with everything still open inside it.
            if (const int openRow = findOpen({"tr"}, {"table"}); openRow >= 0)
                closeUpTo(openRow);
            blockBoundary();
        } else {
            m_pendingSpace = true;
        }
        push(tag, name, codes, false);
        return;
    }
    // A new row closes the row still open, since </tr> may be left out.
    if (name == "tr") {
        const int openRow = findOpen({"tr"}, {"table"});
        if (openRow >= 0)
            closeUpTo(openRow);
        QByteArray background = attribute(tag, "bgcolor");
        for (const auto &[property, value] : style(tag))
            if ((property == "background-color" || property == "background") &&
                !lower(value).contains("url("))
                background = value.split(' ').first();
        // An unreadable colour is null, thus empty, and gives a plain [tr].
        const QByteArray bg = background.isEmpty() ? QByteArray() : colourCode(background);
        m_pendingSpace = false;
        codes.add(bg.isEmpty() ? QByteArray("[tr]") : "[tr=" + bg + "]", "[/tr]");
        Codes unused;
        formatting(tag, true, unused);
        push(tag, name, codes, false);
        return;
    }
    // td, th
    m_pendingSpace = false;
    // A new cell closes the open cell of the same row, which the search does not cross.
    const int openCell = findOpen({"td", "th"}, {"tr", "table"});
    if (openCell >= 0)
        closeUpTo(openCell);
    // A missing or unreadable span reads as 0 and becomes 1; at most 99, two digits, as the
    // renderer's pattern takes them. colspan=2 gives [td=2,1], and with width 50% [td=2,1,50%];
    // width 120 alone gives [td=120].
    const int span = qBound(1, attribute(tag, "colspan").toInt(), 99);
    const int rows = qBound(1, attribute(tag, "rowspan").toInt(), 99);
    QByteArray width = attribute(tag, "width");
    for (const auto &[property, value] : style(tag))
        if (property == "width")
            width = value;
    const QByteArray w = tableLength(width);
    QByteArray open = "[td";
    if (span > 1 || rows > 1)
        open += "=" + QByteArray::number(span) + "," + QByteArray::number(rows) +
                (w.isEmpty() ? QByteArray() : "," + w);
    else if (!w.isEmpty())
        open += "=" + w;
    codes.add(open + "]", "[/td]");
    // A header cell is bold inside its cell code.
    if (name == "th")
        codes.add("[b]", "[/b]");
    formatting(tag, false, codes);
    push(tag, name, codes, false);
    // A cell holds its text on the line of its code.
    m_blockEnd = m_out.size();
}

// Without its own src, an <audio> or <video> takes the first <source> before its end tag. An
// <embed> has no content, so only the others are skipped to their end tags, which drops their
// fallback text.
void Converter::media(const ScannedTag &tag, const QByteArray &name)
{
    QByteArray src = attribute(tag, "src");
    if (src.isEmpty() && name != "embed") {
        // The first <source> inside.
        for (size_t i = m_index + 1; i < m_tags.size(); ++i) {
            const ScannedTag &t = m_tags[i];
            if (t.isEnd && t.name == name)
                break;
            if (!t.isEnd && t.name == "source") {
                src = attribute(t, "src");
                break;
            }
        }
    }
    if (name != "embed")
        m_skipUntil = name;
    const QByteArray type = lower(attribute(tag, "type"));
    const QByteArray ext = addressExtension(src);
    // Flash is judged before the address, so a Flash player without an address gets the Flash
    // reason.
    if (ext == "swf" || type.contains("flash")) {
        lose(tag, QStringLiteral("Flash：浏览器早已不再播放，论坛上也放不出来"));
        return;
    }
    const AddressKind kind = addressKind(src);
    if (src.isEmpty()) {
        lose(tag, QStringLiteral("没有地址的播放器：论坛代码放不进去"));
        return;
    }
    if (kind != AddressKind::Web) {
        lose(tag, reasonFor(kind, true));
        return;
    }
    const QByteArray address = codeAddress(webAddress(src));
    // An <embed> counts as audio only by its extension, while <audio> and an audio type count
    // whatever the address.
    const bool audio =
        name == "audio" || type.startsWith("audio") || (name == "embed" && isAudioExtension(ext));
    beginContent();
    flushSpace();
    if (audio) {
        m_out += "[audio]" + address + "[/audio]";
        // Only the presence of these attributes matters; autostart="false" is still listed.
        if (hasAttribute(tag, "autoplay") || hasAttribute(tag, "autostart") ||
            hasAttribute(tag, "loop") || hasAttribute(tag, "hidden"))
            lose(tag, QStringLiteral("自动播放、循环或隐藏的播放器：论坛的 [audio] 是 400×66 "
                                     "的播放器，读者点了才放，不循环"));
        return;
    }
    // A <video> whose extension is not a known video format keeps only a link.
    if (isVideoExtension(ext) || name == "video") {
        if (!isVideoExtension(ext)) {
            m_out += "[url=" + address + "]" + address + "[/url]";
            lose(tag, QStringLiteral("认不出格式的视频：论坛的 [media] 放不了，只留下链接"));
            return;
        }
        // Without pixel sizes the player is 500 by 375.
        QByteArray w = pixels(attribute(tag, "width")), h = pixels(attribute(tag, "height"));
        if (w.isEmpty())
            w = "500";
        if (h.isEmpty())
            h = "375";
        m_out += "[media=" + ext + "," + w + "," + h + "]" + address + "[/media]";
        return;
    }
    // An <embed> that is neither audio nor video keeps only a link.
    m_out += "[url=" + address + "]" + address + "[/url]";
    lose(tag, QStringLiteral("插件播放器：论坛代码没有这种播放器，只留下链接"));
}

// The frame's content is always skipped. Only music.163.com's /outchain/player and hosts ending in
// y.qq.com write anything; every other frame is lost.
void Converter::frame(const ScannedTag &tag)
{
    m_skipUntil = "iframe";
    const QByteArray src = attribute(tag, "src");
    const QUrl url(QString::fromUtf8(webAddress(src)));
    const QString host = url.host().toLower();
    const bool netEase = host == QLatin1String("music.163.com") &&
                         url.path().startsWith(QLatin1String("/outchain/player"));
    const bool qq = host.endsWith(QLatin1String("y.qq.com"));
    if (!netEase && !qq) {
        lose(tag, QStringLiteral("框架（iframe）：论坛代码不能嵌入别的网页"));
        return;
    }
    beginContent();
    flushSpace();
    const QUrlQuery query(url);
    const QString id = query.queryItemValue(QStringLiteral("id"));
    // With type=2 and an all-digit id, the player becomes an [audio] of that id's file address;
    // otherwise it becomes a link.
    if (netEase && query.queryItemValue(QStringLiteral("type")) == QLatin1String("2") &&
        !id.isEmpty() && std::all_of(id.begin(), id.end(), [](QChar c) { return c.isDigit(); })) {
        m_out += "[audio]https://music.163.com/song/media/outer/url?id=" + id.toLatin1() +
                 ".mp3[/audio]";
        lose(tag,
             QStringLiteral("网易云音乐的播放器：论坛没有这种播放器，换成了 [audio] 播放同一首歌"));
        return;
    }
    const QByteArray address = codeAddress(webAddress(src));
    m_out += "[url=" + address + "]" + address + "[/url]";
    lose(tag, QStringLiteral("音乐网站的播放器：论坛没有这种播放器，只留下链接"));
}

// Every start tag passes here first for its script attributes, then is dispatched by name, and
// each branch returns once the element is handled.
void Converter::startTag(const ScannedTag &tag)
{
    const QByteArray &name = tag.name;
    for (const ScannedAttribute &a : tag.attributes) {
        // Attribute names of three or more bytes starting with "on" in any case are events; one
        // loss per tag, however many events it has.
        if (a.nameEnd - a.nameStart > 2 && (m_html[a.nameStart] | 0x20) == 'o' &&
            (m_html[a.nameStart + 1] | 0x20) == 'n') {
            lose(tag, QStringLiteral("脚本（事件 %1）：论坛代码不能运行脚本")
                          .arg(QString::fromUtf8(lowerAscii(m_html, a.nameStart, a.nameEnd))));
            break;
        }
    }

    if (name == "script") {
        lose(tag, QStringLiteral("脚本：论坛代码不能运行脚本"));
        // Nothing inside is written, up to </script>.
        m_skipUntil = name;
        return;
    }
    if (name == "style") {
        lose(tag, QStringLiteral("样式表（<style>）：论坛代码没有样式表"));
        m_skipUntil = name;
        return;
    }
    // Skipped without a loss: their content is not part of the post's text.
    if (oneOf(name, {"head", "title", "noscript", "template"})) {
        m_skipUntil = name;
        return;
    }
    if (name == "iframe") {
        frame(tag);
        return;
    }
    if (oneOf(name, {"frame", "frameset"})) {
        lose(tag, QStringLiteral("框架（frame）：论坛代码不能嵌入别的网页"));
        return;
    }
    if (name == "object" || name == "applet") {
        // The tag is Flash when data or classid contains "swf" or this value; either way its
        // content, such as <param> and <embed>, is skipped.
        const QByteArray data = attribute(tag, "data") + attribute(tag, "classid");
        lose(tag, lower(data).contains("swf") || lower(data).contains("d27cdb6e")
                      ? QStringLiteral("Flash：浏览器早已不再播放，论坛上也放不出来")
                      : QStringLiteral("插件对象（object）：论坛代码放不进去"));
        m_skipUntil = name;
        return;
    }
    if (name == "audio" || name == "video" || name == "embed") {
        media(tag, name);
        return;
    }
    if (oneOf(name, {"form", "input", "button", "select", "textarea", "canvas", "svg", "math"})) {
        lose(tag, QStringLiteral("<%1>：论坛代码没有这种元素").arg(QString::fromLatin1(name)));
        // The content of <form> stays, and <input> has none, so only the others are skipped.
        if (oneOf(name, {"button", "select", "textarea", "canvas", "svg", "math"}))
            m_skipUntil = name;
        return;
    }
    // Page and body formatting is read only for losses; no code is written for it.
    if (name == "body" || name == "html") {
        Codes unused;
        formatting(tag, true, unused);
        if (hasAttribute(tag, "bgcolor") || hasAttribute(tag, "background"))
            lose(tag, QStringLiteral("页面背景：论坛代码不能改帖子的背景"));
        return;
    }
    if (name == "br") {
        beginContent();
        m_out += '\n';
        m_pendingSpace = false;
        return;
    }
    if (name == "img") {
        picture(tag);
        return;
    }
    // A rule ends an open paragraph within its container, stands on its own line, and counts as a
    // block code for the next line.
    if (name == "hr") {
        if (const int p = findOpen({"p"}, {"div", "td", "th", "li", "blockquote", "table"}); p >= 0)
            closeUpTo(p);
        blockBoundary();
        beginContent();
        m_out += "[hr]";
        m_blockEnd = m_out.size();
        return;
    }
    // No output: these carry no text, and <source> and <param> are read by their parent's handler.
    if (oneOf(name, {"meta", "link", "base", "source", "track", "param", "wbr", "area", "col",
                     "colgroup"}))
        return;

    static const std::initializer_list<std::string_view> blocks = {
        "p",       "div",    "center",     "blockquote", "ul",      "ol",       "li",    "pre",
        "xmp",     "h1",     "h2",         "h3",         "h4",      "h5",       "h6",    "dl",
        "dt",      "dd",     "section",    "article",    "header",  "footer",   "nav",   "aside",
        "address", "figure", "figcaption", "main",       "marquee", "fieldset", "legend"};
    const bool block = oneOf(name, blocks);
    // A new block closes an open <p>, but not across a container. List items and definition parts
    // are handled by their own branches.
    if (block && name != "li" && name != "dt" && name != "dd") {
        // A block ends an open paragraph, as in the browser.
        if (const int p = findOpen({"p"}, {"div", "td", "th", "li", "blockquote", "table"}); p >= 0)
            closeUpTo(p);
    }
    // "table" is not among the stops, so a paragraph opened outside an enclosing table is not
    // closed from inside it.
    if (oneOf(name, {"table", "tr", "td", "th"})) {
        if (name == "table")
            if (const int p = findOpen({"p"}, {"div", "td", "th", "li", "blockquote"}); p >= 0)
                closeUpTo(p);
        table(tag, name);
        return;
    }
    // Pushed without codes so their end tags match something and endTag's table rule sees them.
    if (oneOf(name, {"tbody", "thead", "tfoot"})) {
        push(tag, name, Codes(), false);
        return;
    }
    if (name == "caption") {
        lose(tag, QStringLiteral("表格标题（caption）：论坛的表格没有标题"));
        m_skipUntil = name;
        return;
    }

    Codes codes;
    // A new item closes the open item of the same list. The item's formatting codes follow "[*]"
    // inside it and become its closing, so closing an item writes no line end.
    if (name == "li") {
        if (const int item = findOpen({"li"}, {"ul", "ol"}); item >= 0)
            closeUpTo(item);
        formatting(tag, true, codes);
        blockBoundary();
        // No blank line before an item, even after a paragraph.
        m_gap = false;
        beginContent();
        m_out += "[*]";
        m_blockEnd = m_out.size();
        Codes inner = codes;
        push(tag, name, Codes(), false);
        m_open.back().block = false;
        if (!inner.open.isEmpty()) {
            m_out += inner.open;
            m_open.back().close = inner.close;
        }
        return;
    }
    if (name == "a") {
        link(tag);
        return;
    }
    if (name == "ul" || name == "ol") {
        QByteArray open = "[list]";
        // An <ol> with type "a" or "A" keeps its letters; every other type becomes numbers.
        if (name == "ol") {
            const QByteArray type = attribute(tag, "type");
            open = type == "a" ? "[list=a]" : type == "A" ? "[list=A]" : "[list=1]";
        }
        codes.add(open, "[/list]");
        Codes styled;
        // List styles are read only for losses.
        formatting(tag, true, styled);
        push(tag, name, codes, true);
        return;
    }
    // These codes come before any formatting codes, so the element's own code is outermost.
    if (name == "center")
        codes.add("[align=center]", "[/align]");
    if (name == "blockquote")
        codes.add("[indent]", "[/indent]");
    if (name == "marquee")
        lose(tag, QStringLiteral("滚动字幕（marquee）：论坛代码没有动画，文字不会动"));
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
        // Indexed by the heading's digit: <h1> gives 32px, <h6> 11px.
        static const char *const headingSizes[] = {"32px", "24px", "19px", "16px", "13px", "11px"};
        Codes styled;
        formatting(tag, true, styled);
        // Alignment goes outside the heading's own size and weight.
        if (styled.open.startsWith("[align=")) {
            // Alignment is added first, so "[/align]" is the last 8 bytes of the closing. Example:
            // <h2 align=center> gives "[align=center][size=24px][b]" and "[/b][/size][/align]".
            const qsizetype end = styled.open.indexOf(']') + 1;
            codes.add(styled.open.left(end), "[/align]");
            styled.open.remove(0, end);
            styled.close.chop(8);
        }
        codes.add(QByteArray("[size=") + headingSizes[name[1] - '1'] + "]", "[/size]");
        codes.add("[b]", "[/b]");
        codes.open += styled.open;
        codes.close.prepend(styled.close);
        push(tag, name, codes, true);
        return;
    }
    if (oneOf(name, {"b", "strong"}))
        codes.add("[b]", "[/b]");
    else if (oneOf(name, {"i", "em", "cite", "var", "dfn"}))
        codes.add("[i]", "[/i]");
    else if (oneOf(name, {"u", "ins"}))
        codes.add("[u]", "[/u]");
    else if (oneOf(name, {"s", "strike", "del"}))
        codes.add("[s]", "[/s]");
    else if (name == "big")
        codes.add("[size=4]", "[/size]");
    else if (name == "small")
        codes.add("[size=2]", "[/size]");
    // Other blocks, such as a bare <div>, push with no codes and only make line boundaries.
    formatting(tag, block, codes);
    push(tag, name, codes, block);
}

// An end tag closes its element and everything opened inside it, so misnested tags are closed too.
// An end tag with no open element is ignored.
void Converter::endTag(const QByteArray &name)
{
    if (name == "br") { // </br> is a line break to a browser
        beginContent();
        m_out += '\n';
        return;
    }
    for (int i = int(m_open.size()) - 1; i >= 0; --i) {
        if (m_open[i].name == name) {
            closeUpTo(i);
            return;
        }
        // An end tag does not reach out of a table cell or list item it did not open in.
        if (oneOf(m_open[i].name, {"td", "th", "table"}) && !oneOf(name, {"tr", "table", "tbody"}))
            return;
    }
}

// The text before each tag is written before the tag is handled, so output keeps document order.
ForumCodeConversion Converter::run()
{
    m_tags = scanTags(m_html);
    m_out.reserve(m_html.size());
    qsizetype at = 0;
    for (m_index = 0; m_index < m_tags.size(); ++m_index) {
        const ScannedTag &tag = m_tags[m_index];
        text(at, tag.start);
        at = tag.end;
        // While skipping, only the matching end tag is looked at.
        if (!m_skipUntil.isEmpty()) {
            if (tag.isEnd && tag.name == m_skipUntil)
                m_skipUntil.clear();
            continue;
        }
        if (tag.isEnd)
            endTag(tag.name);
        else
            startTag(tag);
    }
    text(at, m_html.size());
    m_skipUntil.clear();
    // Skipping is over before closing, so elements left open still get their closing codes.
    closeUpTo(0);
    while (!m_out.isEmpty() && isBlank(m_out.back()))
        m_out.chop(1);
    // The forum reads codes only where "[/" or "[hr]" stands past the first character: a post
    // whose only code is a leading [hr] would show it as text. An empty [b][/b] shows nothing.
    if (m_out.startsWith("[hr]") && m_out.indexOf("[/") < 0 && m_out.indexOf("[hr]", 1) < 0)
        m_out.prepend("[b][/b]");
    // A stable sort by start keeps the losses of one tag in the order they were listed.
    std::stable_sort(
        m_losses.begin(), m_losses.end(),
        [](const ForumCodeLoss &a, const ForumCodeLoss &b) { return a.start < b.start; });
    return {m_out, std::move(m_losses)};
}

// ---------------------------------------------------------------------------------------------
// Discuz! code to HTML, as discuzcode() renders it

using Replacer = std::function<QString(const QRegularExpressionMatch &)>;

// Matches are taken left to right and do not overlap. With no match the text is returned as it is,
// without building a copy.
QString replaceEach(const QString &text, const QRegularExpression &pattern, const Replacer &with)
{
    QString out;
    qsizetype at = 0;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    if (!it.hasNext())
        return text;
    out.reserve(text.size());
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(at, m.capturedStart() - at);
        out += with(m);
        at = m.capturedEnd();
    }
    out += QStringView(text).mid(at);
    return out;
}

// Case-insensitive, and '.' also matches line ends, so codes may span lines.
QRegularExpression pattern(const char *expression)
{
    return QRegularExpression(QString::fromUtf8(expression),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

// The forum's escaping of the whole post before any code is read: its numeric references of
// 3–5 digits (or 4 hex digits) stay references.
QString escapePost(const QString &text)
{
    // "&#8220;" stays a reference, while "&#65;" with two digits shows as written, "&amp;#65;".
    QString escaped = text.toHtmlEscaped();
    static const QRegularExpression kept(QStringLiteral("&amp;(#(\\d{3,5}|x[a-fA-F0-9]{4});)"));
    return escaped.replace(kept, QStringLiteral("&\\1"));
}

// An address that a picture or player may load, as the forum completes it; empty when it is
// refused. The address is already escaped as the whole post is.
QString loadableAddress(const QString &address)
{
    const QString a = address.trimmed();
    if (a.isEmpty() || a.contains(QLatin1Char('<')))
        return QString();
    const QString lowerA = a.toLower();
    if (lowerA.startsWith(QLatin1String("http://")) ||
        lowerA.startsWith(QLatin1String("https://")) || lowerA.startsWith(QLatin1String("ftp://")))
        return a;
    static const QRegularExpression scheme(QStringLiteral("^[a-z][a-z0-9+.\\-]*:"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = scheme.match(a);
    if (m.hasMatch() && !m.captured(0).contains(QLatin1Char('.')))
        return QString(); // javascript:, data:, file: and the like
    // The forum puts http:// in front of what has no scheme.
    return QStringLiteral("http://") + a;
}

QString attributeText(const QString &value)
{
    // Values come from the escaped post; a stray quote could still only be one the forum let
    // through unescaped, which it never does, but the page must not depend on that.
    QString v = value;
    v.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return v;
}

class Renderer
{
public:
    // Preview marks pictures for the zoom style and shows nothing for Flash.
    explicit Renderer(ForumCodeUse use) : m_use(use) {}
    QString render(const QString &code);

private:
    QString link(const QString &address, const QString &text, bool hasScheme);
    QString table(const QString &width, const QString &background, const QString &body);
    QString picture(int width, int height, const QString &address);
    QString audio(const QString &address, int width);
    QString media(const QString &parameters, const QString &address);
    QString flash(const QString &address);

    ForumCodeUse m_use;
};

QString Renderer::link(const QString &address, const QString &text, bool hasScheme)
{
    static const QRegularExpression inText(
        QStringLiteral("((https?|ftp|gopher|news|telnet|rtsp|mms|callto|bctp|thunder|qqdl|synacast)"
                       "://|www\\.)[^\\[\"']+"),
        QRegularExpression::CaseInsensitiveOption);
    if (address.isEmpty()) {
        // [url]text[/url] links the first address found in the text; text without one stays plain.
        const QRegularExpressionMatch m = inText.match(text.trimmed());
        if (!m.hasMatch())
            return text; // nothing the forum would link
        QString url = m.captured(0);
        QString shown = text;
        // An address over 65 characters is shown as its first 32, " ... " and its last 19.
        if (url.size() > 65)
            shown = url.left(32) + QStringLiteral(" ... ") + url.right(19);
        if (url.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            url.prepend(QStringLiteral("http://"));
        return QStringLiteral("<a href=\"%1\" target=\"_blank\">%2</a>")
            .arg(attributeText(url), shown);
    }
    QString url = address.mid(1);
    if (url.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        url.prepend(QStringLiteral("http://"));
    else if (!hasScheme)
        return text; // the forum would put its own address in front: no link here
    return QStringLiteral("<a href=\"%1\" target=\"_blank\">%2</a>").arg(attributeText(url), text);
}

// Called for each [table]…[/table] found by render(); width and background are as written in the
// opening code.
QString Renderer::table(const QString &widthWritten, const QString &background, const QString &body)
{
    // A table without row or cell codes: each line is a row and '|' splits cells; "\|" stays a
    // literal bar.
    if (!body.contains(QLatin1String("[/tr]")) && !body.contains(QLatin1String("[/td]"))) {
        // Rows as lines, cells split at "|".
        QString s =
            QStringLiteral("<table cellspacing=\"0\" class=\"t_table\"") +
            (widthWritten.isEmpty() ? QString()
                                    : QStringLiteral(" style=\"width:%1\"").arg(widthWritten)) +
            (background.isEmpty()
                 ? QString()
                 : QStringLiteral(" bgcolor=\"%1\"").arg(attributeText(background))) +
            QStringLiteral(">");
        for (QString row : body.split(QLatin1Char('\n'))) {
            row.replace(QLatin1String("\\|"), QLatin1String("&#124;"));
            row.replace(QLatin1String("|"), QLatin1String("</td><td>"));
            s += QStringLiteral("<tr><td>") + row + QStringLiteral("</td></tr>");
        }
        return s + QStringLiteral("</table>");
    }
    // The table is built only when the body starts with a row and a cell. Otherwise the cell codes
    // are removed and the body stays as plain text.
    static const QRegularExpression startsRight(
        QStringLiteral("^\\[tr(?:=([\\(\\)\\s%,#\\w]+))?\\]\\s*\\[td([=\\d,%]+)?\\]"));
    static const QRegularExpression startsHtml(QStringLiteral("^<tr[^>]*?>\\s*<td[^>]*?>"));
    if (!startsRight.match(body).hasMatch() && !startsHtml.match(body).hasMatch()) {
        static const QRegularExpression cellCodes(QStringLiteral(
            "\\[tr(?:=([\\(\\)\\s%,#\\w]+))?\\]|\\[td([=\\d,%]+)?\\]|\\[/td\\]|\\[/tr\\]"));
        QString stripped = body;
        return stripped.remove(cellCodes);
    }
    // A percentage above 98 becomes 98%. Pixels up to 560 stay, wider becomes 98%, and 0 or
    // unreadable gives no width: "600" gives "98%", "50%" stays.
    QString width = widthWritten;
    if (width.endsWith(QLatin1Char('%'))) {
        width = width.chopped(1).toInt() <= 98
                    ? QString::number(width.chopped(1).toInt()) + QLatin1Char('%')
                    : QStringLiteral("98%");
    } else {
        const int w = width.toInt();
        width = w ? (w <= 560 ? QString::number(w) + QStringLiteral("px") : QStringLiteral("98%"))
                  : QString();
    }
    // rowBackground "td" means a cell follows a cell, and only "</td>" is written before the new
    // <td>. Any other value starts a row, with the value as its background when not empty.
    const auto cell = [](const QString &rowBackground, int span, int rows, const QString &w) {
        QString s =
            rowBackground == QLatin1String("td")
                ? QStringLiteral("</td>")
                : QStringLiteral("<tr") +
                      (rowBackground.isEmpty() ? QString()
                                               : QStringLiteral(" style=\"background-color:%1\"")
                                                     .arg(attributeText(rowBackground))) +
                      QStringLiteral(">");
        s += QStringLiteral("<td");
        if (span > 1)
            s += QStringLiteral(" colspan=\"%1\"").arg(span);
        if (rows > 1)
            s += QStringLiteral(" rowspan=\"%1\"").arg(rows);
        if (!w.isEmpty())
            s += QStringLiteral(" width=\"%1\"").arg(w);
        return s + QStringLiteral(">");
    };
    static const QRegularExpression rowWidth(
        QStringLiteral("\\[tr(?:=([\\(\\)\\s%,#\\w]+))?\\]\\s*\\[td(?:=(\\d{1,4}%?))?\\]"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cellWidth(
        QStringLiteral("\\[/td\\]\\s*\\[td(?:=(\\d{1,4}%?))?\\]"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rowSpans(
        QStringLiteral("\\[tr(?:=([\\(\\)\\s%,#\\w]+))?\\]\\s*\\[td(?:=(\\d{1,2}),(\\d{1,2})(?:,("
                       "\\d{1,4}%?))?)?\\]"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cellSpans(
        QStringLiteral("\\[/td\\]\\s*\\[td(?:=(\\d{1,2}),(\\d{1,2})(?:,(\\d{1,4}%?))?)?\\]"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rowEnd(QStringLiteral("\\[/td\\]\\s*\\[/tr\\]\\s*"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString s = body;
    // Width-only cells are replaced first; "[td=2,1]" does not fit their pattern and is left for
    // the span passes.
    s = replaceEach(s, rowWidth, [&](const QRegularExpressionMatch &m) {
        return cell(m.captured(1), 0, 0, m.captured(2));
    });
    s = replaceEach(s, cellWidth, [&](const QRegularExpressionMatch &m) {
        return cell(QStringLiteral("td"), 0, 0, m.captured(1));
    });
    s = replaceEach(s, rowSpans, [&](const QRegularExpressionMatch &m) {
        return cell(m.captured(1), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4));
    });
    s = replaceEach(s, cellSpans, [&](const QRegularExpressionMatch &m) {
        return cell(QStringLiteral("td"), m.captured(1).toInt(), m.captured(2).toInt(),
                    m.captured(3));
    });
    // Cell codes in none of these shapes stay as text inside the table.
    s.replace(rowEnd, QStringLiteral("</td></tr>"));
    return QStringLiteral("<table cellspacing=\"0\" class=\"t_table\"") +
           (width.isEmpty() ? QString() : QStringLiteral(" style=\"width:%1\"").arg(width)) +
           (background.isEmpty()
                ? QString()
                : QStringLiteral(" bgcolor=\"%1\"").arg(attributeText(background))) +
           QStringLiteral(">") + s + QStringLiteral("</table>");
}

// An address with "file:", or a drive letter such as "C:", is shown as text.
QString Renderer::picture(int width, int height, const QString &written)
{
    if (written.contains(QLatin1String("file:")) ||
        (written.size() > 1 && written[1] == QLatin1Char(':')))
        return written;
    const QString address = loadableAddress(written);
    if (address.isEmpty())
        return written; // shown as text, never loaded
    // A wider picture is scaled down keeping its ratio: one twice ForumPictureWidth wide keeps
    // half its height. The product is computed in 64 bits so it cannot overflow.
    if (width > ForumPictureWidth) {
        height = int(qint64(ForumPictureWidth) * height / width);
        width = ForumPictureWidth;
    }
    QString img = QStringLiteral("<img");
    // The preview page's style caps only zoom pictures that have no width attribute.
    if (m_use == ForumCodeUse::Preview)
        img += QStringLiteral(" class=\"zoom\"");
    if (width > 0)
        img += QStringLiteral(" width=\"%1\"").arg(width);
    if (height > 0)
        img += QStringLiteral(" height=\"%1\"").arg(height);
    return img + QStringLiteral(" src=\"%1\" border=\"0\" alt=\"\" />").arg(attributeText(address));
}

// The height is always 66 pixels; the width is given by the caller.
QString Renderer::audio(const QString &written, int width)
{
    // The forum's player takes only addresses of the web.
    const QString address = written.trimmed();
    const QString lowerA = address.toLower();
    if (!lowerA.startsWith(QLatin1String("http://")) &&
        !lowerA.startsWith(QLatin1String("https://")) &&
        !lowerA.startsWith(QLatin1String("ftp://")))
        return written;
    return QStringLiteral("<audio controls=\"controls\" preload=\"none\" src=\"%1\" "
                          "style=\"width:%2px;height:66px\"></audio>")
        .arg(attributeText(address))
        .arg(width);
}

// parameters is "type,width,height" with an optional fourth part; width is capped at 800 and
// height at 600. Any other count of parts renders nothing at all.
QString Renderer::media(const QString &parameters, const QString &written)
{
    const QStringList p = parameters.split(QLatin1Char(','));
    const int width = qMin(p.value(1).toInt(), 800);
    const int height = qMin(p.value(2).toInt(), 600);
    if (p.size() != 3 && p.size() != 4)
        return QString(); // the forum shows nothing for these
    const QString type = p[0].toLower();
    const QString address = loadableAddress(written);
    if (address.isEmpty())
        return written;
    // An audio type gives the audio player, 400 pixels wide when no width was given.
    if (isAudioExtension(type.toLatin1()))
        return audio(written, width > 0 ? width : 400);
    if (type == QLatin1String("swf"))
        return flash(address);
    if (isVideoExtension(type.toLatin1()))
        return QStringLiteral("<video controls=\"controls\" preload=\"none\" width=\"%1\" "
                              "height=\"%2\" src=\"%3\"></video>")
            .arg(width)
            .arg(height)
            .arg(attributeText(address));
    // An unknown type keeps only a link.
    return QStringLiteral("<a href=\"%1\" target=\"_blank\">%1</a>").arg(attributeText(address));
}

QString Renderer::flash(const QString &written)
{
    const QString address = loadableAddress(written);
    if (m_use == ForumCodeUse::Preview || address.isEmpty())
        return QString(); // the forum's Flash player: nothing any browser shows
    return QStringLiteral("<a href=\"%1\" target=\"_blank\">%1</a>").arg(attributeText(address));
}

// Each pass runs only when the lower-case copy of the input contains its closing code. That copy
// is taken before escaping and used only for these tests.
QString Renderer::render(const QString &code)
{
    QString message = code;
    message.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    message.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The forum reads codes only in a post with "[/" or "[hr]" past its first character.
    const bool codesOn =
        message.indexOf(QLatin1String("[/")) > 0 || message.indexOf(QLatin1String("[hr]")) > 0;
    const QString lowerCase = message.toLower();

    QStringList codeBlocks;
    if (codesOn && lowerCase.contains(QLatin1String("[/code]"))) {
        // A code block's body is escaped on its own; each line end starts a new <li> item.
        static const QRegularExpression block = pattern("\\s?\\[code\\](.+?)\\[/code\\]\\s?");
        message = replaceEach(message, block, [&](const QRegularExpressionMatch &m) {
            QString body = m.captured(1).toHtmlEscaped();
            body.replace(QLatin1Char('\n'), QLatin1String("<li>"));
            codeBlocks << QStringLiteral("<div class=\"blockcode\"><div><ol><li>") + body +
                              QStringLiteral("</ol></div></div>");
            // The placeholder is put back before tabs are replaced below. Otherwise its tabs would
            // be changed and it would never be found.
            return QStringLiteral("[\tDISCUZ_CODE_%1\t]").arg(codeBlocks.size() - 1);
        });
    }

    // Everything outside code blocks is escaped before any code is read, so the patterns see
    // "&amp;", "&lt;" and "&quot;".
    message = escapePost(message);

    if (codesOn) {
        // Group 1 is "=address" with its '=', group 2 the scheme part, group 5 the text. The
        // address excludes brackets, quotes and line ends.
        if (lowerCase.contains(QLatin1String("[/url]"))) {
            static const QRegularExpression url =
                pattern("\\[url(=((https?|ftp|gopher|news|telnet|rtsp|mms|callto|bctp|thunder|qqdl|"
                        "synacast)"
                        "://|www\\.|mailto:)?([^\\r\\n\\[\"']+?))?\\](.+?)\\[/url\\]");
            message = replaceEach(message, url, [&](const QRegularExpressionMatch &m) {
                return link(m.captured(1), m.captured(5), !m.captured(2).isEmpty());
            });
        }
        if (lowerCase.contains(QLatin1String("[/email]"))) {
            static const QRegularExpression email =
                pattern("\\[email(=([a-z0-9\\-_.+]+)@([a-z0-9\\-_]+[.][a-z0-9\\-_.]+))?\\](.+?)\\[/"
                        "email\\]");
            static const QRegularExpression inText(
                QStringLiteral("\\s*([a-z0-9\\-_.+]+)@([a-z0-9\\-_]+[.][a-z0-9\\-_.]+)\\s*"),
                QRegularExpression::CaseInsensitiveOption);
            message = replaceEach(message, email, [&](const QRegularExpressionMatch &m) {
                if (m.captured(1).isEmpty()) {
                    const QRegularExpressionMatch t = inText.match(m.captured(4));
                    if (!t.hasMatch())
                        return m.captured(0);
                    const QString address = t.captured(0).trimmed();
                    return QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(address);
                }
                return QStringLiteral("<a href=\"mailto:%1\">%2</a>")
                    .arg(m.captured(1).mid(1), m.captured(4));
            });
        }
        if (lowerCase.contains(QLatin1String("[table")) &&
            lowerCase.contains(QLatin1String("[/table]"))) {
            static const QRegularExpression tables = pattern(
                "\\[table(?:=(\\d{1,4}%?)(?:,([\\(\\)%,#\\w ]+))?)?\\]\\s*(.+?)\\s*\\[/table\\]");
            // Repeated until a pass changes nothing, at most five times, so a table revealed by an
            // earlier pass is rendered too.
            for (int nest = 0; nest < 5; ++nest) {
                const QString before = message;
                message = replaceEach(message, tables, [&](const QRegularExpressionMatch &m) {
                    return table(m.captured(1), m.captured(2), m.captured(3));
                });
                if (message == before)
                    break;
            }
        }

        // Colours take only '#' and word characters or rgb() forms; sizes take a one- or two-digit
        // number, or px and pt with up to two decimals.
        static const struct
        {
            QRegularExpression from;
            const char *to;
        } openings[] = {
            {pattern("\\[color=([#\\w]+?)\\]"), "<font color=\"\\1\">"},
            {pattern("\\[color=((rgb|rgba)\\([\\d\\s,]+?\\))\\]"), "<font style=\"color:\\1\">"},
            {pattern("\\[backcolor=([#\\w]+?)\\]"), "<font style=\"background-color:\\1\">"},
            {pattern("\\[backcolor=((rgb|rgba)\\([\\d\\s,]+?\\))\\]"),
             "<font style=\"background-color:\\1\">"},
            {pattern("\\[size=(\\d{1,2}?)\\]"), "<font size=\"\\1\">"},
            {pattern("\\[size=(\\d{1,2}(\\.\\d{1,2}+)?(px|pt)+?)\\]"),
             "<font style=\"font-size:\\1\">"},
            {pattern("\\[font=([^\\[\\<]+?)\\]"), "<font face=\"\\1\">"},
            {pattern("\\[align=(left|center|right)\\]"), "<div align=\"\\1\">"},
            {pattern("\\[p=(\\d{1,2}|null), (\\d{1,2}|null), (left|center|right)\\]"),
             "<p style=\"line-height:\\1px;text-indent:\\2em;text-align:\\3\">"},
            {pattern("\\[float=left\\]"), "<span style=\"float:left;margin-right:5px\">"},
            {pattern("\\[float=right\\]"), "<span style=\"float:right;margin-left:5px\">"},
        };
        for (const auto &o : openings)
            message.replace(o.from, QString::fromUtf8(o.to));
        // Closing codes are replaced whether or not their opening code was taken.
        static const char *const plain[][2] = {
            {"[/color]", "</font>"},
            {"[/backcolor]", "</font>"},
            {"[/size]", "</font>"},
            {"[/font]", "</font>"},
            {"[/align]", "</div>"},
            {"[b]", "<strong>"},
            {"[/b]", "</strong>"},
            {"[s]", "<strike>"},
            {"[/s]", "</strike>"},
            {"[hr]", "<hr class=\"l\" />"},
            {"[/p]", "</p>"},
            {"[i=s]", "<i class=\"pstatus\">"},
            {"[i]", "<i>"},
            {"[/i]", "</i>"},
            {"[u]", "<u>"},
            {"[/u]", "</u>"},
            {"[list]", "<ul>"},
            {"[list=1]", "<ul type=\"1\" class=\"litype_1\">"},
            {"[list=a]", "<ul type=\"a\" class=\"litype_2\">"},
            {"[list=A]", "<ul type=\"A\" class=\"litype_3\">"},
            {"\n[*]", "<li>"}, // the browser sends the line end as CR LF
            {"[*]", "<li>"},
            {"[/list]", "</ul>"},
            {"[indent]", "<blockquote>"},
            {"[/indent]", "</blockquote>"},
            {"[/float]", "</span>"},
        };
        for (const auto &p : plain)
            message.replace(QLatin1String(p[0]), QLatin1String(p[1]));

        // Line ends directly inside the quote are left out of it.
        if (lowerCase.contains(QLatin1String("[/quote]"))) {
            static const QRegularExpression quote =
                pattern("\\s?\\[quote\\][\\n\\r]*(.+?)[\\n\\r]*\\[/quote\\]\\s?");
            message.replace(
                quote, QStringLiteral("<div class=\"quote\"><blockquote>\\1</blockquote></div>"));
        }
        // The address may not hold '[', '<' or a line end; blanks around it are dropped.
        if (lowerCase.contains(QLatin1String("[/media]"))) {
            static const QRegularExpression mediaCode =
                pattern("\\[media=([\\w,]+)\\]\\s*([^\\[\\<\\r\\n]+?)\\s*\\[/media\\]");
            message = replaceEach(message, mediaCode, [&](const QRegularExpressionMatch &m) {
                return media(m.captured(1), m.captured(2));
            });
        }
        // [audio] and [audio=1] give the same 400-pixel player.
        if (lowerCase.contains(QLatin1String("[/audio]"))) {
            static const QRegularExpression audioCode =
                pattern("\\[audio(=1)*\\]\\s*([^\\[\\<\\r\\n]+?)\\s*\\[/audio\\]");
            message = replaceEach(message, audioCode, [&](const QRegularExpressionMatch &m) {
                return audio(m.captured(2), 400);
            });
        }
        if (lowerCase.contains(QLatin1String("[/flash]"))) {
            static const QRegularExpression flashCode =
                pattern("\\[flash(=(\\d+),(\\d+))?\\]\\s*([^\\[\\<\\r\\n]+?)\\s*\\[/flash\\]");
            message = replaceEach(message, flashCode, [&](const QRegularExpressionMatch &m) {
                return flash(m.captured(4));
            });
        }
        // Sized pictures take 'x', '|' or ',' between width and height. Plain ones go first, and
        // their output holds no "[img" for the second pass to match.
        if (lowerCase.contains(QLatin1String("[/img]"))) {
            static const QRegularExpression plainPicture =
                pattern("\\[img\\]\\s*([^\\[\\<\\r\\n]+?)\\s*\\[/img\\]");
            static const QRegularExpression sizedPicture = pattern(
                "\\[img=(\\d{1,4})[x|\\,](\\d{1,4})\\]\\s*([^\\[\\<\\r\\n]+?)\\s*\\[/img\\]");
            message = replaceEach(message, plainPicture, [&](const QRegularExpressionMatch &m) {
                return picture(0, 0, m.captured(1));
            });
            message = replaceEach(message, sizedPicture, [&](const QRegularExpressionMatch &m) {
                return picture(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3));
            });
        }
    }

    for (int i = 0; i < codeBlocks.size(); ++i)
        message.replace(QStringLiteral("[\tDISCUZ_CODE_%1\t]").arg(i), codeBlocks[i]);

    // Tabs become four non-breaking pairs. Runs of three spaces are replaced before pairs, so "
    // " keeps one breakable space. Single spaces stay.
    message.replace(QLatin1Char('\t'), QLatin1String("&nbsp; &nbsp; &nbsp; &nbsp; "));
    message.replace(QLatin1String("   "), QLatin1String("&nbsp; &nbsp;"));
    message.replace(QLatin1String("  "), QLatin1String("&nbsp;&nbsp;"));
    // Every line end becomes a <br /> and keeps its line end.
    message.replace(QLatin1Char('\n'), QLatin1String("<br />\n"));
    return message;
}

} // namespace

// A new Converter per call, so no state carries over between conversions.
ForumCodeConversion convertToForumCode(const QByteArray &html)
{
    return Converter(html).run();
}

// UTF-8 in and UTF-8 out.
QByteArray renderForumCode(const QByteArray &code, ForumCodeUse use)
{
    return Renderer(use).render(QString::fromUtf8(code)).toUtf8();
}

platform::Result<QByteArray> forumCodePreviewPage(const QByteArray &code)
{
    // The head declares gb2312, and the whole page, style included, goes through
    // platform::toEightBit. The .t_f wrapper and the zoom rule are what the rendered post's
    // classes refer to.
    static const QByteArray head = QByteArrayLiteral(
        "<!DOCTYPE html>\n<html><head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=gb2312\">\n"
        "<meta name=\"viewport\" content=\"width=device-width\">\n"
        "<style>\n"
        "body{margin:8px;background:#fff;color:#444;font:14px/1.6 \"Microsoft YaHei\",\"Noto Sans "
        "CJK SC\",Tahoma,sans-serif}\n"
        ".t_f{max-width:760px;word-wrap:break-word;overflow:hidden}\n"
        ".t_f img.zoom:not([width]){max-width:600px}\n"
        ".t_f a{color:#369;text-decoration:none}\n"
        ".t_f a:hover{text-decoration:underline}\n"
        ".t_table{border-collapse:collapse;empty-cells:show;border:1px solid #c2d5e3}\n"
        ".t_table td{padding:4px;border:1px solid #c2d5e3;overflow:hidden}\n"
        ".t_f ul{margin:0 0 0 2em;padding:0}\n"
        ".t_f ul li{list-style-type:disc}\n"
        ".t_f ul.litype_1 li{list-style-type:decimal}\n"
        ".t_f ul.litype_2 li{list-style-type:lower-alpha}\n"
        ".t_f ul.litype_3 li{list-style-type:upper-alpha}\n"
        ".t_f hr.l{height:1px;border:none;background:#c2d5e3}\n"
        ".t_f blockquote{margin:0 0 0 2em}\n"
        ".quote{margin:10px 0;padding:5px 10px;background:#f9f9f9;border-left:3px solid #c2d5e3}\n"
        ".quote blockquote{margin:0}\n"
        ".blockcode{margin:10px 0;padding:5px;background:#f7f7f7;border:1px solid #ccc;"
        "font-family:monospace}\n"
        "</style></head>\n<body><div class=\"t_f\">");
    return platform::toEightBit(QString::fromUtf8(
        head + renderForumCode(code, ForumCodeUse::Preview) + "</div></body></html>\n"));
}
