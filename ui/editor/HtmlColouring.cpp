#include "HtmlColouring.h"

#include "platform/ScintillaEditor.h"
#include "platform/Settings.h"

#include <Qsci/qscilexerhtml.h>

#include <algorithm>
#include <iterator>

namespace {

using Sci = QsciScintillaBase;
using Html = QsciLexerHTML;
using Wrap = platform::EditorSettings::Wrap;

// Colours as 0x00BBGGRR, each dark enough to read on white.
constexpr long TagColour = 0xA00000;       // dark blue
constexpr long AttributeColour = 0x0000A8; // dark red
constexpr long ValueColour = 0x007000;     // dark green
constexpr long CommentColour = 0x6E6E6E;   // grey
constexpr long EntityColour = 0x800080;    // purple

// The colour of one of the HTML lexer's styles, or -1 for the default text colour.
long colourOf(int style)
{
    switch (style) {
    case Html::Tag:
    case Html::UnknownTag:
    case Html::OtherInTag:
    case Html::XMLTagEnd:
    case Html::XMLStart:
    case Html::XMLEnd:
    case Html::SGMLDefault:
    case Html::SGMLCommand:
    case Html::SGMLParameter:
    case Html::SGMLBlockDefault:
    case Html::CDATA:
        return TagColour;
    case Html::Attribute:
    case Html::UnknownAttribute:
        return AttributeColour;
    case Html::HTMLNumber:
    case Html::HTMLDoubleQuotedString:
    case Html::HTMLSingleQuotedString:
    case Html::HTMLValue:
    case Html::SGMLDoubleQuotedString:
    case Html::SGMLSingleQuotedString:
    case Html::JavaScriptNumber:
    case Html::JavaScriptDoubleQuotedString:
    case Html::JavaScriptSingleQuotedString:
    case Html::JavaScriptUnclosedString:
    case Html::JavaScriptRegex:
        return ValueColour;
    case Html::HTMLComment:
    case Html::SGMLComment:
    case Html::SGMLParameterComment:
    case Html::ASPXCComment:
    case Html::JavaScriptComment:
    case Html::JavaScriptCommentLine:
    case Html::JavaScriptCommentDoc:
        return CommentColour;
    case Html::Entity:
    case Html::SGMLEntity:
        return EntityColour;
    default:
        return -1;
    }
}

// The styles the HTML lexer may give text: all but Scintilla's own 32 to 39.
std::vector<int> lexerStyles()
{
    std::vector<int> styles;
    for (int s = 0; s <= 127; ++s)
        if (s < Sci::STYLE_DEFAULT || s > Sci::STYLE_LASTPREDEFINED)
            styles.push_back(s);
    return styles;
}

// Styles between the HTML lexer's ranges that it never gives to text.
constexpr int SparesOfTheLexer[] = {53, 54, 68, 69, 78, 79, 88, 89};

} // namespace

bool HtmlColouring::remembered()
{
    return platform::settings::htmlColouring().get();
}

void HtmlColouring::remember(bool on)
{
    platform::settings::htmlColouring().set(on);
}

void HtmlColouring::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    if (on)
        colour();
    else
        uncolour();
}

HtmlColouring::Metrics HtmlColouring::metricsOf(int style) const
{
    Metrics m{m_editor.styleFont(style), m_editor.styleSizeFractional(style),
              m_editor.styleWeight(style), m_editor.styleItalic(style)};
    // A style without a font of its own is drawn in the default style's.
    if (m.font.isEmpty())
        m.font = m_editor.styleFont(Sci::STYLE_DEFAULT);
    return m;
}

void HtmlColouring::setMetrics(int style, const Metrics &m)
{
    m_editor.setStyleFont(style, m.font);
    m_editor.setStyleSizeFractional(style, m.size);
    m_editor.setStyleWeight(style, m.weight);
    m_editor.setStyleItalic(style, m.italic);
}

void HtmlColouring::colour()
{
    m_lexerBefore = m_editor.lexer();
    m_wrapModeBefore = m_editor.wrapMode();
    // Every style looks like style 0, in which all text is drawn without a lexer.
    const Metrics text = metricsOf(0);
    const long back = m_editor.styleBack(0);
    const long fore = m_editor.styleFore(0);
    m_stylesBefore.clear();
    m_metricsBefore.clear();
    std::vector<Metrics> otherMetrics;
    for (const int s : lexerStyles()) {
        m_stylesBefore.push_back({s, m_editor.styleBack(s), m_editor.styleFore(s)});
        // A style like style 0 is left as it is: a style without a font of its own is drawn
        // a shade apart from one given that same font by name.
        const Metrics m = metricsOf(s);
        if (!(m == text)) {
            m_metricsBefore.push_back({s, m});
            setMetrics(s, text);
            if (std::find(otherMetrics.begin(), otherMetrics.end(), m) == otherMetrics.end())
                otherMetrics.push_back(m);
        }
        m_editor.setStyleBack(s, back);
        const long colour = colourOf(s);
        m_editor.setStyleFore(s, colour >= 0 ? colour : fore);
    }
    // Lines are as high as the largest font of any style, used or not (the set-up's 宋体 in
    // style 1, see ConfigureCodeEditor, sets their height): those fonts move to styles the lexer
    // never gives.
    for (size_t i = 0; i < otherMetrics.size() && i < std::size(SparesOfTheLexer); ++i) {
        const int spare = SparesOfTheLexer[i];
        if (std::none_of(m_metricsBefore.begin(), m_metricsBefore.end(),
                         [spare](const auto &saved) { return saved.first == spare; }))
            m_metricsBefore.push_back({spare, metricsOf(spare)});
        setMetrics(spare, otherMetrics[i]);
    }

    // Word wrap also breaks where the style changes; on text of one style it breaks only
    // at blanks, as this mode does.
    if (m_wrapModeBefore == Wrap::Word)
        m_editor.setWrapMode(Wrap::Whitespace);
    m_editor.setLexer(Sci::SCLEX_HTML);
}

void HtmlColouring::uncolour()
{
    m_editor.setLexer(m_lexerBefore);
    m_editor.setWrapMode(m_wrapModeBefore);
    // All text back in style 0, as it was with no lexer.
    m_editor.setAllTextStyle(0);
    for (const SavedStyle &saved : m_stylesBefore) {
        m_editor.setStyleBack(saved.style, saved.back);
        m_editor.setStyleFore(saved.style, saved.fore);
    }
    for (const auto &[style, metrics] : m_metricsBefore)
        setMetrics(style, metrics);
}
