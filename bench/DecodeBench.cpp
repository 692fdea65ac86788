// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a 24-megapixel file, and making the analysable buffer and the
// tolerance profile from the decoded image, and the digest of the file's
// bytes: each must cost well under the decode it goes with. A lossless crop
// of the JPEG must cost about what its decode does. A 200-megapixel JPEG's
// decode reports the kernel's time beside it (sysSeconds, per decode): the
// fresh pages of its 800 MB of pixels are the kernel's to zero and map.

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

constexpr QSize kHugeSize{16000, 12500};

// Smooth gradients with a little noise, so both codecs work as on a photo.
QImage photoLike(QSize size = QSize(kWidth, kHeight))
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = int(noise.bounded(16));
            line[x] =
                qRgb((x * 255 / size.width() + n) & 0xff, (y * 255 / size.height() + n) & 0xff,
                     ((x + y) * 127 / size.width() + n) & 0xff);
        }
    }
    return image;
}

// One file per format and size, written once for the whole run.
QString fixture(const char* format, QSize size = QSize(kWidth, kHeight))
{
    static QTemporaryDir dir;
    static std::map<QByteArray, QString> paths;
    const QByteArray name =
        QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) + '.' + format;
    auto& path = paths[name];
    if (path.isEmpty()) {
        path = dir.filePath(QString::fromLatin1(name));
        QImageWriter writer(path, format);
        writer.setQuality(92);
        writer.write(photoLike(size));
    }
    return path;
}

void decode(benchmark::State& state, const char* format, QSize size)
{
    const QString path = fixture(format, size);
    BenchSupport::resetPeakResident();
    const double systemBefore = BenchSupport::systemSeconds();
    for (auto _ : state) {
        auto loaded = ImageFile::load(path);
        if (!loaded)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["peakMiB"] = BenchSupport::peakResidentMiB();
    state.counters["sysSeconds"] = benchmark::Counter(BenchSupport::systemSeconds() - systemBefore,
                                                      benchmark::Counter::kAvgIterations);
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
BENCHMARK_CAPTURE(decode, png24mp, "png", QSize(kWidth, kHeight))
    ->Name("decode/png24mp")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, jpeg24mp, "jpeg", QSize(kWidth, kHeight))
    ->Name("decode/jpeg24mp")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, jpeg200mp, "jpeg", kHugeSize)
    ->Name("decode/jpeg200mp")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(losslessCrop)->Name("losslessCrop/jpeg24mp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(buffer, png24mp, "png")->Name("buffer/png24mp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(buffer, jpeg24mp, "jpeg")->Name("buffer/jpeg24mp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(profile, build24mp, "jpeg")
    ->Name("profile/build24mp")
    ->Unit(benchmark::kMillisecond);
