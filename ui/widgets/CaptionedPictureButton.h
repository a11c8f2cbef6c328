#pragma once

#include "HoverButton.h"

#include <QPixmap>

// A flat push button: a face fill, a frame that appears under the pointer, the shared face
// picture with its corners masked out, and the caption over it. No focus rectangle, never
// a default button. A click is a left press and release over it.
class CaptionedPictureButton : public HoverButton
{
    Q_OBJECT

public:
    explicit CaptionedPictureButton(const QString &caption, QWidget *parent = nullptr);

    // The face colour while hovered or pressed: each channel raised by 32, at most 255.
    static QColor lightened(const QColor &face);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QPixmap m_face;
};
