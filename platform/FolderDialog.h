#pragma once

#include <QString>

class QWidget;

namespace platform {

// The system's dialog that chooses a folder. It blocks until answered, so tests replace it.
class FolderDialog
{
public:
    virtual ~FolderDialog() = default;
    // Modal over owner, starting in `initialDirectory` (empty: wherever the system likes).
    // The chosen folder's full path, or a null string on cancel.
    virtual QString chooseFolder(const QString &title, const QString &initialDirectory,
                                 QWidget *owner) = 0;
};

class SystemFolderDialog : public FolderDialog
{
public:
    QString chooseFolder(const QString &title, const QString &initialDirectory,
                         QWidget *owner) override;
};

} // namespace platform
