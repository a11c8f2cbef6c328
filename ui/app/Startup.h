#pragma once

#include <QString>

// The program's start, in the two steps around the application object, shared by main()
// and the start-up benchmark so that the benchmark measures the real start.

// Before the application object exists: the program's fontconfig file, and only for the
// benchmark's "old mode" (OSTRELHTML_SHARE_OPENGL_CONTEXTS=1) the shared OpenGL contexts
// attribute. `programFolder` empty: the running program's folder.
void prepareProcess(const QString &programFolder = QString());

// After the application object exists: the Song face aliases, the names, and Qt's own
// dialogs in Chinese.
void prepareApplication();

// After the event loop has ended, while the application object still exists: what the
// program put on the clipboard stays there for the member to paste (see
// platform/ClipboardKeeper.h).
void finishApplication();
