/*
 * Configures and runs Qt's open dialog for one existing file, reusing the save dialog's parser so
 * both dialogs read the same "description|pattern" lists. configure() is separate so the settings
 * can be checked on a dialog without showing it.
 */
#include "OpenFileDialog.h"

#include "SaveFileDialog.h"

#include <QDir>
#include <QFileDialog>

namespace platform {

void SystemOpenFileDialog::configure(QFileDialog &dialog, const OpenDialogSettings &settings)
{
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = nameFiltersFromList(settings.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // An out-of-range filterIndex selects the first filter.
        dialog.selectNameFilter(filters.value(settings.filterIndex, filters.first()));
    }
    if (!settings.initialDirectory.isEmpty())
        dialog.setDirectory(settings.initialDirectory);
}

QString SystemOpenFileDialog::open(const OpenDialogSettings &settings, QWidget *owner)
{
    QFileDialog dialog(owner);
    dialog.setWindowModality(Qt::ApplicationModal);
    configure(dialog, settings);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

} // namespace platform
