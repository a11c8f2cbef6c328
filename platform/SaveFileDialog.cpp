/*
 * Turns "description|pattern" lists into Qt name filters, finds the extension a typed name gets
 * under each filter, and drives Qt's save dialog. configure() keeps the default suffix following
 * the chosen filter; open() repeats the dialog while the name lies in a missing folder and writes
 * the result into the settings.
 */
#include "SaveFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace platform {

QStringList nameFiltersFromList(const QString &list)
{
    QStringList filters;
    const QStringList parts = list.split(QLatin1Char('|'));
    // Parts go in pairs, and a trailing description without patterns is dropped: "Text|*.txt;
    // *.log|Rest" gives the one filter "Text (*.txt *.log)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        filters << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

QString extensionForNameFilter(const QString &nameFilter, const QString &defaultExtension)
{
    // The last parentheses hold the patterns; a filter without them is read as a bare pattern
    // list.
    const qsizetype open = nameFilter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = nameFilter.lastIndexOf(QLatin1Char(')'));
    const QString patterns =
        open >= 0 && close > open ? nameFilter.mid(open + 1, close - open - 1) : nameFilter;
    const QString first = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
    const QString extension = first.mid(2);
    // Only a first pattern of the form *.ext with no wildcard in ext gives an extension: "*.html"
    // gives "html", while "*", "*.*" and "*.t?t" fall back to the default.
    if (!first.startsWith(QLatin1String("*.")) || extension.isEmpty() ||
        extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?')))
        return defaultExtension;
    return extension;
}

void SystemSaveFileDialog::configure(QFileDialog &dialog, const SaveDialogSettings &settings)
{
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!settings.title.isEmpty())
        dialog.setWindowTitle(settings.title);

    const QStringList filters = nameFiltersFromList(settings.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(settings.filterIndex, filters.first()));
    }

    QString suffix = settings.defaultExtension;
    // The settings may give ".txt" or "txt", and the suffix is kept without the dot.
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    // The chosen type decides the extension of a name typed without one, and so also which
    // existing file needs the confirmation to be replaced: Qt's dialog would always add the
    // default extension.
    dialog.setDefaultSuffix(extensionForNameFilter(dialog.selectedNameFilter(), suffix));
    // The suffix is captured by value and the dialog is the context, so the connection ends with
    // the dialog.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [dialog = &dialog, suffix](const QString &filter) {
                         dialog->setDefaultSuffix(extensionForNameFilter(filter, suffix));
                     });
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !settings.confirmOverwrite);

    if (!settings.initialDirectory.isEmpty())
        dialog.setDirectory(settings.initialDirectory);
    // A full path opens the dialog in that file's folder, with its name filled in.
    if (!settings.fileName.isEmpty())
        dialog.selectFile(settings.fileName);
}

bool SystemSaveFileDialog::open(SaveDialogSettings &settings, QWidget *owner)
{
    QFileDialog dialog(owner);
    dialog.setWindowModality(Qt::ApplicationModal);
    configure(dialog, settings);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty())
            return false;
        const QString path = files.first();
        // Qt's own dialog accepts a name typed into a folder that does not exist.
        const QString folder = QFileInfo(path).absolutePath();
        if (settings.folderMustExist && !QFileInfo(folder).isDir()) {
            QMessageBox::warning(&dialog, dialog.windowTitle(),
                                 QStringLiteral("文件夹“%1”不存在。\n请检查路径是否正确。")
                                     .arg(QDir::toNativeSeparators(folder)));
            // The dialog is shown again, and only a cancel or a name in an existing folder ends
            // the loop.
            continue;
        }
        // settings.fileName changes only here, so a cancel leaves its earlier value.
        settings.fileName = QDir::toNativeSeparators(path);
        return true;
    }
}

} // namespace platform
