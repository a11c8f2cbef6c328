// The editor's large-text policy: no wrapping and no colouring past StepBackFrom bytes, and
// room made before a large insertion. Decided before each change (see the constructor's
// SCN_MODIFIED handler), while the text is still the shorter one.

#include "ScintillaEditor.h"

namespace platform {

int ScintillaEditor::lexer() const
{
    return m_lexer;
}

void ScintillaEditor::setLexer(int lexer)
{
    m_lexer = lexer;
    applyWrapAndLexer();
}

EditorSettings::Wrap ScintillaEditor::wrapMode() const
{
    return static_cast<EditorSettings::Wrap>(m_wrap);
}

void ScintillaEditor::setWrapMode(EditorSettings::Wrap mode)
{
    m_wrap = int(mode);
    applyWrapAndLexer();
}

void ScintillaEditor::makeRoomFor(long inserted)
{
    // Scintilla grows its buffers by a sixth of their size, but only once they are full: a
    // large paste into a short text leaves no room behind it, and a key soon after makes
    // Scintilla move the whole text into a new buffer (1 s for 100 MB here). That room is
    // made now, with the paste, which takes the same time anyway.
    constexpr long Large = 1L << 20;
    if (inserted >= Large)
        send(SCI_ALLOCATE, static_cast<unsigned long>(length() + inserted + inserted / 6));
}

void ScintillaEditor::stepBackFor(long newLength)
{
    const bool back = m_steppedBack ? newLength > StepBackUntil : newLength > StepBackFrom;
    if (back == m_steppedBack)
        return;
    m_steppedBack = back;
    applyWrapAndLexer();
    // Told once the change is made: whoever hears it may look at the text.
    QMetaObject::invokeMethod(
        this, [this, back] { emit steppedBackChanged(back); }, Qt::QueuedConnection);
}

void ScintillaEditor::applyWrapAndLexer()
{
    // Only what changes is sent: each of these makes Scintilla lay out or style afresh.
    const auto set = [this](unsigned get, unsigned put, long value) {
        if (query(get) != value)
            send(put, static_cast<unsigned long>(value));
    };
    set(SCI_GETHSCROLLBAR, SCI_SETHSCROLLBAR, m_horizontalScrollBar || m_steppedBack);
    set(SCI_GETWRAPMODE, SCI_SETWRAPMODE, m_steppedBack ? SC_WRAP_NONE : m_wrap);
    const long lexer = m_steppedBack ? m_plainLexer : m_lexer;
    if (query(SCI_GETLEXER) != lexer) {
        send(SCI_SETLEXER, static_cast<unsigned long>(lexer));
        // Without a lexer nothing restyles the text: the colours go with it. Before a long
        // paste the text is still the short one, so this is quick.
        if (m_steppedBack)
            setAllTextStyle(0);
    }
}

} // namespace platform
