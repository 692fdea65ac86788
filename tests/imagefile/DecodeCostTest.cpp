// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/DecodeCost.h"

#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <cstring>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <tiffio.h>
#include <vector>

Q_DECLARE_METATYPE(ImageFile::Crop)

namespace {

// The tags of an 8-bit RGB page of size, its samples side by side.
void setRgbPage(TIFF* tiff, QSize size)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(size.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(size.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
}

// An uncompressed 8-bit RGB TIFF of one page per size, every sample 200.
bool writeTiffPages(const QString& path, const QList<QSize>& sizes)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    bool ok = true;
    for (const QSize size : sizes) {
        setRgbPage(tiff, size);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(size.height()));
        std::vector<uint8_t> row(size_t(size.width()) * 3, 200);
        for (int y = 0; ok && y < size.height(); ++y)
            ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) == 1;
        ok = ok && TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    return ok;
}

// image as an 8-bit RGB TIFF, LZW-coded with the horizontal predictor as
// most such files are.
bool writeLzwTiff(const QString& path, const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    setRgbPage(tiff, rgb.size());
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    bool ok = true;
    std::vector<uint8_t> row(std::size_t(rgb.width()) * 3);
    for (int y = 0; ok && y < rgb.height(); ++y) {
        std::memcpy(row.data(), rgb.constScanLine(y), row.size());
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(tiff);
    return ok;
}

// Colour bands under grain, as in a photo: every codec works about as hard
// per pixel as on one, and the files are about as large. A white margin of
// two pixels leaves a trim nearly the whole image to encode.
QImage grainyPhoto(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator grain(11);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int g = int(grain.bounded(32));
            const bool margin = x < 2 || y < 2 || x >= size.width() - 2 || y >= size.height() - 2;
            row[x] = margin ? qRgb(255, 255, 255)
                            : qRgb((x / 9 + g) & 0xff, (y / 7 + x / 13 + g) & 0xff,
                                   ((x + y) / 11 + g * 2) & 0xff);
        }
    }
    return image.convertToFormat(format);
}

} // namespace

// What the memory budget is told a file will cost, from its header alone.
class DecodeCostTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void costs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("decodeBytesPerPixel"); // at least
        QTest::addColumn<double>("trimBytesPerPixel");   // at least
        QTest::newRow("8-bit PNG") << "a.png" << 4.0 << 8.0;
        QTest::newRow("16-bit PNG") << "deep.png" << 8.0 << 16.0;
        // The codec's own planes count too; they are what made batches of
        // these overrun the budget.
        QTest::newRow("HEIC") << "a.heic" << 16.0 << 30.0;
        QTest::newRow("WebP") << "a.webp" << 4.0 << 30.0;
        // Trimmed to a view of its pixels, and encoded a row at a time.
        QTest::newRow("JPEG") << "a.jpg" << 4.0 << 5.0;
    }

    void costs()
    {
        QFETCH(QString, name);
        QFETCH(double, decodeBytesPerPixel);
        QFETCH(double, trimBytesPerPixel);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const QImage image = ImageFixtures::sample(
            64, 48, name.startsWith("deep") ? QImage::Format_RGBA64 : QImage::Format_ARGB32);
        QVERIFY(ImageFile::save(image, path, *FileType::fromExtension(QFileInfo(path).suffix())));
        const double pixels = 64 * 48;
        QVERIFY(ImageFile::decodeCost(path) >= decodeBytesPerPixel * pixels);
        QVERIFY(ImageFile::trimCost(path) >= trimBytesPerPixel * pixels);
    }

    // The peaks are what the decode-cost benchmark counts on the heap around
    // a read and a trim of 12-megapixel photos, in bytes a pixel. The heap
    // counter replaces malloc, which a sanitizer build cannot, so the peaks
    // are taken from there: a cost must be at least its peak, and at most a
    // quarter above it and the few megabytes any image costs (thumbnail,
    // strip).
    void costsFollowTheMeasuredPeaks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("qtFormat");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<double>("readPeak");
        QTest::addColumn<double>("trimPeak");
        QTest::addColumn<ImageFile::Crop>("crop");
        using F = QImage::Format;
        using C = ImageFile::Crop;
        QTest::newRow("PNG") << "a.png" << QByteArray("png") << -1 << F::Format_RGB32 << 4.07
                             << 6.13 << C::Encoded;
        QTest::newRow("16-bit PNG") << "a.png" << QByteArray("png") << -1 << F::Format_RGBX64
                                    << 8.14 << 18.11 << C::Encoded;
        QTest::newRow("JPEG") << "a.jpg" << QByteArray("jpeg") << 90 << F::Format_RGB32 << 4.25
                              << 4.89 << C::Encoded;
        QTest::newRow("lossy WebP") << "a.webp" << QByteArray("webp") << 90 << F::Format_RGB32
                                    << 5.22 << 27.66 << C::Encoded;
        // The case whose cost was twice its peak, and its read's under it.
        QTest::newRow("lossless WebP") << "a.webp" << QByteArray("webp") << 100 << F::Format_RGB32
                                       << 9.45 << 42.03 << C::Encoded;
        QTest::newRow("LZW TIFF") << "a.tif" << QByteArray("tiff") << -1 << F::Format_RGB32 << 4.07
                                  << 7.26 << C::Encoded;
        QTest::newRow("HEIC") << "a.heic" << QByteArray("heic") << -1 << F::Format_RGB32 << 10.99
                              << 30.81 << C::Encoded;
        // Cut in its blocks, its pixels read a strip at a time: the
        // coefficients and three times the file's bytes.
        QTest::newRow("lossless JPEG") << "a.jpg" << QByteArray("jpeg") << 90 << F::Format_RGB32
                                       << 4.25 << 4.62 << C::Lossless;
        QTest::newRow("lossless grey JPEG") << "a.jpg" << QByteArray("jpeg") << 90
                                            << F::Format_Grayscale8 << 1.27 << 3.04 << C::Lossless;
        QTest::newRow("BMP") << "a.bmp" << QByteArray("bmp") << -1 << F::Format_RGB888 << 4.07
                             << 9.60 << C::Encoded;
    }

    void costsFollowTheMeasuredPeaks()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, qtFormat);
        QFETCH(int, quality);
        QFETCH(QImage::Format, format);
        QFETCH(double, readPeak);
        QFETCH(double, trimPeak);
        QFETCH(ImageFile::Crop, crop);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const QSize size(1600, 1200);
        const QImage photo = grainyPhoto(size, format);
        if (qtFormat == "tiff") {
            QVERIFY(writeLzwTiff(path, photo));
        } else {
            QImageWriter writer(path, qtFormat);
            writer.setQuality(quality);
            QVERIFY(writer.write(photo));
        }
        const double pixels = double(size.width()) * size.height();
        constexpr double kAnyImage = 4 << 20;
        const auto check = [&](const char* what, double cost, double peak) {
            const QByteArray said = QByteArray(what) + " costs " +
                                    QByteArray::number(cost / pixels) +
                                    " bytes a pixel, its peak " + QByteArray::number(peak);
            QVERIFY2(cost >= peak * pixels, said.constData());
            QVERIFY2(cost <= 1.25 * peak * pixels + kAnyImage, said.constData());
        };
        check("reading", double(ImageFile::decodeCost(path)), readPeak);
        check("trimming", double(ImageFile::trimCost(path, crop)), trimPeak);
    }

    // A lossless crop holds the coefficients, two bytes each, beside the
    // pixels: for 4:2:0, one and a half a pixel.
    void losslessCropCountsTheCoefficients()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.jpg");
        QVERIFY(ImageFixtures::writeJpeg(ImageFixtures::sample(640, 480, QImage::Format_RGB32),
                                         path, 90));
        const std::int64_t pixels = 640 * 480;
        const std::int64_t lossless = ImageFile::trimCost(path, ImageFile::Crop::Lossless);
        QVERIFY(lossless >= ImageFile::decodeCost(path) + 3 * pixels);
        QVERIFY(lossless < ImageFile::decodeCost(path) + 6 * pixels);
        const QString png = dir.filePath("a.png");
        QVERIFY(ImageFile::save(ImageFixtures::sample(64, 48), png, FileType::png()));
        QCOMPARE(ImageFile::trimCost(png, ImageFile::Crop::Lossless), ImageFile::trimCost(png));
    }

    void laterTiffPagesCountTowardsTheTrim()
    {
        // The saved file, later pages and all, is built in memory, and each
        // page is copied a strip at a time.
        QTemporaryDir dir;
        const QString path = dir.filePath("pages.tif");
        QVERIFY(writeTiffPages(path, {QSize(64, 48), QSize(512, 512), QSize(512, 512)}));
        const std::int64_t laterPages = 2 * 512 * 512 * 3;
        QVERIFY(ImageFile::trimCost(path) >= 64 * 48 * 8 + 2 * laterPages);
    }

    void aHeaderIsTakenAtItsWord()
    {
        // A few bytes that claim a huge image must not pass for small ones.
        QTemporaryDir dir;
        const QString path = dir.filePath("claim.png");
        QVERIFY(ImageFixtures::writeAll(path, ImageFixtures::pngClaiming(40000, 40000)));
        QVERIFY(ImageFile::decodeCost(path) >= std::int64_t(40000) * 40000 * 4);
    }

    void aPngsTextCounts()
    {
        // Its decoders hold several copies of it, next to a few pixels.
        QTemporaryDir dir;
        const QString path = dir.filePath("text.png");
        QImage image = ImageFixtures::sample(8, 8);
        image.setText("Comment", QString(4 << 20, QLatin1Char('t')));
        QVERIFY(ImageFile::save(image, path, FileType::png()));
        QVERIFY(ImageFile::decodeCost(path) >= 4 * (4 << 20));
    }

    void whatIsNoImageCostsNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("notes.png");
        QVERIFY(ImageFixtures::writeAll(path, "not an image"));
        QCOMPARE(ImageFile::decodeCost(path), 0);
        QCOMPARE(ImageFile::trimCost(dir.filePath("missing.png")), 0);
    }
};

TRIMLET_TEST(DecodeCostTest)
#include "DecodeCostTest.moc"
