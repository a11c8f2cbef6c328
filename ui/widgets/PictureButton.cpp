#include "PictureButton.h"

#include <QPainter>

PictureButton::PictureButton(const QPixmap &normal, const QPixmap &hover, QWidget *parent)
    : HoverButton(parent), m_normal(normal), m_hover(hover)
{
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // No pressed picture: held down, the button falls back to the normal one.
    p.drawPixmap(0, 0, isHovered() && !isDown() ? m_hover : m_normal);
}
