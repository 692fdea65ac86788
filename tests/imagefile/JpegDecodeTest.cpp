// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpeg/JpegDecode.h"

#include "imagefile/ImageFile.h"
#include "imagefile/JpegCrop.h"
#include "imagefile/StripSink.h"
#include "ImageFixtures.h"
#include "JpegFixtures.h"
#include "TestRunner.h"

#include <cstring>
#include <numeric>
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

// Gives a null image when Qt can't read the file. With upright false the pixels stay as stored,
// whatever orientation the file records.
QImage readByQt(const QString& path, bool upright)
{
    QImageReader reader(path);
    reader.setAutoTransform(upright);
    return reader.read();
}

// The case's file at path; its bytes, or none when it was not written.
QByteArray writtenCase(const QString& path, const Encoding& encoding)
{
    if (!JpegFixtures::write(path, encoding))
        return {};
    return ImageFixtures::readAll(path);
}

// Joins the strips it is given into the picture, as stored; stops the
// decode at its strip numbered stopAt.
class JoiningSink : public ImageFile::StripSink
{
public:
    JoiningSink(bool edges, int stopAt = -1) : m_edges(edges), m_stopAt(stopAt) {}

    bool needsEdgeRows() const override { return m_edges; }
    bool start(QSize stored, const QImage& topRow, const QImage& bottomRow) override
    {
        ++starts;
        size = stored;
        top = topRow;
        bottom = bottomRow;
        return true;
    }
    bool take(const QImage& rows) override
    {
        if (int(heights.size()) == m_stopAt)
            return false;
        if (picture.isNull()) {
            picture = QImage(size, rows.format());
            picture.setColorSpace(rows.colorSpace());
        }
        const int y = std::accumulate(heights.begin(), heights.end(), 0);
        for (int row = 0; row < rows.height() && y + row < picture.height(); ++row)
            std::memcpy(picture.scanLine(y + row), rows.constScanLine(row),
                        std::size_t(picture.bytesPerLine()));
        heights.push_back(rows.height());
        return true;
    }
    void finish(QImageIOHandler::Transformations turn) override
    {
        ++finishes;
        finishedWith = turn;
    }

    int starts = 0;
    int finishes = 0;
    QSize size;
    QImage top;
    QImage bottom;
    QImage picture;
    std::vector<int> heights;
    QImageIOHandler::Transformations finishedWith;

private:
    bool m_edges;
    int m_stopAt;
};

} // namespace

class JpegDecodeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void decodesAsQtDoes_data()
    {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<bool>("direct");
        QTest::newRow("baseline 4:2:0") << Encoding{} << true;
        QTest::newRow("progressive 4:2:0")
            << encoding([](Encoding& e) { e.progressive = true; }) << true;
        QTest::newRow("baseline 4:4:4") << encoding([](Encoding& e) {
            e.lumaH = 1;
            e.lumaV = 1;
        }) << true;
        QTest::newRow("progressive 4:4:4") << encoding([](Encoding& e) {
            e.lumaH = 1;
            e.lumaV = 1;
            e.progressive = true;
        }) << true;
        QTest::newRow("baseline 4:2:2") << encoding([](Encoding& e) {
            e.lumaH = 2;
            e.lumaV = 1;
        }) << true;
        QTest::newRow("greyscale")
            << encoding([](Encoding& e) { e.colour = Encoding::Colour::Grey; }) << true;
        QTest::newRow("greyscale progressive") << encoding([](Encoding& e) {
            e.colour = Encoding::Colour::Grey;
            e.progressive = true;
        }) << true;
        QTest::newRow("icc profile") << encoding([](Encoding& e) { e.icc = true; }) << true;
        QTest::newRow("greyscale with icc") << encoding([](Encoding& e) {
            e.colour = Encoding::Colour::Grey;
            e.icc = true;
        }) << true;
        QTest::newRow("comment and resolution") << encoding([](Encoding& e) {
            e.comment = "Title: margins";
            e.dotsPerInch = 300;
        }) << true;
        QTest::newRow("description")
            << encoding([](Encoding& e) { e.comment = "a plain note"; }) << true;
        // Qt's reader keeps these: it has its own CMYK conversion.
        QTest::newRow("cmyk") << encoding([](Encoding& e) { e.colour = Encoding::Colour::Cmyk; })
                              << false;
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::addRow("orientation %d", orientation) << encoding([orientation](Encoding& e) {
                e.icc = true;
                e.orientation = orientation;
            }) << true;
    }

    void decodesAsQtDoes()
    {
        QFETCH(Encoding, encoding);
        QFETCH(bool, direct);
        const QString path = dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".jpg");
        QVERIFY(!writtenCase(path, encoding).isEmpty());
        const QImage asRead = readByQt(path, false);
        // Qt 6.4 drops the colour space when it turns an image; the load
        // keeps it.
        QImage upright = readByQt(path, true);
        upright.setColorSpace(asRead.colorSpace());
        QVERIFY(!asRead.isNull());

        const auto decoded = ImageFile::JpegDecode::decode(path, qint64(1) << 30);
        QVERIFY(!decoded.damaged);
        QCOMPARE(!decoded.image.isNull(), direct);
        if (direct) {
            QCOMPARE(decoded.image.format(), asRead.format());
            QCOMPARE(decoded.image, asRead);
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
        const QString path = dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".jpg");
        const QByteArray bytes = writtenCase(path, encoding);
        QVERIFY(!bytes.isEmpty());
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

    // Given a sink, the load keeps no image: the sink gets the picture as
    // stored, in strips of a buffer's height, the last one short, with the
    // colour space the image has; the edge rows when it asks for them; then
    // the turn that makes it upright. What Qt's reader keeps, it decodes
    // whole, and the sink gets nothing.
    void decodesIntoStrips_data()
    {
        decodesAsQtDoes_data();
        QTest::newRow("three strips, the last short")
            << encoding([](Encoding& e) { e.size = QSize(70, 150); }) << true;
        QTest::newRow("three strips, progressive, turned") << encoding([](Encoding& e) {
            e.size = QSize(70, 150);
            e.progressive = true;
            e.orientation = 6;
        }) << true;
    }

    void decodesIntoStrips()
    {
        QFETCH(Encoding, encoding);
        QFETCH(bool, direct);
        const QString path = dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".jpg");
        const QByteArray bytes = writtenCase(path, encoding);
        QVERIFY(!bytes.isEmpty());
        const QImage asRead = readByQt(path, false);
        QVERIFY(!asRead.isNull());
        const auto turn = QImageReader(path).transformation();
        for (const bool edges : {false, true}) {
            JoiningSink sink(edges);
            const auto loaded = ImageFile::load(path, ImageFile::Keep::JpegBlocks, &sink);
            QVERIFY(loaded);
            QVERIFY(loaded->jpegBlocks);
            if (!direct) {
                QCOMPARE(loaded->image, readByQt(path, true));
                QCOMPARE(sink.starts, 0);
                QCOMPARE(sink.finishes, 0);
                continue;
            }
            QVERIFY(loaded->image.isNull());
            QCOMPARE(sink.starts, 1);
            QCOMPARE(sink.finishes, 1);
            QCOMPARE(sink.finishedWith, turn);
            QCOMPARE(sink.size, asRead.size());
            QCOMPARE(sink.picture.format(), asRead.format());
            QCOMPARE(sink.picture.colorSpace(), asRead.colorSpace());
            QCOMPARE(sink.picture, asRead);
            QCOMPARE(std::accumulate(sink.heights.begin(), sink.heights.end(), 0), asRead.height());
            for (std::size_t k = 0; k + 1 < sink.heights.size(); ++k)
                QCOMPARE(sink.heights[k], 64);
            if (edges) {
                QCOMPARE(sink.top, asRead.copy(0, 0, asRead.width(), 1));
                QCOMPARE(sink.bottom, asRead.copy(0, asRead.height() - 1, asRead.width(), 1));
            } else {
                QVERIFY(sink.top.isNull());
                QVERIFY(sink.bottom.isNull());
            }
            // The blocks are held all the same.
            const QRect wanted(9, 5, 30, 20);
            const auto fromBlocks = ImageFile::JpegCrop::crop(*loaded->jpegBlocks, wanted);
            const auto fromFileBytes = ImageFile::JpegCrop::crop(bytes, wanted);
            QVERIFY(fromBlocks);
            QVERIFY(fromFileBytes);
            QCOMPARE(fromBlocks->bytes, fromFileBytes->bytes);
        }
    }

    // A sink that stops the decode gets no finish, and the load decodes the
    // file whole instead, cropping it from its bytes.
    void aStoppedSinkLeavesTheImageWhole()
    {
        const QString path = dir.filePath("stopped.jpg");
        QVERIFY(JpegFixtures::write(path, encoding([](Encoding& e) { e.size = QSize(70, 150); })));
        JoiningSink sink(false, 1);
        const auto loaded = ImageFile::load(path, ImageFile::Keep::JpegBlocks, &sink);
        QVERIFY(loaded);
        QCOMPARE(loaded->image, readByQt(path, true));
        QCOMPARE(sink.heights.size(), 1u);
        QCOMPARE(sink.finishes, 0);
        QVERIFY(loaded->jpegBlocks);
        const QRect wanted(9, 5, 30, 20);
        const auto fromBlocks = ImageFile::JpegCrop::crop(*loaded->jpegBlocks, wanted);
        QVERIFY(fromBlocks);
        QCOMPARE(fromBlocks->bytes,
                 ImageFile::JpegCrop::crop(ImageFixtures::readAll(path), wanted)->bytes);
    }

    // Over the limit the decoder stands back, allocating nothing; the reader
    // then refuses the file as it always has.
    void leavesAnImageOverTheLimitToTheReader()
    {
        const QString path = dir.filePath("limit.jpg");
        QVERIFY(JpegFixtures::write(path, Encoding{}));
        QVERIFY(!ImageFile::JpegDecode::decode(path, 61 * 43 * 4).image.isNull());
        const auto over = ImageFile::JpegDecode::decode(path, 61 * 43 * 4 - 1);
        QVERIFY(over.image.isNull());
        QVERIFY(!over.damaged);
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
        QVERIFY(ImageFile::JpegDecode::decode(path, qint64(1) << 30).image.isNull());
        QVERIFY(ImageFile::JpegDecode::decode(dir.filePath("missing.jpg"), qint64(1) << 30)
                    .image.isNull());
    }

    void heldBlocksFailAsAValue_data() { failsAsAValue_data(); }

    void heldBlocksFailAsAValue()
    {
        QFETCH(QByteArray, bytes);
        const auto decoded = ImageFile::JpegCrop::Decoded::decode(bytes, qint64(1) << 30);
        QVERIFY(!decoded || !*decoded);
    }

private:
    QTemporaryDir dir;
};

TRIMLET_TEST(JpegDecodeTest)
#include "JpegDecodeTest.moc"
