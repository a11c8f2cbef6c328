/*
 * Stores the work folder as an absolute path, accepting only existing folders, and rechecks on
 * each read that it still exists.
 */
#include "WorkFolder.h"

#include <QDir>
#include <QFileInfo>

QString WorkFolder::path() const
{
    if (m_path.isEmpty() || !QFileInfo(m_path).isDir())
        return QString();
    return QDir::toNativeSeparators(m_path);
}

bool WorkFolder::moveTo(const QString &path)
{
    const QFileInfo folder(path);
    if (path.isEmpty() || !folder.isDir())
        return false;
    m_path = folder.absoluteFilePath();
    return true;
}
