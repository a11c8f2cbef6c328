#include "Pictures.h"

#include <QHash>
#include <QImage>
#include <QResource>

#include <cstring>

namespace {

// A picture or icon size decoded at build time (tools/decodepictures.cpp): a 16-byte
// header, then the pixel rows, which the image uses where they lie in the program, uncompressed and
// read-only, without a copy.
QPixmap picture(const QString &name)
{
    const QResource resource(QStringLiteral(":/decoded/pictures/%1.rgb").arg(name));
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() < 16)
        return QPixmap();
    const uchar *bytes = resource.data();
    quint32 header[4];
    std::memcpy(header, bytes, sizeof header);
    const int width = int(header[1]), height = int(header[2]);
    const auto format = QImage::Format(header[3]);
    if (header[0] != 0x5045484f ||
        (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) ||
        resource.size() != 16 + qint64(width) * height * 4)
        return QPixmap();
    const uchar *pixels = bytes + 16;
    if (reinterpret_cast<quintptr>(pixels) % alignof(quint32) == 0)
        return QPixmap::fromImage(QImage(pixels, width, height, width * 4, format));
    // An unaligned resource: one copy.
    QImage copy(width, height, format);
    std::memcpy(copy.bits(), pixels, size_t(width) * height * 4);
    return QPixmap::fromImage(copy);
}

} // namespace

QPixmap backgroundPicture()
{
    return picture(QStringLiteral("background"));
}

QPixmap buttonFacePicture()
{
    return picture(QStringLiteral("face"));
}

QString pictureButtonKey(const QString &designName)
{
    // Each key names a picture pair that the build decodes (OHE_PICTURE_BUTTON_KEYS).
    static const QHash<QString, QString> keys{
        {QStringLiteral("图片按钮1"), QStringLiteral("image")},
        {QStringLiteral("超链接按钮1"), QStringLiteral("link")},
        {QStringLiteral("文字按钮1"), QStringLiteral("text")},
        {QStringLiteral("flash按钮1"), QStringLiteral("flash")},
        {QStringLiteral("音乐按钮1"), QStringLiteral("music")},
        {QStringLiteral("全屏DIV按钮2"), QStringLiteral("fulldiv")},
        {QStringLiteral("关于按钮3"), QStringLiteral("about")},
    };
    return keys.value(designName);
}

QPixmap pictureButtonPicture(const QString &designName, bool hover)
{
    const QString key = pictureButtonKey(designName);
    if (key.isEmpty())
        return QPixmap();
    return picture(QStringLiteral("%1-%2").arg(key, hover ? QStringLiteral("hover")
                                                          : QStringLiteral("normal")));
}

QIcon applicationIcon()
{
    // The window system takes every size when the window is shown.
    QIcon icon;
    for (int size : {OHE_ICON_SIZES})
        icon.addPixmap(picture(QStringLiteral("app-%1").arg(size)));
    return icon;
}
