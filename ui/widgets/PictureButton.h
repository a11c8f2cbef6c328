#pragma once

#include "HoverButton.h"

#include <QPixmap>

// A button drawn wholly from two pictures of its own size: the normal one, and the hover
// one while the pointer is over it. Held down it shows the normal picture. A click is a
// left press and release over it; a release elsewhere fires nothing.
class PictureButton : public HoverButton
{
    Q_OBJECT

public:
    PictureButton(const QPixmap &normal, const QPixmap &hover, QWidget *parent = nullptr);

    QSize sizeHint() const override { return m_normal.deviceIndependentSize().toSize(); }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QPixmap m_normal;
    QPixmap m_hover;
};
