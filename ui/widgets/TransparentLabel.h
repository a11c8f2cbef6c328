#pragma once

#include <QLabel>

// Text drawn straight onto the window's background; engraved, a white copy one pixel right
// and down goes first and the black text over it. Left-aligned from the top, wrapped at word
// breaks. It has no background of its own and takes no input. A QLabel, so that it can name
// the edit box beside it to accessibility (a buddy) and is read as static text.
class TransparentLabel : public QLabel
{
    Q_OBJECT

public:
    TransparentLabel(const QString &text, bool engraved, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    bool m_engraved;
};
