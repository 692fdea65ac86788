// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CropEngine.h"
#include "imagefile/CodecThreads.h"
#include "imagefile/FileType.h"
#include "imagefile/ImageFile.h"
#include "SpareCores.h"
#include "TestRunner.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <thread>
#include <tiffio.h>
#include <vector>

// A TIFF page of several strips, coded on several threads: read back by
// libtiff, it holds the pixels it was given, whatever the layout, and the
// pages after it stay as they were.

namespace {

// Saves generated pictures with ImageFile::save and reads the files back through libtiff directly,
// so the writer is not judged by the program's own reader. varied and cmykSample make pixels that
// depend on their place, and rowsDiffer and rawTiles turn a saved file into something to compare,
// as decoded rows or as coded bytes. The file tests share one temporary directory and keep apart
// by file name. The last two tests use no file: they call SpareCores::run and count where and how
// often its parts run.
struct TiffCloser
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Null when libtiff can't open the file. Mode "w" empties a file that is already there.
TiffPtr openTiff(const QString& path, const char* mode = "r")
{
    return TiffPtr(TIFFOpen(QFile::encodeName(path).constData(), mode));
}

// Pixels that differ from row to row and strip to strip, so a strip coded
// in another's place or rows out of order show.
QImage varied(QSize size, QImage::Format format)
{
    // A fixed seed, so each run gets the same picture and a failure can be repeated.
    quint32 state = 12345;
    if (format == QImage::Format_Mono) {
        QImage bits(size, format);
        bits.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        for (int y = 0; y < size.height(); ++y) {
            // Fills whole bytes, so bits past the width are noise too; rowsDiffer masks them out.
            for (qsizetype i = 0; i < bits.bytesPerLine(); ++i) {
                // A linear congruential generator that relies on unsigned wrap-around. Its low
                // bits repeat soonest, so the samples are taken from the high ones.
                state = state * 1664525u + 1013904223u;
                bits.scanLine(y)[i] = uchar(state >> 24);
            }
        }
        return bits;
    }
    // Built with 16 bits a sample whatever the format, so that the 16-bit formats get values that
    // 8 bits could not hold.
    QImage image(size, QImage::Format_RGBA64);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgba64*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            // The top 12 bits of state, 0 to 4095.
            const quint16 noise = quint16(state >> 20);
            // The colour sums wrap at 65536. Alpha falls from 65535 to 65535 - 63 * 900 = 8835
            // over 64 columns and starts again. It never reaches 0, where premultiplying would
            // wipe out the colour.
            line[x] = QRgba64::fromRgba64(quint16(x * 37 + noise), quint16(y * 101 + noise),
                                          quint16((x + y) * 13), quint16(65535 - (x % 64) * 900));
        }
    }
    // An opaque palette: one with alpha is written as RGBA.
    if (format == QImage::Format_Indexed8)
        return image.convertToFormat(QImage::Format_RGB32)
            .convertToFormat(format, Qt::ThresholdDither);
    return image.convertToFormat(format);
}

// 0 when the file can't be opened, which fails the callers' "more than 2" checks.
uint32_t stripsOf(const QString& path)
{
    const TiffPtr tiff = openTiff(path);
    return tiff ? TIFFNumberOfStrips(tiff.get()) : 0;
}

// The coded tiles of the page tiff is on, as they are.
std::vector<QByteArray> rawTiles(TIFF* tiff)
{
    // Read without decoding, so equal results mean the same coded bytes, not just the same pixels.
    std::vector<QByteArray> tiles;
    for (uint32_t i = 0; i < TIFFNumberOfTiles(tiff); ++i) {
        QByteArray bytes(qsizetype(TIFFGetStrileByteCount(tiff, i)), '\0');
        TIFFReadRawTile(tiff, i, bytes.data(), bytes.size());
        tiles.push_back(bytes);
    }
    return tiles;
}

// Why the first page of the TIFF at path does not hold image's rows, as
// rows of rowFormat (less the fourth sample of each pixel when
// dropFourth); empty when it does.
QString rowsDiffer(const QString& path, const QImage& image, QImage::Format rowFormat,
                   bool dropFourth)
{
    // Returns a text rather than a bool, so that a QCOMPARE with an empty string prints the reason
    // when it fails.
    const TiffPtr tiff = openTiff(path);
    if (!tiff)
        return QStringLiteral("not a TIFF");
    const QImage rows = image.convertToFormat(rowFormat);
    const size_t pixel = size_t(rows.depth() / 8);
    // RGBX64 has 8 bytes a pixel, of which 6 are kept. For one-bit rows pixel is 0 and kept goes
    // unused.
    const size_t kept = dropFourth ? pixel * 3 / 4 : pixel;
    const size_t rowBytes = size_t(TIFFScanlineSize(tiff.get()));
    // One-bit rows round up to whole bytes: 8003 pixels take 8010 / 8 = 1001.
    const size_t wanted =
        rows.depth() == 1 ? size_t(image.width() + 7) / 8 : size_t(image.width()) * kept;
    // Settled before any row is compared: the buffers are sized by the file's row length but
    // filled by the picture's.
    if (rowBytes != wanted)
        return QStringLiteral("rows of %1 bytes, not %2").arg(rowBytes).arg(wanted);
    std::vector<uchar> row(rowBytes);
    std::vector<uchar> expected(rowBytes);
    for (int y = 0; y < image.height(); ++y) {
        // Rows are read from the top down, the order in which libtiff decodes a compressed strip.
        if (TIFFReadScanline(tiff.get(), row.data(), uint32_t(y), 0) != 1)
            return QStringLiteral("row %1 unreadable").arg(y);
        if (dropFourth) {
            for (int x = 0; x < image.width(); ++x)
                std::memcpy(expected.data() + size_t(x) * kept,
                            rows.constScanLine(y) + size_t(x) * pixel, kept);
        } else {
            // Copies rowBytes, not bytesPerLine, because QImage pads its rows to 4 bytes.
            std::memcpy(expected.data(), rows.constScanLine(y), rowBytes);
        }
        // Bits past the last pixel are no pixel's.
        if (rows.depth() == 1 && image.width() % 8) {
            // Format_Mono puts the leftmost pixel in the highest bit. At a width of 8003, 3 pixels
            // are left over and the mask is 0xe0.
            const uchar mask = uchar(0xff << (8 - image.width() % 8));
            row.back() &= mask;
            expected.back() &= mask;
        }
        if (row != expected)
            return QStringLiteral("row %1 differs").arg(y);
    }
    return {};
}

// A CMYK page whose every sample says where it lies, in strips of 16 rows;
// then a tiled grey page.
uint8_t cmykSample(int x, int y, int ink)
{
    // Depends on the place alone, so a test can work out any sample again without keeping the
    // page. It wraps at 256: (10, 20) with ink 2 gives 70 + 260 + 100 + 14 = 444, stored as 188.
    // Without the product term, a shift of 13 across and 7 up would give the same samples.
    return uint8_t(x * 7 + y * 13 + ink * 50 + (x * y) % 31);
}

// Orientation is only recorded as a tag; rows are written in stored order whatever it says. False
// at the first write that fails.
bool writeCmyk(const QString& path, QSize size, uint16_t orientation)
{
    const TiffPtr tiff = openTiff(path, "w");
    if (!tiff)
        return false;
    TIFF* t = tiff.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(size.width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(size.height()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
    std::vector<uint8_t> row(size_t(size.width()) * 4);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            for (int ink = 0; ink < 4; ++ink)
                row[size_t(x) * 4 + size_t(ink)] = cmykSample(x, y, ink);
        }
        if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) != 1)
            return false;
    }
    // Ends the first page and starts an empty directory, so the second page sets all its tags
    // itself.
    if (!TIFFWriteDirectory(t))
        return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 40u);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 40u);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(t, TIFFTAG_TILEWIDTH, 16u);
    TIFFSetField(t, TIFFTAG_TILELENGTH, 16u);
    std::vector<uint8_t> tile(16 * 16);
    // 40 pixels need 3 tiles each way, 9 in all; those in the last row and column reach 8 pixels
    // past the edge.
    for (uint32_t y = 0; y < 40; y += 16) {
        for (uint32_t x = 0; x < 40; x += 16) {
            for (size_t i = 0; i < tile.size(); ++i)
                tile[i] = uint8_t(x + y + i);
            if (TIFFWriteTile(t, tile.data(), x, y, 0, 0) < 0)
                return false;
        }
    }
    return TIFFWriteDirectory(t);
}

} // namespace

class TiffStripsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this fails, Qt Test runs none of the other tests, so they can count on the directory.
    void initTestCase() { QVERIFY(dir.isValid()); }

    // rowFormat is the sample layout expected in the file, which may differ from the picture's
    // own: RGB32 has 4 bytes a pixel, its rows in the file 3.
    void firstPageHoldsItsPixels_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("rowFormat");
        QTest::addColumn<bool>("dropFourth");
        QTest::newRow("RGB, 8 bits")
            << QImage::Format_RGB32 << QSize(1100, 2700) << QImage::Format_RGB888 << false;
        QTest::newRow("RGBA, 8 bits")
            << QImage::Format_ARGB32 << QSize(1100, 2100) << QImage::Format_RGBA8888 << false;
        // Compared in premultiplied form, as the samples are stored; dividing the alpha out would
        // round them.
        QTest::newRow("RGBA premultiplied")
            << QImage::Format_ARGB32_Premultiplied << QSize(1100, 2100)
            << QImage::Format_RGBA8888_Premultiplied << false;
        // Qt has no format of three 16-bit samples, so the file's rows are compared with RGBX64
        // less its fourth sample.
        QTest::newRow("RGB, 16 bits")
            << QImage::Format_RGBX64 << QSize(900, 1700) << QImage::Format_RGBX64 << true;
        QTest::newRow("RGBA, 16 bits")
            << QImage::Format_RGBA64 << QSize(900, 1300) << QImage::Format_RGBA64 << false;
        QTest::newRow("RGBA, float")
            << QImage::Format_RGBA32FPx4 << QSize(500, 1200) << QImage::Format_RGBA32FPx4 << false;
        QTest::newRow("grey, 8 bits")
            << QImage::Format_Grayscale8 << QSize(2100, 4100) << QImage::Format_Grayscale8 << false;
        QTest::newRow("grey, 16 bits") << QImage::Format_Grayscale16 << QSize(2100, 2100)
                                       << QImage::Format_Grayscale16 << false;
        QTest::newRow("palette") << QImage::Format_Indexed8 << QSize(2100, 4100)
                                 << QImage::Format_Indexed8 << false;
        // 8003 is no multiple of 8, so the last byte of each row is only partly used.
        QTest::newRow("one bit") << QImage::Format_Mono << QSize(8003, 9000) << QImage::Format_Mono
                                 << false;
        // At 200 rows this stays below the height from which several strips are demanded.
        QTest::newRow("one strip")
            << QImage::Format_RGB32 << QSize(300, 200) << QImage::Format_RGB888 << false;
    }

    void firstPageHoldsItsPixels()
    {
        QFETCH(QImage::Format, format);
        QFETCH(QSize, size);
        QFETCH(QImage::Format, rowFormat);
        QFETCH(bool, dropFourth);
        const QImage image = varied(size, format);
        const QString path = dir.filePath(QStringLiteral("%1.tif").arg(QTest::currentDataTag()));
        QVERIFY(ImageFile::save(image, path, FileType::tiff(), {}));
        // Without this, a writer that put everything in one strip would pass, and the order of
        // strips would go untested.
        if (size.height() > 1000)
            QVERIFY(stripsOf(path) > 2);
        QCOMPARE(rowsDiffer(path, image, rowFormat, dropFourth), QString());
    }

    // Saved over a file of two pages: the first page's strips are coded
    // apart, the second page's tiles are copied as they are.
    void laterPagesStay()
    {
        const QString path = dir.filePath(QStringLiteral("pages.tif"));
        QVERIFY(writeCmyk(path, QSize(300, 200), ORIENTATION_TOPLEFT));
        // Taken before the save, in a scope of its own, so that the handle is closed when the file
        // is written over.
        std::vector<QByteArray> before;
        {
            const TiffPtr tiff = openTiff(path);
            QVERIFY(TIFFSetDirectory(tiff.get(), 1));
            before = rawTiles(tiff.get());
        }
        auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->source.pageCount, 2);
        // Larger than the 300 × 200 page it replaces and in RGB instead of CMYK, so an old first
        // page left in place can't pass.
        const QImage image = varied(QSize(1200, 2500), QImage::Format_RGB32);
        QVERIFY(ImageFile::save(image, path, loaded->type, loaded->source));

        QVERIFY(stripsOf(path) > 2);
        QCOMPARE(rowsDiffer(path, image, QImage::Format_RGB888, false), QString());
        const TiffPtr tiff = openTiff(path);
        QVERIFY(tiff);
        QCOMPARE(int(TIFFNumberOfDirectories(tiff.get())), 2);
        QVERIFY(TIFFSetDirectory(tiff.get(), 1));
        QCOMPARE(rawTiles(tiff.get()), before);
    }

    // The CMYK samples cut from the source, upright, across many strips.
    void cmykSamplesAcrossStrips_data()
    {
        QTest::addColumn<uint16_t>("orientation");
        QTest::newRow("upright") << uint16_t(ORIENTATION_TOPLEFT);
        QTest::newRow("turned a quarter") << uint16_t(ORIENTATION_RIGHTTOP);
    }

    void cmykSamplesAcrossStrips()
    {
        QFETCH(uint16_t, orientation);
        // The size as stored. Turned a quarter, the upright picture is 1700 × 1300.
        const QSize stored(1300, 1700);
        const QString path = dir.filePath(QStringLiteral("cmyk-%1.tif").arg(orientation));
        QVERIFY(writeCmyk(path, stored, orientation));
        auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        // Leaves 11 pixels at the left, 17 at the top, 19 at the right and 23 at the bottom. As
        // all four differ, a cut taken from a mirrored or turned page shows.
        const QRect cut(QPoint(11, 17), loaded->image.size() - QSize(30, 40));
        const auto cropped = CropEngine::crop(loaded->image, cut);
        QVERIFY(cropped);
        // Set before the save: the cropped image alone doesn't tell where in the source it lay.
        loaded->source.cut = cut;
        QVERIFY(ImageFile::save(*cropped, path, loaded->type, loaded->source));

        const TiffPtr tiff = openTiff(path);
        QVERIFY(tiff);
        uint32_t width = 0, height = 0;
        uint16_t photometric = 0;
        TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
        // cut is in upright coordinates, so this also demands that the turned page is saved
        // upright.
        QCOMPARE(QSize(int(width), int(height)), cut.size());
        // Still CMYK, not converted to RGB.
        QCOMPARE(photometric, uint16_t(PHOTOMETRIC_SEPARATED));
        QVERIFY(TIFFNumberOfStrips(tiff.get()) > 1);
        std::vector<uint8_t> row(size_t(TIFFScanlineSize(tiff.get())));
        for (int v = 0; v < cut.height(); ++v) {
            QCOMPARE(TIFFReadScanline(tiff.get(), row.data(), uint32_t(v), 0), 1);
            for (int u = 0; u < cut.width(); ++u) {
                // From the saved page back to the upright source. Right-top, the first pixel is
                // upright (11, 17), stored at (17, 1700 - 1 - 11) = (17, 1688).
                const int x = cut.x() + u;
                const int y = cut.y() + v;
                // Right-top: upright (x, y) is stored at (y, height - 1 - x).
                const QPoint at = orientation == ORIENTATION_RIGHTTOP
                                      ? QPoint(y, stored.height() - 1 - x)
                                      : QPoint(x, y);
                for (int ink = 0; ink < 4; ++ink) {
                    // Compared plainly, with the message built only on a mismatch, as there are
                    // millions of samples.
                    if (row[size_t(u) * 4 + size_t(ink)] != cmykSample(at.x(), at.y(), ink))
                        QFAIL(qPrintable(QStringLiteral("%1, %2 ink %3").arg(u).arg(v).arg(ink)));
                }
            }
        }
    }

    // Several callers at once, each with more parts than there are cores:
    // every part runs once, and each call returns only after its parts.
    void everyPartOnce()
    {
        constexpr int kCallers = 6;
        constexpr int kParts = 200;
        std::vector<std::vector<std::atomic<int>>> calls(kCallers);
        // Atomics can't be copied or moved, so each vector is made at its full size and moved in
        // whole, with its counts at 0.
        for (auto& counts : calls)
            counts = std::vector<std::atomic<int>>(kParts);
        std::vector<std::atomic<bool>> whole(kCallers); // not vector<bool>: its bits share bytes
        std::vector<std::thread> callers;
        for (int c = 0; c < kCallers; ++c) {
            // c is captured by value because the loop goes on changing it. The rest is by
            // reference, and outlives the threads as they are joined below.
            callers.emplace_back([&, c] {
                ImageFile::SpareCores::run(kParts,
                                           [&](int part) { ++calls[size_t(c)][size_t(part)]; });
                // Counted on the calling thread as soon as run returns, so a part not yet run
                // shows as a count of 0.
                bool once = true;
                for (const auto& count : calls[size_t(c)])
                    once = once && count == 1;
                whole[size_t(c)] = once;
            });
        }
        // Joined before any QVERIFY, which returns from the test on failure: destroying a thread
        // that is still joinable ends the program.
        for (auto& caller : callers)
            caller.join();
        for (int c = 0; c < kCallers; ++c)
            QVERIFY(whole[size_t(c)]);
    }

    // --jobs 1 leaves no core spare: every part runs on the calling thread.
    void noHelpersPastTheCodecThreads()
    {
        ImageFile::limitCodecThreads(1);
        // The limit outlives this test, so it is put back to 0 even when the QCOMPARE below
        // returns early.
        const auto unlimit = qScopeGuard([] { ImageFile::limitCodecThreads(0); });
        const std::thread::id caller = std::this_thread::get_id();
        // Atomic because a helper, if there were one, would count from its own thread.
        std::atomic<int> elsewhere{0};
        // Parts long enough for a helper to be there to take one.
        ImageFile::SpareCores::run(32, [&](int) {
            if (std::this_thread::get_id() != caller)
                ++elsewhere;
            // On one thread the 32 parts take at least 64 ms in all.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
        QCOMPARE(elsewhere.load(), 0);
    }

private:
    // Made with the test object and removed with it, so files stay until the last test is done.
    QTemporaryDir dir;
};

TRIMLET_TEST(TiffStripsTest)
#include "TiffStripsTest.moc"
