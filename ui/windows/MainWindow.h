#pragma once

#include "export/SaveFlow.h"
#include "ui/design/NamedControls.h"

#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <memory>

namespace platform {
class MessageBoxes;
class SaveFileDialog;
class ShellOpener;
class CapturedTextBox;
class ScintillaEditor;
} // namespace platform

// The seams through which MainWindow reaches what blocks or leaves the process. They
// outlive the window; tests hand in fakes.
struct Services
{
    platform::MessageBoxes &messageBoxes;
    platform::SaveFileDialog &saveDialog;
    platform::ShellOpener &shellOpener; // 超级链接框1 opens the maker's site
};

class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(const Services &services, QWidget *parent = nullptr);

    platform::ScintillaEditor &editor() const { return *m_editor; }
    platform::CapturedTextBox &capturedTextBox() const { return *m_capturedTextBox; }
    QWidget *control(const QString &designName) const { return m_controls.find(designName); }

protected:
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void wireButtons();
    template <typename Handler> void onClicked(const char *designName, Handler handler);
    void showAbout();
    void preview();

    Services m_services;
    NamedControls m_controls;
    platform::ScintillaEditor *m_editor = nullptr;
    platform::CapturedTextBox *m_capturedTextBox = nullptr; // 编辑框1
    std::unique_ptr<SaveFlow> m_saveFlow; // 保存文本1 and the settings of 保存通用对话框1
    QPixmap m_background;
};
