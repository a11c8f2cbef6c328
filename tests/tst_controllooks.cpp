// The main window's own control kinds: how they paint in each state, how they take the
// mouse, and what the two labels say and show.

#include "MainWindowFixture.h"
#include "TemporaryHome.h"
#include "platform/EightBitText.h"
#include "platform/SongFonts.h"
#include "ui/design/ControlFactory.h"
#include "ui/widgets/CaptionedPictureButton.h"
#include "ui/widgets/HyperlinkLabel.h"
#include "ui/widgets/PictureButton.h"
#include "ui/widgets/Pictures.h"
#include "ui/widgets/TransparentLabel.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/MainWindowDesign.h"

#include <QDir>
#include <QFontInfo>
#include <QGlyphRun>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QWindow>

namespace {

// The mouse goes through the window system, as on the desktop: enter and leave, and the
// press's grab that hands the release to the pressed control wherever it happens.
QWindow *windowOf(QWidget *w)
{
    return w->window()->windowHandle();
}
QPoint inWindow(QWidget *w, const QPoint &p)
{
    return w->mapTo(w->window(), p);
}
void moveTo(QWidget *w, const QPoint &p)
{
    QTest::mouseMove(windowOf(w), inWindow(w, p));
}
void pressAt(QWidget *w, const QPoint &p, Qt::MouseButton b = Qt::LeftButton)
{
    QTest::mousePress(windowOf(w), b, {}, inWindow(w, p));
}
void releaseAt(QWidget *w, const QPoint &p, Qt::MouseButton b = Qt::LeftButton)
{
    QTest::mouseRelease(windowOf(w), b, {}, inWindow(w, p));
}
void clickAt(QWidget *w, const QPoint &p, Qt::MouseButton b = Qt::LeftButton)
{
    pressAt(w, p, b);
    releaseAt(w, p, b);
}

// A shown top-level window holding one control, so the mouse reaches it as it would on
// the desktop (enter, leave, the press's grab).
struct Stage
{
    QWidget window;
    explicit Stage(const QColor &background = QColor(128, 128, 128))
    {
        window.resize(300, 120);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, background);
        window.setPalette(pal);
        window.setAutoFillBackground(true);
    }
    // Shows the window with the pointer in its bottom-right corner, away from the control.
    bool show()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        // Two moves, so the pointer really moves and leaves whatever an earlier window had
        // under it.
        moveTo(&window, away() - QPoint(1, 1));
        moveTo(&window, away());
        return true;
    }
    static QPoint away() { return QPoint(290, 110); }
};

QImage grabbed(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor at(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

bool hasPixelOf(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// A palette whose button colours differ from each other and from the face picture, so
// every painting step leaves a colour of its own.
QPalette buttonPalette()
{
    QPalette pal;
    pal.setColor(QPalette::Button, QColor(90, 100, 240));
    pal.setColor(QPalette::Light, QColor(250, 240, 10));
    pal.setColor(QPalette::Dark, QColor(10, 120, 20));
    pal.setColor(QPalette::ButtonText, QColor(200, 0, 0));
    return pal;
}

} // namespace

class TestControlLooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void lightenedFaceColour_data();
    void lightenedFaceColour();
    void captionedButtonPaintsEachState();
    void captionedButtonClicksOnlyOnReleaseOverIt();
    void customControlsMarkKeyboardFocus();

    void pictureButtonsFromTheDesign_data();
    void pictureButtonsFromTheDesign();
    void pictureButtonShowsHoverThenNormalAndClicksOnlyOverIt();

    void hyperlinkVisitedOnlyAfterSuccessfulOpen_data();
    void hyperlinkVisitedOnlyAfterSuccessfulOpen();
    void hyperlinkInMainWindowOpensMakerAddress();

    void creditsTextAndFont();
    void creditsDrawWhiteShadowAndNoBackground();

    void songFontNamesDrawSerifFace_data();
    void songFontNamesDrawSerifFace();
    void programFontconfigFoundBesideOrUnderShare_data();
    void programFontconfigFoundBesideOrUnderShare();
    void mainWindowTilesBackgroundAndHasIcon();
    void hanTakesSimplifiedChineseForms();

private:
    // The stages are windows too; the main-window fixtures nest their own homes inside.
    TemporaryHome m_home;
};

void TestControlLooks::initTestCase()
{
    platform::substituteSongFaces();
    QVERIFY(!buttonFacePicture().isNull());
    QCOMPARE(buttonFacePicture().size(), QSize(75, 28));
}

void TestControlLooks::lightenedFaceColour_data()
{
    QTest::addColumn<QColor>("face");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("all channels room") << QColor(10, 100, 200) << QColor(42, 132, 232);
    QTest::newRow("capped each on its own") << QColor(230, 223, 100) << QColor(255, 255, 132);
    QTest::newRow("default grey to white") << QColor(239, 239, 239) << QColor(255, 255, 255);
    QTest::newRow("white stays") << QColor(255, 255, 255) << QColor(255, 255, 255);
}

void TestControlLooks::lightenedFaceColour()
{
    QFETCH(QColor, face);
    QFETCH(QColor, expected);
    QCOMPARE(CaptionedPictureButton::lightened(face), expected);
}

void TestControlLooks::captionedButtonPaintsEachState()
{
    Stage stage;
    auto *button = new CaptionedPictureButton(QStringLiteral("复 制"), &stage.window);
    button->setGeometry(20, 20, 75, 28);
    button->setPalette(buttonPalette());
    QVERIFY(stage.show());

    const QColor face = buttonPalette().color(QPalette::Button);
    const QColor hot = CaptionedPictureButton::lightened(face);
    const QColor light = buttonPalette().color(QPalette::Light);
    const QColor dark = buttonPalette().color(QPalette::Dark);
    const QImage picture = buttonFacePicture().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb maskColour = picture.pixel(0, 0);
    auto masked = [&](int x, int y) { return picture.pixel(x, y) == maskColour; };

    // The first pixel found that the mask leaves out, scanning the given rows and columns.
    auto firstMasked = [&](int x0, int x1, int y0, int y1, int dx = 0, int dy = 0) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (masked(x - dx, y - dy))
                    return QPoint(x, y);
        return QPoint(-1, -1);
    };
    const QPoint inner = firstMasked(1, 73, 1, 26);   // inside the edge
    const QPoint bottom = firstMasked(1, 74, 27, 27); // on the bottom edge
    const QPoint right = firstMasked(74, 74, 1, 27);  // on the right edge
    const QPoint bottomPressed = firstMasked(1, 74, 27, 27, 1, 1);
    QVERIFY2(inner.x() >= 0 && bottom.x() >= 0 && right.x() >= 0 && bottomPressed.x() >= 0,
             "the face picture leaves too little out");

    // At rest: no frame, so the pixels the mask leaves out show the plain face fill, by
    // colour and not by place; the picture covers the rest with its own pixels.
    const QImage rest = grabbed(button);
    QCOMPARE(rest.size(), QSize(75, 28));
    for (const QPoint p : {QPoint(0, 0), inner, bottom, right})
        QCOMPARE(rest.pixelColor(p), face);
    QVERIFY(!masked(37, 6));
    QCOMPARE(at(rest, 37, 6), picture.pixelColor(37, 6));
    // The caption in the button-text colour.
    QVERIFY(hasPixelOf(rest, buttonPalette().color(QPalette::ButtonText)));

    // Hovered: raised frame (light top-left, shadow bottom-right), lightened face.
    moveTo(button, QPoint(37, 14));
    QTRY_VERIFY(button->isHovered());
    const QImage hover = grabbed(button);
    QCOMPARE(at(hover, 0, 0), light);
    QCOMPARE(hover.pixelColor(bottom), dark);
    QCOMPARE(hover.pixelColor(right), dark);
    QCOMPARE(hover.pixelColor(inner), hot);
    QCOMPARE(at(hover, 37, 6), picture.pixelColor(37, 6));

    // Pressed: sunken frame; picture and caption one pixel right and down.
    pressAt(button, QPoint(37, 14));
    QVERIFY(button->isDown());
    const QImage pressed = grabbed(button);
    QCOMPARE(at(pressed, 0, 0), dark);
    QCOMPARE(at(pressed, 0, 14), dark);
    QCOMPARE(at(pressed, 37, 0), dark);
    QCOMPARE(pressed.pixelColor(bottomPressed), light);
    QCOMPARE(pressed.pixelColor(inner + QPoint(1, 1)), hot);
    int compared = 0;
    for (int y = 1; y < 28; ++y) {
        for (int x = 1; x < 75; ++x) {
            if (masked(x - 1, y - 1))
                continue;
            if (pressed.pixel(x, y) != rest.pixel(x - 1, y - 1))
                QFAIL(qPrintable(QStringLiteral("pressed pixel %1,%2 is not the resting "
                                                "pixel one up and left")
                                     .arg(x)
                                     .arg(y)));
            ++compared;
        }
    }
    QVERIFY(compared > 1500);
    releaseAt(button, QPoint(37, 14));

    // Leaving returns it to rest: no frame again.
    moveTo(&stage.window, Stage::away());
    QTRY_VERIFY(!button->isHovered());
    QCOMPARE(grabbed(button), rest);
}

void TestControlLooks::captionedButtonClicksOnlyOnReleaseOverIt()
{
    Stage stage;
    auto *button = new CaptionedPictureButton(QStringLiteral("粘 贴"), &stage.window);
    button->setGeometry(20, 20, 75, 28);
    QVERIFY(stage.show());
    QSignalSpy clicked(button, &QAbstractButton::clicked);

    clickAt(button, QPoint(10, 10));
    QCOMPARE(clicked.count(), 1);

    pressAt(button, QPoint(10, 10));
    moveTo(&stage.window, Stage::away());
    releaseAt(&stage.window, Stage::away());
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!button->isDown());

    clickAt(button, QPoint(10, 10), Qt::RightButton);
    QCOMPARE(clicked.count(), 1);
}

void TestControlLooks::pictureButtonsFromTheDesign_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("cursor");
    QTest::newRow("图片按钮1") << "图片按钮1" << QSize(86, 33) << int(Qt::PointingHandCursor);
    QTest::newRow("超链接按钮1") << "超链接按钮1" << QSize(103, 33) << int(Qt::ArrowCursor);
    QTest::newRow("文字按钮1") << "文字按钮1" << QSize(90, 33) << int(Qt::ArrowCursor);
    QTest::newRow("flash按钮1") << "flash按钮1" << QSize(98, 33) << int(Qt::ArrowCursor);
    QTest::newRow("音乐按钮1") << "音乐按钮1" << QSize(92, 33) << int(Qt::PointingHandCursor);
    QTest::newRow("全屏DIV按钮2") << "全屏DIV按钮2" << QSize(90, 33) << int(Qt::PointingHandCursor);
    QTest::newRow("关于按钮3") << "关于按钮3" << QSize(76, 33) << int(Qt::PointingHandCursor);
}

void TestControlLooks::pictureButtonsFromTheDesign()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(int, cursor);

    MainWindowFixture fixture;
    fixture.window = std::make_unique<MainWindow>(fixture.services(), fixture.startFolder());
    MainWindow &window = *fixture.window;
    auto *button = qobject_cast<PictureButton *>(window.control(name));
    QVERIFY(button);
    QCOMPARE(button->size(), size);
    QCOMPARE(int(button->cursor().shape()), cursor);
    // Both pictures exist at exactly the button's size, and they differ.
    const QPixmap normal = pictureButtonPicture(name, false);
    const QPixmap hover = pictureButtonPicture(name, true);
    QCOMPARE(normal.size(), size);
    QCOMPARE(hover.size(), size);
    QVERIFY(normal.toImage() != hover.toImage());
    QCOMPARE(grabbed(button), normal.toImage().convertToFormat(QImage::Format_RGB32));
}

void TestControlLooks::pictureButtonShowsHoverThenNormalAndClicksOnlyOverIt()
{
    const QString name = QStringLiteral("图片按钮1");
    const QImage normal =
        pictureButtonPicture(name, false).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage hover =
        pictureButtonPicture(name, true).toImage().convertToFormat(QImage::Format_RGB32);
    // The hover picture is the red one.
    const QColor middle = hover.pixelColor(5, 20);
    QVERIFY(middle.red() > 2 * middle.green() && middle.red() > 2 * middle.blue());

    Stage stage;
    auto *button = new PictureButton(pictureButtonPicture(name, false),
                                     pictureButtonPicture(name, true), &stage.window);
    button->setGeometry(20, 20, 86, 33);
    QVERIFY(stage.show());
    QSignalSpy clicked(button, &QAbstractButton::clicked);

    QCOMPARE(grabbed(button), normal);
    moveTo(button, QPoint(40, 16));
    QTRY_VERIFY(button->isHovered());
    QCOMPARE(grabbed(button), hover);

    // Held down: the normal picture; released elsewhere: nothing fires.
    pressAt(button, QPoint(40, 16));
    QCOMPARE(grabbed(button), normal);
    moveTo(&stage.window, Stage::away());
    QVERIFY(!button->isHovered());
    QCOMPARE(grabbed(button), normal);
    releaseAt(&stage.window, Stage::away());
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(grabbed(button), normal);

    // Pressed and released over it: one click, and the hover picture again.
    moveTo(button, QPoint(40, 16));
    QTRY_VERIFY(button->isHovered());
    clickAt(button, QPoint(40, 16));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(grabbed(button), hover);
}

void TestControlLooks::hyperlinkVisitedOnlyAfterSuccessfulOpen_data()
{
    QTest::addColumn<bool>("openSucceeds");
    QTest::newRow("opened") << true;
    QTest::newRow("open failed") << false;
}

void TestControlLooks::hyperlinkVisitedOnlyAfterSuccessfulOpen()
{
    QFETCH(bool, openSucceeds);
    FakeShellOpener opener;
    opener.succeed = openSucceeds;
    const QUrl address(QStringLiteral("http://www.example.com/ostrel/"));

    Stage stage;
    auto *link =
        new HyperlinkLabel(QStringLiteral("Harrowby音画论坛 HTML简易代码编辑器"), &stage.window);
    link->setGeometry(0, 0, 280, 24);
    link->setAddress(address);
    link->setShellOpener(opener);
    QVERIFY(stage.show());
    QCOMPARE(int(link->cursor().shape()), int(Qt::PointingHandCursor));

    // At rest: the grey strip with the caption in dark grey.
    QImage image = grabbed(link);
    QCOMPARE(at(image, 1, 1), HyperlinkLabel::stripColour());
    QVERIFY(hasPixelOf(image, HyperlinkLabel::captionColour()));
    QVERIFY(!hasPixelOf(image, HyperlinkLabel::hotColour()));

    // Under the pointer: pink, whether visited or not.
    moveTo(link, QPoint(140, 12));
    QTRY_VERIFY(link->isHovered());
    image = grabbed(link);
    QVERIFY(hasPixelOf(image, HyperlinkLabel::hotColour()));
    QVERIFY(!hasPixelOf(image, HyperlinkLabel::captionColour()));

    // A right press opens nothing; a left press opens the address.
    pressAt(link, QPoint(140, 12), Qt::RightButton);
    releaseAt(link, QPoint(140, 12), Qt::RightButton);
    QVERIFY(opener.opened.isEmpty());
    pressAt(link, QPoint(140, 12));
    releaseAt(link, QPoint(140, 12));
    QCOMPARE(opener.opened, QList<QUrl>{address});
    QCOMPARE(link->isVisited(), openSucceeds);

    // Away from it: pink stays only after a successful open.
    moveTo(&stage.window, Stage::away());
    QTRY_VERIFY(!link->isHovered());
    image = grabbed(link);
    QCOMPARE(hasPixelOf(image, HyperlinkLabel::hotColour()), openSucceeds);
    QCOMPARE(hasPixelOf(image, HyperlinkLabel::captionColour()), !openSucceeds);
}

void TestControlLooks::hyperlinkInMainWindowOpensMakerAddress()
{
    MainWindowFixture fixture;
    FakeShellOpener &opener = fixture.shellOpener;
    QVERIFY(fixture.open(false));
    MainWindow &window = *fixture.window;
    auto *link = qobject_cast<HyperlinkLabel *>(window.control(QStringLiteral("超级链接框1")));
    QVERIFY(link);
    QCOMPARE(link->caption(), QStringLiteral("Harrowby音画论坛 HTML简易代码编辑器"));
    const QUrl address(makerAddress());
    QCOMPARE(address.host(), QStringLiteral("www.example.com"));
    pressAt(link, QPoint(10, 10));
    releaseAt(link, QPoint(10, 10));
    QCOMPARE(opener.opened, QList<QUrl>{address});
    QVERIFY(link->isVisited());
}

void TestControlLooks::creditsTextAndFont()
{
    MainWindowFixture fixture;
    fixture.window = std::make_unique<MainWindow>(fixture.services(), fixture.startFolder());
    MainWindow &window = *fixture.window;
    auto *label = qobject_cast<TransparentLabel *>(window.control(QStringLiteral("透明标签1")));
    QVERIFY(label);
    // Three lines joined by CR LF CR LF, no line end at the end, as GBK bytes.
    QCOMPARE(platform::toEightBit(label->text()).value().toHex(),
             QByteArray("b3ccd0f2d6c6d7f7a3ba4f737472656c0d0a0d0a"
                        "bde7c3e6c9e8bcc6a3bacffeb7e70d0a0d0a"
                        "32303131c4ea38d4c23134c8d5"));
    QCOMPARE(label->font().family(), QStringLiteral("宋体"));
    QCOMPARE(label->font().pixelSize(), 12);
    QCOMPARE(label->font().weight(), QFont::Normal);
    QCOMPARE(QFontInfo(label->font()).family(), QStringLiteral("Noto Serif CJK SC"));
}

void TestControlLooks::creditsDrawWhiteShadowAndNoBackground()
{
    const QColor background(128, 128, 128);
    Stage stage(background);
    const ControlDesign &design = *mainWindowDesign().find(QStringLiteral("透明标签1"));
    // Made from its design row, as MainWindow makes it.
    QWidget *label = createControl(design, &stage.window);
    label->setGeometry(10, 10, design.width, design.height);
    QVERIFY(stage.show());
    const QImage image = grabbed(&stage.window).copy(label->geometry());

    // Pixels lighter than the background come from the white copy only. The black text
    // lies one pixel up and left of them, not down and right.
    auto darkAt = [&image](int x, int y) {
        return image.rect().contains(x, y) && image.pixelColor(x, y).lightness() < 128;
    };
    int light = 0, darkUpLeft = 0, darkDownRight = 0, dark = 0, darkInLastLine = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() > 200) {
                ++light;
                darkUpLeft += darkAt(x - 1, y - 1);
                darkDownRight += darkAt(x + 1, y + 1);
            } else if (c.lightness() < 40) {
                ++dark;
                if (y >= 48)
                    ++darkInLastLine;
            }
        }
    }
    QVERIFY(light > 30);
    QVERIFY(darkUpLeft > light * 85 / 100);
    QVERIFY(2 * darkDownRight < darkUpLeft);
    QVERIFY(dark > 100);
    // The third credit line fits inside the designed box.
    QVERIFY(darkInLastLine > 20);
    // No background of its own: where there is no text, the window shows through.
    QCOMPARE(at(image, image.width() - 2, image.height() - 2), background);
    QCOMPARE(at(image, image.width() - 2, 20), background);
}

void TestControlLooks::songFontNamesDrawSerifFace_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("宋体") << "宋体";
    QTest::newRow("SimSun") << "SimSun";
    QTest::newRow("NSimSun") << "NSimSun";
}

void TestControlLooks::songFontNamesDrawSerifFace()
{
    QFETCH(QString, family);
    QFont f(family);
    f.setPixelSize(12);
    QCOMPARE(QFontInfo(f).family(), QStringLiteral("Noto Serif CJK SC"));
}

void TestControlLooks::programFontconfigFoundBesideOrUnderShare_data()
{
    QTest::addColumn<QString>("file");     // relative to the temporary folder
    QTest::addColumn<QString>("userFile"); // FONTCONFIG_FILE already set
    QTest::addColumn<QString>("expected"); // relative to the temporary folder
    QTest::newRow("build tree") << "bin/ostrelhtml-fonts.conf"
                                << ""
                                << "bin/ostrelhtml-fonts.conf";
    QTest::newRow("installed") << "share/ostrelhtml/fonts.conf"
                               << ""
                               << "share/ostrelhtml/fonts.conf";
    QTest::newRow("user's own wins") << "share/ostrelhtml/fonts.conf"
                                     << "mine.conf"
                                     << "mine.conf";
    QTest::newRow("none") << "elsewhere/fonts.conf"
                          << ""
                          << "";
}

void TestControlLooks::programFontconfigFoundBesideOrUnderShare()
{
    QFETCH(QString, file);
    QFETCH(QString, userFile);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(file)).path()));
    QFile conf(dir.filePath(file));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.close();

    const QByteArray saved = qgetenv("FONTCONFIG_FILE");
    const bool wasSet = qEnvironmentVariableIsSet("FONTCONFIG_FILE");
    if (userFile.isEmpty())
        qunsetenv("FONTCONFIG_FILE");
    else
        qputenv("FONTCONFIG_FILE", QFile::encodeName(dir.filePath(userFile)));
    platform::useProgramFontconfig(dir.filePath(QStringLiteral("bin")));
    const QString got = qEnvironmentVariable("FONTCONFIG_FILE");
    if (wasSet)
        qputenv("FONTCONFIG_FILE", saved);
    else
        qunsetenv("FONTCONFIG_FILE");

    QCOMPARE(got,
             expected.isEmpty() ? QString() : QFileInfo(dir.filePath(expected)).absoluteFilePath());
}

void TestControlLooks::mainWindowTilesBackgroundAndHasIcon()
{
    MainWindowFixture fixture;
    fixture.window = std::make_unique<MainWindow>(fixture.services(), fixture.startFolder());
    MainWindow &window = *fixture.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage background = backgroundPicture().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(background.size(), QSize(750, 500));
    const QImage shown = grabbed(&window);
    // Bare background, away from every control.
    for (const QPoint p :
         {QPoint(3, 3), QPoint(740, 10), QPoint(20, 480), QPoint(700, 490), QPoint(600, 420)})
        QCOMPARE(shown.pixel(p), background.pixel(p));
    // Larger than the picture, it repeats from the top-left corner.
    window.setFixedSize(800, 540);
    const QImage tiled = grabbed(&window);
    QCOMPARE(tiled.pixel(760, 520), background.pixel(10, 20));

    const QList<QSize> sizes = window.windowIcon().availableSizes();
    for (int size : {OHE_ICON_SIZES})
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    QVERIFY(window.windowIcon().pixmap(QSize(32, 32)).hasAlphaChannel());
}

void TestControlLooks::hanTakesSimplifiedChineseForms()
{
    // Whatever the locale (the tests run under C.UTF-8, where fontconfig offers a Japanese
    // face for Han characters).
    const QFont before = QGuiApplication::font();
    platform::preferSimplifiedChineseFaces();
    QTextLayout layout(QStringLiteral("门户令刃遍"), QGuiApplication::font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QGuiApplication::setFont(before);
    QVERIFY(!runs.isEmpty());
    for (const QGlyphRun &run : runs)
        QCOMPARE(run.rawFont().familyName(), QStringLiteral("Noto Sans CJK SC"));
}

// The custom-painted controls that take the focus draw a mark once Tab has brought it, and
// look as before without it: the same pixels before focusing and after the focus has left.
void TestControlLooks::customControlsMarkKeyboardFocus()
{
    Stage stage;
    auto *first = new CaptionedPictureButton(QStringLiteral("复 制"), &stage.window);
    first->setGeometry(20, 20, 75, 28);
    first->setPalette(buttonPalette());
    auto *link = new HyperlinkLabel(QStringLiteral("音画论坛"), &stage.window);
    link->setGeometry(110, 20, 90, 20);
    auto *last = new CaptionedPictureButton(QStringLiteral("剪 切"), &stage.window);
    last->setGeometry(20, 60, 75, 28);
    last->setPalette(buttonPalette());
    for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(link),
                       static_cast<QWidget *>(last)})
        w->setFocusPolicy(Qt::StrongFocus);
    QVERIFY(stage.show());
    stage.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&stage.window));

    const QImage firstBefore = grabbed(first);
    const QImage linkBefore = grabbed(link);
    // Focus on `last` first, so that Tab moves it on to `first`, then to `link`.
    last->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(last, Qt::Key_Tab);
    QTRY_VERIFY(first->hasFocus());
    const QImage firstFocused = grabbed(first);
    QVERIFY2(firstFocused != firstBefore, "a button focused by Tab shows no mark");
    // The mark is the button-text colour, where the plain face showed before.
    const QColor ink = buttonPalette().color(QPalette::ButtonText);
    int marked = 0;
    for (int x = 0; x < firstFocused.width(); ++x)
        for (int y = 0; y < firstFocused.height(); ++y)
            if (firstFocused.pixelColor(x, y) != firstBefore.pixelColor(x, y)) {
                QCOMPARE(firstFocused.pixelColor(x, y), ink);
                ++marked;
            }
    QVERIFY2(marked >= 40, qPrintable(QStringLiteral("%1 pixels").arg(marked)));

    QTest::keyClick(first, Qt::Key_Tab);
    QTRY_VERIFY(link->hasFocus());
    QVERIFY2(grabbed(link) != linkBefore, "a link focused by Tab shows no mark");
    // The focus gone, each looks as it did before.
    QCOMPARE(grabbed(first), firstBefore);
    QTest::keyClick(link, Qt::Key_Tab);
    QTRY_VERIFY(last->hasFocus());
    QCOMPARE(grabbed(link), linkBefore);
}

QTEST_MAIN(TestControlLooks)
#include "tst_controllooks.moc"
