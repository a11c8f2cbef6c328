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

struct ReadResult
{
    enum Status
    {
        Read,
        Missing,
        NotAFile, // a folder, a device, a pipe: nothing to open as a document
        TooLarge,
        Unreadable,
    };
    Status status = Unreadable;
    QByteArray bytes;
    qint64 size = 0;
    QString error; // the system's reason when unreadable
};

// Reads a whole regular file of at most maxSize bytes. Anything else is refused before it is
// read, so a pipe or a device cannot block the program.
ReadResult readFile(const QString &path, qint64 maxSize);

// The folder the program starts in: its own, or, when that is not writable (an installed
// copy), the user's documents folder, falling back to the home folder.
QString startFolder(const QString &programFolder);

} // namespace platform
