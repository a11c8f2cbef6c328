#pragma once

#include "platform/FileEntries.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QTemporaryDir;

// The page file of one preview: written where the browser shows it from, deleted again by the
// close button. Only this file is ever written or deleted, never what else has its name.
class PreviewFile
{
public:
    // Writes `page` as temp.htm in `folder`, so relative addresses resolve beside it. A
    // temp.htm there that is not this user's preview page (a page of the user's, a link, a
    // FIFO, a device, a folder) is left untouched, and the page takes another name beside it.
    // A preview page counts as this user's only while the record of written previews (in the
    // state folder, see recordPath()) holds it with the same file identity, size, time and
    // SHA-256 of its bytes: a page that merely looks like one, or one edited since, is not.
    // When the folder cannot take the file (read-only, gone, or `folder` is empty), the page
    // goes into a private temporary folder instead. Fails, saying why, when no file could be
    // written anywhere.
    static platform::Result<PreviewFile> write(const QString &folder, const QByteArray &page);

    PreviewFile(PreviewFile &&other) noexcept;
    PreviewFile &operator=(PreviewFile &&other) noexcept;
    // Removes the private temporary folder, if one was used, with all that is in it.
    ~PreviewFile();

    QString path() const { return m_path; } // native separators
    bool inPrivateFolder() const { return m_privateFolder != nullptr; }

    // Deletes the file this preview wrote while it is still that file with the bytes written;
    // a file or link put in its place since, or the page edited in place, is left alone.
    void remove();

    // The record of the preview files this user's program wrote and left on disk.
    static QString recordPath();

    // The names a preview tries in a folder, in order.
    static QStringList candidateNames();

private:
    PreviewFile();

    QString m_path;
    platform::FileIdentity m_identity;
    QByteArray m_pageHash; // SHA-256 of the bytes written
    std::unique_ptr<QTemporaryDir> m_privateFolder;
};
