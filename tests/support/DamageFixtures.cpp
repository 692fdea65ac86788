// SPDX-License-Identifier: GPL-3.0-or-later
#include "DamageFixtures.h"

#include "AnimationFixtures.h"
#include "ImageFixtures.h"
#include "JpegFixtures.h"

#include <functional>
#include <memory>
#include <QTemporaryDir>
#include <tiffio.h>

namespace DamageFixtures {

namespace {

QByteArray fileOf(const QString& name, const std::function<bool(const QString& path)>& write)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    return write(path) ? ImageFixtures::readAll(path) : QByteArray();
}

QByteArray jpeg(bool progressive)
{
    return JpegFixtures::encoded(JpegFixtures::encoding([&](JpegFixtures::Encoding& e) {
        e.size = kSize;
        e.art = kArt;
        e.lumaH = e.lumaV = 1;
        e.progressive = progressive;
    }));
}

QByteArray qtEncoded(const char* format)
{
    return ImageFixtures::encodedByQt(
        ImageFixtures::framed(kSize, kArt, Qt::white).convertToFormat(QImage::Format_RGB32),
        format);
}

bool writeTiffPages(const QString& path, uint16_t compression)
{
    std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(QFile::encodeName(path).constData(), "w"),
                                                TIFFClose);
    if (!tiff)
        return false;
    const QImage image =
        ImageFixtures::framed(kSize, kArt, Qt::white).convertToFormat(QImage::Format_RGB888);
    for (int page = 0; page < 3; ++page) {
        TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, uint32_t(kSize.width()));
        TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, uint32_t(kSize.height()));
        TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, compression);
        TIFFSetField(tiff.get(), TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, uint32_t(16));
        TIFFSetField(tiff.get(), TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
        TIFFSetField(tiff.get(), TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(3));
        for (int y = 0; y < kSize.height(); ++y) {
            if (TIFFWriteScanline(tiff.get(), const_cast<uchar*>(image.constScanLine(y)),
                                  uint32_t(y)) < 0)
                return false;
        }
        if (!TIFFWriteDirectory(tiff.get()))
            return false;
    }
    return true;
}

void appendLittleEndian(QByteArray& bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += char((value >> (8 * i)) & 0xff);
}

// The framed picture as an 8-bit run-length coded BMP (Qt writes none):
// a palette of the margin and the artwork's colour, each row as runs of
// at most 255 pixels and an end of line, then the end of the bitmap.
QByteArray rle8Bmp()
{
    const QImage image = ImageFixtures::framed(kSize, kArt, Qt::white);
    const QList<QRgb> palette{image.pixel(0, 0), image.pixel(kArt.topLeft())};
    QByteArray pixels;
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width();) {
            const QRgb colour = image.pixel(x, y);
            int run = 1;
            while (x + run < image.width() && run < 255 && image.pixel(x + run, y) == colour)
                ++run;
            pixels += char(run);
            pixels += char(palette.indexOf(colour));
            x += run;
        }
        pixels += QByteArray("\0\0", 2);
    }
    pixels += QByteArray("\0\1", 2);
    constexpr int kHeaders = 14 + 40;
    const int pixelsAt = kHeaders + 4 * int(palette.size());
    QByteArray bytes("BM");
    appendLittleEndian(bytes, quint32(pixelsAt + pixels.size()), 4);
    appendLittleEndian(bytes, 0, 4);
    appendLittleEndian(bytes, quint32(pixelsAt), 4);
    appendLittleEndian(bytes, 40, 4);
    appendLittleEndian(bytes, quint32(kSize.width()), 4);
    appendLittleEndian(bytes, quint32(kSize.height()), 4);
    appendLittleEndian(bytes, 1, 2);                      // planes
    appendLittleEndian(bytes, 8, 2);                      // bits a pixel
    appendLittleEndian(bytes, 1, 4);                      // RLE8
    appendLittleEndian(bytes, quint32(pixels.size()), 4); // coded bytes
    appendLittleEndian(bytes, 2835, 4);                   // 72 dpi
    appendLittleEndian(bytes, 2835, 4);
    appendLittleEndian(bytes, quint32(palette.size()), 4); // colours used
    appendLittleEndian(bytes, 0, 4);
    for (const QRgb colour : palette)
        appendLittleEndian(bytes, colour & 0xffffff, 4); // blue, green, red, 0
    return bytes + pixels;
}

bool writeGif(const QString& path)
{
    return AnimationFixtures::writeGif(path, AnimationFixtures::sample());
}

bool writeWebPAnimation(const QString& path)
{
    return AnimationFixtures::writeWebP(path, AnimationFixtures::sample());
}

bool writeHeic(const QString& path)
{
    return ImageFixtures::writeHeifImages(path, {QSize(64, 48), QSize(48, 32)});
}

} // namespace

QList<Sample> samples()
{
    return {
        {"photo.jpg", jpeg(false)},
        {"progressive.jpg", jpeg(true)},
        {"picture.png", qtEncoded("png")},
        {"picture.bmp", qtEncoded("bmp")},
        {"run-length.bmp", rle8Bmp()},
        {"animation.gif", fileOf("a.gif", writeGif), 4},
        {"pages.tif", tiffPages(COMPRESSION_NONE), 3},
        {"picture.webp", qtEncoded("webp")},
        {"animation.webp", fileOf("a.webp", writeWebPAnimation), 4},
        {"pictures.heic", fileOf("a.heic", writeHeic), 2},
    };
}

QByteArray tiffPages(uint16_t compression)
{
    return fileOf("a.tif",
                  [compression](const QString& path) { return writeTiffPages(path, compression); });
}

QList<Cut> cuts()
{
    return {
        {"a third", [](qsizetype whole) { return whole / 3; }},
        {"a half", [](qsizetype whole) { return whole / 2; }},
        {"all but the last byte", [](qsizetype whole) { return whole - 1; }},
    };
}

} // namespace DamageFixtures
