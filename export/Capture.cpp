#include "Capture.h"

#include "platform/Clipboard.h"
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
    }
    parking.setText(text);
    return parking.text();
}
