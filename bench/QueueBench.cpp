// SPDX-License-Identifier: GPL-3.0-or-later
// A queue of 300 product shots of 24 megapixels (copies of one JPEG) opened
// by the model under a 1 GiB budget, against the same open of one of them:
// memory must follow the budget, not the length of the queue. Reports the
// process's peak resident memory as peak_mb.
//
// And what each queued item costs: a queue of 1,000 and one of 10,000
// distinct copies of a 24-megapixel product shot, opened under the
// window's own budget. The heap and the resident memory held once the open
// is done, less the full images the cache keeps, and less a queue of one
// opened the same way, divided by the other items: bytes_per_item (heap)
// and resident_per_item.

#include "BenchSupport.h"
#include "HeapCount.h"
#include "model/CropModel.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <QCoreApplication>
#include <QDir>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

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

constexpr int kManyNames = 10000;

// kManyNames copies of one product shot, made on first use; a queue of
// fewer takes the first of them.
QStringList manyCopies()
{
    static QTemporaryDir dir;
    static const QStringList names = [] {
        QStringList copies;
        for (int i = 0; i < kManyNames; ++i)
            copies << dir.filePath(QStringLiteral("shot%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        const QString source = dir.filePath(QStringLiteral("shot.jpg.source"));
        return BenchSupport::writeJpegCopies(source, kPhotoSize, 3, copies) ? copies
                                                                            : QStringList();
    }();
    return names;
}

std::int64_t residentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024; // kB
    }
    return 0;
}

struct Held
{
    std::int64_t heap = 0;
    std::int64_t resident = 0;
    qsizetype queued = 0;
};

// What a model that queued paths holds once everything it started is done,
// without the full images in its cache (the active one and those decoded
// ahead), which do not grow with the queue.
Held heldAfterOpening(const QStringList& paths)
{
    const std::int64_t residentBefore = residentBytes();
    HeapCount::start();
    BenchSupport::NoDialogs dialogs;
    CropModel model(&dialogs);
    BenchSupport::openAndWait(model, paths);
    while (model.isDecodingAhead())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    std::int64_t full = 0;
    for (const CropModel::Item& item : model.items()) {
        if (model.hasFullImage(item.id))
            full += item.width() * item.height() * 4;
    }
    return {HeapCount::held() - full, residentBytes() - residentBefore - full,
            model.items().size()};
}

void bytesPerItem(benchmark::State& state)
{
    const QStringList names = manyCopies().mid(0, qsizetype(state.range(0)));
    if (names.size() != state.range(0)) {
        state.SkipWithError("could not make the photos");
        return;
    }
    Held one;
    Held all;
    for (auto _ : state) {
        state.PauseTiming();
        one = heldAfterOpening(names.mid(0, 1));
        state.ResumeTiming();
        all = heldAfterOpening(names);
    }
    if (one.queued != 1 || all.queued != names.size()) {
        state.SkipWithError("not every photo was queued");
        return;
    }
    const double others = double(all.queued - 1);
    state.counters["bytes_per_item"] = double(all.heap - one.heap) / others;
    state.counters["resident_per_item"] = double(all.resident - one.resident) / others;
    state.counters["queued"] = double(all.queued);
}

} // namespace

BENCHMARK(bytesPerItem)
    ->Name("queue/bytesPerItem")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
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
