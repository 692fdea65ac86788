// SPDX-License-Identifier: GPL-3.0-or-later
// What the memory budget is told a file costs against what reading it
// really takes: for each format and layout, the heap at its peak while the
// model reads the file (decode, profile, thumbnail) and while the command
// line trims it (decode, profile, crop, encode) and while it encodes,
// beside decodeCost, trimCost and trimPhases. Each cost must be at least its peak and at most a
// quarter over; a file outside that is labelled. Run alone, one thread:
//   trimlet-bench --benchmark_filter=decodeCost/
// The counters are in MiB, and the ratios estimate / peak; the encode's
// peak and cost (trimPhases) are those of the trim's second phase.

#include "AnimationFixtures.h"
#include "BenchSupport.h"
#include "engine/CropEngine.h"
#include "HeapCount.h"
#include "imagefile/DecodeCost.h"
#include "imagefile/ImageFile.h"
#include "imagefile/JpegCrop.h"
#include "ItemReading.h"
#include "model/ImageOpening.h"
#include "model/MemoryBudget.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <png.h>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <tiffio.h>
#include <vector>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kMostOver = 1.25;
// A 12-megapixel photo; animations are smaller, as they are in practice.
const QSize kStill(4000, 3000);
const QSize kCanvas(1000, 750);
constexpr int kFrames = 8;

// The photo with a white margin of two pixels, so that a trim crops it by
// little and encodes nearly the whole image: the dearest trim there is.
QImage framedPhoto(QImage::Format format)
{
    QImage image = BenchSupport::photo(kStill, 5).convertToFormat(format);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(image.rect());
    return image;
}

bool writeWithQt(const QString& path, const QImage& image, const char* format, int quality = -1)
{
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    return writer.write(image);
}

// 256 grey levels in diagonal bands, white margin: a palette every reader
// keeps as one byte a pixel.
QImage palettePhoto()
{
    QImage image(kStill, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours << qRgb(i, 255 - i, (i * 7) & 0xff);
    colours[255] = qRgb(255, 255, 255);
    image.setColorTable(colours);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const bool margin = x < 2 || y < 2 || x >= image.width() - 2 || y >= image.height() - 2;
            row[x] = margin ? 255 : uchar(((x + y) / 7 + (x * y) % 13) % 255);
        }
    }
    return image;
}

bool writeInterlacedPng(const QString& path)
{
    const QImage image = framedPhoto(QImage::Format_RGB888);
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_bytep> rows;
        for (int y = 0; y < image.height(); ++y)
            rows.push_back(const_cast<png_bytep>(image.constScanLine(y)));
        png_write_image(png, rows.data());
        png_write_end(png, info);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

// The photo as a one-page TIFF with compression and bits per sample (RGB,
// or RGBA with alpha), a strip of libtiff's default height at a time.
bool writeTiff(const QString& path, uint16_t compression, int bits, bool alpha)
{
    const QImage image =
        framedPhoto(bits == 16 ? (alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64)
                               : (alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888));
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    const int samples = alpha ? 4 : 3;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    if (compression != COMPRESSION_NONE)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (alpha) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    // RGBX64 keeps a fourth sample; the file holds three.
    const std::size_t rowBytes = std::size_t(image.width()) * std::size_t(samples * bits / 8);
    std::vector<uint8_t> row(rowBytes);
    bool ok = true;
    for (int y = 0; ok && y < image.height(); ++y) {
        if (bits == 16 && !alpha) {
            const auto* from = reinterpret_cast<const uint16_t*>(image.constScanLine(y));
            auto* to = reinterpret_cast<uint16_t*>(row.data());
            for (int x = 0; x < image.width(); ++x)
                for (int s = 0; s < 3; ++s)
                    to[x * 3 + s] = from[x * 4 + s];
        } else {
            std::memcpy(row.data(), image.constScanLine(y), rowBytes);
        }
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(tiff);
    return ok;
}

// kFrames whole-canvas frames, a rectangle moving over a white margin.
AnimationFixtures::Animation animation(bool photoFrames)
{
    AnimationFixtures::Animation animation;
    animation.loopCount = -1;
    const QImage photo = BenchSupport::photo(kCanvas, 9);
    for (int i = 0; i < kFrames; ++i) {
        QImage frame(kCanvas, QImage::Format_ARGB32);
        frame.fill(Qt::white);
        QPainter painter(&frame);
        const QRect art(8 + i * 20, 8 + i * 10, kCanvas.width() / 2, kCanvas.height() / 2);
        if (photoFrames)
            painter.drawImage(art.topLeft(), photo, QRect(QPoint(), art.size()));
        else
            painter.fillRect(art, i % 2 ? Qt::red : Qt::blue);
        painter.end();
        animation.frames << frame;
        animation.delays << 100;
    }
    return animation;
}

// Photo frames, whose colours the program's own GIF encoder chooses.
bool writePhotoGif(const QString& path)
{
    const AnimationFixtures::Animation frames = animation(true);
    ImageFile::SourceTraits source;
    source.animation = {int(frames.frames.size()), frames.delays, frames.loopCount, std::nullopt};
    return bool(ImageFile::saveFrames(frames.frames, path, FileType::gif(), source));
}

struct Fixture
{
    const char* name;
    const char* suffix;
    std::function<bool(const QString&)> write;
    // How the trim writes the kept part.
    ImageFile::Crop crop = ImageFile::Crop::Encoded;
};

// The photo as a JPEG at quality 90, in colour or grey, that Exif turns by
// orientation (none: no Exif), as cameras write it.
bool writeJpeg(const QString& path, QImage::Format format, int orientation = 0)
{
    if (!writeWithQt(path, framedPhoto(format), "jpeg", 90))
        return false;
    if (orientation == 0)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // A little-endian TIFF block of one entry, the orientation, after the
    // start of the image.
    QByteArray exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
    exif += char(orientation);
    exif += QByteArray(7, '\0');
    const qsizetype length = exif.size() + 2;
    bytes.insert(2, QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + exif);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

const std::vector<Fixture>& fixtures()
{
    using F = QImage::Format;
    static const std::vector<Fixture> all{
        {"png/rgb8", "png",
         [](const QString& p) { return writeWithQt(p, framedPhoto(F::Format_RGB32), "png"); }},
        {"png/rgba8", "png",
         [](const QString& p) { return writeWithQt(p, framedPhoto(F::Format_ARGB32), "png"); }},
        {"png/rgb16", "png",
         [](const QString& p) { return writeWithQt(p, framedPhoto(F::Format_RGBX64), "png"); }},
        {"png/rgba16", "png",
         [](const QString& p) { return writeWithQt(p, framedPhoto(F::Format_RGBA64), "png"); }},
        {"png/grey8", "png",
         [](const QString& p) { return writeWithQt(p, framedPhoto(F::Format_Grayscale8), "png"); }},
        {"png/palette", "png",
         [](const QString& p) { return writeWithQt(p, palettePhoto(), "png"); }},
        {"png/interlaced", "png", writeInterlacedPng},
        {"jpeg/colour", "jpg", [](const QString& p) { return writeJpeg(p, F::Format_RGB32); }},
        {"jpeg/grey", "jpg", [](const QString& p) { return writeJpeg(p, F::Format_Grayscale8); }},
        {"jpeg/colourLossless", "jpg",
         [](const QString& p) { return writeJpeg(p, F::Format_RGB32); }, ImageFile::Crop::Lossless},
        {"jpeg/greyLossless", "jpg",
         [](const QString& p) { return writeJpeg(p, F::Format_Grayscale8); },
         ImageFile::Crop::Lossless},
        {"jpeg/turnedLossless", "jpg",
         [](const QString& p) { return writeJpeg(p, F::Format_RGB32, 6); },
         ImageFile::Crop::Lossless},
        {"webp/lossy", "webp",
         [](const QString& p) { return writeWithQt(p, framedPhoto(F::Format_RGB32), "webp", 90); }},
        {"webp/lossless", "webp",
         [](const QString& p) {
             return writeWithQt(p, framedPhoto(F::Format_RGB32), "webp", 100);
         }},
        {"webp/losslessAlpha", "webp",
         [](const QString& p) {
             return writeWithQt(p, framedPhoto(F::Format_ARGB32), "webp", 100);
         }},
        {"webp/animated", "webp",
         [](const QString& p) { return AnimationFixtures::writeWebP(p, animation(true), true); }},
        {"webp/animatedLossy", "webp",
         [](const QString& p) { return AnimationFixtures::writeWebP(p, animation(true), false); }},
        {"gif/animated", "gif",
         [](const QString& p) { return AnimationFixtures::writeGif(p, animation(false)); }},
        {"gif/animatedPhoto", "gif", writePhotoGif},
        {"tiff/none8", "tif",
         [](const QString& p) { return writeTiff(p, COMPRESSION_NONE, 8, false); }},
        {"tiff/lzw8", "tif",
         [](const QString& p) { return writeTiff(p, COMPRESSION_LZW, 8, false); }},
        {"tiff/lzw8alpha", "tif",
         [](const QString& p) { return writeTiff(p, COMPRESSION_LZW, 8, true); }},
        {"tiff/deflate8", "tif",
         [](const QString& p) { return writeTiff(p, COMPRESSION_ADOBE_DEFLATE, 8, false); }},
        {"tiff/lzw16", "tif",
         [](const QString& p) { return writeTiff(p, COMPRESSION_LZW, 16, false); }},
        {"tiff/lzw16alpha", "tif",
         [](const QString& p) { return writeTiff(p, COMPRESSION_LZW, 16, true); }},
        {"heic", "heic",
         [](const QString& p) { return writeWithQt(p, framedPhoto(F::Format_RGB32), "heic"); }},
        {"bmp/rgb", "bmp",
         [](const QString& p) { return writeWithQt(p, framedPhoto(F::Format_RGB888), "bmp"); }},
    };
    return all;
}

QString fixturePath(const Fixture& fixture)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(fixture.name).replace('/', '-') +
                                      QLatin1Char('.') + QLatin1String(fixture.suffix));
    if (!QFile::exists(path) && !fixture.write(path))
        return {};
    return path;
}

// As the model reads a file for its queue, keeping the image.
bool readAsTheModelDoes(const QString& path)
{
    MemoryBudget budget(std::int64_t(1) << 40);
    auto read = ItemReading::read(path, budget, true);
    benchmark::DoNotOptimize(read);
    return bool(read);
}

// The peaks of a trim, in bytes: the whole trim's and its encode's, which
// counts the decoded pixels the trimmed image still holds; 0 when it failed.
struct TrimPeaks
{
    std::int64_t whole = 0;
    std::int64_t encode = 0;
};

// As the command line trims a file, up to the encoded bytes: what was
// opened is gone but for the pixels when the encode starts.
TrimPeaks trimAsTheCommandDoes(const QString& path)
{
    HeapCount::start();
    std::optional<QList<QImage>> trimmed;
    FileType type = FileType::png();
    ImageFile::SourceTraits source;
    {
        const auto opened = openImage(path);
        if (!opened)
            return {};
        const auto rect = CropEngine::contentRect(opened->profile, 25.0);
        if (!rect || rect->toRect().size() == opened->image.size())
            return {};
        trimmed = CropEngine::cropFrames(opened->image, opened->frames, *rect);
        if (!trimmed)
            return {};
        type = opened->type;
        source = opened->source;
    }
    const std::int64_t decodePeak = HeapCount::peak();
    const std::int64_t pixels = HeapCount::held();
    HeapCount::start();
    auto encoded = ImageFile::encodeFrames(*trimmed, type, source);
    benchmark::DoNotOptimize(encoded);
    if (!encoded)
        return {};
    const std::int64_t encodePeak = pixels + HeapCount::peak();
    return {std::max(decodePeak, encodePeak), encodePeak};
}

// As the command line trims a file with --lossless: a JPEG's blocks cut,
// its pixels read only into the profile.
bool trimLosslessAsTheCommandDoes(const QString& path)
{
    const auto opened = openImage(path, {CropEngine::Background::white(), true});
    if (!opened || !opened->jpegBlocks)
        return false;
    const auto rect = CropEngine::contentRect(opened->profile, 25.0);
    if (!rect || rect->toRect().size() == opened->size())
        return false;
    auto cropped = ImageFile::JpegCrop::crop(*opened->jpegBlocks, rect->toRect());
    benchmark::DoNotOptimize(cropped);
    return bool(cropped);
}

// The peak of work in bytes; 0 when it failed.
std::int64_t peakOf(const std::function<bool()>& work)
{
    HeapCount::start();
    const bool done = work();
    const std::int64_t peak = HeapCount::peak();
    return done ? peak : 0;
}

void cost(benchmark::State& state, const Fixture& fixture)
{
    const QString path = fixturePath(fixture);
    // Once unmeasured, so that the codecs' lasting tables are in place.
    if (path.isEmpty() || !readAsTheModelDoes(path)) {
        state.SkipWithError("fixture not written or not read");
        return;
    }
    std::int64_t readPeak = 0;
    TrimPeaks trimPeaks;
    for (auto _ : state) {
        readPeak = peakOf([&] { return readAsTheModelDoes(path); });
        if (fixture.crop == ImageFile::Crop::Lossless) {
            const std::int64_t peak = peakOf([&] { return trimLosslessAsTheCommandDoes(path); });
            trimPeaks = {peak, peak};
        } else {
            trimPeaks = trimAsTheCommandDoes(path);
        }
    }
    const std::int64_t trimPeak = trimPeaks.whole;
    if (readPeak == 0 || trimPeak == 0) {
        state.SkipWithError("read or trim failed");
        return;
    }
    const auto readCost = double(ImageFile::decodeCost(path));
    const auto trimCost = double(ImageFile::trimCost(path, fixture.crop));
    const double readRatio = readCost / double(readPeak);
    const double trimRatio = trimCost / double(trimPeak);
    const auto encodeCost = double(ImageFile::trimPhases(path, fixture.crop).encode);
    const double encodeRatio = encodeCost / double(trimPeaks.encode);
    state.counters["fileMiB"] = double(QFileInfo(path).size()) / kMiB;
    state.counters["readPeakMiB"] = double(readPeak) / kMiB;
    state.counters["readCostMiB"] = readCost / kMiB;
    state.counters["readCost/peak"] = readRatio;
    state.counters["trimPeakMiB"] = double(trimPeak) / kMiB;
    state.counters["trimCostMiB"] = trimCost / kMiB;
    state.counters["trimCost/peak"] = trimRatio;
    state.counters["encodePeakMiB"] = double(trimPeaks.encode) / kMiB;
    state.counters["encodeCostMiB"] = encodeCost / kMiB;
    state.counters["encodeCost/peak"] = encodeRatio;
    const auto within = [](double ratio) { return ratio >= 1.0 && ratio <= kMostOver; };
    // The encode's cost is the trim's own for a lossless crop, which is
    // measured as a whole, and may be well above the encode alone.
    const bool encodeWithin = encodeRatio >= 1.0 && (fixture.crop == ImageFile::Crop::Lossless ||
                                                     encodeRatio <= kMostOver);
    if (!within(readRatio) || !within(trimRatio) || !encodeWithin)
        state.SetLabel("cost outside peak..1.25x peak");
}

const bool kRegistered = [] {
    for (const Fixture& fixture : fixtures()) {
        benchmark::RegisterBenchmark((std::string("decodeCost/") + fixture.name).c_str(),
                                     [&fixture](benchmark::State& state) { cost(state, fixture); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
