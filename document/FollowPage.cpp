/*
 * Turns the editor's text into the follow preview's page bytes and names the path that page
 * appears to live at; BuildFollowPage converts and wraps the text, followPagePath places it beside
 * the work folder's files.
 */
#include "FollowPage.h"

#include "Capture.h"
#include "Page.h"
#include "WorkFolder.h"
#include "platform/EightBitText.h"
#include "platform/ScintillaEditor.h"

#include <QDir>

platform::Result<QByteArray> BuildFollowPage(const platform::ScintillaEditor &editor)
{
    const QByteArray beforeNul = editor.rawTextBeforeNul();
    // A null result from rawTextBeforeNul falls back to the whole text.
    const QByteArray utf8 = beforeNul.isNull() ? editor.rawText() : beforeNul;
    const platform::Result<QByteArray> text = platform::toEightBit(QString::fromUtf8(utf8));
    // The conversion's message is replaced by captureFailedMessage(), but its error kind is kept.
    if (!text)
        return platform::failure(captureFailedMessage(), text.error().kind);
    return BuildPage(*text, PageVariant::Preview);
}

QString followPagePath(const WorkFolder &workFolder)
{
    const QString folder = workFolder.path();
    // With no work folder, the empty path is handed on.
    if (folder.isEmpty())
        return QString();
    return folder + QDir::separator() + QStringLiteral(".ostrelhtml-follow.htm");
}
