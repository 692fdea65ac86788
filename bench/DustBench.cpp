// SPDX-License-Identifier: GPL-3.0-or-later
// A slider step with specks ignored on a 24-megapixel scan, against the
// plain step, a lookup in the profile, in the same run; and the level map's
// making, once per image and background. The scan is a page of white with a
// photo in it and dust in its margins; "small art" keeps a tenth of the
// page, so a step reads most of the map, the worst an ordinary page gives.

#include "BenchSupport.h"
#include "engine/CropEngine.h"

#include <benchmark/benchmark.h>
#include <QPainter>
#include <QRandomGenerator>

namespace {

constexpr QSize kPage{6000, 4000};

QImage page(bool smallArt)
{
    QImage image(kPage, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRect art = smallArt ? QRect(2700, 1800, 600, 400) : QRect(300, 250, 5400, 3500);
    QPainter painter(&image);
    painter.drawImage(art.topLeft(), BenchSupport::photo(art.size(), 3));
    // Dust: two thousand specks of 1 to 3 pixels outside the art.
    QRandomGenerator random(11);
    for (int k = 0; k < 2000;) {
        const QRect speck(random.bounded(kPage.width() - 3), random.bounded(kPage.height() - 3),
                          random.bounded(1, 4), random.bounded(1, 4));
        if (speck.adjusted(-4, -4, 4, 4).intersects(art))
            continue;
        painter.fillRect(speck, QColor(90, 90, 90));
        ++k;
    }
    return image;
}

// Steps over a spread of tolerances, as a drag of the slider makes them.
constexpr double kSteps[] = {5, 12, 20, 25, 33, 41, 50, 62};

void speckStep(benchmark::State& state, bool smallArt)
{
    const QImage image = page(smallArt);
    const auto map = CropEngine::LevelMap::fromImage(image);
    if (!map) {
        state.SkipWithError("no map");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CropEngine::contentRect(*map, kSteps[i++ % std::size(kSteps)], 3));
    }
}

void profileStep(benchmark::State& state, bool smallArt)
{
    const auto profile = CropEngine::Profile::fromImage(page(smallArt));
    if (!profile) {
        state.SkipWithError("no profile");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            CropEngine::contentRect(*profile, kSteps[i++ % std::size(kSteps)]));
}

void mapMaking(benchmark::State& state)
{
    const QImage image = page(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(CropEngine::LevelMap::fromImage(image));
}

void profileMaking(benchmark::State& state)
{
    const QImage image = page(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(CropEngine::Profile::fromImage(image));
}

} // namespace

BENCHMARK_CAPTURE(speckStep, photo, false)->Name("specks/step")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(speckStep, smallArt, true)
    ->Name("specks/step-small-art")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(profileStep, photo, false)
    ->Name("specks/profile-step")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(profileStep, smallArt, true)
    ->Name("specks/profile-step-small-art")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(mapMaking)->Name("specks/map-making")->Unit(benchmark::kMillisecond);
BENCHMARK(profileMaking)->Name("specks/profile-making")->Unit(benchmark::kMillisecond);
