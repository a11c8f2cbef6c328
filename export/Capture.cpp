#include "Capture.h"

#include "platform/Clipboard.h"
#include "platform/EightBitText.h"
#include "platform/ScintillaEditor.h"
#include "platform/TextSlot.h"
#include "snippets/EditorOperations.h"

QByteArray CaptureEditorText(platform::ScintillaEditor &editor, platform::TextSlot &parking)
{
    SelectAll(editor);
    QByteArray text;
    // With an empty document Copy does nothing, so the clipboard is not read at all.
    if (editor.send(QsciScintillaBase::SCI_GETLENGTH) > 0) {
        Copy(editor);
        text = platform::readClipboardText();
        // The 8-bit clipboard text ends at the first NUL, but Scintilla hands the clipboard a
        // blank for each NUL, so the cut is made here, where the document still has it.
        const QByteArray beforeNul = editor.rawTextBeforeNul();
        if (!beforeNul.isNull())
            text.truncate(platform::toEightBit(QString::fromUtf8(beforeNul)).size());
    }
    parking.setText(text);
    return parking.text();
}
