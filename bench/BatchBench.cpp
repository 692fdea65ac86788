// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's trim over a folder of files of one kind, against the
// codecs alone doing the same work on the same threads: 24-megapixel JPEG
// photos (libjpeg-turbo decoding each file and encoding its trimmed
// rectangle at quality 92), lossless WebP screenshots (small ones, and 32
// of 12 megapixels whose encoders fill the budget), TIFF scans, TIFF
// photos (sixteen of 24 megapixels and one of 96), 64 PNG screenshots of
// 2560 × 1440 and two thousand small PNG icons (Qt's readers decoding, the
// writers the pipeline uses encoding). The photos trimmed with --lossless
// run beside them: they must not cost more than coding the pixels again.
// The pipeline's cost beyond that floor is what the header reads, the scan,
// the copies, the scheduling and the writes add. The icons' cost pass also
// runs alone (cost/icons), against the same headers read through Qt's
// probing readers. Counters: the minor page faults per run, since fresh
// memory for every image shows up there first; the mean busy cores over the
// run, which fall when the batch ends on one core; and the peak resident
// memory beside the decode budget it must stay within.

#include "BenchSupport.h"
#include "cli/TrimCommand.h"
#include "engine/CropEngine.h"
#include "imagefile/DecodeCost.h"
#include "imagefile/ImageFile.h"
#include "model/CoreCount.h"
#include "model/ImageOpening.h"
#include "png/PngChunks.h"
#include "png/PngWriter.h"
#include "tiff/TiffWriter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <jpeglib.h>
#include <memory>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent>
#include <QTemporaryDir>
#include <QTextStream>
#include <vector>

namespace {

constexpr int kPhotos = 32;
constexpr QSize kPhotoSize{6000, 4000};
constexpr int kQuality = 92;

struct Photo
{
    QString path;
    QRect kept; // what the pipeline keeps of it
};

// A photo inside white margins of its own width on each side, so every
// file trims to a different rectangle.
QImage photoWithMargin(QSize size, int seed)
{
    const QMargins margins(40 + seed * 7, 30 + seed * 5, 90 - seed, 60 + seed * 3);
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    const QRect inner = canvas.rect().marginsRemoved(margins);
    QPainter(&canvas).drawImage(inner.topLeft(),
                                BenchSupport::photo(inner.size(), std::uint32_t(seed)));
    return canvas;
}

bool writePhoto(const QString& path, int seed)
{
    const QImage canvas = photoWithMargin(kPhotoSize, seed);
    QImageWriter writer(path, "jpeg");
    writer.setQuality(kQuality);
    return writer.write(canvas);
}

// Written once per process; the rectangles are the pipeline's own.
const std::vector<Photo>& photos()
{
    static QTemporaryDir dir;
    static const std::vector<Photo> list = [] {
        std::vector<Photo> made(kPhotos);
        QList<int> seeds;
        for (int i = 0; i < kPhotos; ++i) {
            made[std::size_t(i)].path = dir.filePath(QStringLiteral("photo-%1.jpg").arg(i));
            seeds.append(i);
        }
        QtConcurrent::blockingMap(seeds, [&made](int seed) {
            Photo& photo = made[std::size_t(seed)];
            if (!writePhoto(photo.path, seed))
                return;
            if (const auto opened = openImage(photo.path)) {
                if (const auto rect = CropEngine::contentRect(opened->profile, 25.0))
                    photo.kept = rect->toRect();
            }
        });
        for (const Photo& photo : made) {
            if (photo.kept.isEmpty())
                return std::vector<Photo>{};
        }
        return made;
    }();
    return list;
}

// Trims paths into a fresh folder per iteration, as the command line does,
// with the options given.
void trimIntoFolders(benchmark::State& state, const QStringList& paths, TrimOptions options = {})
{
    options.destination = TrimOptions::Destination::Folder;
    options.paths = paths;
    BenchSupport::timeIntoFreshFolders(state, [&](const QTemporaryDir& output) {
        options.outputFolder = output.path();
        QString outText;
        QString errText;
        QTextStream out(&outText);
        QTextStream err(&errText);
        if (runTrim(options, out, err) != 0)
            state.SkipWithError(qPrintable(errText));
    });
}

void trimPhotos(benchmark::State& state, const TrimOptions& options)
{
    if (photos().empty()) {
        state.SkipWithError("fixtures failed");
        return;
    }
    QStringList paths;
    for (const Photo& photo : photos())
        paths.append(photo.path);
    trimIntoFolders(state, paths, options);
}

void batchPhotos(benchmark::State& state)
{
    trimPhotos(state, {});
}

// The same with specks of up to 3 pixels ignored: the level map made
// beside the profile, and the box found in it.
void batchPhotosSpecks(benchmark::State& state)
{
    TrimOptions options;
    options.ignoreSpecks = 3;
    trimPhotos(state, options);
}

// The same files cut in their coded blocks: one decode for the artwork's
// rectangle, then no pixel coding at all.
void batchPhotosLossless(benchmark::State& state)
{
    TrimOptions options;
    options.lossless = true;
    trimPhotos(state, options);
}

// The same files padded by 5 % and made square, as a shop's photos are:
// a JPEG is coded a row at a time from the cut and the fill, no canvas
// made. Against batch/photos: the padding is arithmetic on the kept
// rectangle, and coding the fill, 1.8 times the pixels, costs little.
void batchPhotosPadded(benchmark::State& state)
{
    TrimOptions options;
    options.pad = TrimPlan::Pad{5, true};
    options.padTo = QSize(1, 1);
    trimPhotos(state, options);
}

// The file's pixels as four bytes each, BGRX, as the decoder writes them;
// left uninitialised, as a decoder needs them.
struct Pixels
{
    std::unique_ptr<JSAMPLE[]> bytes;
    int width = 0;
    int height = 0;
};

bool decodeJpeg(const QString& path, Pixels& pixels)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return false;
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    pixels.width = int(info.output_width);
    pixels.height = int(info.output_height);
    const std::size_t stride = std::size_t(pixels.width) * 4;
    pixels.bytes.reset(new JSAMPLE[stride * std::size_t(pixels.height)]);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.bytes.get() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}

bool encodeJpeg(const Pixels& pixels, QRect rect, const QString& path)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &bytes, &size);
    info.image_width = JDIMENSION(rect.width());
    info.image_height = JDIMENSION(rect.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = std::size_t(pixels.width) * 4;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = pixels.bytes.get() +
                       stride * std::size_t(rect.y() + int(info.next_scanline)) +
                       std::size_t(rect.x()) * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QFile out(path);
    const bool written =
        out.open(QIODevice::WriteOnly) &&
        out.write(reinterpret_cast<const char*>(bytes), qint64(size)) == qint64(size);
    std::free(bytes);
    return written;
}

void batchPhotosFloor(benchmark::State& state)
{
    if (photos().empty()) {
        state.SkipWithError("fixtures failed");
        return;
    }
    QThreadPool pool;
    pool.setMaxThreadCount(coreCount());
    QList<int> indices;
    for (int i = 0; i < kPhotos; ++i)
        indices.append(i);
    BenchSupport::timeIntoFreshFolders(state, [&](const QTemporaryDir& output) {
        std::atomic<int> failures = 0;
        QtConcurrent::blockingMap(&pool, indices, [&](int i) {
            const Photo& photo = photos()[std::size_t(i)];
            Pixels pixels;
            if (!decodeJpeg(photo.path, pixels) ||
                !encodeJpeg(pixels, photo.kept,
                            output.filePath(QStringLiteral("photo-%1.jpg").arg(i))))
                ++failures;
        });
        if (failures > 0)
            state.SkipWithError("a codec failed");
    });
}

// A set of files of one kind, with what the pipeline keeps of each.
struct Batch
{
    QTemporaryDir dir;
    std::vector<Photo> files; // empty when writing them failed
};

// count files made by draw(seed), saved as type, written on every core once
// per process; the rectangles are the pipeline's own.
template <typename Draw>
std::unique_ptr<Batch> writeBatch(const FileType& type, int count, const char* stem, Draw draw)
{
    auto batch = std::make_unique<Batch>();
    std::vector<Photo> made(static_cast<std::size_t>(count));
    QList<int> seeds;
    for (int i = 0; i < count; ++i) {
        made[std::size_t(i)].path = batch->dir.filePath(QStringLiteral("%1-%2.%3")
                                                            .arg(QLatin1String(stem))
                                                            .arg(i)
                                                            .arg(type.preferredExtension()));
        seeds.append(i);
    }
    QtConcurrent::blockingMap(seeds, [&](int seed) {
        Photo& file = made[std::size_t(seed)];
        if (!ImageFile::save(draw(seed), file.path, type, {}))
            return;
        if (const auto opened = openImage(file.path)) {
            if (const auto rect = CropEngine::contentRect(opened->profile, 25.0))
                file.kept = rect->toRect();
        }
    });
    if (std::all_of(made.begin(), made.end(),
                    [](const Photo& file) { return !file.kept.isEmpty(); }))
        batch->files = std::move(made);
    return batch;
}

// A screenshot inside a flat margin of its own width on each side.
QImage screenshotWithMargin(QSize size, int seed)
{
    const QMargins margins(20 + seed % 17, 10 + seed % 13, 30 - seed % 11, 15 + seed % 7);
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(QColor(250, 250, 250));
    const QRect inner = canvas.rect().marginsRemoved(margins);
    QPainter(&canvas).drawImage(inner.topLeft(),
                                BenchSupport::screenshot(inner.size(), std::uint32_t(seed)));
    return canvas;
}

// An icon: a rounded tile and a disc, antialiased, on a transparent square
// with a margin of its own.
QImage icon(int seed)
{
    QImage canvas(256, 256, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    const int margin = 8 + seed % 24;
    const QRect tile = canvas.rect().adjusted(margin, margin + seed % 5, -margin, -margin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv(seed * 37 % 360, 160, 220));
    painter.drawRoundedRect(tile, 28, 28);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawEllipse(tile.center(), tile.width() / 4, tile.height() / 4);
    return canvas;
}

const Batch& icons()
{
    static const auto batch = writeBatch(FileType::png(), 2000, "icon", icon);
    return *batch;
}

const Batch& screenshots()
{
    static const auto batch = writeBatch(FileType::png(), 64, "shot", [](int seed) {
        return screenshotWithMargin(QSize(2560, 1440), seed);
    });
    return *batch;
}

const Batch& losslessWebP()
{
    static const auto batch = writeBatch(FileType::webp(), 30, "web", [](int seed) {
        return screenshotWithMargin(QSize(1200, 800), seed);
    });
    return *batch;
}

// 12-megapixel screenshots, each with a photo in it, as lossless WebP: the
// encoder holds about half a gigabyte each, the decode a tenth of that, so
// the budget, not the cores, sets how many run at once.
const Batch& losslessWebP12mp()
{
    static const auto batch = writeBatch(FileType::webp(), 32, "web12", [](int seed) {
        return screenshotWithMargin(QSize(4000, 3000), seed);
    });
    return *batch;
}

const Batch& tiffScans()
{
    static const auto batch = writeBatch(FileType::tiff(), 30, "scan", [](int seed) {
        return screenshotWithMargin(QSize(2400, 1600), seed);
    });
    return *batch;
}

// 24-megapixel photos as LZW TIFFs: fewer than two per core, so the batch
// ends with cores to spare; and one 96-megapixel one, alone on every core.
const Batch& tiffPhotos()
{
    static const auto batch = writeBatch(
        FileType::tiff(), 16, "photo", [](int seed) { return photoWithMargin(kPhotoSize, seed); });
    return *batch;
}

const Batch& tiffLarge()
{
    static const auto batch = writeBatch(FileType::tiff(), 1, "large", [](int seed) {
        return photoWithMargin(kPhotoSize * 2, seed);
    });
    return *batch;
}

void trimBatch(benchmark::State& state, const Batch& (*batch)())
{
    if (batch().files.empty()) {
        state.SkipWithError("fixtures failed");
        return;
    }
    QStringList paths;
    for (const Photo& file : batch().files)
        paths.append(file.path);
    trimIntoFolders(state, paths);
}

// The kept rectangle of image encoded as type by the writer the pipeline
// uses for it, without the metadata it would carry.
std::optional<QByteArray> encodeFloor(const QImage& image, const FileType& type)
{
    if (type == FileType::png()) {
        auto bytes = ImageFile::PngWriter::encode(image, ImageFile::PngWriter::RowFilter::Up);
        return bytes ? std::optional(std::move(*bytes)) : std::nullopt;
    }
    if (type == FileType::tiff()) {
        auto bytes = ImageFile::TiffWriter::encode(image, {});
        return bytes ? std::optional(std::move(*bytes)) : std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, type.qtFormat());
    writer.setQuality(100); // lossless
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

// Qt's reader decoding each file and the pipeline's writer encoding its
// kept rectangle, on as many threads as the pipeline uses.
void trimBatchFloor(benchmark::State& state, const Batch& (*batch)(), FileType type)
{
    if (batch().files.empty()) {
        state.SkipWithError("fixtures failed");
        return;
    }
    ImageFile::load(batch().files.front().path); // Qt's plugins made once
    QThreadPool pool;
    pool.setMaxThreadCount(coreCount());
    QList<int> indices;
    for (int i = 0; i < int(batch().files.size()); ++i)
        indices.append(i);
    BenchSupport::timeIntoFreshFolders(state, [&](const QTemporaryDir& output) {
        std::atomic<int> failures = 0;
        QtConcurrent::blockingMap(&pool, indices, [&](int i) {
            const Photo& file = batch().files[std::size_t(i)];
            QImageReader reader(file.path, type.qtFormat());
            QImage image;
            std::optional<QByteArray> bytes;
            if (reader.read(&image))
                bytes = encodeFloor(image.copy(file.kept), type);
            QFile out(output.filePath(QFileInfo(file.path).fileName()));
            if (!bytes || !out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size())
                ++failures;
        });
        if (failures > 0)
            state.SkipWithError("a codec failed");
    });
}

// A file's header as the costs were read before our own readers: Qt's
// reader with every plugin probing the file, and a PNG's chunks walked.
std::int64_t probedBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    if (reader.format() == "png" && ImageFile::PngChunks::walk(path).refusal)
        return 0;
    const QSize size = reader.size();
    const int bits = reader.imageFormat() == QImage::Format_Invalid
                         ? 32
                         : QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
    return std::int64_t(size.width()) * size.height() * bits / 8 + int(reader.transformation());
}

// The batch's cost pass alone, on as many threads as the trim asks it on:
// trimCost against the same files' headers read through Qt's reader.
void costPass(benchmark::State& state, bool probed)
{
    QStringList paths;
    for (const Photo& file : icons().files)
        paths.append(file.path);
    if (paths.isEmpty()) {
        state.SkipWithError("fixtures failed");
        return;
    }
    ImageFile::load(paths.front()); // Qt's plugins made once
    QThreadPool pool;
    pool.setMaxThreadCount(coreCount());
    for (auto _ : state) {
        std::atomic<std::int64_t> total = 0;
        QtConcurrent::blockingMap(&pool, paths, [&](const QString& path) {
            total += probed ? probedBytes(path) : ImageFile::trimCost(path);
        });
        if (total == 0)
            state.SkipWithError("no cost");
        benchmark::DoNotOptimize(total.load());
    }
}

} // namespace

BENCHMARK_CAPTURE(costPass, icons, false)
    ->Name("cost/icons")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(costPass, iconsProbed, true)
    ->Name("cost/icons-qt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(batchPhotos)
    ->Name("batch/photos")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(batchPhotosSpecks)
    ->Name("batch/photos-specks3")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(batchPhotosLossless)
    ->Name("batch/photos-lossless")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(batchPhotosPadded)
    ->Name("batch/photos-padded")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(batchPhotosFloor)
    ->Name("batch/photos-floor")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(trimBatch, webpLossless, losslessWebP)
    ->Name("batch/webpLossless")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(trimBatchFloor, webpLossless, losslessWebP, FileType::webp())
    ->Name("batch/webpLossless-floor")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(trimBatch, webpLossless12mp, losslessWebP12mp)
    ->Name("batch/webpLossless12mp")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(trimBatch, tiff, tiffScans)
    ->Name("batch/tiff")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(trimBatchFloor, tiff, tiffScans, FileType::tiff())
    ->Name("batch/tiff-floor")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(trimBatch, tiffPhotos, tiffPhotos)
    ->Name("batch/tiffPhotos")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(trimBatch, tiffLarge, tiffLarge)
    ->Name("batch/tiffLarge")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(trimBatch, icons, icons)
    ->Name("batch/icons")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(trimBatchFloor, icons, icons, FileType::png())
    ->Name("batch/icons-floor")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(trimBatch, screenshots, screenshots)
    ->Name("batch/screenshots")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(trimBatchFloor, screenshots, screenshots, FileType::png())
    ->Name("batch/screenshots-floor")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
