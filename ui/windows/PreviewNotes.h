#pragma once

#include "platform/BrowserModule.h"

#include <QString>

class QUrl;

namespace platform {
class ShellOpener;
}

// What the two preview windows share: where a page's new-window link may go, and how they
// tell that the page's renderer has ended.

// Hands web addresses only to the desktop: its "open" of a local file or of another scheme
// could start a program.
void openWebAddressInUserBrowser(platform::ShellOpener &opener, const QUrl &address);

// The Chinese note for a renderer that ended; `whatNext` says how this window recovers.
// Helpers that failed to start come back only with a new start of the program.
QString rendererEndedNote(platform::RendererEnd how, const QString &whatNext);
