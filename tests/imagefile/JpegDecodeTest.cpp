// SPDX-License-Identifier: GPL-3.0-or-later
#include "JpegDecode.h"

#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <cstdio>
#include <QColorSpace>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

// The direct JPEG decode gives what Qt's reader gives: the same pixels in
// the same format, turned upright the same way, with the same colour space,
// resolution and texts. Each case writes its own file with libjpeg, so the
// sampling, the scan order and the markers are the ones asked for.

namespace {

struct Encoding
{
    enum class Colour { Rgb, Grey, Cmyk };
    Colour colour = Colour::Rgb;
    int lumaH = 2; // luma sampling factors: 2 × 2 is 4:2:0, 1 × 1 is 4:4:4
    int lumaV = 2;
    bool progressive = false;
    int orientation = 0; // none without an Exif block
    bool icc = false;
    QByteArray comment;
    int dotsPerInch = 0;
};

// Bands, a ramp and grain, so every block and both chroma planes differ.
QImage picture()
{
    QImage image(61, 43, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y,
                qRgb((x * 37 + y * 3) & 0xff, (y * 23 + (x ^ y) * 5) & 0xff, (x * y + 40) & 0xff));
    }
    return image;
}

// A little-endian TIFF block holding only the orientation, after "Exif\0\0".
QByteArray exifWithOrientation(int orientation)
{
    QByteArray block("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
    block.append(char(orientation)).append('\0').append("\0\0", 2).append("\0\0\0\0", 4);
    return block;
}

bool writeJpeg(const QString& path, const Encoding& encoding)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    const QImage rgb = picture();
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    switch (encoding.colour) {
    case Encoding::Colour::Rgb:
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        break;
    case Encoding::Colour::Grey:
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
        break;
    case Encoding::Colour::Cmyk:
        info.input_components = 4;
        info.in_color_space = JCS_CMYK;
        break;
    }
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (encoding.colour == Encoding::Colour::Rgb) {
        info.comp_info[0].h_samp_factor = encoding.lumaH;
        info.comp_info[0].v_samp_factor = encoding.lumaV;
    }
    if (encoding.progressive)
        jpeg_simple_progression(&info);
    if (encoding.dotsPerInch > 0) {
        info.density_unit = 1;
        info.X_density = UINT16(encoding.dotsPerInch);
        info.Y_density = UINT16(encoding.dotsPerInch);
    }
    jpeg_start_compress(&info, TRUE);
    if (encoding.orientation > 0) {
        const QByteArray exif = exifWithOrientation(encoding.orientation);
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.constData()),
                          unsigned(exif.size()));
    }
    if (encoding.icc) {
        const QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET*>(icc.constData()),
                               unsigned(icc.size()));
    }
    if (!encoding.comment.isEmpty())
        jpeg_write_marker(&info, JPEG_COM,
                          reinterpret_cast<const JOCTET*>(encoding.comment.constData()),
                          unsigned(encoding.comment.size()));
    std::vector<JSAMPLE> row(std::size_t(rgb.width()) * 4);
    while (info.next_scanline < info.image_height) {
        const auto* pixels =
            reinterpret_cast<const QRgb*>(rgb.constScanLine(int(info.next_scanline)));
        JSAMPLE* out = row.data();
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = pixels[x];
            switch (encoding.colour) {
            case Encoding::Colour::Rgb:
                *out++ = JSAMPLE(qRed(p));
                *out++ = JSAMPLE(qGreen(p));
                *out++ = JSAMPLE(qBlue(p));
                break;
            case Encoding::Colour::Grey:
                *out++ = JSAMPLE(qGray(p));
                break;
            case Encoding::Colour::Cmyk:
                *out++ = JSAMPLE(qRed(p));
                *out++ = JSAMPLE(qGreen(p));
                *out++ = JSAMPLE(qBlue(p));
                *out++ = JSAMPLE(255 - (x * 3 & 0x7f));
                break;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

// The default encoding with the named fields changed.
template <class Change> Encoding encoding(Change change)
{
    Encoding result;
    change(result);
    return result;
}

QImage readByQt(const QString& path, bool upright)
{
    QImageReader reader(path);
    reader.setAutoTransform(upright);
    return reader.read();
}

} // namespace

Q_DECLARE_METATYPE(Encoding)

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
        QVERIFY(writeJpeg(path, encoding));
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

    // Over the limit the decoder stands back, allocating nothing; the reader
    // then refuses the file as it always has.
    void leavesAnImageOverTheLimitToTheReader()
    {
        const QString path = dir.filePath("limit.jpg");
        QVERIFY(writeJpeg(path, Encoding{}));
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

private:
    QTemporaryDir dir;
};

TRIMLET_TEST(JpegDecodeTest)
#include "JpegDecodeTest.moc"
