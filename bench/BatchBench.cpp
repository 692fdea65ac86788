// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's trim over a folder of 24-megapixel photos, against
// the codecs alone doing the same work on the same threads: libjpeg-turbo
// decoding each file and encoding its trimmed rectangle at quality 92. The
// pipeline's cost beyond that floor is what the scan, the copies and the
// memory it touches add. The minor page faults per run are a counter, since
// fresh memory for every image shows up there first, and so is the peak
// resident memory beside the decode budget it must stay within. The same
// trim with --lossless runs beside them: it must not cost more than coding
// the pixels again.

#include "BenchSupport.h"
#include "engine/CropEngine.h"
#include "model/CoreCount.h"
#include "model/ImageOpening.h"
#include "model/MemoryBudget.h"
#include "TrimCommand.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <jpeglib.h>
#include <memory>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent>
#include <QTemporaryDir>
#include <QTextStream>
#include <sys/resource.h>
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
bool writePhoto(const QString& path, int seed)
{
    const QMargins margins(40 + seed * 7, 30 + seed * 5, 90 - seed, 60 + seed * 3);
    QImage canvas(kPhotoSize, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    const QRect inner = canvas.rect().marginsRemoved(margins);
    {
        QPainter painter(&canvas);
        painter.drawImage(inner.topLeft(), BenchSupport::photo(inner.size(), std::uint32_t(seed)));
    }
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

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Times run(folder) once per iteration, each into a fresh output folder made
// and removed outside the timing, and counts its minor page faults.
template <typename Run> void timeIntoFreshFolders(benchmark::State& state, Run run)
{
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto output = std::make_unique<QTemporaryDir>();
        state.ResumeTiming();

        const long before = minorFaults();
        run(*output);
        faults += minorFaults() - before;

        state.PauseTiming();
        output.reset();
        state.ResumeTiming();
    }
    state.counters["minflt"] =
        benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}

void trimPhotos(benchmark::State& state, bool lossless)
{
    if (photos().empty()) {
        state.SkipWithError("fixtures failed");
        return;
    }
    TrimOptions options;
    options.destination = TrimOptions::Destination::Folder;
    options.lossless = lossless;
    for (const Photo& photo : photos())
        options.paths.append(photo.path);
    BenchSupport::resetPeakResident();
    timeIntoFreshFolders(state, [&](const QTemporaryDir& output) {
        options.outputFolder = output.path();
        QString outText;
        QString errText;
        QTextStream out(&outText);
        QTextStream err(&errText);
        if (runTrim(options, out, err) != 0)
            state.SkipWithError("the trim failed");
    });
    state.counters["peakMiB"] = BenchSupport::peakResidentMiB();
    state.counters["budgetMiB"] = double(MemoryBudget::defaultCapacity()) / (1024 * 1024);
}

void batchPhotos(benchmark::State& state)
{
    trimPhotos(state, false);
}

// The same files cut in their coded blocks: one decode for the artwork's
// rectangle, then no pixel coding at all.
void batchPhotosLossless(benchmark::State& state)
{
    trimPhotos(state, true);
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
    timeIntoFreshFolders(state, [&](const QTemporaryDir& output) {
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

} // namespace

BENCHMARK(batchPhotos)
    ->Name("batch/photos")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(batchPhotosLossless)
    ->Name("batch/photos-lossless")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(batchPhotosFloor)
    ->Name("batch/photos-floor")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
