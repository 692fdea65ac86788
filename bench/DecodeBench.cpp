// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a 24-megapixel file, and making the analysable buffer and the
// tolerance profile from the decoded image, and the digest of the file's
// bytes: each must cost well under the decode it goes with. A lossless crop
// of the JPEG must cost about what its decode does.

#include "BenchSupport.h"
#include "engine/CropEngine.h"
#include "filesystem/FileIdentity.h"
#include "imagefile/ImageFile.h"
#include "imagefile/JpegCrop.h"

#include <benchmark/benchmark.h>
#include <map>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Smooth gradients with a little noise, so both codecs work as on a photo.
QImage photoLike()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int n = int(noise.bounded(16));
            line[x] = qRgb((x * 255 / kWidth + n) & 0xff, (y * 255 / kHeight + n) & 0xff,
                           ((x + y) * 127 / kWidth + n) & 0xff);
        }
    }
    return image;
}

// One file per format, written once for the whole run.
QString fixture(const char* format)
{
    static QTemporaryDir dir;
    static std::map<QByteArray, QString> paths;
    auto& path = paths[format];
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("photo.") + QString::fromLatin1(format));
        QImageWriter writer(path, format);
        writer.setQuality(92);
        writer.write(photoLike());
    }
    return path;
}

void decode(benchmark::State& state, const char* format)
{
    const QString path = fixture(format);
    BenchSupport::resetPeakResident();
    for (auto _ : state) {
        auto loaded = ImageFile::load(path);
        if (!loaded)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["peakMiB"] = BenchSupport::peakResidentMiB();
}

void buffer(benchmark::State& state, const char* format)
{
    const auto loaded = ImageFile::load(fixture(format));
    if (!loaded) {
        state.SkipWithError("decode failed");
        return;
    }
    for (auto _ : state) {
        auto buffer = CropEngine::Buffer::fromImage(loaded->image);
        benchmark::DoNotOptimize(buffer);
    }
}

// The tolerance profile, read from the decoded photo a strip at a time: it
// must cost at most a fifth of the decode.
void profile(benchmark::State& state, const char* format)
{
    const auto loaded = ImageFile::load(fixture(format));
    if (!loaded) {
        state.SkipWithError("decode failed");
        return;
    }
    const auto buffer = CropEngine::Buffer::fromImage(loaded->image);
    if (!buffer ||
        CropEngine::Profile::fromImage(loaded->image) != CropEngine::Profile::fromBuffer(*buffer)) {
        state.SkipWithError("the profile disagrees with the buffer's");
        return;
    }
    for (auto _ : state) {
        auto profile = CropEngine::Profile::fromImage(loaded->image);
        benchmark::DoNotOptimize(profile);
    }
}

// The file's identity with the digest of its bytes, which every opened
// item records beside its decode: it must cost a small part of that decode.
void digest(benchmark::State& state, const char* format)
{
    const QString path = fixture(format);
    for (auto _ : state) {
        auto identity = FileIdentity::withDigest(path);
        if (!identity || identity->digest.isEmpty())
            state.SkipWithError("no digest");
        benchmark::DoNotOptimize(identity);
    }
}

// From the file to the cropped file's bytes, as a save starts and ends:
// reading and coding every kept coefficient again, without the decode's
// inverse DCT, upsampling and colour conversion.
void losslessCrop(benchmark::State& state)
{
    const QString path = fixture("jpeg");
    // A trim as photos get one: most of the picture kept, off the block grid.
    const QRect wanted(301, 203, kWidth - 600, kHeight - 400);
    qsizetype sourceBytes = 0;
    qsizetype croppedBytes = 0;
    BenchSupport::resetPeakResident();
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("no fixture");
            return;
        }
        const QByteArray bytes = file.readAll();
        const auto cropped = ImageFile::JpegCrop::crop(bytes, wanted);
        if (!cropped) {
            state.SkipWithError("crop failed");
            return;
        }
        sourceBytes = bytes.size();
        croppedBytes = cropped->bytes.size();
        benchmark::DoNotOptimize(cropped);
    }
    // The cropped file's size against the source's, beside the share of the
    // picture kept: how well the crop's Huffman tables fit.
    state.counters["size"] = double(croppedBytes) / double(sourceBytes);
    state.counters["peakMiB"] = BenchSupport::peakResidentMiB();
    state.counters["area"] = double(wanted.width()) * wanted.height() / (double(kWidth) * kHeight);
}

} // namespace

BENCHMARK_CAPTURE(digest, png24mp, "png")->Name("digest/png24mp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(digest, jpeg24mp, "jpeg")->Name("digest/jpeg24mp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, png24mp, "png")->Name("decode/png24mp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, jpeg24mp, "jpeg")->Name("decode/jpeg24mp")->Unit(benchmark::kMillisecond);
BENCHMARK(losslessCrop)->Name("losslessCrop/jpeg24mp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(buffer, png24mp, "png")->Name("buffer/png24mp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(buffer, jpeg24mp, "jpeg")->Name("buffer/jpeg24mp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(profile, build24mp, "jpeg")
    ->Name("profile/build24mp")
    ->Unit(benchmark::kMillisecond);
