#include "check/StructureCheck.h"

#include "document/Page.h"

#include <tidy/tidy.h>

#include <QSet>

#include <climits>

namespace {

// One diagnostic as libtidy reported it: its message code, its place in the page and the
// arguments of its message (tag and attribute names).
struct Diagnostic
{
    uint code = 0;
    int line = 0;
    int column = 0;
    QList<QByteArray> arguments;
};

// The diagnostics that Structure::diagnostic turns into findings.
bool isWanted(uint code)
{
    switch (code) {
    case MISSING_ENDTAG_FOR:
    case MISSING_ENDTAG_BEFORE:
    case COERCE_TO_ENDTAG:
    case NON_MATCHING_ENDTAG:
    case DISCARDING_UNEXPECTED:
    case UNEXPECTED_ENDTAG:
    case UNEXPECTED_ENDTAG_IN:
    case UNEXPECTED_ENDTAG_ERR:
    case UNKNOWN_ELEMENT:
    case UNKNOWN_ELEMENT_LOOKS_CUSTOM:
    case REPEATED_ATTRIBUTE:
    case JOINING_ATTRIBUTE:
    case MISSING_QUOTEMARK:
    case UNEXPECTED_QUOTEMARK:
    case SUSPECTED_MISSING_QUOTE:
    case UNEXPECTED_END_OF_FILE_ATTR:
    case UNEXPECTED_GT:
    case UNEXPECTED_EQUALSIGN:
        return true;
    default:
        return false;
    }
}

Bool TIDY_CALL collectDiagnostic(TidyMessage message)
{
    if (!isWanted(tidyGetMessageCode(message)))
        return no;
    auto *into = static_cast<std::vector<Diagnostic> *>(tidyGetAppData(tidyGetMessageDoc(message)));
    Diagnostic d;
    d.code = tidyGetMessageCode(message);
    d.line = tidyGetMessageLine(message);
    d.column = tidyGetMessageColumn(message);
    for (TidyIterator it = tidyGetMessageArguments(message); it;) {
        TidyMessageArgument argument = tidyGetNextMessageArgument(message, &it);
        if (tidyGetArgType(message, &argument) == tidyFormatType_STRING)
            if (ctmbstr value = tidyGetArgValueString(message, &argument))
                d.arguments << QByteArray(value);
    }
    into->push_back(std::move(d));
    return no; // nothing printed
}

// Elements that never hold others, or whose end tag may be left out: they do not nest.
bool nestsWithoutEndTag(const QByteArray &name)
{
    static const QSet<QByteArray> names{
        "area",    "base",   "br",     "col",      "embed", "hr",    "img",      "input",
        "link",    "meta",   "param",  "source",   "track", "wbr",   "basefont", "bgsound",
        "frame",   "keygen", "image",  "p",        "li",    "dt",    "dd",       "tr",
        "td",      "th",     "option", "optgroup", "thead", "tbody", "tfoot",    "colgroup",
        "caption", "rb",     "rt",     "rp",       "rtc",   "html",  "head",     "body"};
    return names.contains(name);
}

// The first tag at which elements left open nest deeper than libtidy can take, or -1.
int tooDeepAt(const std::vector<ScannedTag> &tags)
{
    QHash<QByteArray, int> open;
    int depth = 0;
    for (size_t i = 0; i < tags.size(); ++i) {
        const ScannedTag &t = tags[i];
        if (t.selfClosing || nestsWithoutEndTag(t.name))
            continue;
        if (!t.isEnd) {
            ++open[t.name];
            if (++depth > MaxNestingForTidy)
                return int(i);
        } else if (auto it = open.find(t.name); it != open.end() && *it > 0) {
            --*it;
            --depth;
        }
    }
    return -1;
}

class Mapper
{
public:
    Mapper(const QByteArray &fragment, const std::vector<ScannedTag> &tags, const LineIndex &lines,
           int headerLines)
        : m_fragment(fragment), m_tags(tags), m_lines(lines), m_headerLines(headerLines)
    {
    }

    // A page place (libtidy's 1-based line, and column counted in characters) as a byte
    // position in the fragment; -1 when it lies in the page's header or footer.
    qsizetype position(int pageLine, int column) const
    {
        const int line = pageLine - 1 - m_headerLines;
        if (line < 0 || line >= m_lines.lineCount() || column < 1)
            return -1;
        qsizetype p = m_lines.lineStart(line);
        const qsizetype end = m_lines.lineEnd(line);
        // Characters, not bytes: skip UTF-8 continuation bytes. libtidy counts a tab as one
        // column with keep-tabs on.
        for (int c = 1; c < column && p < end; ++c) {
            ++p;
            while (p < end && (uchar(m_fragment[p]) & 0xC0) == 0x80)
                ++p;
        }
        return p;
    }
    const ScannedTag *tagAt(qsizetype position) const
    {
        const int i = tagStartingAt(m_tags, position);
        return i < 0 ? nullptr : &m_tags[size_t(i)];
    }
    // What a finding at `position` underlines: the tag starting there, else up to the next
    // '>' or the line's end.
    std::pair<qsizetype, qsizetype> rangeAt(qsizetype position) const
    {
        if (const ScannedTag *t = tagAt(position))
            // A tag that never ends is underlined to the end of its line.
            return {t->start, t->unterminated ? std::max(m_lines.lineEnd(m_lines.lineOf(t->start)),
                                                         t->start + 1)
                                              : t->end};
        const qsizetype lineEnd = m_lines.lineEnd(m_lines.lineOf(position));
        const qsizetype gt = m_fragment.indexOf('>', position);
        const qsizetype end = gt >= 0 && gt < lineEnd ? gt + 1 : lineEnd;
        return {position, std::max(end, position + 1)};
    }

private:
    const QByteArray &m_fragment;
    const std::vector<ScannedTag> &m_tags;
    const LineIndex &m_lines;
    int m_headerLines;
};

QString label(const QByteArray &name, bool end = false)
{
    return QStringLiteral("<%1%2>").arg(end ? QStringLiteral("/") : QString(),
                                        QString::fromUtf8(name));
}

// A tag name from an argument such as "<img>", "</b>" or "b".
QByteArray bareName(QByteArray argument)
{
    if (argument.startsWith('<'))
        argument.remove(0, 1);
    if (argument.startsWith('/'))
        argument.remove(0, 1);
    if (argument.endsWith('>'))
        argument.chop(1);
    return argument.toLower();
}

// Attribute names browsers know that libtidy 5.6's dictionary lacks (newer HTML, and the
// marquee's own), the families HTML leaves open, and the DIV template's marker attribute.
bool isAllowedUnknown(const QByteArray &name)
{
    static const QSet<QByteArray> known{"allow",
                                        "autocapitalize",
                                        "capture",
                                        "controlslist",
                                        "decoding",
                                        "disablepictureinpicture",
                                        "disableremoteplayback",
                                        "enterkeyhint",
                                        "fetchpriority",
                                        "inert",
                                        "inputmode",
                                        "loading",
                                        "minlength",
                                        "muted",
                                        "nomodule",
                                        "nonce",
                                        "ping",
                                        "playsinline",
                                        "popover",
                                        "popovertarget",
                                        "popovertargetaction",
                                        "referrerpolicy",
                                        "slot",
                                        "behavior",
                                        "direction",
                                        "scrollamount",
                                        "scrolldelay",
                                        "truespeed",
                                        "twffan"};
    return known.contains(name) || name.startsWith("data-") || name.startsWith("aria-") ||
           name.startsWith("on") || name.contains(':');
}

// HTML elements libtidy 5.6 does not know.
bool isElementTidyLacks(const QByteArray &name)
{
    return name == "slot" || name == "search" || name == "data";
}

// Elements that have no end tag: browsers drop a stray one without effect. "</br>" is not
// among them, since browsers read it as a line break.
bool isVoidElement(const QByteArray &name)
{
    static const QSet<QByteArray> names{"area",   "base",   "col",    "embed",    "hr",
                                        "img",    "input",  "link",   "meta",     "param",
                                        "source", "track",  "wbr",    "basefont", "bgsound",
                                        "frame",  "keygen", "spacer", "image"};
    return names.contains(name);
}

class Structure
{
public:
    Structure(const QByteArray &fragment, const std::vector<ScannedTag> &tags, const Mapper &map)
        : m_fragment(fragment), m_tags(tags), m_map(map)
    {
    }

    void diagnostic(const Diagnostic &d);
    void unknownAttributes(TidyDoc doc);
    std::vector<Finding> findings;
    QSet<QByteArray> unknownTags;

private:
    void add(std::pair<qsizetype, qsizetype> range, FindingKind kind, const QString &message)
    {
        findings.push_back({0, range.first, range.second, kind, message});
    }
    void unknownAttribute(const ScannedTag &tag, const QByteArray &name);

    const QByteArray &m_fragment;
    const std::vector<ScannedTag> &m_tags;
    const Mapper &m_map;
};

void Structure::diagnostic(const Diagnostic &d)
{
    const QByteArray first = d.arguments.value(0);
    qsizetype at = m_map.position(d.line, d.column);
    if (d.code == SUSPECTED_MISSING_QUOTE || d.code == UNEXPECTED_END_OF_FILE_ATTR) {
        // Reported where the page ends; the quote that never closes is in the fragment.
        for (const ScannedTag &t : m_tags)
            for (const ScannedAttribute &a : t.attributes)
                if (a.unterminated) {
                    add({t.start, a.valueStart}, FindingKind::BrokenAttributeValue,
                        QStringLiteral(
                            "%1 的属性值引号没有配对：从这里到帖子末尾都被当成了属性值。")
                            .arg(label(t.name)));
                    return;
                }
        if (at < 0)
            return;
    }
    if (at < 0)
        return; // about the page's own header or footer
    const ScannedTag *tag = m_map.tagAt(at);
    const QString tagLabel = tag ? label(tag->name, tag->isEnd) : label(bareName(first));
    const auto range = m_map.rangeAt(at);

    switch (d.code) {
    case MISSING_ENDTAG_FOR:
        add(range, FindingKind::UnclosedTag,
            QStringLiteral("%1 没有关闭：缺少 %2，后面的内容都会受它影响。")
                .arg(label(bareName(first)), label(bareName(first), true)));
        break;
    case MISSING_ENDTAG_BEFORE: {
        const QByteArray before = d.arguments.value(1).toLower();
        const QString name = label(bareName(first)), end = label(bareName(first), true);
        add(range, FindingKind::UnclosedTag,
            before == "</body>"
                ? QStringLiteral("%1 没有关闭：到帖子末尾也没有 %2，后面的内容都会受它影响。")
                      .arg(name, end)
                : QStringLiteral("%1 没有关闭：%2 之前缺少 %3。")
                      .arg(name, QString::fromUtf8(before), end));
        break;
    }
    case COERCE_TO_ENDTAG:
        add(range, FindingKind::MismatchedTag,
            QStringLiteral("%1 后面又出现了 %1：后一个大概本该是结束标记 %2。")
                .arg(label(bareName(first)), label(bareName(first), true)));
        break;
    case NON_MATCHING_ENDTAG: {
        const QString end = label(bareName(first), true);
        if (tag && !tag->isEnd && tag->name != bareName(first))
            add(range, FindingKind::MismatchedTag,
                QStringLiteral("%1 还没有关闭就遇到了 %2：标记交错了，应先写 %3 再写 %2。")
                    .arg(label(tag->name), end, label(tag->name, true)));
        else
            add(range, FindingKind::MismatchedTag,
                QStringLiteral("结束标记 %1 与前面的开始标记对不上。").arg(end));
        break;
    }
    case DISCARDING_UNEXPECTED:
        // Only stray end tags; an unknown tag's own end tag is part of that finding.
        if (first.startsWith("</") && !unknownTags.contains(bareName(first)) &&
            !isVoidElement(bareName(first)))
            add(range, FindingKind::MismatchedTag,
                QStringLiteral("多余的结束标记 %1：前面没有与它对应的开始标记，浏览器会忽略它。")
                    .arg(label(bareName(first), true)));
        break;
    case UNEXPECTED_ENDTAG:
    case UNEXPECTED_ENDTAG_IN:
    case UNEXPECTED_ENDTAG_ERR:
        add(range, FindingKind::MismatchedTag,
            QStringLiteral("结束标记 %1 放错了地方，浏览器会忽略它。")
                .arg(tag && tag->isEnd ? tagLabel : label(bareName(first), true)));
        break;
    case UNKNOWN_ELEMENT:
    case UNKNOWN_ELEMENT_LOOKS_CUSTOM:
        if (!isElementTidyLacks(bareName(first)))
            add(range, FindingKind::UnknownTag,
                QStringLiteral("不认识的标记 %1：浏览器不会把它当作 HTML 标记。").arg(tagLabel));
        break;
    case REPEATED_ATTRIBUTE:
    case JOINING_ATTRIBUTE: {
        const QByteArray attribute =
            (d.code == REPEATED_ATTRIBUTE ? d.arguments.value(2) : d.arguments.value(1)).toLower();
        // Underline the later one, which browsers ignore.
        auto underline = range;
        if (tag) {
            int seen = 0;
            for (const ScannedAttribute &a : tag->attributes)
                if (equalsIgnoringCase(m_fragment, a.nameStart, a.nameEnd, attribute.constData()) &&
                    ++seen == 2)
                    underline = {a.nameStart, a.end()};
        }
        add(underline, FindingKind::DuplicateAttribute,
            QStringLiteral("%1 的属性 %2 写了不止一次：浏览器只认第一个，后面的不起作用。")
                .arg(tagLabel, QString::fromUtf8(attribute)));
        break;
    }
    case MISSING_QUOTEMARK:
        add(range, FindingKind::BrokenAttributeValue,
            QStringLiteral("%1 的属性值少了结尾的引号：后面的内容会被当成属性值吞掉。")
                .arg(tagLabel));
        break;
    case UNEXPECTED_QUOTEMARK:
        add(range, FindingKind::BrokenAttributeValue,
            QStringLiteral("%1 里有多余或不成对的引号。").arg(tagLabel));
        break;
    case UNEXPECTED_GT:
        add(range, FindingKind::BrokenAttributeValue,
            QStringLiteral("%1 缺少结尾的“>”：后面的内容被当成了它的属性。").arg(tagLabel));
        break;
    case UNEXPECTED_EQUALSIGN:
        add(range, FindingKind::BrokenAttributeValue,
            QStringLiteral("%1 里有多余的“=”：它前面缺少属性名。").arg(tagLabel));
        break;
    default:
        break;
    }
}

void Structure::unknownAttribute(const ScannedTag &tag, const QByteArray &name)
{
    for (size_t i = 0; i < tag.attributes.size(); ++i) {
        const ScannedAttribute &a = tag.attributes[i];
        if (!equalsIgnoringCase(m_fragment, a.nameStart, a.nameEnd, name.constData()))
            continue;
        const QString written =
            QString::fromUtf8(m_fragment.mid(a.nameStart, a.end() - a.nameStart));
        // "src=a b.jpg": the value was cut at the blank and its rest became an attribute.
        if (i > 0 && !a.hasValue && tag.attributes[i - 1].hasValue &&
            !tag.attributes[i - 1].quote) {
            const ScannedAttribute &before = tag.attributes[i - 1];
            add({before.nameStart, a.end()}, FindingKind::BrokenAttributeValue,
                QStringLiteral("属性 %1 的值没有加引号，在空格处断开了：“%2”成了另一个属性。"
                               "请把整个值放进引号里。")
                    .arg(QString::fromUtf8(
                             m_fragment.mid(before.nameStart, before.nameEnd - before.nameStart)),
                         written));
        } else {
            add({a.nameStart, a.end()}, FindingKind::UnknownAttribute,
                QStringLiteral("%1 没有 %2 这个属性：浏览器会忽略它。")
                    .arg(label(tag.name),
                         QString::fromUtf8(m_fragment.mid(a.nameStart, a.nameEnd - a.nameStart))));
        }
        return;
    }
}

void Structure::unknownAttributes(TidyDoc doc)
{
    // Walks the parse tree without recursion, child first, then next, then up.
    TidyNode node = tidyGetChild(tidyGetRoot(doc));
    while (node) {
        if (tidyNodeGetId(node) != TidyTag_EMBED) { // <embed> takes any attribute
            for (TidyAttr a = tidyAttrFirst(node); a; a = tidyAttrNext(a)) {
                if (tidyAttrGetId(a) != TidyAttr_UNKNOWN)
                    continue;
                const QByteArray name = QByteArray(tidyAttrName(a)).toLower();
                if (isAllowedUnknown(name))
                    continue;
                const qsizetype at = m_map.position(tidyNodeLine(node), tidyNodeColumn(node));
                if (const ScannedTag *tag = at < 0 ? nullptr : m_map.tagAt(at))
                    unknownAttribute(*tag, name);
            }
        }
        if (TidyNode child = tidyGetChild(node)) {
            node = child;
            continue;
        }
        while (node && !tidyGetNext(node))
            node = tidyGetParent(node);
        if (node)
            node = tidyGetNext(node);
    }
}

// How many lines the page's header puts before the fragment.
int headerLineCount()
{
    static const int lines = [] {
        const QByteArray marked = BuildPage(QByteArrayLiteral("\x01"), PageVariant::Save);
        return LineIndex(marked.left(marked.indexOf('\x01'))).lineCount() - 1;
    }();
    return lines;
}

} // namespace

std::vector<Finding> checkStructure(const QByteArray &fragment, const std::vector<ScannedTag> &tags,
                                    const LineIndex &lines)
{
    if (const int deep = tooDeepAt(tags); deep >= 0) {
        const ScannedTag &t = tags[size_t(deep)];
        return {{0, t.start, t.end, FindingKind::UnclosedTag,
                 QStringLiteral("从这里起，没有关闭的标记嵌套超过了 %1 层：多半是大量标记没有关闭。"
                                "结构检查只在嵌套少于 %1 层时进行。")
                     .arg(MaxNestingForTidy)}};
    }

    std::vector<Diagnostic> diagnostics;
    TidyDoc doc = tidyCreate();
    tidySetAppData(doc, &diagnostics);
    tidySetMessageCallback(doc, collectDiagnostic);
    tidyOptSetValue(doc, TidyInCharEncoding, "utf8");
    tidyOptSetInt(doc, TidyShowErrors, INT_MAX);
    tidyOptSetBool(doc, TidyShowWarnings, yes);
    tidyOptSetBool(doc, TidyShowInfo, no);
    tidyOptSetBool(doc, TidyQuiet, yes);
    // Repairs that only add advice this check drops.
    tidyOptSetBool(doc, TidyDropEmptyElems, no);
    tidyOptSetBool(doc, TidyDropEmptyParas, no);
    tidyOptSetBool(doc, TidyFixUri, no);
    tidyOptSetBool(doc, TidyFixBackslash, no);
    // A tab is one column, as a character; libtidy would count it as up to eight.
    tidyOptSetBool(doc, TidyKeepTabs, yes);
    // libtidy loses its column count after a lone CR, which the editor takes as a line end
    // too: the same line as an LF, with every byte staying where it is.
    QByteArray body = fragment;
    for (qsizetype i = body.indexOf('\r'); i >= 0; i = body.indexOf('\r', i + 1))
        if (i + 1 == body.size() || body[i + 1] != '\n')
            body[i] = '\n';
    const QByteArray page = BuildPage(body, PageVariant::Save);
    tidyParseString(doc, page.constData());

    const Mapper map(fragment, tags, lines, headerLineCount());
    Structure structure(fragment, tags, map);
    for (const Diagnostic &d : diagnostics)
        if (d.code == UNKNOWN_ELEMENT || d.code == UNKNOWN_ELEMENT_LOOKS_CUSTOM)
            structure.unknownTags.insert(bareName(d.arguments.value(0)));
    for (const Diagnostic &d : diagnostics)
        structure.diagnostic(d);
    structure.unknownAttributes(doc);
    tidyRelease(doc);
    return std::move(structure.findings);
}
