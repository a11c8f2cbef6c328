#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Writes the whole file or nothing: the bytes go to a temporary file beside the target,
// which replaces the target only once everything is on disk. A target that exists but is no
// regular file (a device, a FIFO, a socket, a folder) is refused and left alone.
Result<void> writeFileAtomically(const QString &path, const QByteArray &bytes);

// Reads a whole regular file of at most maxSize bytes. Anything else is refused before it is
// read, so a pipe or a device cannot block the program. Fails as Missing, NotAFile, TooLarge
// (the message gives both sizes) or Unreadable (the system's reason).
Result<QByteArray> readFile(const QString &path, qint64 maxSize);

// Where the user's own data of programs goes: $XDG_DATA_HOME, or ~/.local/share when the
// variable is unset, empty or not an absolute path (as the XDG base directory rules say);
// elsewhere the system's folder for it.
QString userDataFolder();

// Whether the program in this folder runs from an install (a package's /usr/bin, a
// per-user ~/.local/bin, any <prefix>/bin) rather than from a folder of its own (unpacked
// there, or the build folder). Installed when the folder is not writable (even root's
// /usr/bin is caught by the next rule), when it is called "bin", or when the browser module
// is not beside the program but where an install puts it; the build folder has the module
// beside the program and another name.
bool runsFromInstall(const QString &programFolder);

// The folder the program's work starts in: its own folder, or, for an installed program, the
// user's documents folder (which follows xdg-user-dir DOCUMENTS), falling back to the home
// folder, so that no preview page or saved file lands among programs.
QString startFolder(const QString &programFolder);

} // namespace platform
