/*
 * Tracks whether the pointer is over the button: entering and leaving set the flag, and each mouse
 * move checks it again against the button's own rectangle.
 */
#include "HoverButton.h"

#include <QEnterEvent>
#include <QMouseEvent>

void HoverButton::setHovered(bool hovered)
{
    // An unchanged value skips the repaint, so moves over the button cost nothing.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    update();
}

void HoverButton::enterEvent(QEnterEvent *e)
{
    setHovered(true);
    QAbstractButton::enterEvent(e);
}

void HoverButton::leaveEvent(QEvent *e)
{
    setHovered(false);
    QAbstractButton::leaveEvent(e);
}

void HoverButton::mouseMoveEvent(QMouseEvent *e)
{
    setHovered(rect().contains(e->position().toPoint()));
    QAbstractButton::mouseMoveEvent(e);
}
