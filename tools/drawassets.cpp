// Draws the main window's pictures and the application icon into assets/.
//
//   ohe_drawassets <assets folder>
//
// Every picture is drawn at its exact size in the window, so nothing is scaled at run time.
// The lettering uses the Noto CJK faces of fonts-noto-cjk.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <climits>
#include <cstdio>

namespace {

const QColor Panel(239, 239, 239); // the button face colour of the default palette
const QColor DeepBlue(22, 62, 122);
const QColor MidBlue(44, 104, 178);
const QColor LightBlue(96, 156, 222);
const QColor Lettering(52, 58, 70);

QFont letteringFont(int pixelSize, QFont::Weight weight = QFont::Bold)
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

QFont songFont(int pixelSize, QFont::Weight weight = QFont::Bold)
{
    QFont f(QStringLiteral("Noto Serif CJK SC"));
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

bool save(const QImage &image, const QString &path, int quality = -1)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImageWriter writer(path);
    if (quality >= 0)
        writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
    return true;
}

QImage newImage(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    image.fill(Qt::transparent);
    return image;
}

// ---------------------------------------------------------------- the logo

// A music note over an angle-bracket pair: a page of code that sings.
void drawNote(QPainter &p, const QRectF &box, const QColor &colour)
{
    const qreal s = box.width();
    p.save();
    p.translate(box.topLeft());
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Two heads joined by a beam.
    p.save();
    p.translate(0.26 * s, 0.78 * s);
    p.rotate(-22);
    p.drawEllipse(QPointF(0, 0), 0.15 * s, 0.105 * s);
    p.restore();
    p.save();
    p.translate(0.72 * s, 0.68 * s);
    p.rotate(-22);
    p.drawEllipse(QPointF(0, 0), 0.15 * s, 0.105 * s);
    p.restore();
    p.drawRect(QRectF(0.365 * s, 0.18 * s, 0.065 * s, 0.62 * s));
    p.drawRect(QRectF(0.825 * s, 0.08 * s, 0.065 * s, 0.62 * s));
    QPainterPath beam;
    beam.moveTo(0.365 * s, 0.18 * s);
    beam.lineTo(0.89 * s, 0.08 * s);
    beam.lineTo(0.89 * s, 0.22 * s);
    beam.lineTo(0.365 * s, 0.32 * s);
    beam.closeSubpath();
    p.drawPath(beam);
    p.restore();
}

void drawBrackets(QPainter &p, const QRectF &box, const QColor &colour, qreal width)
{
    p.save();
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal l = box.left(), r = box.right(), t = box.top(), b = box.bottom();
    const qreal w = box.width(), h = box.height();
    p.drawPolyline(QPolygonF{
        {l + 0.30 * w, t + 0.18 * h}, {l + 0.04 * w, t + 0.50 * h}, {l + 0.30 * w, t + 0.82 * h}});
    p.drawPolyline(QPolygonF{
        {r - 0.30 * w, t + 0.18 * h}, {r - 0.04 * w, t + 0.50 * h}, {r - 0.30 * w, t + 0.82 * h}});
    Q_UNUSED(b);
    p.restore();
}

// ---------------------------------------------------------------- background

QImage drawBackground()
{
    QImage image = newImage(750, 500);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The blue border area: a deep gradient with a soft sheen along the top.
    QLinearGradient blue(0, 0, 0, 500);
    blue.setColorAt(0.0, MidBlue);
    blue.setColorAt(0.18, DeepBlue);
    blue.setColorAt(1.0, QColor(16, 44, 92));
    p.fillRect(image.rect(), blue);
    QRadialGradient sheen(QPointF(375, -120), 520);
    sheen.setColorAt(0.0, QColor(255, 255, 255, 70));
    sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), sheen);

    // Fine diagonal lines in the border, barely there.
    p.save();
    p.setClipRect(image.rect());
    p.setPen(QPen(QColor(255, 255, 255, 10), 1));
    for (int x = -500; x < 750; x += 6)
        p.drawLine(x, 500, x + 500, 0);
    p.restore();

    // The rounded strip behind the picture-button row (41..74): a dark glass tray.
    const QRectF strip(33.5, 35.5, 649, 45);
    QLinearGradient tray(0, strip.top(), 0, strip.bottom());
    tray.setColorAt(0.0, QColor(10, 30, 66));
    tray.setColorAt(1.0, QColor(30, 70, 130));
    p.setPen(QPen(QColor(150, 190, 240, 160), 1));
    p.setBrush(tray);
    p.drawRoundedRect(strip, 14, 14);

    // Title lettering above the strip, to the left, and the forum's name to the right.
    p.setPen(QColor(255, 255, 255, 235));
    p.setFont(songFont(17));
    p.drawText(QRectF(40, 6, 400, 26), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("OstrelHTML 简易代码编辑器"));
    p.setPen(QColor(190, 214, 245));
    p.setFont(letteringFont(12, QFont::Normal));
    p.drawText(QRectF(380, 6, 302, 26), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Harrowby 音画论坛"));

    // The light grey panel: flat in the button face colour, so the buttons' own
    // rectangles vanish into it at rest.
    const QRectF panel(14.5, 86.5, 721, 400);
    p.setPen(QPen(QColor(8, 26, 60), 1));
    p.setBrush(Panel);
    p.drawRoundedRect(panel, 12, 12);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(panel.adjusted(1, 1, -1, -1), 11, 11);

    // Groups: a thin engraved outline around each cluster of buttons.
    auto group = [&p](const QRectF &r) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255), 1));
        p.drawRoundedRect(r.translated(1, 1), 7, 7);
        p.setPen(QPen(QColor(196, 202, 212), 1));
        p.drawRoundedRect(r, 7, 7);
    };
    group(QRectF(21.5, 125.5, 706, 2).adjusted(0, 0, 0, 0)); // a rule under the snippet row
    group(QRectF(410.5, 142.5, 205, 201));                   // the editing buttons
    group(QRectF(627.5, 142.5, 99, 99));                     // preview and save

    // The white rectangle behind the code editor, sunk into the panel.
    const QRect editor(42, 152, 320, 254);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(160, 168, 180));
    p.setBrush(Qt::NoBrush);
    p.drawRect(editor.adjusted(-2, -2, 1, 1));
    p.setPen(QColor(255, 255, 255));
    p.drawRect(editor.adjusted(-3, -3, 2, 2));
    p.fillRect(editor.adjusted(-1, -1, 0, 0), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);

    // A small caption over the editor.
    p.setPen(QColor(110, 118, 132));
    p.setFont(letteringFont(12, QFont::Normal));
    p.drawText(QRectF(42, 131, 320, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("代码"));

    // The logo at the lower right: a round badge with the note and brackets, and a name.
    const QPointF centre(668, 404);
    const qreal radius = 44;
    QRadialGradient badge(centre - QPointF(14, 18), 2 * radius);
    badge.setColorAt(0.0, LightBlue);
    badge.setColorAt(0.55, MidBlue);
    badge.setColorAt(1.0, DeepBlue);
    p.setPen(QPen(QColor(255, 255, 255), 3));
    p.setBrush(badge);
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(QColor(120, 130, 150, 120), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius + 2.5, radius + 2.5);
    drawBrackets(p, QRectF(centre.x() - 33, centre.y() - 24, 66, 48), QColor(255, 255, 255, 230),
                 4.5);
    drawNote(p, QRectF(centre.x() - 17, centre.y() - 19, 34, 34), QColor(255, 80, 128));
    p.setPen(QColor(60, 72, 92));
    p.setFont(songFont(13));
    p.drawText(QRectF(600, 452, 136, 20), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("Ostrel · 音画"));
    p.end();
    return image;
}

// ---------------------------------------------------------------- button face

// A two-pixel margin and the corners carry the mask colour: the button leaves them out,
// so its frame and its (lightened) face fill show around the face under the pointer. They
// are drawn in the default button face colour, so at rest the button is just the face on
// the panel. Grey only, written as a greyscale JPEG: no colour subsampling smears edges.
QImage drawButtonFace()
{
    QImage image = newImage(75, 28);
    image.fill(Panel);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face(2.5, 2.5, 70, 23);
    QLinearGradient g(0, 2, 0, 26);
    g.setColorAt(0.0, QColor(253, 253, 253));
    g.setColorAt(0.5, QColor(245, 245, 245));
    g.setColorAt(0.5001, QColor(232, 232, 232));
    g.setColorAt(1.0, QColor(214, 214, 214));
    p.setPen(QPen(QColor(146, 146, 146), 1));
    p.setBrush(g);
    p.drawRoundedRect(face, 4, 4);
    p.end();
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// JPEG moves pixels near edges by a level or two, and the button masks by one exact
// colour. So the face is encoded again and again, each time nudging the source pixels by
// what the decoder got wrong, until every margin pixel decodes to the mask colour and no
// face pixel does. Returns the encoded bytes, to be written as they are.
QByteArray encodeWithExactMask(const QImage &drawn)
{
    const uchar maskLevel = qGray(Panel.rgb());
    QImage source = drawn;
    QByteArray best;
    int bestWrong = INT_MAX;
    QRandomGenerator random(1234);
    for (int round = 0; round < 500 && bestWrong > 0; ++round) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(100);
        writer.write(source);
        const QImage decoded =
            QImage::fromData(bytes, "JPEG").convertToFormat(QImage::Format_Grayscale8);
        int wrong = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const int want = drawn.constScanLine(y)[x];
                const int got = decoded.constScanLine(y)[x];
                uchar &src = source.scanLine(y)[x];
                if (want == maskLevel && got != want) {
                    // Plain correction settles most pixels; a seeded jitter shakes loose
                    // the few that oscillate between two neighbours' corrections.
                    const int jitter = round < 50 ? 0 : int(random.bounded(3)) - 1;
                    src = uchar(qBound(0, src + (want - got) + jitter, 255));
                    ++wrong;
                } else if (want != maskLevel && got == maskLevel) {
                    src = uchar(qBound(0, src + (want > maskLevel ? 1 : -1), 255));
                    ++wrong;
                }
            }
        }
        if (wrong < bestWrong) {
            bestWrong = wrong;
            best = bytes;
        }
    }
    if (bestWrong > 0)
        std::fprintf(stderr, "face: %d pixels miss the mask colour\n", bestWrong);
    return best;
}

bool saveBytes(const QByteArray &bytes, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %d bytes\n", qPrintable(path), int(bytes.size()));
    return true;
}

// ---------------------------------------------------------------- picture buttons

struct PictureButton
{
    const char *key;
    int width;
    const char *lettering;
};

const PictureButton pictureButtons[] = {
    {"image", 86, "图 片"}, {"link", 103, "超 链 接"}, {"text", 90, "文 字"},
    {"flash", 98, "FLASH"}, {"music", 92, "音 乐"},    {"fulldiv", 90, "全 屏 D I V"},
    {"about", 76, "关 于"},
};

// One segment of the top row. Neighbours overlap by a pixel, so each segment carries a
// light edge on its left and a dark one on its right: together they form a groove.
QImage drawPictureButton(int width, const QString &lettering, bool hover)
{
    const int height = 33;
    QImage image = newImage(width, height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height);
    if (hover) {
        g.setColorAt(0.0, QColor(246, 92, 92));
        g.setColorAt(0.5, QColor(214, 38, 44));
        g.setColorAt(0.5001, QColor(196, 24, 32));
        g.setColorAt(1.0, QColor(150, 12, 20));
    } else {
        g.setColorAt(0.0, QColor(250, 251, 253));
        g.setColorAt(0.5, QColor(229, 232, 237));
        g.setColorAt(0.5001, QColor(218, 222, 229));
        g.setColorAt(1.0, QColor(196, 202, 212));
    }
    p.fillRect(image.rect(), g);

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(hover ? QColor(255, 150, 150) : QColor(255, 255, 255));
    p.drawLine(1, 0, 1, height - 1);
    p.drawLine(1, 0, width - 2, 0);
    p.setPen(hover ? QColor(110, 0, 8) : QColor(140, 148, 162));
    p.drawLine(0, 0, 0, height - 1);
    p.drawLine(width - 1, 0, width - 1, height - 1);
    p.drawLine(0, height - 1, width - 1, height - 1);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF text(0, 0, width, height - 1);
    p.setFont(letteringFont(15));
    // An embossed edge under the lettering.
    p.setPen(hover ? QColor(120, 0, 10, 200) : QColor(255, 255, 255, 220));
    p.drawText(text.translated(0, 1), Qt::AlignCenter, lettering);
    p.setPen(hover ? QColor(255, 255, 255) : Lettering);
    p.drawText(text, Qt::AlignCenter, lettering);
    p.end();
    return image;
}

// ---------------------------------------------------------------- icon

QImage drawIcon(int size)
{
    QImage image = newImage(size, size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const qreal inset = size <= 24 ? 0.5 : s / 32.0;
    const QRectF tile(inset, inset, s - 2 * inset, s - 2 * inset);
    QLinearGradient g(0, 0, 0, s);
    g.setColorAt(0.0, LightBlue);
    g.setColorAt(1.0, DeepBlue);
    p.setPen(size >= 32 ? QPen(QColor(12, 36, 80), qMax<qreal>(1, s / 64)) : Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(tile, s * 0.2, s * 0.2);
    if (size >= 32) {
        QLinearGradient gloss(0, 0, 0, s * 0.5);
        gloss.setColorAt(0.0, QColor(255, 255, 255, 90));
        gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(gloss);
        p.drawRoundedRect(tile.adjusted(s / 32, s / 32, -s / 32, -s * 0.5), s * 0.16, s * 0.16);
    }
    drawBrackets(p, tile.adjusted(s * 0.08, s * 0.2, -s * 0.08, -s * 0.2), Qt::white,
                 qMax<qreal>(1.6, s * 0.085));
    drawNote(p, QRectF(s * 0.3, s * 0.28, s * 0.4, s * 0.4), QColor(255, 80, 128));
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
        return 2;
    }
    if (QFontInfo(letteringFont(15)).family() != QStringLiteral("Noto Sans CJK SC") ||
        QFontInfo(songFont(15)).family() != QStringLiteral("Noto Serif CJK SC")) {
        std::fprintf(stderr, "the Noto CJK faces are missing (Debian: fonts-noto-cjk)\n");
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    bool ok = save(drawBackground(), out + "/pictures/background.jpg", 92);
    ok &= saveBytes(encodeWithExactMask(drawButtonFace()), out + "/pictures/face.jpg");
    for (const PictureButton &b : pictureButtons) {
        const QString base = out + "/pictures/" + QLatin1String(b.key);
        const QString lettering = QString::fromUtf8(b.lettering);
        ok &= save(drawPictureButton(b.width, lettering, false), base + "-normal.jpg", 95);
        ok &= save(drawPictureButton(b.width, lettering, true), base + "-hover.jpg", 95);
    }
    for (int size : {OHE_ICON_SIZES})
        ok &= save(drawIcon(size), out + QStringLiteral("/icons/app-%1.png").arg(size));
    return ok ? 0 : 1;
}
