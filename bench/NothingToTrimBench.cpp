// SPDX-License-Identifier: GPL-3.0-or-later
// Save as New… of a 24-megapixel JPEG whose artwork fills it: its bytes
// copied through an atomic file, against encoding the decoded image again.
// The copy should cost a small part of the encode; the encode's counters say
// what it did to the file: its size beside the source's, and how far its
// pixels moved on average, in levels of 255.

#include "BenchSupport.h"
#include "filesystem/AtomicFile.h"
#include "imagefile/ImageFile.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>

namespace {

constexpr QSize kSize{6000, 4000};

// At quality 80, as photos often come.
bool writeSource(const QString& path)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(80);
    return writer.write(BenchSupport::photo(kSize, 11));
}

double meanLevelChange(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column)
            sum += std::abs(qRed(p[column]) - qRed(q[column])) +
                   std::abs(qGreen(p[column]) - qGreen(q[column])) +
                   std::abs(qBlue(p[column]) - qBlue(q[column]));
    }
    return sum / (3.0 * x.width() * x.height());
}

// The source photo and the name a save as new writes, in a folder of their
// own for the benchmark's run.
struct Files
{
    QTemporaryDir dir;
    QString source = dir.filePath(QStringLiteral("photo.jpg"));
    QString target = dir.filePath(QStringLiteral("photo-cropped.jpg"));

    double sizeRatio() const { return double(QFileInfo(target).size()) / QFileInfo(source).size(); }
};

void copied(benchmark::State& state)
{
    const Files files;
    if (!writeSource(files.source)) {
        state.SkipWithError("could not write the photo");
        return;
    }
    for (auto _ : state) {
        if (!copyAtomically(files.source, files.target, WriteMode::CreateOrReplaceEntry))
            state.SkipWithError("copy failed");
    }
    state.counters["size_ratio"] = files.sizeRatio();
}

void encoded(benchmark::State& state)
{
    const Files files;
    if (!writeSource(files.source)) {
        state.SkipWithError("could not write and read the photo");
        return;
    }
    const auto loaded = ImageFile::load(files.source);
    if (!loaded) {
        state.SkipWithError("could not write and read the photo");
        return;
    }
    for (auto _ : state) {
        if (!ImageFile::save(loaded->image, files.target, loaded->type, loaded->source,
                             WriteMode::CreateOrReplaceEntry))
            state.SkipWithError("save failed");
    }
    state.counters["size_ratio"] = files.sizeRatio();
    if (const auto written = ImageFile::load(files.target))
        state.counters["levels_moved"] = meanLevelChange(loaded->image, written->image);
}

} // namespace

BENCHMARK(copied)->Name("save/nothingToTrim24mp/copy")->Unit(benchmark::kMillisecond);
BENCHMARK(encoded)->Name("save/nothingToTrim24mp/encode")->Unit(benchmark::kMillisecond);
