// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+S on a trimmed 24-megapixel JPEG: how long the call holds the main
// thread, beside the save's whole time until the model has published it.
// The window stays responsive when the first is a small part of the second.

#include "BenchSupport.h"
#include "model/CropModel.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <QEventLoop>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

namespace {

using Clock = std::chrono::steady_clock;

// A photo inside a white margin, so that the save trims something.
bool writeFramedPhoto(const QString& path)
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).drawImage(50, 40, BenchSupport::photo({5900, 3920}, 7));
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    return writer.write(image);
}

void overOriginal(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("original.jpg"));
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    if (!writeFramedPhoto(original)) {
        state.SkipWithError("could not write the photo");
        return;
    }
    BenchSupport::NoDialogs dialogs;
    double blockedMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        QFile::copy(original, path);
        CropModel model(&dialogs);
        BenchSupport::openAndWait(model, {path});
        QEventLoop loop;
        QObject::connect(&model, &CropModel::savingChanged, &loop, [&] {
            if (!model.saving())
                loop.quit();
        });
        state.ResumeTiming();

        const auto start = Clock::now();
        model.saveOverOriginal();
        blockedMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (model.saving())
            loop.exec();
        const auto whole = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(whole);
        if (!model.saveConfirmation())
            state.SkipWithError("save failed");
    }
    state.counters["blocked_ms"] =
        benchmark::Counter(blockedMs, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(overOriginal)
    ->Name("save/overOriginal24mp")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
