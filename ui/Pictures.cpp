/*
 * Loads the program's pictures and icon from the compiled assets resource, which is registered on
 * the first load. Button pictures are found by design name through a fixed table, in a normal or a
 * hover form.
 */
#include "Pictures.h"

#include <QHash>

// Outside any namespace, as Q_INIT_RESOURCE requires. Calling it pulls the compiled
// resource out of the static library; without a reference the linker would drop it.
static void registerPictures()
{
    // The lambda runs only once, on the first call, and later calls only read the flag.
    static const bool registered = [] {
        Q_INIT_RESOURCE(assets);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

QPixmap picture(const QString &path)
{
    registerPictures();
    return QPixmap(path);
}

} // namespace

QPixmap backgroundPicture()
{
    return picture(QStringLiteral(":/pictures/background.jpg"));
}

QPixmap buttonFacePicture()
{
    return picture(QStringLiteral(":/pictures/face.jpg"));
}

QPixmap pictureButtonPicture(const QString &designName, bool hover)
{
    static const QHash<QString, QString> keys{
        {QStringLiteral("图片按钮1"), QStringLiteral("image")},
        {QStringLiteral("超链接按钮1"), QStringLiteral("link")},
        {QStringLiteral("文字按钮1"), QStringLiteral("text")},
        {QStringLiteral("flash按钮1"), QStringLiteral("flash")},
        {QStringLiteral("音乐按钮1"), QStringLiteral("music")},
        {QStringLiteral("全屏DIV按钮2"), QStringLiteral("fulldiv")},
        {QStringLiteral("关于按钮3"), QStringLiteral("about")},
    };
    // A design name missing from the table gives an empty key and so a null pixmap.
    const QString key = keys.value(designName);
    if (key.isEmpty())
        return QPixmap();
    // For example 图片按钮1 with hover set loads ":/pictures/image-hover.jpg".
    return picture(QStringLiteral(":/pictures/%1-%2.jpg")
                       .arg(key, hover ? QStringLiteral("hover") : QStringLiteral("normal")));
}

QIcon applicationIcon()
{
    registerPictures();
    QIcon icon;
    // One file is added per size, so the icon can offer the size nearest to what is asked for.
    for (int size : {16, 24, 32, 48, 64, 72, 96, 128})
        icon.addFile(QStringLiteral(":/icons/app-%1.png").arg(size), QSize(size, size));
    return icon;
}
