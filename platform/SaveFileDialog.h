#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace platform {

// The settings of a common save dialog. They belong to the caller and outlive one opening:
// on OK the dialog writes the chosen path back into fileName, so the next opening starts
// with it.
struct SaveDialogSettings
{
    QString title;            // empty: the system's own title of a save dialog
    QString fileName;         // initial file name; on OK the chosen file's full path
    QString filter;           // "description|pattern|description|pattern..."
    int filterIndex = 0;      // the type selected when the dialog opens, 0 = the first
    QString initialDirectory; // empty: wherever the system likes
    QString defaultExtension; // ".txt": completes a name typed without an extension
    bool confirmOverwrite = true;
    bool folderMustExist = true;
};

// Qt name filters from a "description|pattern|..." list: ";" between patterns becomes a
// blank, and "*.*" becomes "*", which means every file here as it does in the list's own
// convention (on Linux "*.*" would hide names without a dot).
QStringList nameFiltersFromList(const QString &list);

// The extension, without its dot, that a name typed without one gets under a Qt name filter:
// that of the type's first pattern ("网页文件 (*.html *.htm)" gives "html"), or
// `defaultExtension` for a type that stands for any file ("所有文件 (*)").
QString extensionForNameFilter(const QString &nameFilter, const QString &defaultExtension);

// The system's save-as dialog. It blocks until answered, so tests replace it.
class SaveFileDialog
{
public:
    virtual ~SaveFileDialog() = default;
    // Modal over owner. True when the user confirmed a file; settings.fileName then holds
    // its full path. False on cancel, and fileName keeps its earlier value.
    virtual bool open(SaveDialogSettings &settings, QWidget *owner) = 0;
};

class SystemSaveFileDialog : public SaveFileDialog
{
public:
    bool open(SaveDialogSettings &settings, QWidget *owner) override;

    // Puts the settings on a dialog; apart from open() only tests need it.
    static void configure(QFileDialog &dialog, const SaveDialogSettings &settings);
};

} // namespace platform
