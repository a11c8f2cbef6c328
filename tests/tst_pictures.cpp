// The pictures the program draws and its icon sizes are decoded at build time; they must be
// the committed files' pixels exactly, and reading them must load no image plugin.
#include "ui/widgets/Pictures.h"
#include "ui/windows/MainWindowDesign.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void noImagePluginLoads();
    void everyPictureButtonHasAPicturePair();
    void decodedPicturesAreTheFiles_data();
    void decodedPicturesAreTheFiles();
};

void TestPictures::everyPictureButtonHasAPicturePair()
{
    // The build decodes the pairs it lists; each picture button of the design uses one of
    // them, and none is decoded for nothing.
    QStringList used;
    for (const ControlDesign &c : mainWindowDesign().controls)
        if (c.kind == ControlKind::PictureButton)
            used << pictureButtonKey(c.qName());
    QStringList built;
    for (const char *key : {OHE_PICTURE_BUTTON_KEYS})
        built << QString::fromLatin1(key);
    used.sort();
    built.sort();
    QCOMPARE(used, built);
    QCOMPARE(pictureButtonKey(QStringLiteral("复制按钮1")), QString());
}

void TestPictures::decodedPicturesAreTheFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QPixmap>("picture");
    QTest::newRow("background") << "pictures/background.jpg" << backgroundPicture();
    QTest::newRow("face") << "pictures/face.jpg" << buttonFacePicture();
    for (const ControlDesign &c : mainWindowDesign().controls) {
        if (c.kind != ControlKind::PictureButton)
            continue;
        const QString key = pictureButtonKey(c.qName());
        for (bool hover : {false, true}) {
            const QString file = QStringLiteral("%1-%2").arg(key, hover ? QLatin1String("hover")
                                                                        : QLatin1String("normal"));
            QTest::newRow(qPrintable(file)) << QStringLiteral("pictures/%1.jpg").arg(file)
                                            << pictureButtonPicture(c.qName(), hover);
        }
    }
    const QIcon icon = applicationIcon();
    for (int size : {OHE_ICON_SIZES})
        QTest::newRow(qPrintable(QStringLiteral("icon %1").arg(size)))
            << QStringLiteral("icons/app-%1.png").arg(size) << icon.pixmap(QSize(size, size));
}

void TestPictures::decodedPicturesAreTheFiles()
{
    QFETCH(QString, file);
    QFETCH(QPixmap, picture);
    const QImage source(QDir(QStringLiteral(OHE_ASSETS_DIR)).filePath(file));
    QVERIFY(!source.isNull());
    QVERIFY(!picture.isNull());
    const QImage::Format format =
        source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QCOMPARE(picture.toImage().convertToFormat(format), source.convertToFormat(format));
}

void TestPictures::noImagePluginLoads()
{
    // First, before this test reads a JPEG itself: what the window's start reads.
    QVERIFY(!backgroundPicture().isNull());
    QVERIFY(!buttonFacePicture().isNull());
    QVERIFY(!pictureButtonPicture(QStringLiteral("图片按钮1"), true).isNull());
    QCOMPARE(applicationIcon().availableSizes().size(),
             int(std::initializer_list<int>{OHE_ICON_SIZES}.size()));
    QVERIFY(!applicationIcon().pixmap(32).isNull());

    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY2(!mapped.contains("imageformats/"), "an image plugin was loaded");
    QVERIFY2(!mapped.contains("libjpeg"), "libjpeg was loaded");
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
