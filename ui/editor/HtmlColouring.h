#pragma once

#include "platform/ScintillaEditor.h"

#include <QByteArray>

#include <utility>
#include <vector>

// HTML colouring on request: Scintilla's HTML lexer with colours readable on white for tags,
// attributes, strings, comments and entities. Only colours change, so the layout, the caret,
// selection and editing stay exactly as without it, and the undo history is untouched: every
// style is drawn like style 0 (all text's style without a lexer), lines keep their height,
// and word wrapping, which would also break where the style changes, breaks at blanks only,
// as it does on text of one style. Off, styles, lexer and wrap mode are as they were.
class HtmlColouring
{
public:
    explicit HtmlColouring(platform::ScintillaEditor &editor) : m_editor(editor) {}

    bool isOn() const { return m_on; }
    void setOn(bool on);

    // The choice as the settings remember it across starts; off unless chosen.
    static bool remembered();
    static void remember(bool on);

private:
    // What decides how large a style's text is.
    struct Metrics
    {
        QByteArray font;
        long size; // in hundredths of a point
        long weight;
        bool italic;
        bool operator==(const Metrics &o) const
        {
            return font == o.font && size == o.size && weight == o.weight && italic == o.italic;
        }
    };
    struct SavedStyle
    {
        int style;
        long back;
        long fore;
    };

    void colour();
    void uncolour();
    Metrics metricsOf(int style) const;
    void setMetrics(int style, const Metrics &metrics);

    platform::ScintillaEditor &m_editor;
    bool m_on = false;
    int m_lexerBefore = 0;
    platform::EditorSettings::Wrap m_wrapModeBefore = platform::EditorSettings::Wrap::None;
    std::vector<SavedStyle> m_stylesBefore;
    std::vector<std::pair<int, Metrics>> m_metricsBefore; // of the styles whose size changed
};
