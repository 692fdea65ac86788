// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a folder of 16 photos of 12 megapixels, decoding one file at a
// time against the shipped one decode per core. Both must build the same
// queue; the parallel open should take a quarter of the time or less.

#include "BenchSupport.h"
#include "model/CoreCount.h"
#include "model/CropModel.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <QSize>
#include <QTemporaryDir>
#include <utility>

namespace {

constexpr int kFiles = 16;
constexpr QSize kPhotoSize{4240, 2832};

// The folder, written on first use and kept for the whole run.
QString folder()
{
    static QTemporaryDir dir;
    static const bool written = [] {
        for (int i = 0; i < kFiles; ++i) {
            if (!BenchSupport::writeJpeg(dir.filePath(QStringLiteral("photo%1.jpg").arg(i + 1)),
                                         kPhotoSize, std::uint32_t(i + 1)))
                return false;
        }
        return true;
    }();
    return written ? dir.path() : QString();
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
        BenchSupport::NoDialogs dialogs;
        CropModel model(&dialogs);
        model.setMaxParallelDecodes(1);
        BenchSupport::openAndWait(model, {folder()});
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
        BenchSupport::NoDialogs dialogs;
        CropModel model(&dialogs);
        if (maxParallel > 0)
            model.setMaxParallelDecodes(maxParallel);
        BenchSupport::openAndWait(model, {path});
        last = queueOf(model);
    }
    if (last != expectedQueue())
        state.SkipWithError("the queue differs from one decode at a time");
    state.counters["cores"] = coreCount();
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
