// SPDX-License-Identifier: GPL-3.0-or-later
#include "JpegDecode.h"

#include "imagefile/ImageFile.h"
#include "imagefile/JpegCrop.h"
#include "ImageFixtures.h"
#include "JpegFixtures.h"
#include "TestRunner.h"

#include <QColorSpace>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

// The direct JPEG decode gives what Qt's reader gives: the same pixels in
// the same format, turned upright the same way, with the same colour space,
// resolution and texts. Each case writes its own file with libjpeg, so the
// sampling, the scan order and the markers are the ones asked for.

namespace {

using JpegFixtures::Encoding;
using JpegFixtures::encoding;

QImage readByQt(const QString& path, bool upright)
{
    QImageReader reader(path);
    reader.setAutoTransform(upright);
    return reader.read();
}

} // namespace

class JpegDecodeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void decodesAsQtDoes_data()
    {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<bool>("direct");
        QTest::newRow("baseline 4:2:0") << Encoding{} << false << true;
        QTest::newRow("progressive 4:2:0")
            << encoding([](Encoding& e) { e.progressive = true; }) << false << true;
        QTest::newRow("baseline 4:4:4") << encoding([](Encoding& e) {
            e.lumaH = 1;
            e.lumaV = 1;
        }) << false << true;
        QTest::newRow("progressive 4:4:4") << encoding([](Encoding& e) {
            e.lumaH = 1;
            e.lumaV = 1;
            e.progressive = true;
        }) << false << true;
        QTest::newRow("baseline 4:2:2") << encoding([](Encoding& e) {
            e.lumaH = 2;
            e.lumaV = 1;
        }) << false << true;
        QTest::newRow("greyscale")
            << encoding([](Encoding& e) { e.colour = Encoding::Colour::Grey; }) << false << true;
        QTest::newRow("greyscale progressive") << encoding([](Encoding& e) {
            e.colour = Encoding::Colour::Grey;
            e.progressive = true;
        }) << false << true;
        QTest::newRow("icc profile")
            << encoding([](Encoding& e) { e.icc = true; }) << false << true;
        QTest::newRow("greyscale with icc") << encoding([](Encoding& e) {
            e.colour = Encoding::Colour::Grey;
            e.icc = true;
        }) << false << true;
        QTest::newRow("comment and resolution") << encoding([](Encoding& e) {
            e.comment = "Title: margins";
            e.dotsPerInch = 300;
        }) << false << true;
        QTest::newRow("description")
            << encoding([](Encoding& e) { e.comment = "a plain note"; }) << false << true;
        QTest::newRow("truncated")
            << encoding([](Encoding& e) { e.progressive = true; }) << true << true;
        // Qt's reader keeps these: it has its own CMYK conversion.
        QTest::newRow("cmyk") << encoding([](Encoding& e) { e.colour = Encoding::Colour::Cmyk; })
                              << false << false;
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::addRow("orientation %d", orientation) << encoding([orientation](Encoding& e) {
                e.icc = true;
                e.orientation = orientation;
            }) << false << true;
    }

    void decodesAsQtDoes()
    {
        QFETCH(Encoding, encoding);
        QFETCH(bool, truncated);
        QFETCH(bool, direct);
        const QString path = dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".jpg");
        QVERIFY(JpegFixtures::write(path, encoding));
        if (truncated) {
            const QByteArray bytes = ImageFixtures::readAll(path);
            QVERIFY(ImageFixtures::writeAll(path, bytes.left(bytes.size() * 2 / 3)));
        }
        const QImage asRead = readByQt(path, false);
        // Qt 6.4 drops the colour space when it turns an image; the load
        // keeps it.
        QImage upright = readByQt(path, true);
        upright.setColorSpace(asRead.colorSpace());
        QVERIFY(!asRead.isNull());

        const auto decoded = ImageFile::JpegDecode::decode(path, qint64(1) << 30);
        QCOMPARE(decoded.has_value(), direct);
        if (decoded) {
            QCOMPARE(decoded->format(), asRead.format());
            QCOMPARE(*decoded, asRead);
        }

        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->image.format(), upright.format());
        QCOMPARE(loaded->image, upright);
        QCOMPARE(loaded->image.colorSpace(), asRead.colorSpace());
        QCOMPARE(loaded->image.colorSpace().isValid(), encoding.icc);
        QCOMPARE(loaded->image.dotsPerMeterX(), asRead.dotsPerMeterX());
        QCOMPARE(loaded->image.dotsPerMeterY(), asRead.dotsPerMeterY());
        QCOMPARE(loaded->image.textKeys(), asRead.textKeys());
        for (const QString& key : asRead.textKeys())
            QCOMPARE(loaded->image.text(key), asRead.text(key));
    }

    // Decoded from the coefficients a lossless crop then cuts, the image is
    // the one the file gives, and the crop of those coefficients is the
    // crop of the file.
    void decodesFromHeldBlocks_data() { decodesAsQtDoes_data(); }

    void decodesFromHeldBlocks()
    {
        QFETCH(Encoding, encoding);
        QFETCH(bool, truncated);
        const QString path = dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".jpg");
        QVERIFY(JpegFixtures::write(path, encoding));
        QByteArray bytes = ImageFixtures::readAll(path);
        if (truncated) {
            bytes.truncate(bytes.size() * 2 / 3);
            QVERIFY(ImageFixtures::writeAll(path, bytes));
        }
        const auto plain = ImageFile::load(path);
        const auto keeping = ImageFile::load(path, ImageFile::Keep::JpegBlocks);
        QVERIFY(plain);
        QVERIFY(keeping);
        QCOMPARE(keeping->image, plain->image);
        QCOMPARE(keeping->image.colorSpace(), plain->image.colorSpace());
        QCOMPARE(keeping->image.textKeys(), plain->image.textKeys());
        QCOMPARE(keeping->image.dotsPerMeterX(), plain->image.dotsPerMeterX());
        QVERIFY(keeping->jpegBlocks);
        QVERIFY(!plain->jpegBlocks);

        // The held blocks crop as the file's bytes do, once.
        const QRect wanted(9, 5, 30, 20);
        const auto fromBlocks = ImageFile::JpegCrop::crop(*keeping->jpegBlocks, wanted);
        const auto fromFileBytes = ImageFile::JpegCrop::crop(bytes, wanted);
        QVERIFY(fromBlocks);
        QVERIFY(fromFileBytes);
        QCOMPARE(fromBlocks->bytes, fromFileBytes->bytes);
        QCOMPARE(fromBlocks->kept, fromFileBytes->kept);
        QVERIFY(!ImageFile::JpegCrop::crop(*keeping->jpegBlocks, wanted));
    }

    // Over the limit the decoder stands back, allocating nothing; the reader
    // then refuses the file as it always has.
    void leavesAnImageOverTheLimitToTheReader()
    {
        const QString path = dir.filePath("limit.jpg");
        QVERIFY(JpegFixtures::write(path, Encoding{}));
        QVERIFY(ImageFile::JpegDecode::decode(path, 61 * 43 * 4));
        QVERIFY(!ImageFile::JpegDecode::decode(path, 61 * 43 * 4 - 1));
    }

    void failsAsAValue_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("start of image only") << QByteArray("\xff\xd8\xff", 3);
        QTest::newRow("not a jpeg") << QByteArray("\x89PNG\r\n\x1a\n", 8);
    }

    void failsAsAValue()
    {
        QFETCH(QByteArray, bytes);
        const QString path = dir.filePath("broken.jpg");
        QVERIFY(ImageFixtures::writeAll(path, bytes));
        QVERIFY(!ImageFile::JpegDecode::decode(path, qint64(1) << 30));
        QVERIFY(!ImageFile::JpegDecode::decode(dir.filePath("missing.jpg"), qint64(1) << 30));
    }

    void heldBlocksFailAsAValue_data() { failsAsAValue_data(); }

    void heldBlocksFailAsAValue()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!ImageFile::JpegCrop::Decoded::decode(bytes, qint64(1) << 30));
    }

private:
    QTemporaryDir dir;
};

TRIMLET_TEST(JpegDecodeTest)
#include "JpegDecodeTest.moc"
