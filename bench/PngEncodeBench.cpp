// SPDX-License-Identifier: GPL-3.0-or-later
// PNG encoding of trimmed screenshots and photos: Qt's writer, which has
// libpng try all five row filters on every row, against ours with one fixed
// filter, both at the same zlib level. The bytes counter is what each set
// comes to, so the time saved can be weighed against the size given up.

#include "BenchSupport.h"
#include "ImageFixtures.h"
#include "png/PngWriter.h"

#include <benchmark/benchmark.h>
#include <QList>

namespace {

// A margin off every side, as a trim leaves it: an image of its own.
QImage trimmed(const QImage& image)
{
    const int margin = image.height() / 20;
    return image.copy(image.rect().adjusted(margin, margin, -margin, -margin));
}

const QList<QImage>& screenshots()
{
    static const QList<QImage> set = [] {
        QList<QImage> images;
        for (std::uint32_t seed = 1; seed <= 4; ++seed)
            images << trimmed(BenchSupport::screenshot(QSize(2880, 1800), seed));
        return images;
    }();
    return set;
}

// Photos as their JPEG decodes, so the detail is a photo's, not noise.
const QList<QImage>& photos()
{
    static const QList<QImage> set = [] {
        QList<QImage> images;
        for (std::uint32_t seed = 1; seed <= 2; ++seed) {
            const QByteArray jpeg =
                ImageFixtures::encodedByQt(BenchSupport::photo(QSize(3000, 2000), seed), "jpeg");
            images << trimmed(QImage::fromData(jpeg, "jpeg"));
        }
        return images;
    }();
    return set;
}

QByteArray qtPng(const QImage& image)
{
    return ImageFixtures::encodedByQt(image, "png");
}

QByteArray ourPng(const QImage& image)
{
    return ImageFile::PngWriter::encode(image).value_or(QByteArray());
}

void encodeSet(benchmark::State& state, const QList<QImage>& (*set)(),
               QByteArray (*encode)(const QImage&))
{
    const QList<QImage>& images = set();
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const QImage& image : images) {
            const qsizetype size = encode(image).size();
            if (size == 0)
                state.SkipWithError("encoding failed");
            bytes += size;
        }
    }
    state.counters["bytes"] = double(bytes);
    state.counters["images"] = double(images.size());
}

} // namespace

BENCHMARK_CAPTURE(encodeSet, screenshotsQt, screenshots, qtPng)
    ->Name("png/screenshots-qt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(encodeSet, screenshotsOurs, screenshots, ourPng)
    ->Name("png/screenshots")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(encodeSet, photosQt, photos, qtPng)
    ->Name("png/photos-qt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(encodeSet, photosOurs, photos, ourPng)
    ->Name("png/photos")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
