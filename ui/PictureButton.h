#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A button drawn wholly from two pictures of its own size: the normal one, and the hover
// one while the pointer is over it. Held down it shows the normal picture. A click is a
// left press and release over it; a release elsewhere fires nothing.
class PictureButton : public QAbstractButton
{
    Q_OBJECT

public:
    PictureButton(const QPixmap &normal, const QPixmap &hover, QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override { return m_normal.deviceIndependentSize().toSize(); }

protected:
    void paintEvent(QPaintEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    QPixmap m_normal;
    QPixmap m_hover;
    bool m_hovered = false;
};
