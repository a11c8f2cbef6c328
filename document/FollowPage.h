#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

class WorkFolder;

namespace platform {
class ScintillaEditor;
}

// The page the follow preview shows: the same bytes the modal preview writes (the editor's
// text as 8-bit text, ending at its first NUL as a capture does, in the Preview variant),
// taken straight from the editor, so the clipboard and the selection are left alone. Fails
// with captureFailedMessage() when the text cannot be converted.
platform::Result<QByteArray> BuildFollowPage(const platform::ScintillaEditor &editor);

// Where the follow preview's page appears to be: a hidden name in the work folder, so that
// relative addresses resolve as in the saved page. Nothing is ever written there; the browser
// serves the page from memory. Empty when the work folder is gone.
QString followPagePath(const WorkFolder &workFolder);
