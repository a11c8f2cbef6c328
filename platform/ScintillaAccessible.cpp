// The editor's accessible text interface, and what it tells a listening tool: present only
// while an assistive tool listens, because each answer costs a pass over the document.

#include "ScintillaEditor.h"

#include <QAccessibleWidget>

#include <algorithm>

namespace platform {

// The editor as a text control to a screen reader: its text, caret and selection, in the
// UTF-16 offsets that accessibility counts in. Each answer converts between those and the
// editor's byte positions over the whole text, which costs a copy of the document; it exists
// only while a tool listens.
class EditorTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit EditorTextAccessible(ScintillaEditor *editor)
        : QAccessibleWidget(editor, QAccessible::EditableText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }
    using QAccessibleWidget::text;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && editor()->hasSelectedText()) {
            *startOffset = offsetOf(editor()->selectionStart());
            *endOffset = offsetOf(editor()->selectionEnd());
        }
    }
    int selectionCount() const override { return editor()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int) override { editor()->setCaretPosition(editor()->caretPosition()); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        editor()->setSelection(positionOf(startOffset), positionOf(endOffset));
    }
    int cursorPosition() const override { return offsetOf(editor()->caretPosition()); }
    void setCursorPosition(int position) override
    {
        editor()->setCaretPosition(positionOf(position));
    }
    QString text(int startOffset, int endOffset) const override
    {
        return allText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(allText().size()); }
    QRect characterRect(int offset) const override
    {
        const long position = positionOf(offset);
        const int x = int(editor()->query(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, position));
        const int y = int(editor()->query(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, position));
        const int height = int(editor()->query(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
        const QPoint topLeft = editor()->viewport()->mapToGlobal(QPoint(x, y));
        return QRect(topLeft, QSize(1, height));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = editor()->viewport()->mapFromGlobal(point);
        return offsetOf(editor()->query(QsciScintillaBase::SCI_POSITIONFROMPOINT,
                                        static_cast<unsigned long>(local.x()), local.y()));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        editor()->selectAndShow(positionOf(startIndex), positionOf(endIndex));
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    ScintillaEditor *editor() const { return static_cast<ScintillaEditor *>(widget()); }
    QString allText() const { return QString::fromUtf8(editor()->rawText()); }
    int offsetOf(long position) const
    {
        return int(QString::fromUtf8(editor()->rawTextRange(0, position)).size());
    }
    long positionOf(int offset) const
    {
        return long(allText().left(std::max(offset, 0)).toUtf8().size());
    }
};

void ScintillaEditor::accessibilityActiveChanged(bool active)
{
    m_assistiveToolListening = active;
    updateModificationEvents(active);
    // Qt keeps the interface it made; one of the wrong kind is dropped, so the next question
    // makes the kind that fits.
    if (QAccessibleInterface *cached = QAccessible::queryAccessibleInterface(this)) {
        if ((cached->textInterface() != nullptr) != active)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
    }
}

QAccessibleInterface *ScintillaEditor::accessibleInterface(const QString &className,
                                                           QObject *object)
{
    // Qt makes a widget's accessible interface on focus changes whether or not an assistive
    // tool listens, and a text interface then answers every UI update (each keystroke, each
    // piece of background line wrapping) with the caret's character offset, counted from the
    // start of the document: linear in the document per update, so a large paste with the
    // caret at its end keeps the editor busy for a time that grows with the square of its
    // size. Without a listener a plain interface stands in; once a tool listens the editor is
    // a text control. (QScintilla's own interface answers the caret and the selection with
    // -1 and none here, so it is not used.)
    // The name first: Qt asks about objects of other libraries too, some of them half made,
    // and nothing may be called on those.
    if (className != QLatin1String(staticMetaObject.className()))
        return nullptr;
    auto *editor = qobject_cast<ScintillaEditor *>(object);
    if (!editor)
        return nullptr;
    if (editor->m_assistiveToolListening)
        return new EditorTextAccessible(editor);
    return new QAccessibleWidget(editor, QAccessible::EditableText);
}

void ScintillaEditor::tellAccessibility(int position, int type, const char *text, int length)
{
    if (!m_assistiveToolListening || !(type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)) || !text)
        return;
    const int offset = int(QString::fromUtf8(rawTextRange(0, position)).size());
    const QString changed = QString::fromUtf8(text, length);
    if (type & SC_MOD_INSERTTEXT) {
        QAccessibleTextInsertEvent event(this, offset, changed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextRemoveEvent event(this, offset, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void ScintillaEditor::tellAccessibilityCaret(int updated)
{
    if (!m_assistiveToolListening || !(updated & SC_UPDATE_SELECTION))
        return;
    const int caret = int(QString::fromUtf8(rawTextRange(0, caretPosition())).size());
    QAccessibleTextCursorEvent event(this, caret);
    QAccessible::updateAccessibility(&event);
}

void ScintillaEditor::updateModificationEvents(bool accessibilityActive)
{
    // On every SCN_MODIFIED of an insertion or deletion QScintilla tells accessibility where
    // the change happened as a character offset, which it counts from the start of the
    // document (SCI_COUNTCHARACTERS): linear in the document, 20 ms per keystroke or snippet
    // in the middle of 5 MB. So they are asked for only while an assistive tool is listening.
    // The notifications before a change carry no text and cost nothing of the kind (one
    // signal per change); they tell the draft that the text changed.
    send(SCI_SETMODEVENTMASK,
         accessibilityActive ? SC_MODEVENTMASKALL : SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
}

} // namespace platform
