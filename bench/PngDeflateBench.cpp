// SPDX-License-Identifier: GPL-3.0-or-later
// A large PNG's deflate: libpng's one stream against ours in pieces, on the
// free cores and on one, with the bytes each comes to. Beside them, the
// whole filtered rows of the same images deflated and inflated by zlib and
// by libdeflate at the same level, one thread each: what the other
// library would give where the rows are held whole.

#include "BenchSupport.h"
#include "ImageFixtures.h"
#include "png/PngWriter.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <QtEndian>
#include <zlib.h>

namespace {

using ImageFile::PngWriter::Deflate;
using ImageFile::PngWriter::RowFilter;

// One picture in the three forms the benchmarks below start from: encodePng reads image, the two
// deflaters read rows, and the two inflaters read deflated. sampleOf fills all three, so none of
// that preparation falls inside a timed loop.
struct Sample
{
    QImage image;
    QByteArray rows;     // the filtered rows, as the PNG holds them
    QByteArray deflated; // the rows as zlib's default level deflates them
};

// The IDAT data of png, inflated: its filtered rows.
QByteArray filteredRows(const QByteArray& png, qsizetype bytes)
{
    QByteArray stream;
    // The walk starts past the 8-byte PNG signature. A chunk is a 4-byte big-endian length, a
    // 4-byte type, the data and a 4-byte CRC, so 12 bytes surround the data: an IHDR of 13 bytes
    // at 8 puts the next chunk at 8 + 12 + 13 = 33.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = qsizetype(qFromBigEndian<quint32>(png.constData() + at));
        // The image data may be spread over several IDAT chunks that together form one zlib
        // stream, so they are joined in file order before inflating.
        if (png.mid(at + 4, 4) == "IDAT")
            stream += png.mid(at + 8, length);
        at += 12 + length;
    }
    QByteArray rows(bytes, '\0');
    // uncompress reads size as the room in rows and writes the inflated length back to it.
    uLongf size = uLongf(bytes);
    uncompress(reinterpret_cast<Bytef*>(rows.data()), &size,
               reinterpret_cast<const Bytef*>(stream.constData()), uLong(stream.size()));
    return rows;
}

// The rows are taken from a finished PNG rather than filtered here, so the whole-buffer benchmarks
// work on what the encoder's Up filter produces.
Sample sampleOf(QImage image)
{
    Sample sample;
    sample.image = std::move(image);
    const QByteArray png =
        ImageFile::PngWriter::encode(sample.image, RowFilter::Up, Deflate::OneStream)
            .value_or(QByteArray());
    // Each row is one filter-type byte and three bytes per pixel. The photo comes to (6000 * 3 +
    // 1) * 4000 = 72,004,000 bytes. The cast comes before the multiplication by the height, so the
    // total is computed in qsizetype and not in int.
    sample.rows =
        filteredRows(png, qsizetype(sample.image.width() * 3 + 1) * sample.image.height());
    // compressBound gives the worst case for this input; the array is cut to the real length once
    // compress2 has stored it in size.
    uLongf size = compressBound(uLong(sample.rows.size()));
    sample.deflated.resize(qsizetype(size));
    compress2(reinterpret_cast<Bytef*>(sample.deflated.data()), &size,
              reinterpret_cast<const Bytef*>(sample.rows.constData()), uLong(sample.rows.size()),
              Z_DEFAULT_COMPRESSION);
    sample.deflated.resize(qsizetype(size));
    return sample;
}

// A 24 MP photo as its JPEG decodes, so the detail is a photo's.
const Sample& photo()
{
    // Built on the first call and shared by every benchmark that names this function.
    static const Sample sample = [] {
        const QByteArray jpeg =
            ImageFixtures::encodedByQt(BenchSupport::photo(QSize(6000, 4000), 7), "jpeg");
        return sampleOf(QImage::fromData(jpeg, "jpeg").convertToFormat(QImage::Format_RGB32));
    }();
    return sample;
}

// The counterpart to the photo, with (5120 * 3 + 1) * 2880 = 44,239,680 bytes of filtered rows.
const Sample& screenshot()
{
    static const Sample sample = sampleOf(
        BenchSupport::screenshot(QSize(5120, 2880), 3).convertToFormat(QImage::Format_RGB32));
    return sample;
}

// The sample comes as a function, not an object, so registering a benchmark builds no image; the
// call before the loop does, outside the timing.
void encodePng(benchmark::State& state, const Sample& (*sample)(), Deflate deflate)
{
    const QImage& image = sample().image;
    qsizetype bytes = 0;
    for (auto _ : state) {
        // A failed encode becomes an empty array, which the check for 0 bytes reports.
        bytes = ImageFile::PngWriter::encode(image, RowFilter::Up, deflate)
                    .value_or(QByteArray())
                    .size();
        if (bytes == 0)
            state.SkipWithError("encoding failed");
    }
    state.counters["bytes"] = double(bytes);
}

void deflateZlib(benchmark::State& state, const Sample& (*sample)())
{
    const QByteArray& rows = sample().rows;
    // Allocated once at the worst-case size, so the loop times no buffer allocation.
    QByteArray out(qsizetype(compressBound(uLong(rows.size()))), '\0');
    uLongf size = 0;
    for (auto _ : state) {
        // compress2 replaces size with the compressed length, so the full capacity is set again
        // for each round.
        size = uLongf(out.size());
        compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(rows.constData()), uLong(rows.size()),
                  Z_DEFAULT_COMPRESSION);
    }
    state.counters["bytes"] = double(size);
}

// libdeflate's level 6 is the one its documentation sets beside zlib's
// default.
void deflateLibdeflate(benchmark::State& state, const Sample& (*sample)())
{
    const QByteArray& rows = sample().rows;
    // One compressor serves all rounds, so its allocation is not timed, whereas compress2 sets up
    // and frees its own state on every call.
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    QByteArray out(qsizetype(libdeflate_zlib_compress_bound(compressor, std::size_t(rows.size()))),
                   '\0');
    std::size_t size = 0;
    for (auto _ : state)
        size = libdeflate_zlib_compress(compressor, rows.constData(), std::size_t(rows.size()),
                                        out.data(), std::size_t(out.size()));
    libdeflate_free_compressor(compressor);
    state.counters["bytes"] = double(size);
}

// Both inflaters read the same zlib-made stream, so they differ only in the decoder. Their bytes
// counter is the inflated size, not the compressed one the deflaters report.
void inflateZlib(benchmark::State& state, const Sample& (*sample)())
{
    const Sample& s = sample();
    QByteArray out(s.rows.size(), '\0');
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(s.deflated.constData()),
                       uLong(s.deflated.size())) != Z_OK)
            state.SkipWithError("inflate failed");
    }
    state.counters["bytes"] = double(s.rows.size());
}

void inflateLibdeflate(benchmark::State& state, const Sample& (*sample)())
{
    const Sample& s = sample();
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    QByteArray out(s.rows.size(), '\0');
    for (auto _ : state) {
        // With a null pointer for the actual length, libdeflate succeeds only if the output fills
        // the buffer exactly, so success also confirms the row size.
        if (libdeflate_zlib_decompress(decompressor, s.deflated.constData(),
                                       std::size_t(s.deflated.size()), out.data(),
                                       std::size_t(out.size()), nullptr) != LIBDEFLATE_SUCCESS)
            state.SkipWithError("inflate failed");
    }
    libdeflate_free_decompressor(decompressor);
    state.counters["bytes"] = double(s.rows.size());
}

} // namespace

// Real time is used because the default CPU time covers only the main thread and would leave out
// work done on others.
BENCHMARK_CAPTURE(encodePng, photoOneStream, photo, Deflate::OneStream)
    ->Name("png-large/photo-one-stream")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(encodePng, photoPieces, photo, Deflate::InPieces)
    ->Name("png-large/photo-pieces")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Set beside the two runs above, this separates the effect of cutting into pieces from the gain of
// using more cores.
BENCHMARK_CAPTURE(encodePng, photoOneCore, photo, Deflate::OneCore)
    ->Name("png-large/photo-pieces-one-core")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(encodePng, screenshotOneStream, screenshot, Deflate::OneStream)
    ->Name("png-large/screenshot-one-stream")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(encodePng, screenshotPieces, screenshot, Deflate::InPieces)
    ->Name("png-large/screenshot-pieces")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(encodePng, screenshotOneCore, screenshot, Deflate::OneCore)
    ->Name("png-large/screenshot-pieces-one-core")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// From here on no PNG is written: the input is the sample's rows or deflated stream in one buffer.
BENCHMARK_CAPTURE(deflateZlib, photo, photo)
    ->Name("png-whole/photo-deflate-zlib")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(deflateLibdeflate, photo, photo)
    ->Name("png-whole/photo-deflate-libdeflate")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(deflateZlib, screenshot, screenshot)
    ->Name("png-whole/screenshot-deflate-zlib")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(deflateLibdeflate, screenshot, screenshot)
    ->Name("png-whole/screenshot-deflate-libdeflate")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(inflateZlib, photo, photo)
    ->Name("png-whole/photo-inflate-zlib")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(inflateLibdeflate, photo, photo)
    ->Name("png-whole/photo-inflate-libdeflate")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(inflateZlib, screenshot, screenshot)
    ->Name("png-whole/screenshot-inflate-zlib")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(inflateLibdeflate, screenshot, screenshot)
    ->Name("png-whole/screenshot-inflate-libdeflate")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
