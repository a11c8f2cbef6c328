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

// The folder the program starts in: its own, or, when that is not writable (an installed
// copy), the user's documents folder, falling back to the home folder.
QString startFolder(const QString &programFolder);

} // namespace platform
