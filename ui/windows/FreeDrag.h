#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Free drag: a left press on a window's bare background moves the window as if its title
// bar had been grabbed; a press on a control does not. The window manager does the move
// where there is one; without one the window follows the mouse itself.
class FreeDrag : public QObject
{
public:
    explicit FreeDrag(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QWidget *m_window;
    bool m_dragging = false;
    QPoint m_offset;
};
