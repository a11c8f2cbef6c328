#pragma once

#include <QWidget>

// Text drawn straight onto the window's background, engraved: a white copy one pixel right
// and down goes first, the black text over it. Left-aligned from the top, wrapped at word
// breaks. It has no background of its own and takes no input.
class TransparentLabel : public QWidget
{
    Q_OBJECT

public:
    explicit TransparentLabel(const QString &text, QWidget *parent = nullptr);

    // The text exactly as designed, line ends included.
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QString m_text;
};
