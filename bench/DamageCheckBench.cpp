// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a GIF or BMP is whole is judged before Qt's reader decodes it:
// by a walk over the GIF's blocks, by the BMP's header and size. Each must
// cost a small part of the load it goes with.

#include "bmp/BmpHeader.h"
#include "gif/GifBlocks.h"
#include "imagefile/ImageFile.h"

#include <benchmark/benchmark.h>
#include <optional>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

constexpr QSize kFrame(800, 600);
constexpr int kFrames = 16;

// Noise over 256 colours, which LZW hardly shortens: the most sub-blocks a
// GIF of this size has.
QImage noise(int seed)
{
    QImage image(kFrame, QImage::Format_RGB32);
    QRandomGenerator generator{quint32(seed)};
    for (int y = 0; y < kFrame.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kFrame.width(); ++x) {
            const int value = int(generator.bounded(256));
            line[x] = qRgb(value, 255 - value, (value * 7) & 0xff);
        }
    }
    return image;
}

QString fixture(const char* name)
{
    static QTemporaryDir dir;
    static const QString gif = [] {
        const QString path = dir.filePath("noise.gif");
        QList<QImage> frames;
        for (int i = 0; i < kFrames; ++i)
            frames << noise(i);
        ImageFile::SourceTraits source;
        source.animation = {kFrames, QList<int>(kFrames, 50), -1, std::nullopt};
        return ImageFile::saveFrames(frames, path, FileType::gif(), source) ? path : QString();
    }();
    static const QString bmp = [] {
        const QString path = dir.filePath("noise.bmp");
        return noise(0).scaled(kFrame * 4).save(path, "bmp") ? path : QString();
    }();
    return QByteArrayView(name) == "gif" ? gif : bmp;
}

void load(benchmark::State& state, const char* name)
{
    const QString path = fixture(name);
    for (auto _ : state) {
        auto loaded = ImageFile::load(path);
        if (!loaded)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded);
    }
}

// The load reads the file's bytes once and hands them to Qt's reader: the
// walk over them is what it adds.
void gifWalk(benchmark::State& state)
{
    QFile file(fixture("gif"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no fixture");
        return;
    }
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        auto walked = ImageFile::GifBlocks::walk(bytes);
        if (!walked.whole || walked.images() != kFrames)
            state.SkipWithError("the walk disagrees");
        benchmark::DoNotOptimize(walked);
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
}

void bmpCheck(benchmark::State& state)
{
    QFile file(fixture("bmp"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no fixture");
        return;
    }
    for (auto _ : state) {
        const bool isShort = ImageFile::BmpHeader::isShort(file);
        if (isShort)
            state.SkipWithError("the check disagrees");
        benchmark::DoNotOptimize(isShort);
    }
}

} // namespace

BENCHMARK_CAPTURE(load, gif16frames, "gif")
    ->Name("load/gif16frames")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(gifWalk)->Name("gifWalk/gif16frames")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, bmp8mp, "bmp")->Name("load/bmp8mp")->Unit(benchmark::kMillisecond);
BENCHMARK(bmpCheck)->Name("bmpCheck/bmp8mp")->Unit(benchmark::kMillisecond);
