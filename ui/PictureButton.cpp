#include "PictureButton.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

PictureButton::PictureButton(const QPixmap &normal, const QPixmap &hover, QWidget *parent)
    : QAbstractButton(parent), m_normal(normal), m_hover(hover)
{
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // No pressed picture: held down, the button falls back to the normal one.
    p.drawPixmap(0, 0, m_hovered && !isDown() ? m_hover : m_normal);
}

void PictureButton::enterEvent(QEnterEvent *e)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void PictureButton::leaveEvent(QEvent *e)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void PictureButton::mouseMoveEvent(QMouseEvent *e)
{
    // Held down, the press keeps the mouse: leaving shows up only in the moves.
    const bool over = rect().contains(e->position().toPoint());
    if (over != m_hovered) {
        m_hovered = over;
        update();
    }
    QAbstractButton::mouseMoveEvent(e);
}
