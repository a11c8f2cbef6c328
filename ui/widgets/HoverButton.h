#pragma once

#include <QAbstractButton>

// A button that knows whether the pointer is over it, also while a press holds the mouse
// (then leaving shows up only in the moves), and repaints when that changes.
class HoverButton : public QAbstractButton
{
    Q_OBJECT

public:
    using QAbstractButton::QAbstractButton;

    bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    void setHovered(bool hovered);

    bool m_hovered = false;
};
