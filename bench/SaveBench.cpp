// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a trimmed 24-megapixel photo with its Exif and XMP, against Qt's
// writer putting the same pixels into a file with nothing carried over:
// encoding into memory and inserting the metadata should add little to
// what the encoder costs.

#include "imagefile/ImageFile.h"

#include <benchmark/benchmark.h>
#include <exiv2/exiv2.hpp>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

namespace {

// Times two ways of writing one generated picture as JPEG and as TIFF. Both benchmarks take their
// pixels from the static image in trimmed(), which picture() draws and a crop cuts. qtWriter hands
// that image to QImageWriter alone, while imageFile hands it to ImageFile::save with the Exif and
// XMP built by photoTraits(). Each run writes over one path in a temporary folder of its own.
QImage picture()
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x ^ y) & 0xff, (x / 24) & 0xff, (y / 16) & 0xff);
    }
    return image;
}

ImageFile::SourceTraits photoTraits()
{
    Exiv2::ExifData exif;
    exif["Exif.Image.Model"] = "Bench Camera 1";
    exif["Exif.Image.Orientation"] = uint16_t(1);
    exif["Exif.Photo.DateTimeOriginal"] = "2021:06:05 14:03:09";
    // These are the sizes before the crop, so they differ from the 5980 by 3980 pixels that are
    // saved.
    exif["Exif.Photo.PixelXDimension"] = uint32_t(6000);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(4000);
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    Exiv2::XmpData xmp;
    xmp["Xmp.xmp.CreatorTool"] = "Bench";
    std::string packet;
    Exiv2::XmpParser::encode(packet, xmp);

    ImageFile::SourceTraits traits;
    traits.lossy = true;
    // The Exif block is binary and may hold zero bytes, so its length is passed along with it.
    traits.metadata.exif =
        QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
    traits.metadata.xmp = QByteArray::fromStdString(packet);
    return traits;
}

const QImage& trimmed()
{
    // Ten pixels go from each side: 10 + 5980 = 5990, ten short of 6000.
    static const QImage image = picture().copy(10, 10, 5980, 3980);
    return image;
}

void qtWriter(benchmark::State& state, const char* format, int quality, int compression)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out"));
    for (auto _ : state) {
        QImageWriter writer(path, format);
        writer.setQuality(quality);
        writer.setCompression(compression);
        if (!writer.write(trimmed()))
            state.SkipWithError("write failed");
    }
}

// The type comes as a function pointer, so that no FileType is made while the benchmarks register
// themselves during static initialisation.
void imageFile(benchmark::State& state, FileType (*type)())
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out"));
    const ImageFile::SourceTraits traits = photoTraits();
    for (auto _ : state) {
        if (!ImageFile::save(trimmed(), path, type(), traits))
            state.SkipWithError("save failed");
    }
}

} // namespace

BENCHMARK_CAPTURE(qtWriter, jpeg, "jpeg", 92, 0)
    ->Name("save/jpeg24mp/qt-writer")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(imageFile, jpeg, &FileType::jpeg)
    ->Name("save/jpeg24mp/with-metadata")
    ->Unit(benchmark::kMillisecond);
// For TIFF, quality -1 leaves the writer's default and compression 1 selects LZW.
BENCHMARK_CAPTURE(qtWriter, tiff, "tiff", -1, 1)
    ->Name("save/tiff24mp/qt-writer")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(imageFile, tiff, &FileType::tiff)
    ->Name("save/tiff24mp/with-metadata")
    ->Unit(benchmark::kMillisecond);
