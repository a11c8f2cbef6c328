/*
 * A push button that paints its colour as a swatch. A click builds a fresh popup menu holding a
 * grid of the colour dialog's standard colours and an entry for the full colour dialog. The colour
 * is kept as an unsigned value with red in the low byte, then green, then blue, masked to 24 bits.
 * A clicked swatch sets the colour and closes the menu. The dialog entry is queued so the dialog
 * runs after the menu has closed. The accessible description always carries the current colour's
 * name.
 */
#include "ColourPicker.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include <vector>

namespace {

// The colour dialog's own 48 basic colours, laid out as it lays them out.
constexpr int PaletteRows = 6;
// 6 rows by 8 columns give the 48 colours.
constexpr int PaletteColumns = 8;

// Names of the colour dialog's basic colours.
const struct
{
    // In 0xRRGGBB order, as QColor::rgb() gives with alpha masked off, not the picker's blue-high
    // order.
    QRgb rgb;
    const char *name;
} StandardColourNames[] = {
    {0x000000, "黑色"},   {0x00007F, "海军蓝"}, {0x0000FF, "蓝色"},   {0x550000, "深栗色"},
    {0x55007F, "深紫色"}, {0x5500FF, "蓝紫色"}, {0xAA0000, "暗红色"}, {0xAA007F, "紫红色"},
    {0xAA00FF, "紫色"},   {0xFF0000, "红色"},   {0xFF007F, "玫瑰红"}, {0xFF00FF, "洋红色"},
    {0x005500, "深绿色"}, {0x00557F, "深湖蓝"}, {0x0055FF, "宝蓝色"}, {0x555500, "暗橄榄色"},
    {0x55557F, "灰蓝色"}, {0x5555FF, "中蓝色"}, {0xAA5500, "棕色"},   {0xAA557F, "暗玫瑰色"},
    {0xAA55FF, "中紫色"}, {0xFF5500, "橙红色"}, {0xFF557F, "桃红色"}, {0xFF55FF, "亮洋红"},
    {0x00AA00, "绿色"},   {0x00AA7F, "海绿色"}, {0x00AAFF, "天蓝色"}, {0x55AA00, "草绿色"},
    {0x55AA7F, "灰绿色"}, {0x55AAFF, "浅蓝色"}, {0xAAAA00, "橄榄色"}, {0xAAAA7F, "卡其色"},
    {0xAAAAFF, "淡紫蓝"}, {0xFFAA00, "橙色"},   {0xFFAA7F, "杏色"},   {0xFFAAFF, "淡粉紫"},
    {0x00FF00, "亮绿色"}, {0x00FF7F, "春绿色"}, {0x00FFFF, "青色"},   {0x55FF00, "亮黄绿"},
    {0x55FF7F, "浅绿色"}, {0x55FFFF, "浅青色"}, {0xAAFF00, "黄绿色"}, {0xAAFF7F, "淡绿色"},
    {0xAAFFFF, "淡青色"}, {0xFFFF00, "黄色"},   {0xFFFF7F, "浅黄色"}, {0xFFFFFF, "白色"},
};

// One colour of the palette, drawn as its colour; with the focus it wears a black and white
// frame, which shows on every colour.
class Swatch : public QToolButton
{
public:
    Swatch(const QColor &colour, QWidget *parent) : QToolButton(parent), m_colour(colour)
    {
        // The object name is the colour in hex, so each swatch can be told apart by name.
        setObjectName(colour.name(QColor::HexRgb));
        setAccessibleName(ColourPicker::colourName(colour));
        setToolTip(accessibleName());
        setFixedSize(18, 18);
        // Each swatch must take focus for the grid's arrow keys to move between them.
        setFocusPolicy(Qt::StrongFocus);
    }

    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_colour);
        if (hasFocus()) {
            p.setPen(Qt::black);
            // Two black frames and a white one inside them: the black shows on light colours and
            // the white on dark ones.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
            p.drawRect(rect().adjusted(1, 1, -2, -2));
            p.setPen(Qt::white);
            p.drawRect(rect().adjusted(2, 2, -3, -3));
        } else {
            p.setPen(palette().color(QPalette::Shadow));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    QColor m_colour;
};

// The grid of swatches, moved through with the arrow keys. The focus starts on the colour
// chosen now, where the palette has it.
class SwatchGrid : public QWidget
{
public:
    // m_below is the action that Down reaches from the bottom row.
    SwatchGrid(QMenu *menu, QAction *below) : QWidget(menu), m_menu(menu), m_below(below) {}

    void add(Swatch *swatch, int row, int column)
    {
        m_swatches.push_back({swatch, row, column});
        // The grid filters every swatch's events, so it handles their keys and sees their focus.
        swatch->installEventFilter(this);
    }
    // The swatch that has the focus when the palette opens.
    void setStart(Swatch *swatch) { m_start = swatch; }
    void focusOn(Swatch *swatch)
    {
        // Setting the proxy first means the focus, whenever it is given to the grid, goes to this
        // swatch.
        setFocusProxy(swatch);
        swatch->setFocus(Qt::OtherFocusReason);
    }

protected:
    void showEvent(QShowEvent *) override
    {
        // After the menu has settled its own focus as it opens.
        QTimer::singleShot(0, this, [this] {
            // m_start stays null only when no swatch was set as start.
            if (m_start)
                focusOn(m_start);
        });
    }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // Any swatch that gains focus, by mouse too, becomes the proxy, so focus returns to it
        // later.
        if (e->type() == QEvent::FocusIn)
            setFocusProxy(static_cast<QWidget *>(watched));
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(e);
        auto *swatch = static_cast<Swatch *>(watched);
        // Every watched object was added through add(), so placeOf finds it and at is not null.
        const Place *at = placeOf(swatch);
        switch (k->key()) {
        case Qt::Key_Left:
            return moveTo(at->row, at->column - 1);
        case Qt::Key_Right:
            return moveTo(at->row, at->column + 1);
        case Qt::Key_Up:
            return moveTo(at->row - 1, at->column);
        case Qt::Key_Down:
            if (at->row + 1 < PaletteRows)
                return moveTo(at->row + 1, at->column);
            // Below the grid: the entry for the colour dialog.
            m_menu->setFocus(Qt::OtherFocusReason);
            m_menu->setActiveAction(m_below);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // click() emits clicked, whose handler sets the colour and closes the menu.
            swatch->click();
            return true;
        case Qt::Key_Escape:
            m_menu->close();
            return true;
        // Other keys, such as Tab, go on to the swatch and menu as usual.
        default:
            return false;
        }
    }

private:
    struct Place
    {
        Swatch *swatch;
        int row, column;
    };

    const Place *placeOf(const Swatch *swatch) const
    {
        for (const Place &p : m_swatches)
            if (p.swatch == swatch)
                return &p;
        return nullptr;
    }
    // At an edge the focus stays where it is.
    bool moveTo(int row, int column)
    {
        // A row or column outside the grid matches no place, so nothing moves; true is returned
        // either way and the key is consumed.
        for (const Place &p : m_swatches)
            if (p.row == row && p.column == column)
                focusOn(p.swatch);
        return true;
    }

    QMenu *m_menu;
    QAction *m_below;
    Swatch *m_start = nullptr;
    std::vector<Place> m_swatches;
};

} // namespace

// The top byte of the value is dropped, as in setColour.
ColourPicker::ColourPicker(unsigned colourValue, QWidget *parent)
    : QPushButton(parent), m_colour(colourValue & 0xFFFFFF)
{
    // In a dialog a push button would otherwise become the default one and take Enter.
    setAutoDefault(false);
    setDefault(false);
    setAccessibleDescription(colourName(toColor(m_colour)));
    connect(this, &QPushButton::clicked, this, &ColourPicker::showPalette);
}

unsigned ColourPicker::toColourValue(const QColor &colour)
{
    // Red 0x12, green 0x34 and blue 0x56 give 0x563412.
    return unsigned(colour.red()) | unsigned(colour.green()) << 8 | unsigned(colour.blue()) << 16;
}

QString ColourPicker::colourName(const QColor &colour)
{
    // A standard colour gives its name then the hex value, such as the name of pure red followed
    // by #FF0000; any other colour gives only the hex value.
    const QString value = colour.name(QColor::HexRgb).toUpper();
    for (const auto &named : StandardColourNames)
        if (named.rgb == (colour.rgb() & 0xFFFFFF))
            return QStringLiteral("%1 %2").arg(QString::fromUtf8(named.name), value);
    return value;
}

QColor ColourPicker::toColor(unsigned colourValue)
{
    // The inverse of toColourValue: 0x563412 gives red 0x12, green 0x34, blue 0x56.
    return QColor(colourValue & 0xFF, (colourValue >> 8) & 0xFF, (colourValue >> 16) & 0xFF);
}

void ColourPicker::setColour(unsigned colourValue)
{
    colourValue &= 0xFFFFFF;
    // An unchanged colour skips the description update and the repaint.
    if (colourValue == m_colour)
        return;
    m_colour = colourValue;
    setAccessibleDescription(colourName(toColor(m_colour)));
    update();
}

void ColourPicker::paintEvent(QPaintEvent *e)
{
    // The base button is drawn first, so the swatch and its frame sit on top of it.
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
    // Each click builds a new menu, and this deletes it once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("palette"));
    menu->setAccessibleName(QStringLiteral("颜色"));

    auto *other = new QAction(QStringLiteral("其它颜色..."), menu);
    auto *grid = new SwatchGrid(menu, other);
    grid->setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    Swatch *first = nullptr;
    Swatch *current = nullptr;
    for (int column = 0; column < PaletteColumns; ++column) {
        for (int row = 0; row < PaletteRows; ++row) {
            // Column-major index: row 1 of column 1 is colour 1 + 1 * 6 = 7.
            const QColor colour = QColorDialog::standardColor(row + column * PaletteRows);
            auto *swatch = new Swatch(colour, grid);
            // The menu is the connection's context, so the connection goes away with the menu.
            connect(swatch, &QToolButton::clicked, menu, [this, menu, colour] {
                setColour(toColourValue(colour));
                menu->close();
            });
            layout->addWidget(swatch, row, column);
            grid->add(swatch, row, column);
            if (!first)
                first = swatch;
            // A colour the palette lacks leaves current null, and the focus starts on the top-left
            // swatch.
            if (toColourValue(colour) == m_colour)
                current = swatch;
        }
    }
    grid->setStart(current ? current : first);
    auto *gridAction = new QWidgetAction(menu);
    gridAction->setDefaultWidget(grid);
    menu->addAction(gridAction);
    menu->addSeparator();
    menu->addAction(other);
    // After the palette has closed, so the colour dialog does not run inside the menu.
    connect(other, &QAction::triggered, this, &ColourPicker::chooseOtherColour,
            Qt::QueuedConnection);
    return menu;
}

void ColourPicker::showPalette()
{
    // The button is released before the menu opens, so it is not drawn pressed while the menu is
    // up.
    setDown(false);
    buildPalette()->popup(mapToGlobal(QPoint(0, height())));
}

void ColourPicker::chooseOtherColour()
{
    // No alpha channel: the value has no place for transparency.
    const QColor chosen = QColorDialog::getColor(toColor(m_colour), this, QString());
    // getColor gives an invalid colour when the dialog is cancelled, and the colour then stays as
    // it was.
    if (chosen.isValid())
        setColour(toColourValue(chosen));
}
