#include "ColourPicker.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// The colour dialog's own 48 basic colours, laid out as it lays them out.
constexpr int PaletteRows = 6;
constexpr int PaletteColumns = 8;

} // namespace

ColourPicker::ColourPicker(unsigned colourValue, QWidget *parent)
    : QPushButton(parent), m_colour(colourValue & 0xFFFFFF)
{
    // In a dialog a push button would otherwise become the default one and take Enter.
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, &ColourPicker::showPalette);
}

unsigned ColourPicker::toColourValue(const QColor &colour)
{
    return unsigned(colour.red()) | unsigned(colour.green()) << 8 | unsigned(colour.blue()) << 16;
}

QColor ColourPicker::toColor(unsigned colourValue)
{
    return QColor(colourValue & 0xFF, (colourValue >> 8) & 0xFF, (colourValue >> 16) & 0xFF);
}

void ColourPicker::setColour(unsigned colourValue)
{
    colourValue &= 0xFFFFFF;
    if (colourValue == m_colour)
        return;
    m_colour = colourValue;
    update();
}

void ColourPicker::paintEvent(QPaintEvent *e)
{
    QPushButton::paintEvent(e);
    QPainter p(this);
    const QRect swatch = rect().adjusted(5, 5, -6, -6);
    p.fillRect(swatch, toColor(m_colour));
    p.setPen(palette().color(QPalette::Shadow));
    p.drawRect(swatch);
}

QMenu *ColourPicker::buildPalette()
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("palette"));

    auto *grid = new QWidget(menu);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    for (int column = 0; column < PaletteColumns; ++column) {
        for (int row = 0; row < PaletteRows; ++row) {
            const QColor colour = QColorDialog::standardColor(row + column * PaletteRows);
            auto *swatch = new QToolButton(grid);
            swatch->setObjectName(colour.name(QColor::HexRgb));
            swatch->setToolTip(colour.name(QColor::HexRgb).toUpper());
            swatch->setFixedSize(18, 18);
            swatch->setAutoRaise(true);
            swatch->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px "
                                                 "solid palette(shadow); }")
                                      .arg(colour.name()));
            connect(swatch, &QToolButton::clicked, menu, [this, menu, colour] {
                setColour(toColourValue(colour));
                menu->close();
            });
            layout->addWidget(swatch, row, column);
        }
    }
    auto *gridAction = new QWidgetAction(menu);
    gridAction->setDefaultWidget(grid);
    menu->addAction(gridAction);
    menu->addSeparator();
    QAction *other = menu->addAction(QStringLiteral("其它颜色..."));
    // After the palette has closed, so the colour dialog does not run inside the menu.
    connect(other, &QAction::triggered, this, &ColourPicker::chooseOtherColour,
            Qt::QueuedConnection);
    return menu;
}

void ColourPicker::showPalette()
{
    setDown(false);
    buildPalette()->popup(mapToGlobal(QPoint(0, height())));
}

void ColourPicker::chooseOtherColour()
{
    // No alpha channel: the value has no place for transparency.
    const QColor chosen = QColorDialog::getColor(toColor(m_colour), this, QString());
    if (chosen.isValid())
        setColour(toColourValue(chosen));
}
