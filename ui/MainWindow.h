/*
 * Declares the main window, which reaches message boxes, the save dialog and the shell opener only
 * through the Services pointers it is given. Its controls are kept by design name, and the editor
 * and parked-text slot are handed out as references.
 */
#pragma once

#include "export/SaveFlow.h"

#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <memory>

namespace platform {
class MessageBoxes;
class SaveFileDialog;
class ShellOpener;
class ScintillaEditor;
class TextSlot;
} // namespace platform

class QAbstractButton;

// The seams through which MainWindow reaches what blocks or leaves the process.
struct Services
{
    platform::MessageBoxes *messageBoxes = nullptr;
    platform::SaveFileDialog *saveDialog = nullptr;
    platform::ShellOpener *shellOpener = nullptr; // 超级链接框1 opens the maker's site
};

class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(const Services &services, QWidget *parent = nullptr);

    // Dereferences m_editor, so it must not be called while that pointer is still null.
    platform::ScintillaEditor &editor() const { return *m_editor; }
    platform::TextSlot &parkedText() const { return *m_parkedText; }
    // Gives null for a name that has no control.
    QWidget *control(const QString &designName) const { return m_controls.value(designName); }

protected:
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void wireButtons();
    QAbstractButton *button(const char *designName) const;
    template <typename Handler> void onClicked(const char *designName, Handler handler);
    void showAbout();
    void preview();

    Services m_services;
    // Design name to widget, filled from the window design.
    QHash<QString, QWidget *> m_controls;
    platform::ScintillaEditor *m_editor = nullptr;
    platform::TextSlot *m_parkedText = nullptr;
    std::unique_ptr<SaveFlow> m_saveFlow; // 保存文本1 and the settings of 保存通用对话框1
    QPixmap m_background;
};
