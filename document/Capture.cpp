#include "Capture.h"

#include "platform/CapturedTextBox.h"
#include "platform/Clipboard.h"
#include "platform/EightBitText.h"
#include "platform/ScintillaEditor.h"

#include <QString>

platform::Result<QByteArray> CaptureEditorText(platform::ScintillaEditor &editor,
                                               platform::CapturedTextBox &box)
{
    editor.selectAll();
    QByteArray text;
    // With an empty document Copy does nothing, so the clipboard is not read at all.
    if (editor.length() > 0) {
        editor.copy();
        const platform::Result<QByteArray> copied = platform::readClipboardText();
        if (!copied)
            return platform::failure(captureFailedMessage(), copied.error().kind);
        text = *copied;
        // The 8-bit clipboard text ends at the first NUL, but Scintilla hands the clipboard a
        // blank for each NUL, so the cut is made here, where the document still has it.
        const QByteArray beforeNul = editor.rawTextBeforeNul();
        if (!beforeNul.isNull()) {
            const platform::Result<QByteArray> cut =
                platform::toEightBit(QString::fromUtf8(beforeNul));
            if (!cut)
                return platform::failure(captureFailedMessage(), cut.error().kind);
            text.truncate(cut->size());
        }
    }
    box.setText(text);
    return text;
}

QString captureFailedMessage()
{
    return QStringLiteral("无法把代码转换为 GBK 编码（系统的 ICU 编码数据不可用），"
                          "没有写入任何文件。\n\n代码仍在编辑框中。");
}
