// SPDX-License-Identifier: GPL-3.0-or-later
// A queue of 300 product shots of 24 megapixels (copies of one JPEG) opened
// by the model under a 1 GiB budget, against the same open of one of them:
// memory must follow the budget, not the length of the queue. Reports the
// process's peak resident memory as peak_mb.

#include "BenchSupport.h"
#include "model/CropModel.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

namespace {

constexpr int kNames = 300;
constexpr QSize kPhotoSize{6000, 4000};
constexpr std::int64_t kBudget = std::int64_t(1024) * 1024 * 1024;

// The folder: one JPEG and copies of it (300 files the model queues one
// by one, small enough together for any disk), made on first use.
QString folder()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        QStringList copies;
        for (int i = 1; i < kNames; ++i)
            copies << dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        return BenchSupport::writeJpegCopies(dir.filePath(QStringLiteral("photo000.jpg")),
                                             kPhotoSize, 1, copies);
    }();
    return made ? dir.path() : QString();
}

void open(benchmark::State& state, bool all)
{
    const QString path = folder();
    if (path.isEmpty()) {
        state.SkipWithError("could not make the photos");
        return;
    }
    const QStringList names =
        all ? QStringList{path} : QStringList{QDir(path).filePath(QStringLiteral("photo000.jpg"))};
    BenchSupport::resetPeakResident();
    qsizetype queued = 0;
    for (auto _ : state) {
        BenchSupport::NoDialogs dialogs;
        CropModel model(&dialogs, kBudget);
        BenchSupport::openAndWait(model, names);
        queued = model.items().size();
    }
    if (queued != names.size() * (all ? kNames : 1))
        state.SkipWithError("not every photo was queued");
    state.counters["peak_mb"] = BenchSupport::peakResidentMiB();
    state.counters["queued"] = double(queued);
}

} // namespace

BENCHMARK_CAPTURE(open, open300, true)
    ->Name("queue/open300")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(open, open1, false)
    ->Name("queue/open1")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
