#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace platform {

// The settings of the system's open dialog.
struct OpenDialogSettings
{
    QString filter;           // "description|pattern|description|pattern...", as for saving
    int filterIndex = 0;      // the type selected when the dialog opens, 0 = the first
    QString initialDirectory; // empty: wherever the system likes
};

// The system's open dialog. It blocks until answered, so tests replace it.
class OpenFileDialog
{
public:
    virtual ~OpenFileDialog() = default;
    // Modal over owner. The chosen file's full path, or a null string on cancel.
    virtual QString open(const OpenDialogSettings &settings, QWidget *owner) = 0;
};

class SystemOpenFileDialog : public OpenFileDialog
{
public:
    QString open(const OpenDialogSettings &settings, QWidget *owner) override;

    // Puts the settings on a dialog; apart from open() only tests need it.
    static void configure(QFileDialog &dialog, const OpenDialogSettings &settings);
};

} // namespace platform
