#pragma once

#include <QPushButton>

class QMenu;

// A button that shows its colour; a click opens a palette of standard colours with an entry
// "其它颜色..." for the colour dialog. The palette works from the keyboard: the arrows move
// between swatches, Enter or Space chooses one, Esc leaves the colour as it was. There is no
// transparent colour. The value is 0x00BBGGRR, red in the low byte, as the snippet builders and the
// editor take colours.
class ColourPicker : public QPushButton
{
    Q_OBJECT

public:
    explicit ColourPicker(unsigned colourValue, QWidget *parent = nullptr);

    unsigned colour() const { return m_colour; }
    void setColour(unsigned colourValue);

    static unsigned toColourValue(const QColor &colour);
    static QColor toColor(unsigned colourValue);
    // What a swatch is called, to a screen reader too: the colour's Chinese name where the
    // palette has one, and its value ("红色 #FF0000").
    static QString colourName(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void showPalette();
    void chooseOtherColour();
    QMenu *buildPalette();

    unsigned m_colour;
};
