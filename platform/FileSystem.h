#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The process's current directory, in native form.
QString currentDirectory();
bool setCurrentDirectory(const QString &path);

struct WriteResult
{
    bool ok = false;
    QString error; // why it failed, for the user; empty on success
};

// Writes the whole file or nothing: the bytes go to a temporary file beside the target,
// which replaces the target only once everything is on disk. A target that exists but is no
// regular file (a device, a FIFO, a socket, a folder) is refused and left alone.
WriteResult writeFileAtomically(const QString &path, const QByteArray &bytes);

bool deleteFile(const QString &path);

// The folder the program starts in: its own, or, when that is not writable (an installed
// copy), the user's documents folder, falling back to the home folder.
QString startFolder(const QString &programFolder);

} // namespace platform
