#include "check/ForumFilter.h"

#include "check/LineIndex.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The text as the forum's PHP sees it: one character per byte (its patterns work on bytes),
// every line break a line feed (the browser sends CR LF, which "." never crosses).
QString byteView(const QByteArray &text)
{
    QString view = QString::fromLatin1(text);
    for (QChar &c : view)
        if (c == QLatin1Char('\r'))
            c = QLatin1Char('\n');
    return view;
}

// A part the forum has already taken out or swapped for its own markup: later rules do not
// see it.
void blank(QString &view, qsizetype start, qsizetype end)
{
    for (qsizetype i = start; i < end; ++i)
        view[i] = QChar(1);
}

struct Rule
{
    const char *pattern;
    bool dotAll; // PHP's "s"
    bool caseless;
    FindingKind kind;
};

// discuzcode()'s forum codes, in its order, with its patterns.
const Rule CodeRules[] = {
    {R"(\[url(=((https?|ftp|gopher|news|telnet|rtsp|mms|callto|bctp|thunder|qqdl|synacast){1}:\/\/|www\.|mailto:|tel:|magnet:)?([^\r\n\[\"']+?))?\](.+?)\[\/url\])",
     true, true, FindingKind::ForumCodeConverted},
    {R"(\[email(=([A-Za-z0-9\-_.+]+)@([A-Za-z0-9\-_]+[.][A-Za-z0-9\-_.]+))?\](.+?)\[\/email\])",
     true, true, FindingKind::ForumCodeConverted},
    {R"(\[table(?:=(\d{1,4}%?)(?:,([\(\)%,#\w ]+))?)?\]\s*(.+?)\s*\[\/table\])", true, true,
     FindingKind::ForumCodeConverted},
    {R"(\[color=([#\w]+?)\]|\[color=((rgb|rgba)\([\d\s\.,]+?\))\]|\[backcolor=([#\w]+?)\]|\[backcolor=((rgb|rgba)\([\d\s\.,]+?\))\]|\[size=(\d{1,2}?)\]|\[size=(\d{1,2}(\.\d{1,5})?(px|pt)+?)\]|\[size=(\d+(\.\d+)?(px|pt)+?)\]|\[font=([^\[\<]+?)\]|\[align=(left|center|right)\]|\[p=(\d{1,2}|null), (\d{1,2}|null), (left|center|right)\]|\[float=left\]|\[float=right\])",
     false, true, FindingKind::ForumCodeConverted},
    // Replaced as plain strings, so in this case only.
    {R"(\[(\/color|\/backcolor|\/size|\/font|\/align|b|\/b|s|\/s|hr|\/p|i=s|i|\/i|u|\/u|list|list=1|list=a|list=A|\*|\/list|indent|\/indent|\/float)\])",
     false, false, FindingKind::ForumCodeConverted},
    {R"(\s?\[postbg\]\s*([^\[\<\r\n;'\"\?\(\)]+?)\s*\[\/postbg\]\s?)", true, true,
     FindingKind::ForumCodeRemoved},
    {R"(\s?\[quote\][\n\r]*(.+?)[\n\r]*\[\/quote\]\s?)", true, true,
     FindingKind::ForumCodeConverted},
    {R"(\s*\[free\][\n\r]*(.+?)[\n\r]*\[\/free\]\s*)", true, true, FindingKind::ForumCodeConverted},
    {R"(\[media=([\w%,]+)\]\s*([^\[\<\r\n]+?)\s*\[\/media\])", true, true,
     FindingKind::ForumCodeConverted},
    {R"(\[audio(=1)*\]\s*([^\[\<\r\n]+?)\s*\[\/audio\])", true, true,
     FindingKind::ForumCodeConverted},
    {R"(\[flash(=(\d+),(\d+))?\]\s*([^\[\<\r\n]+?)\s*\[\/flash\])", true, true,
     FindingKind::ForumCodeConverted},
    {R"(\[hide[=]?(d\d+)?[,]?(\d+)?\]\s*(.*?)\s*\[\/hide\])", true, true,
     FindingKind::ForumCodeConverted},
    {R"(\[swf\]\s*([^\[\<\r\n]+?)\s*\[\/swf\])", true, true, FindingKind::ForumCodeConverted},
    {R"(\[img\]\s*([^\[\<\r\n]+?)\s*\[\/img\]|\[img=(\d{1,4})[x|\,](\d{1,4})\]\s*([^\[\<\r\n]+?)\s*\[\/img\])",
     true, true, FindingKind::ForumCodeConverted},
};

// The smilies of a new Discuz! X installation (its common_smiley table), longest first, as
// its smiley cache orders them; matched case-sensitively anywhere, inside tags too.
const char *const Smilies[] = {
    ":loveliness:", ":handshake", ":victory:", ":shutup:", ":sleepy:", ":curse:",
    ":dizzy:",      ":funk:",     ":time:",    ":kiss:",   ":call:",   ":lol",
    ":hug:",        ":'(",        ":)",        ":(",       ":D",       ":@",
    ":o",           ":P",         ":$",        ";P",       ":L",       ":Q",
};

// "{:2_25:}" to "{:2_40:}" and "{:3_41:}" to "{:3_64:}", the installation's other two sets.
QList<QByteArray> smileyCodes()
{
    QList<QByteArray> codes;
    for (int id = 25; id <= 64; ++id)
        codes << "{:" + QByteArray::number(id <= 40 ? 2 : 3) + '_' + QByteArray::number(id) + ":}";
    for (const char *code : Smilies)
        codes << code;
    return codes;
}

// checkbbcodes(): forum codes are parsed only in a post with "[/" or "[hr]", each looked
// for with strpos(), which calls a find at the very start no find.
bool parsesForumCodes(const QByteArray &text)
{
    return text.indexOf("[/") > 0 || text.indexOf("[hr]") > 0;
}

// What to call a forum code in a message: its opening bracket, as written.
QString codeName(const QByteArray &text, qsizetype start, qsizetype end)
{
    const qsizetype close = text.indexOf(']', start);
    const qsizetype stop = close >= 0 && close < end ? close + 1 : end;
    return QString::fromUtf8(text.mid(start, std::min<qsizetype>(stop - start, 40)));
}

class DiscuzFilter
{
public:
    explicit DiscuzFilter(const QByteArray &text) : m_text(text), m_view(byteView(text)) {}

    std::vector<Finding> run()
    {
        const bool codes = parsesForumCodes(m_text);
        // [code] goes first: its contents are shown as text, so nothing in them is touched.
        if (codes)
            apply(R"(\s?\[code\](.+?)\[\/code\]\s?)", true, true, [this](qsizetype s, qsizetype e) {
                add(s, e, FindingKind::ForumCodeConverted,
                    QStringLiteral("论坛会把 [code] 里的内容当作代码原样显示：其中的 HTML "
                                   "不再起作用。"));
            });
        apply(R"(<script[^\>]*?>(.*?)<\/script>)", false, true, [this](qsizetype s, qsizetype e) {
            add(s, e, FindingKind::ForumScriptRemoved,
                QStringLiteral("论坛会删掉这段脚本：Discuz! 删去写在一行之内的 "
                               "<script>…</script>。"));
        });
        checkSmilies();
        if (codes)
            for (const Rule &rule : CodeRules)
                apply(rule.pattern, rule.dotAll, rule.caseless,
                      [this, &rule](qsizetype s, qsizetype e) {
                          const QString name = codeName(m_text, s, e);
                          add(s, e, rule.kind,
                              rule.kind == FindingKind::ForumCodeRemoved
                                  ? QStringLiteral("论坛会删掉 %1：Discuz! 把它当作帖子背景的"
                                                   "设置，不显示出来。")
                                        .arg(name)
                                  : QStringLiteral("论坛会把 %1 换成它自己的 HTML：Discuz! "
                                                   "在 HTML 帖子里照样解析论坛代码。")
                                        .arg(name));
                      });
        // The ed2k links are turned into links even where forum codes are not parsed.
        apply(R"(ed2k:\/\/([^\/\s'\"]+)\/)", false, false, [this](qsizetype s, qsizetype e) {
            add(s, e, FindingKind::ForumCodeConverted,
                QStringLiteral("论坛会把 %1 换成它自己的链接：Discuz! 解析 ed2k 地址。")
                    .arg(QString::fromUtf8(m_text.mid(s, e - s))));
        });
        return std::move(m_findings);
    }

private:
    template <typename Report>
    void apply(const char *pattern, bool dotAll, bool caseless, Report report)
    {
        QRegularExpression::PatternOptions options;
        if (dotAll)
            options |= QRegularExpression::DotMatchesEverythingOption;
        if (caseless)
            options |= QRegularExpression::CaseInsensitiveOption;
        const QRegularExpression re(QString::fromLatin1(pattern), options);
        std::vector<std::pair<qsizetype, qsizetype>> found;
        for (QRegularExpressionMatchIterator it = re.globalMatch(m_view); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            found.emplace_back(m.capturedStart(), m.capturedEnd());
        }
        for (auto [start, end] : found) {
            // The blanks a pattern takes around a code are not part of it.
            while (start < end && m_view[start].isSpace())
                ++start;
            while (end > start && m_view[end - 1].isSpace())
                --end;
            if (start < end)
                report(start, end);
            blank(m_view, start, end);
        }
    }

    void checkSmilies()
    {
        static const QList<QByteArray> codes = smileyCodes();
        for (const QByteArray &code : codes) {
            const QString view = QString::fromLatin1(code);
            for (qsizetype at = m_view.indexOf(view); at >= 0;
                 at = m_view.indexOf(view, at + code.size())) {
                add(at, at + code.size(), FindingKind::ForumSmileyConverted,
                    QStringLiteral("论坛会把 %1 换成表情图片：Discuz! 的表情代码在 HTML "
                                   "里也生效，标记和属性里也一样；不要表情，发帖时勾选“禁用表情”。")
                        .arg(QString::fromLatin1(code)));
                blank(m_view, at, at + code.size());
            }
        }
    }

    void add(qsizetype start, qsizetype end, FindingKind kind, const QString &message)
    {
        m_findings.push_back({0, start, end, kind, message});
    }

    const QByteArray &m_text;
    QString m_view;
    std::vector<Finding> m_findings;
};

} // namespace

std::vector<Finding> checkForumFilter(const QByteArray &editorText, ForumSoftware software)
{
    std::vector<Finding> findings;
    switch (software) {
    case ForumSoftware::DiscuzX:
        findings = DiscuzFilter(editorText).run();
        break;
    }
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding &a, const Finding &b) { return a.start < b.start; });
    const LineIndex lines(editorText);
    for (Finding &f : findings)
        f.line = lines.lineOf(f.start) + 1;
    return findings;
}
