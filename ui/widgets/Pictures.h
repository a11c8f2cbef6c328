#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The pictures of MainWindow and its buttons and the application icon. They are compiled
// into the program, so an installed copy needs no files beside it.

// 750 × 500, tiled over MainWindow from its top-left corner.
QPixmap backgroundPicture();

// 75 × 28, the face of every captioned picture button; not yet masked.
QPixmap buttonFacePicture();

// The name of a picture button's picture pair (image, link, ...) by the button's design
// name; empty for any other name.
QString pictureButtonKey(const QString &designName);

// The normal or hover picture of a picture button, by its design name (图片按钮1, ...);
// a null pixmap for any other name.
QPixmap pictureButtonPicture(const QString &designName, bool hover);

// The icon in all its sizes.
QIcon applicationIcon();
