// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a 24-megapixel LZW TIFF of one and of three pages, beside the
// check that every page is whole alone: on one page the check reads only
// directories, on three it decodes the two later pages, which nothing else
// decodes.

#include "BenchSupport.h"
#include "imagefile/ImageFile.h"
#include "tiff/TiffCheck.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <tiffio.h>

namespace {

// Measures loading a TIFF and checking its pages over the same generated files. fixture() has
// writePages() make a file through libtiff the first time a page count is asked for, and then
// hands its path to load() and check() alike. Both turn an unexpected result into a benchmark
// error.
struct TiffCloser
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// Every page holds the same picture. The handle closes on each way out, so a false return can
// leave a partial file behind.
bool writePages(const QString& path, int pages)
{
    // RGB888 packs three bytes to a pixel, the layout the contiguous 8-bit samples below declare.
    const QImage image =
        BenchSupport::photo(QSize(6000, 4000), 3).convertToFormat(QImage::Format_RGB888);
    const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(path), "w"));
    if (!tiff)
        return false;
    for (int page = 0; page < pages; ++page) {
        // TIFFWriteDirectory starts an empty directory, so each page needs its tags set again.
        TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
        TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
        TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // The predictor belongs to the LZW codec, so libtiff knows the tag only once the
        // compression is set.
        TIFFSetField(tiff.get(), TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        // The default depends on the bytes in a row, so width, bits and samples must be set before
        // it.
        TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff.get(), 0));
        for (int y = 0; y < image.height(); ++y) {
            if (TIFFWriteScanline(tiff.get(), const_cast<uchar*>(image.constScanLine(y)),
                                  uint32_t(y)) < 0)
                return false;
        }
        if (!TIFFWriteDirectory(tiff.get()))
            return false;
    }
    return true;
}

// One file per page count, written once for the whole run.
QString fixture(int pages)
{
    static QTemporaryDir dir;
    static std::map<int, QString> paths;
    QString& path = paths[pages];
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("scan%1.tif").arg(pages));
        // An empty path marks a failure, and the next call for this page count tries again.
        if (!writePages(path, pages))
            path.clear();
    }
    return path;
}

void load(benchmark::State& state, int pages)
{
    const QString path = fixture(pages);
    for (auto _ : state) {
        auto loaded = ImageFile::load(path);
        if (!loaded || loaded->source.pageCount != pages)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded);
    }
}

void check(benchmark::State& state, int pages)
{
    const QString path = fixture(pages);
    // One decoded page takes 6000 * 4000 * 3 = 72,000,000 bytes, far below this 1 GiB.
    constexpr qint64 kLimit = qint64(1024) * 1024 * 1024;
    for (auto _ : state) {
        auto whole = ImageFile::TiffCheck::wholePages(path, kLimit);
        if (!whole)
            state.SkipWithError("check failed");
        benchmark::DoNotOptimize(whole);
    }
}

} // namespace

BENCHMARK_CAPTURE(load, onePage, 1)->Name("tiffCheck/load24mp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(check, onePage, 1)->Name("tiffCheck/check24mp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, threePages, 3)
    ->Name("tiffCheck/load24mp3pages")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(check, threePages, 3)
    ->Name("tiffCheck/check24mp3pages")
    ->Unit(benchmark::kMillisecond);
