/*
 * Shows Qt's folder chooser modally over the whole program and gives back the chosen folder with
 * the platform's separators, or a null string on cancel.
 */
#include "FolderDialog.h"

#include <QDir>
#include <QFileDialog>

namespace platform {

QString SystemFolderDialog::chooseFolder(const QString &title, const QString &initialDirectory,
                                         QWidget *owner)
{
    QFileDialog dialog(owner, title, initialDirectory);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    // ShowDirsOnly keeps files out of the list, so only a folder can be picked.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

} // namespace platform
