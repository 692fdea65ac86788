// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/DecodeCost.h"

#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <tiffio.h>
#include <vector>

namespace {

// An uncompressed 8-bit RGB TIFF of one page per size, every sample 200.
bool writeTiffPages(const QString& path, const QList<QSize>& sizes)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    bool ok = true;
    for (const QSize size : sizes) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(size.width()));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(size.height()));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(size.height()));
        std::vector<uint8_t> row(size_t(size.width()) * 3, 200);
        for (int y = 0; ok && y < size.height(); ++y)
            ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) == 1;
        ok = ok && TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    return ok;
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
