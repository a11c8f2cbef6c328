// Decodes the program's pictures (JPEG) and icon sizes (PNG) at build time into the form
// the window system draws from (32-bit pixels, one row after another; premultiplied alpha
// where the picture has transparency), so that the program's start decodes nothing and
// loads no image plugin. Usage: ohe_decodepictures OUTPUT_FOLDER PICTURE...
//
// Each output file is a 16-byte header (the bytes "OHEP", then width, height and the
// QImage format as native 32-bit integers) followed by the pixel rows; its size is a
// multiple of 4, so pictures laid end to end in one resource stay aligned.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER PICTURE...\n", argv[0]);
        return 2;
    }
    const QDir out(QFile::decodeName(argv[1]));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    for (int i = 2; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        const QImage source(path);
        const QImage image = source.convertToFormat(
            source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (image.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        const quint32 header[4] = {0x5045484f /* "OHEP" */, quint32(image.width()),
                                   quint32(image.height()), quint32(image.format())};
        QFile file(out.filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".rgb")));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char *>(header), sizeof header) != sizeof header)
            return 1;
        // Rows of a 32-bit image have no padding, but write them one by one all the same.
        for (int y = 0; y < image.height(); ++y) {
            const qint64 row = qint64(image.width()) * 4;
            if (file.write(reinterpret_cast<const char *>(image.constScanLine(y)), row) != row)
                return 1;
        }
        if (!file.flush())
            return 1;
    }
    return 0;
}
