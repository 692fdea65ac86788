// Opening a folder of 16 photos of 12 megapixels, decoding one file at a
// time against the shipped one decode per core. Both must build the same
// queue; the parallel open should take a quarter of the time or less.

#include "CropModel.h"
#include "FileDialogs.h"
#include "OrderedParallel.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <QEventLoop>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QTemporaryDir>
#include <utility>

namespace {

constexpr int kFiles = 16;
constexpr QSize kPhotoSize{4240, 2832};

// open() never asks the dialogs; the model only needs something to hold.
class NoDialogs : public FileDialogs
{
public:
    std::optional<QStringList> chooseFilesToOpen(const QList<FileType>&) override
    {
        return std::nullopt;
    }
    std::optional<QString> chooseSaveLocation(const QString&, const FileType&) override
    {
        return std::nullopt;
    }
};

// Diagonal colour bands under per-pixel noise from a small xorshift, a
// different seed per file: JPEG gets detail everywhere, as in a photo.
QImage photo(std::uint32_t seed)
{
    QImage image(kPhotoSize, QImage::Format_RGB32);
    std::uint32_t state = seed * 2654435761u + 1u;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int grain = int(state & 31);
            const int band = (x + y + int(seed) * 97) / 11;
            row[x] = qRgb((band * 3 + grain) & 0xff, (band * 5 + y / 23 + grain) & 0xff,
                          (x / 17 + grain * 2) & 0xff);
        }
    }
    return image;
}

// The folder, written on first use and kept for the whole run.
QString folder()
{
    static QTemporaryDir dir;
    static const bool written = [] {
        for (int i = 0; i < kFiles; ++i) {
            QImageWriter writer(dir.filePath(QStringLiteral("photo%1.jpg").arg(i + 1)), "jpeg");
            writer.setQuality(90);
            if (!writer.write(photo(std::uint32_t(i + 1))))
                return false;
        }
        return true;
    }();
    return written ? dir.path() : QString();
}

// open() publishes through the event loop; this waits for it.
void openAndWait(CropModel& model, const QStringList& paths)
{
    QEventLoop loop;
    QObject::connect(&model, &CropModel::openFinished, &loop, &QEventLoop::quit);
    model.open(paths);
    loop.exec();
}

using Queue = QList<std::pair<QString, QSize>>;

Queue queueOf(const CropModel& model)
{
    Queue queue;
    for (const CropModel::Item& item : model.items())
        queue.append({item.path, QSize(int(item.width()), int(item.height()))});
    return queue;
}

// What one decode at a time gives, worked out once: the queue every run
// must match.
const Queue& expectedQueue()
{
    static const Queue queue = [] {
        NoDialogs dialogs;
        CropModel model(&dialogs);
        model.setMaxParallelDecodes(1);
        openAndWait(model, {folder()});
        return queueOf(model);
    }();
    return queue;
}

// maxParallel 0 leaves the model as shipped.
void open(benchmark::State& state, int maxParallel)
{
    const QString path = folder();
    if (path.isEmpty() || expectedQueue().size() != kFiles) {
        state.SkipWithError("could not make the photos");
        return;
    }
    Queue last;
    for (auto _ : state) {
        NoDialogs dialogs;
        CropModel model(&dialogs);
        if (maxParallel > 0)
            model.setMaxParallelDecodes(maxParallel);
        openAndWait(model, {path});
        last = queueOf(model);
    }
    if (last != expectedQueue())
        state.SkipWithError("the queue differs from one decode at a time");
    state.counters["cores"] = OrderedParallel::coreCount();
}

} // namespace

// Real time, since the work happens on other threads than the one timed;
// Google Benchmark reports these as open/…/real_time.
BENCHMARK_CAPTURE(open, sequential, 1)
    ->Name("open/sequential")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(open, parallel, 0)
    ->Name("open/parallel")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
