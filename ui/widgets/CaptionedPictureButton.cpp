#include "CaptionedPictureButton.h"

#include "FocusMark.h"

#include "ui/widgets/Pictures.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>

namespace {

// The face picture with every pixel of its top-left pixel's colour left out. (For a
// pixmap, Qt::MaskInColor is the mode that makes the matching pixels transparent.)
QPixmap maskedFace()
{
    static const QPixmap face = [] {
        QPixmap picture = buttonFacePicture();
        if (!picture.isNull())
            picture.setMask(
                picture.createMaskFromColor(picture.toImage().pixelColor(0, 0), Qt::MaskInColor));
        return picture;
    }();
    return face;
}

} // namespace

CaptionedPictureButton::CaptionedPictureButton(const QString &caption, QWidget *parent)
    : HoverButton(parent), m_face(maskedFace())
{
    setText(caption);
}

QColor CaptionedPictureButton::lightened(const QColor &face)
{
    return QColor(qMin(face.red() + 32, 255), qMin(face.green() + 32, 255),
                  qMin(face.blue() + 32, 255));
}

void CaptionedPictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    const bool pressed = isDown();
    const QRect r = rect();

    // 1. The face fill.
    const QColor face = pal.color(QPalette::Button);
    p.fillRect(r, pressed || isHovered() ? lightened(face) : face);

    // 2. The frame: none at rest, raised under the pointer, sunken while pressed.
    if (pressed || isHovered()) {
        const QColor light = pal.color(QPalette::Light);
        const QColor shadow = pal.color(QPalette::Dark);
        p.setPen(pressed ? shadow : light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(pressed ? light : shadow);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }

    // 3. and 4. The masked face picture and the caption, a pixel further while pressed.
    const QPoint shift = pressed ? QPoint(1, 1) : QPoint(0, 0);
    p.drawPixmap(shift, m_face);
    p.setPen(pal.color(QPalette::ButtonText));
    p.setFont(font());
    p.drawText(r.translated(shift), Qt::AlignCenter | Qt::TextWordWrap, text());

    // 5. Where the keyboard has brought the focus.
    drawKeyboardFocusMark(p, this, r.translated(shift), pal.color(QPalette::ButtonText));
}
