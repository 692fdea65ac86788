// SPDX-License-Identifier: GPL-3.0-or-later
// A slider step over a 24-megapixel JPEG in the model, with the cut on the
// JPEG's block grid shown and without: with the file's header read once for
// the item, both are lookups, and the grid adds next to nothing. Beside
// them, the one read of the header that a JPEG costs when it becomes
// active with Keep JPEG Quality on.

#include "BenchSupport.h"
#include "imagefile/JpegCrop.h"
#include "model/CropModel.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>

namespace {

constexpr QSize kPhotoSize{6000, 4000};

// The photo, written on first use.
QString photo()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    static const bool made = BenchSupport::writeJpeg(path, kPhotoSize, 3);
    return made ? path : QString();
}

void sliderStep(benchmark::State& state, bool onTheGrid)
{
    const QString path = photo();
    if (path.isEmpty()) {
        state.SkipWithError("could not make the photo");
        return;
    }
    BenchSupport::NoDialogs dialogs;
    CropModel model(&dialogs);
    BenchSupport::openAndWait(model, {path});
    model.setKeepJpegQuality(onTheGrid);
    model.setMargin(4);
    double tolerance = 20;
    for (auto _ : state) {
        tolerance = tolerance == 20 ? 30 : 20;
        model.setTolerance(tolerance);
        benchmark::DoNotOptimize(model.activeKeptRect());
    }
}

void sliderStepPlain(benchmark::State& state)
{
    sliderStep(state, false);
}

void sliderStepOnTheGrid(benchmark::State& state)
{
    sliderStep(state, true);
}

void readHeader(benchmark::State& state)
{
    const QString path = photo();
    if (path.isEmpty()) {
        state.SkipWithError("could not make the photo");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageFile::JpegCrop::readHeader(path));
}

} // namespace

BENCHMARK(sliderStepPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(sliderStepOnTheGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(readHeader)->Unit(benchmark::kMicrosecond);
