// Build tool: turns a PNG icon into the raw pixels a window reads at start-up
// (width and height as 32-bit numbers, then premultiplied ARGB32 rows), so
// that setting a window icon needs no image decoder, and so no scan of Qt's
// image plug-ins.
//   iconpixels IN.png OUT.argb
#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("usage: iconpixels IN.png OUT.argb\n", stderr);
        return 2;
    }
    const QImage image
        = QImage(QString::fromLocal8Bit(argv[1]), "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        std::fprintf(stderr, "iconpixels: cannot read %s\n", argv[1]);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    const quint32 size[2] = {quint32(image.width()), quint32(image.height())};
    bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && out.write(reinterpret_cast<const char *>(size), sizeof size) == qint64(sizeof size);
    for (int y = 0; written && y < image.height(); ++y)
        written = out.write(reinterpret_cast<const char *>(image.constScanLine(y)), qint64(image.width()) * 4)
            == qint64(image.width()) * 4;
    if (!written || !out.flush()) {
        std::fprintf(stderr, "iconpixels: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
