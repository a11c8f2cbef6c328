#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A flat push button: a face fill, a frame that appears under the pointer, the shared face
// picture with its corners masked out, and the caption over it. No focus rectangle, never
// a default button. A click is a left press and release over it.
class CaptionedPictureButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CaptionedPictureButton(const QString &caption, QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }

    // The face colour while hovered or pressed: each channel raised by 32, at most 255.
    static QColor lightened(const QColor &face);

protected:
    void paintEvent(QPaintEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    QPixmap m_face;
    bool m_hovered = false;
};
