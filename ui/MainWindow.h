#pragma once

#include <QHash>
#include <QPoint>
#include <QWidget>

namespace platform {
class MessageBoxes;
class ScintillaEditor;
class TextSlot;
} // namespace platform

class QAbstractButton;

// The seams through which MainWindow reaches what blocks or leaves the process.
struct Services
{
    platform::MessageBoxes *messageBoxes = nullptr;
};

class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(const Services &services, QWidget *parent = nullptr);

    platform::ScintillaEditor &editor() const { return *m_editor; }
    platform::TextSlot &parkedText() const { return *m_parkedText; }
    QWidget *control(const QString &designName) const { return m_controls.value(designName); }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void wireButtons();
    void onClicked(const char *designName, void (MainWindow::*handler)());
    void showAbout();
    void preview();

    Services m_services;
    QHash<QString, QWidget *> m_controls;
    platform::ScintillaEditor *m_editor = nullptr;
    platform::TextSlot *m_parkedText = nullptr;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
