#pragma once

#include "platform/Result.h"
#include "ui/design/WindowDesign.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>

#include <vector>

namespace platform {
class MessageBoxes;
class ScintillaEditor;
} // namespace platform

// One insert dialog, built from its design: a fixed, application-modal window on the
// button-face background whose OK is 按钮1 and Cancel 按钮2. No button is a default button
// and Enter presses none; Esc and the close box close it without inserting.
class InsertDialog : public QDialog
{
    Q_OBJECT

public:
    InsertDialog(const WindowDesign &design, QWidget *parent);

    QWidget *control(const QString &designName) const { return m_controls.find(designName); }
    const NamedControls &controls() const { return m_controls; }

    // Converts every edit box's text to 8-bit text ("\r\n" line breaks) for text() to hand
    // out; fails with the converter's message, and nothing is to be inserted then.
    platform::Result<void> convertFields();
    // The values the handlers read: an edit box's text as convertFields() made it, a radio
    // button's selected state, a colour picker's 0x00BBGGRR colour.
    QByteArray text(const char *designName) const;
    bool isSelected(const char *designName) const;
    unsigned colour(const char *designName) const;

    // Close window: posted, so the running handler can still read the controls.
    void requestClose();

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    NamedControls m_controls;
    QHash<QString, QByteArray> m_fieldTexts;
};

// One kind of insert dialog: the MainWindow button that opens it, its design, and its OK
// handler, which reads the fields, inserts into the editor and asks for the close.
struct InsertDialogKind
{
    const char *name; // the dialog's design name, e.g. "ImageDialog"
    const char *opener;
    const WindowDesign &(*design)();
    platform::Result<void> (*accept)(InsertDialog &dialog, platform::ScintillaEditor &editor);
    void (*prepare)(InsertDialog &dialog) = nullptr; // extra wiring of its controls
};

const std::vector<InsertDialogKind> &insertDialogKinds();

// Creates the dialog afresh from its design and runs it modally over `parent`; returns
// after it has closed. An insertion that cannot be made is refused with a message, and the
// dialog stays open with what was typed.
void runInsertDialog(const InsertDialogKind &kind, platform::ScintillaEditor &editor,
                     platform::MessageBoxes &messages, QWidget *parent);
