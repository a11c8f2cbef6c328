#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// On a desktop without a clipboard manager (openbox, LXDE and the like) the clipboard dies
// with the program that owns it: the post that 全选复制 put there would be gone the moment the
// member closes the program to paste it into the forum's page. So, at the program's end:
// - where a clipboard manager runs (X11: an owner of CLIPBOARD_MANAGER), Qt hands it the
//   clipboard the standard way as the application object goes, and nothing is done here;
// - else, when the program still owns the clipboard or the primary selection it set, the
//   clipboard helper (ostrelhtml-clipboard) gets their texts through a pipe and keeps them
//   in a process of its own until another program takes the clipboard or the display's
//   connection ends (logout).
// Call it after the event loop has ended and before the application object goes.
void keepClipboardAfterExit();

// Whether a clipboard manager takes the clipboard over at exit; known on X11 only.
bool clipboardManagerPresent();

// Where the helper is looked for (beside the program, then where an installed copy keeps
// it), and a fixed file instead for tests; an empty path restores the search.
QStringList clipboardHelperCandidates();
void setClipboardHelperFile(const QString &file);

} // namespace platform
