/*
 * Thin wrappers over Qt's application clipboard that treat a missing clipboard object as empty
 * text or nothing to do.
 */
#include "Clipboard.h"

#include "EightBitText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform {

Result<QByteArray> readClipboardText()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // No clipboard object gives empty text, not a failure.
    if (!clipboard)
        return QByteArray();
    QString text = clipboard->text();
    // An 8-bit clipboard string ends at its first NUL.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    // May still fail here when the text cannot be converted.
    return toEightBit(text);
}

bool clipboardHasText()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasText();
}

void writeClipboardText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace platform
