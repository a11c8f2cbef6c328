#pragma once

#include <QPushButton>

class QMenu;

// A button that shows its colour; a click opens a palette of standard colours with an entry
// "其它颜色..." for the colour dialog. There is no transparent colour. The value is
// 0x00BBGGRR, red in the low byte, as the snippet builders and the editor take colours.
class ColourPicker : public QPushButton
{
    Q_OBJECT

public:
    explicit ColourPicker(unsigned colourValue, QWidget *parent = nullptr);

    unsigned colour() const { return m_colour; }
    void setColour(unsigned colourValue);

    static unsigned toColourValue(const QColor &colour);
    static QColor toColor(unsigned colourValue);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void showPalette();
    void chooseOtherColour();
    QMenu *buildPalette();

    unsigned m_colour;
};
