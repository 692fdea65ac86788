// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageHeader.h"

#include "AnimationFixtures.h"
#include "imagefile/DecodeCost.h"
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "JpegFixtures.h"
#include "TestRunner.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

namespace {

// An odd width keeps rows from ending on a byte or word boundary by chance: 5 pixels of 1 bit need
// a padded byte in PNG, and 5 of 24 bits need a padding byte in BMP.
constexpr int kWidth = 5;
constexpr int kHeight = 3;

// The rows of a PNG of kWidth × kHeight zero pixels, as its IDAT holds
// them: one image, or the seven reduced images of an interlaced one.
QByteArray pngRows(int bitsPerPixel, bool interlaced)
{
    QByteArray rows;
    // A row is one filter byte plus its pixels rounded up to whole bytes. At 1 bit that is 1 + (5
    // + 7) / 8 = 2 bytes, 6 for three rows; at 64 bits it is 1 + 40 = 41, or 123.
    for (const QSize pass : ImageFixtures::pngPasses(QSize(kWidth, kHeight), interlaced))
        rows += QByteArray(pass.height() * (1 + (pass.width() * bitsPerPixel + 7) / 8), '\0');
    return rows;
}

// A PNG of that colour type and depth made chunk by chunk, with a palette
// of four entries where it needs one, and a transparency chunk when asked;
// badTransparency spoils that chunk's checksum, so libpng drops it.
QByteArray png(int colourType, int depth, bool transparency, bool interlaced = false,
               bool badTransparency = false)
{
    // IHDR is 13 bytes: width, height, depth, colour type, compression, filter and interlacing.
    // Bytes 10 and 11 stay 0, the one value PNG defines for compression and filter.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(kWidth), header.data());
    qToBigEndian(quint32(kHeight), header.data() + 4);
    header[8] = char(depth);
    header[9] = char(colourType);
    header[12] = char(interlaced);
    QByteArray file = QByteArray("\x89PNG\r\n\x1a\n", 8) + ImageFixtures::pngChunk("IHDR", header);
    // The palette may not have more entries than the depth can index: at 1 bit min(4, 2) = 2
    // entries or 6 bytes, from 2 bits upwards four entries or 12 bytes. It has to precede the
    // transparency chunk and the pixel data.
    if (colourType == 3)
        file += ImageFixtures::pngChunk("PLTE", QByteArray("\x10\x20\x30\x40\x50\x60\x70\x80\x90"
                                                           "\xa0\xb0\xc0",
                                                           3 * std::min(4, 1 << depth)));
    if (transparency) {
        // The length depends on the colour type: one 16-bit sample for grey, three for RGB, and
        // for a palette one alpha byte, which makes entry 0 fully transparent.
        const qsizetype length = colourType == 0 ? 2 : colourType == 2 ? 6 : 1;
        QByteArray chunk = ImageFixtures::pngChunk("tRNS", QByteArray(length, '\0'));
        // The last byte belongs to the chunk's checksum, so length, name and contents stay right
        // and just the check fails.
        if (badTransparency)
            chunk[chunk.size() - 1] = char(chunk[chunk.size() - 1] ^ 0x55);
        file += chunk;
    }
    // Channels by colour type: grey 1, RGB 3, palette 1, grey with alpha 2, RGBA 4. The zeros at 1
    // and 5 fill numbers that PNG does not define, so those must not be passed in.
    const int channels = QList<int>{1, 0, 3, 1, 2, 0, 4}[colourType];
    // qCompress puts a four-byte length before the zlib stream; PNG wants the bare stream, so
    // mid(4) cuts it off.
    return file +
           ImageFixtures::pngChunk("IDAT",
                                   qCompress(pngRows(channels * depth, interlaced)).mid(4)) +
           ImageFixtures::pngChunk("IEND", {});
}

// A BMP of kWidth × height (negative: stored top row first) with that
// header size, depth and compression; colour masks where they belong (in
// a version 4 or 5 header, after a Windows 3 one with bit fields), and
// pixels given or zero.
QByteArray bmp(int infoSize, int height, int bits, int compression, QList<quint32> masks = {},
               QByteArray pixels = {})
{
    // Four bytes an entry and 2 to the power of bits entries: 1024 bytes at 8 bits, 8 bytes at 1
    // bit. Deeper images have no palette.
    const int paletteBytes = bits <= 8 ? 4 << bits : 0;
    // A 40-byte header has no room for masks, so with bit fields three of them follow it. Longer
    // headers contain them, and nothing is added.
    const int maskBytes = infoSize == 40 && compression == 3 ? 12 : 0;
    // BMP rows are padded to four bytes. At 24 bits 5 pixels are 120 bits, and (120 + 31) / 32 * 4
    // = 16 bytes; at 16 bits it comes to 12.
    const int rowBytes = (kWidth * bits + 31) / 32 * 4;
    if (pixels.isEmpty())
        pixels = QByteArray(rowBytes * std::abs(height), '\x5a');
    // Where the pixels begin: 14 bytes of file header, the info header, masks, then palette. For a
    // 40-byte header with bit fields that is 14 + 40 + 12 = 66.
    const int offset = 14 + infoSize + maskBytes + paletteBytes;
    QByteArray file(offset, '\0');
    char* d = file.data();
    d[0] = 'B';
    d[1] = 'M';
    qToLittleEndian(quint32(offset + pixels.size()), d + 2);
    qToLittleEndian(quint32(offset), d + 10);
    qToLittleEndian(quint32(infoSize), d + 14);
    qToLittleEndian(qint32(kWidth), d + 18);
    qToLittleEndian(qint32(height), d + 22);
    qToLittleEndian(quint16(1), d + 26);
    qToLittleEndian(quint16(bits), d + 28);
    qToLittleEndian(quint32(compression), d + 30);
    qToLittleEndian(quint32(pixels.size()), d + 34);
    // Offset 54 is 14 + 40, which is right in both layouts: just behind a 40-byte header, or at
    // the mask fields inside a version 4 or 5 one. A fourth mask, for alpha, fits only in the
    // longer headers.
    for (int i = 0; i < masks.size(); ++i)
        qToLittleEndian(masks[i], d + 54 + 4 * i);
    // Sets the first byte, blue, of each entry to its offset in the palette, so neighbouring
    // entries differ: 0, 4, 8 and so on, starting over after 64 entries.
    for (int i = 0; i < paletteBytes; i += 4)
        d[offset - paletteBytes + i] = char(i);
    return file + pixels;
}

QImage withAlpha()
{
    return ImageFixtures::sample(9, 7);
}

QImage opaque()
{
    return ImageFixtures::sample(9, 7, QImage::Format_RGB32);
}

// A quality of -1 leaves the choice to the format's writer. A failed write gives an empty array,
// which factsAreQtReaders rejects before it tests anything, so a broken fixture cannot pass
// unnoticed.
QByteArray byQt(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

// What one of the program's own writers makes of image as type.
QByteArray byUs(const QImage& image, const FileType& type)
{
    // Failure becomes an empty array, as in byQt, and is caught by the same check.
    const auto encoded = ImageFile::encode(image, type, {});
    return encoded ? *encoded : QByteArray();
}

QByteArray gif(const QList<QImage>& frames)
{
    // The GIF writer needs a path, so the file lives in a temporary directory that goes when the
    // function returns; its bytes are read before that.
    QTemporaryDir dir;
    AnimationFixtures::Animation animation;
    animation.frames = frames;
    // One delay for each frame, so the two lists have the same length.
    animation.delays = QList<int>(frames.size(), 100);
    const QString path = dir.filePath("a.gif");
    return AnimationFixtures::writeGif(path, animation) ? ImageFixtures::readAll(path)
                                                        : QByteArray();
}

QImage gifFrame(bool transparent)
{
    QImage frame(6, 4, QImage::Format_ARGB32);
    frame.fill(transparent ? Qt::transparent : Qt::blue);
    // The opaque red pixel keeps the frame from being uniform, so even the transparent one has
    // both visible and clear pixels.
    frame.setPixel(2, 1, qRgb(255, 0, 0));
    return frame;
}

QByteArray jpeg(const JpegFixtures::Encoding& encoding)
{
    return JpegFixtures::encoded(encoding);
}

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    // An empty path reports a failed write; opening it then fails in the test that uses it.
    const QString path = dir.filePath(name);
    return ImageFixtures::writeAll(path, bytes) ? path : QString();
}

} // namespace

// Our own reading of a file's header, against what Qt's readers say of the
// same file when they probe it.
class ImageHeaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void factsAreQtReaders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decided"); // by us, not left to Qt

        // The grey, RGB and palette rows vary depth and transparency because these decide which
        // QImage format libpng's output is given. A true in the last column demands an answer from
        // our own header reading.
        QTest::newRow("PNG grey 1-bit") << "a.png" << png(0, 1, false) << true;
        QTest::newRow("PNG grey 2-bit") << "a.png" << png(0, 2, false) << true;
        QTest::newRow("PNG grey") << "a.png" << png(0, 8, false) << true;
        QTest::newRow("PNG grey, transparency") << "a.png" << png(0, 8, true) << true;
        QTest::newRow("PNG grey 16-bit") << "a.png" << png(0, 16, false) << true;
        QTest::newRow("PNG grey 16-bit, transparency") << "a.png" << png(0, 16, true) << true;
        QTest::newRow("PNG RGB") << "a.png" << png(2, 8, false) << true;
        QTest::newRow("PNG RGB, transparency") << "a.png" << png(2, 8, true) << true;
        QTest::newRow("PNG RGB 16-bit") << "a.png" << png(2, 16, false) << true;
        QTest::newRow("PNG RGB 16-bit, transparency") << "a.png" << png(2, 16, true) << true;
        QTest::newRow("PNG palette 1-bit") << "a.png" << png(3, 1, true) << true;
        QTest::newRow("PNG palette 4-bit") << "a.png" << png(3, 4, false) << true;
        QTest::newRow("PNG palette, transparency") << "a.png" << png(3, 8, true) << true;
        QTest::newRow("PNG grey and alpha") << "a.png" << png(4, 8, false) << true;
        QTest::newRow("PNG RGBA 16-bit") << "a.png" << png(6, 16, false) << true;
        QTest::newRow("PNG RGBA interlaced") << "a.png" << png(6, 8, false, true) << true;
        // A dropped transparency chunk takes grey 16-bit from 64 bits a
        // pixel to 16: only libpng knows what it drops.
        QTest::newRow("PNG transparency with a wrong checksum")
            << "a.png" << png(0, 16, true, false, true) << false;
        QTest::newRow("PNG by Qt") << "a.png" << byQt(withAlpha(), "png") << true;
        QTest::newRow("PNG by us, 16-bit")
            << "a.png" << byUs(withAlpha().convertToFormat(QImage::Format_RGBA64), FileType::png())
            << true;
        QTest::newRow("PNG by us, grey")
            << "a.png" << byUs(opaque().convertToFormat(QImage::Format_Grayscale8), FileType::png())
            << true;

        using Colour = JpegFixtures::Encoding::Colour;
        QTest::newRow("JPEG 4:2:0") << "a.jpg" << jpeg({}) << true;
        QTest::newRow("JPEG grey")
            << "a.jpg" << jpeg(JpegFixtures::encoding([](auto& e) { e.colour = Colour::Grey; }))
            << true;
        QTest::newRow("JPEG progressive, turned")
            << "a.jpg" << jpeg(JpegFixtures::encoding([](auto& e) {
                   e.progressive = true;
                   e.orientation = 6;
               }))
            << true;
        QTest::newRow("JPEG mirrored and turned")
            << "a.jpg" << jpeg(JpegFixtures::encoding([](auto& e) { e.orientation = 5; })) << true;
        // libjpeg reads every segment before the frame's header, however
        // far into the file that is.
        QTest::newRow("JPEG frame after 80 KB of segments")
            << "a.jpg" << jpeg(JpegFixtures::encoding([](auto& e) {
                   e.orientation = 8;
                   e.icc = true;
                   // The length field of a JPEG segment has 16 bits, so 80,000 bytes do not fit in
                   // one; two segments of 40,000 push the frame header that far back.
                   e.segments = {{JPEG_APP0 + 2, QByteArray(40000, 'x')},
                                 {JPEG_APP0 + 13, QByteArray(40000, 'y')}};
               }))
            << true;
        QTest::newRow("JPEG CMYK")
            << "a.jpg" << jpeg(JpegFixtures::encoding([](auto& e) { e.colour = Colour::Cmyk; }))
            << false;
        QTest::newRow("JPEG by Qt") << "a.jpg" << byQt(opaque(), "jpeg", 90) << true;

        QTest::newRow("BMP by Qt") << "a.bmp" << byQt(opaque(), "bmp") << true;
        QTest::newRow("BMP by Qt, palette")
            << "a.bmp" << byQt(opaque().convertToFormat(QImage::Format_Indexed8), "bmp") << true;
        QTest::newRow("BMP by Qt, 1-bit")
            << "a.bmp" << byQt(opaque().convertToFormat(QImage::Format_Mono), "bmp") << true;
        QTest::newRow("BMP by us, alpha") << "a.bmp" << byUs(withAlpha(), FileType::bmp()) << true;
        QTest::newRow("BMP 16-bit bit fields")
            << "a.bmp" << bmp(40, kHeight, 16, 3, {0xf800, 0x07e0, 0x001f}) << true;
        QTest::newRow("BMP version 5, 16-bit alpha")
            << "a.bmp" << bmp(124, kHeight, 16, 3, {0x0f00, 0x00f0, 0x000f, 0xf000}) << true;
        // The alpha mask is there but 0, so 32 bits a pixel alone must not be taken to mean
        // transparency.
        QTest::newRow("BMP version 4, 32-bit without alpha")
            << "a.bmp" << bmp(108, kHeight, 32, 3, {0xff0000, 0xff00, 0xff, 0}) << true;
        // The two bytes 0, 1 are the end-of-bitmap code, so this stream is valid but codes no
        // pixels.
        QTest::newRow("BMP run-length coded")
            << "a.bmp" << bmp(40, kHeight, 8, 1, {}, QByteArray("\0\1", 2)) << true;
        QTest::newRow("BMP top row first") << "a.bmp" << bmp(40, -kHeight, 24, 0) << true;
        // Qt's reader says opaque before it decodes, and decodes alpha.
        QTest::newRow("BMP alpha mask beside uncoded pixels")
            << "a.bmp" << bmp(108, kHeight, 32, 0, {0xff0000, 0xff00, 0xff, 0xff000000}) << false;

        QTest::newRow("GIF") << "a.gif" << gif({gifFrame(false)}) << true;
        QTest::newRow("GIF, transparency") << "a.gif" << gif({gifFrame(true)}) << true;
        QTest::newRow("GIF by us") << "a.gif" << byUs(withAlpha(), FileType::gif()) << true;
        // A second frame makes it more than a still image, which the header reading must leave
        // undecided.
        QTest::newRow("GIF animated") << "a.gif" << gif({gifFrame(true), gifFrame(false)}) << false;

        QImage described = opaque();
        // A colour space makes the writer embed a profile, and WebP can carry one only in its
        // extended layout.
        described.setColorSpace(QColorSpace::SRgb);
        QTest::newRow("WebP lossy") << "a.webp" << byQt(opaque(), "webp", 80) << true;
        QTest::newRow("WebP lossy, alpha") << "a.webp" << byQt(withAlpha(), "webp", 80) << true;
        QTest::newRow("WebP lossless") << "a.webp" << byQt(withAlpha(), "webp", 100) << true;
        QTest::newRow("WebP extended") << "a.webp" << byQt(described, "webp", 80) << true;
        QTest::newRow("WebP by us") << "a.webp" << byUs(withAlpha(), FileType::webp()) << true;

        QTest::newRow("TIFF") << "a.tif" << byQt(opaque(), "tiff") << false;
    }

    void factsAreQtReaders()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decided);
        // Catches a fixture that could not be made, for instance where Qt has no plugin for the
        // format.
        QVERIFY(!bytes.isEmpty());
        QTemporaryDir dir;
        const QString path = write(dir, name, bytes);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const ImageFile::ImageHeader::Facts facts = ImageFile::ImageHeader::read(file);
        // Reading the header must put the file back to its start, so the caller can hand it on for
        // decoding.
        QCOMPARE(file.pos(), 0);

        QImageReader probing(path);
        probing.setDecideFormatFromContent(true);
        // The format has to match in every row; being undecided concerns just the details in
        // still, which is empty for those rows and must not be dereferenced.
        QCOMPARE(facts.format, probing.format());
        QCOMPARE(bool(facts.still), decided);
        if (!decided)
            return;
        const auto& still = *facts.still;
        // Being decided implies a single image, so Qt must count exactly one.
        QCOMPARE(probing.imageCount(), 1);
        QCOMPARE(still.transformation, probing.transformation());
        // Qt tells a top-down BMP's height as negative, and so costed it
        // nothing; the image it reads is the right way up.
        if (probing.size().height() > 0)
            QCOMPARE(still.size, probing.size());
        // GIF and WebP leave it open until they decode.
        if (probing.imageFormat() != QImage::Format_Invalid)
            QCOMPARE(still.format, probing.imageFormat());
        // What was told from the header is finally held against the decoded image. QImageReader
        // does not turn images unless setAutoTransform is on, so for the turned JPEG rows the size
        // is still the stored one.
        const QImage image = probing.read();
        QCOMPARE(still.size, image.size());
        QCOMPARE(still.format, image.format());
    }

    // The type the first bytes name is the one probing finds, also for a
    // file that is damaged after them, so a load fails as it did.
    void formatOfIsWhatProbingFinds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("format");
        // Bytes that fit no format's structure, so an answer can rest on the signature alone.
        const QByteArray junk(300, '\x37');
        QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n", 8) + junk << QByteArray("png");
        QTest::newRow("JPEG") << QByteArray("\xff\xd8\xff\xe0") + junk << QByteArray("jpeg");
        QTest::newRow("GIF") << QByteArray("GIF89a") + junk << QByteArray("gif");
        QTest::newRow("BMP") << QByteArray("BM") + junk << QByteArray("bmp");
        // The explicit length is needed because the literal contains zero bytes, at which a plain
        // QByteArray constructor would stop.
        QTest::newRow("WebP") << QByteArray("RIFF\x10\0\0\0WEBP", 12) + junk << QByteArray("webp");
        QTest::newRow("TIFF") << QByteArray("MM\0*", 4) + junk << QByteArray("tiff");
        // The literal is split after \x18 because the f of ftyp is a hexadecimal digit and would
        // be read as part of the escape. The value is 24, the length of the whole box.
        QTest::newRow("HEIC") << QByteArray("\0\0\0\x18"
                                            "ftypheic\0\0\0\0mif1heic",
                                            24) +
                                     junk
                              << QByteArray("heic");
        QTest::newRow("text") << QByteArray("not an image") << QByteArray();
        // RIFF is a container shared with other formats, so the first four bytes are not enough;
        // the type at offset 8 has to be looked at too.
        QTest::newRow("RIFF but no WebP")
            << QByteArray("RIFF\x10\0\0\0WAVE", 12) + junk << QByteArray();
    }

    void formatOfIsWhatProbingFinds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        QCOMPARE(ImageFile::ImageHeader::formatOf(bytes), format);
        // The same bytes go through Qt's probing, so the expected value in the table is checked
        // against both sides and cannot drift from either.
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QImageReader probing(&buffer);
        probing.setDecideFormatFromContent(true);
        QCOMPARE(probing.format(), format);
    }

    void topDownBmpCostsItsPixels()
    {
        QTemporaryDir dir;
        const QString path = write(dir, "a.bmp", bmp(40, -kHeight, 24, 0));
        // Loading first shows that the file is readable, so its cost must not be 0.
        QVERIFY(ImageFile::load(path));
        // At least 5 × 3 × 4 = 60 bytes. The height is stored as -3, and using it with its sign
        // would make the product negative.
        QVERIFY(ImageFile::decodeCost(path) >= kWidth * kHeight * 4);
    }
};

TRIMLET_TEST(ImageHeaderTest)
#include "ImageHeaderTest.moc"
