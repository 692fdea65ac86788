// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a folder of 300 product shots of 24 megapixels: how long until the
// first one is in the queue, beside the whole open in the same run. The first
// image shows while the rest is read when the first is a small part of the
// whole (the counter ratio, 0.05 or less).

#include "BenchSupport.h"
#include "model/CropModel.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <QEventLoop>
#include <QSize>
#include <QTemporaryDir>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFiles = 300;
constexpr QSize kPhotoSize{6000, 4000};

// Copies of one product shot, written on first use and kept for the whole
// run: every file costs a full decode, and together they stay small.
QString folder()
{
    static QTemporaryDir dir;
    static const bool written = [] {
        QStringList copies;
        for (int i = 0; i < kFiles; ++i)
            copies << dir.filePath(QStringLiteral("photo%1.jpg").arg(i + 1));
        return BenchSupport::writeJpegCopies(dir.filePath(QStringLiteral("photo.jpg.source")),
                                             kPhotoSize, 5, copies);
    }();
    return written ? dir.path() : QString();
}

void firstItem(benchmark::State& state)
{
    const QString path = folder();
    if (path.isEmpty()) {
        state.SkipWithError("could not make the photos");
        return;
    }
    double firstSeconds = 0;
    double wholeSeconds = 0;
    for (auto _ : state) {
        BenchSupport::NoDialogs dialogs;
        CropModel model(&dialogs);
        QEventLoop loop;
        std::optional<Clock::time_point> first;
        QObject::connect(&model, &CropModel::itemsChanged, &loop, [&] {
            if (!first && !model.items().isEmpty())
                first = Clock::now();
        });
        QObject::connect(&model, &CropModel::openFinished, &loop, &QEventLoop::quit);
        const auto start = Clock::now();
        model.open({path});
        loop.exec();
        const auto end = Clock::now();
        if (!first || model.items().size() != kFiles) {
            state.SkipWithError("the open did not queue every photo");
            return;
        }
        const double toFirst = std::chrono::duration<double>(*first - start).count();
        firstSeconds += toFirst;
        wholeSeconds += std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(toFirst);
    }
    state.counters["whole_ms"] =
        benchmark::Counter(wholeSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = firstSeconds / wholeSeconds;
}

} // namespace

BENCHMARK(firstItem)->Name("open/firstItem300")->UseManualTime()->Unit(benchmark::kMillisecond);
