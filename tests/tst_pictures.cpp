// The pictures the program draws are decoded at build time; they must be the committed
// JPEGs' pixels exactly, and reading them must load no image plugin.
#include "ui/Pictures.h"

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
    void decodedPicturesAreTheJpegs_data();
    void decodedPicturesAreTheJpegs();
};

void TestPictures::decodedPicturesAreTheJpegs_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QPixmap>("picture");
    QTest::newRow("background") << "background" << backgroundPicture();
    QTest::newRow("face") << "face" << buttonFacePicture();
    const struct
    {
        const char *designName, *key;
    } buttons[] = {{"图片按钮1", "image"},  {"超链接按钮1", "link"}, {"文字按钮1", "text"},
                   {"flash按钮1", "flash"}, {"音乐按钮1", "music"},  {"全屏DIV按钮2", "fulldiv"},
                   {"关于按钮3", "about"}};
    for (const auto &b : buttons)
        for (bool hover : {false, true}) {
            const QString file = QStringLiteral("%1-%2").arg(
                QLatin1String(b.key), hover ? QLatin1String("hover") : QLatin1String("normal"));
            QTest::newRow(qPrintable(file))
                << file << pictureButtonPicture(QString::fromUtf8(b.designName), hover);
        }
}

void TestPictures::decodedPicturesAreTheJpegs()
{
    QFETCH(QString, file);
    QFETCH(QPixmap, picture);
    const QImage jpeg =
        QImage(QDir(QStringLiteral(OHE_ASSETS_DIR "/pictures")).filePath(file + ".jpg"))
            .convertToFormat(QImage::Format_RGB32);
    QVERIFY(!jpeg.isNull());
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.toImage().convertToFormat(QImage::Format_RGB32), jpeg);
}

void TestPictures::noImagePluginLoads()
{
    // First, before this test reads a JPEG itself: what the window's start reads.
    QVERIFY(!backgroundPicture().isNull());
    QVERIFY(!buttonFacePicture().isNull());
    QVERIFY(!pictureButtonPicture(QStringLiteral("图片按钮1"), true).isNull());
    QCOMPARE(applicationIcon().availableSizes().size(), 8);
    QVERIFY(!applicationIcon().pixmap(32).isNull());

    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY2(!mapped.contains("imageformats/"), "an image plugin was loaded");
    QVERIFY2(!mapped.contains("libjpeg"), "libjpeg was loaded");
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
