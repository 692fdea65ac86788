// SPDX-License-Identifier: GPL-3.0-or-later
#include "png/PngDecode.h"

#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

// Our PNG decode gives what Qt's reader gives, or leaves the file to it:
// the same format, pixels and colour table for every colour type, depth and
// transparency, and the same colour space, resolution, offset and texts.
// Each case is made chunk by chunk, with pixels of every value.

namespace {

// Seven is not a multiple of eight, so rows at 1, 2 and 4 bits end inside a byte. With five rows,
// the seven Adam7 passes each hold at least one pixel: the third starts at row 4. Unequal sides
// also let a quarter turn show in the size.
constexpr int kWidth = 7;
constexpr int kHeight = 5;

// What file() needs to write one PNG. The constructor is not explicit, so a case can be a plain
// braced list such as {6, 8}, in the order colour type, bit depth, interlace, palette entries,
// tRNS, chunks before, chunks after.
struct Png
{
    Png(int type, int bits, bool interlace = false, int entries = 0, QByteArray alpha = {},
        QList<QByteArray> first = {}, QList<QByteArray> last = {})
        : colourType(type), depth(bits), interlaced(interlace), paletteEntries(entries),
          transparency(std::move(alpha)), before(std::move(first)), after(std::move(last))
    {}

    int colourType;
    int depth;
    bool interlaced;
    int paletteEntries; // 0: as many as the depth allows
    // The body of tRNS: one alpha byte per palette entry for type 3, or 16-bit samples for grey
    // and RGB. Empty writes no chunk.
    QByteArray transparency;
    // Complete chunks, with length, type and checksum, since file() appends them as they are.
    QList<QByteArray> before; // chunks before the pixels
    QList<QByteArray> after;  // and after them
};

QByteArray bigEndian(quint32 value)
{
    // qToBigEndian writes as many bytes as its argument's type has, so the buffer must be four
    // long. 45455 gives 00 00 B1 8F.
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray deflated(const QByteArray& bytes)
{
    // What is left after the four length bytes is a plain zlib stream, the form that IDAT, zTXt
    // and iCCP hold.
    return qCompress(bytes).mid(4); // without Qt's length in front
}

// Rows of bytes that run through every value, one image or the seven
// reduced images of an interlaced one, each row after its filter byte.
QByteArray rows(int bitsPerPixel, bool interlaced)
{
    QByteArray data;
    // Adding 97, which is odd, goes through all 256 byte values before one repeats: 97, 194, 35,
    // 132 and so on. Neighbouring samples therefore differ, and a swapped channel or shifted row
    // shows.
    int value = 0;
    for (const QSize pass : ImageFixtures::pngPasses(QSize(kWidth, kHeight), interlaced)) {
        for (int y = 0; y < pass.height(); ++y) {
            // Filter type 0, none: the bytes that follow are the samples themselves.
            data += '\0';
            // Rounded up to whole bytes: seven 2-bit pixels are 14 bits, so 2 bytes. The spare
            // bits at the end are filled from the same run and not cleared, so a decoder must
            // ignore them.
            for (int i = 0; i < (pass.width() * bitsPerPixel + 7) / 8; ++i)
                data += char((value += 97) & 0xff);
        }
    }
    return data;
}

QByteArray file(const Png& png)
{
    // IHDR has a fixed order: width, height, depth, colour type, compression, filter, interlace.
    // Depth comes before colour type here, the other way round from Png's constructor. The two
    // zeros are the only compression and filter methods PNG defines.
    QByteArray header = bigEndian(kWidth) + bigEndian(kHeight);
    header += char(png.depth);
    header += char(png.colourType);
    header += QByteArray(2, '\0');
    header += char(png.interlaced);
    QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + ImageFixtures::pngChunk("IHDR", header);
    // Colour space chunks must come before PLTE, and tRNS after PLTE but before IDAT, so the order
    // of these steps matters.
    for (const QByteArray& chunk : png.before)
        bytes += chunk;
    if (png.colourType == 3) {
        const int entries = png.paletteEntries > 0 ? png.paletteEntries : 1 << png.depth;
        QByteArray palette;
        // The first term is a QByteArray so that + appends bytes; three chars would be added up as
        // numbers. Entry 1 is 5, 254, 4, and the middle byte makes each entry different.
        for (int i = 0; i < entries; ++i)
            palette += QByteArray(1, char(i * 5)) + char(255 - i) + char(i * 3 + 1);
        bytes += ImageFixtures::pngChunk("PLTE", palette);
    }
    if (!png.transparency.isEmpty())
        bytes += ImageFixtures::pngChunk("tRNS", png.transparency);
    // Indexed by colour type: grey 1, RGB 3, palette 1, grey with alpha 2, RGBA 4. Types 1 and 5
    // do not exist in PNG and only fill their places.
    const int channels = QList<int>{1, 0, 3, 1, 2, 0, 4}[png.colourType];
    bytes += ImageFixtures::pngChunk("IDAT", deflated(rows(channels * png.depth, png.interlaced)));
    for (const QByteArray& chunk : png.after)
        bytes += chunk;
    return bytes + ImageFixtures::pngChunk("IEND", {});
}

QByteArray sixteenBit(quint16 value)
{
    // Two bytes, the size of quint16. tRNS stores its grey and RGB samples this wide at any bit
    // depth.
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray text(const char* key, const QByteArray& value)
{
    return ImageFixtures::pngChunk("tEXt", QByteArray(key) + '\0' + value);
}

QByteArray profile(const QColorSpace& space)
{
    // Thirteen bytes: the 11 letters of the name, the null that ends it and compression method 0.
    // The length is given because a plain C string would stop at the first null.
    return ImageFixtures::pngChunk("iCCP", QByteArray("ICC profile\0\0", 13) +
                                               deflated(space.iccProfile()));
}

// Nine bytes of data, the layout pHYs and oFFs share: two 32-bit numbers and a unit. A negative
// offset goes through quint32 as two's complement, so -3 is written FF FF FF FD.
QByteArray chunk9(const char* type, qint32 x, qint32 y, int unit)
{
    return ImageFixtures::pngChunk(type, bigEndian(quint32(x)) + bigEndian(quint32(y)) +
                                             QByteArray(1, char(unit)));
}

const QByteArray kSrgb = ImageFixtures::pngChunk("sRGB", QByteArray(1, '\0'));
// gAMA and cHRM hold their values times 100000, so this is 0.45455, about 1/2.2. The primaries are
// the white point, red, green and blue, each as x and y.
const QByteArray kGamma = ImageFixtures::pngChunk("gAMA", bigEndian(45455));
const QByteArray kPrimaries = ImageFixtures::pngChunk(
    "cHRM", bigEndian(31270) + bigEndian(32900) + bigEndian(64000) + bigEndian(33000) +
                bigEndian(30000) + bigEndian(60000) + bigEndian(15000) + bigEndian(6000));

// A failed check returns from this function only; the test is marked failed but its caller goes
// on.
void compareWithQt(const QImage& ours, const QImage& qt)
{
    // Without this, two null images would pass as equal when Qt could not read the case at all.
    QVERIFY(!qt.isNull());
    // Format, size and colour table go before the pixels because QCOMPARE prints both values,
    // while the pixel check can only say that they differ.
    QCOMPARE(ours.format(), qt.format());
    QCOMPARE(ours.size(), qt.size());
    QCOMPARE(ours.colorTable(), qt.colorTable());
    QVERIFY(ours == qt);
    QCOMPARE(ours.colorSpace(), qt.colorSpace());
    QCOMPARE(ours.colorSpace().iccProfile(), qt.colorSpace().iccProfile());
    QCOMPARE(ours.colorSpace().description(), qt.colorSpace().description());
    QCOMPARE(ours.dotsPerMeterX(), qt.dotsPerMeterX());
    QCOMPARE(ours.dotsPerMeterY(), qt.dotsPerMeterY());
    QCOMPARE(ours.offset(), qt.offset());
    QCOMPARE(ours.textKeys(), qt.textKeys());
    for (const QString& key : qt.textKeys())
        QCOMPARE(ours.text(key), qt.text(key));
}

} // namespace

// Qt Test runs each slot once per row of the _data slot with the same name, so columns must keep
// the names and types that QFETCH asks for.
class PngDecodeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void givesWhatQtsReaderGives_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodedHere");
        // The flag says whether PngDecode must return an image itself. When false it must return
        // nothing, and only the whole load is compared with Qt.
        const auto add = [](const char* name, const Png& png, bool here = true) {
            QTest::newRow(name) << file(png) << here;
        };
        add("RGBA", {6, 8});
        add("RGBA, interlaced", {6, 8, true});
        add("RGB", {2, 8});
        add("RGB, interlaced", {2, 8, true});
        add("RGB, transparency", {2, 8, false, 0, sixteenBit(1) + sixteenBit(2) + sixteenBit(3)});
        add("RGBA 16-bit", {6, 16});
        add("RGB 16-bit", {2, 16});
        add("grey and alpha", {4, 8});
        add("grey and alpha 16-bit", {4, 16, true});
        add("grey 1-bit", {0, 1});
        // The transparent grey is a sample at the file's own depth: in 1-bit grey, white is 1, not
        // 255.
        add("grey 1-bit, white transparent", {0, 1, false, 0, sixteenBit(1)});
        add("grey 1-bit, black transparent", {0, 1, false, 0, sixteenBit(0)});
        add("grey 2-bit, transparency", {0, 2, false, 0, sixteenBit(2)});
        add("grey 4-bit", {0, 4, true});
        add("grey", {0, 8});
        // 97 is the first byte rows() writes, so the first pixel is the transparent one.
        add("grey, transparency", {0, 8, false, 0, sixteenBit(97)});
        add("grey 16-bit", {0, 16});
        add("grey 16-bit, transparency", {0, 16, false, 0, sixteenBit(97)});
        add("palette 1-bit", {3, 1});
        add("palette 2-bit, interlaced", {3, 2, true});
        // Five entries are indices 0 to 4, yet 4 bits reach 15. The first pixel byte, 97 or 0x61,
        // already holds index 6.
        add("palette 4-bit, indices past the palette", {3, 4, false, 5});
        add("palette", {3, 8});
        // Alphas for entries 0 to 4 only; the other 251 have none in the file, which PNG takes as
        // opaque.
        add("palette, transparency", {3, 8, false, 0, QByteArray("\x00\x40\x80\xc0\xff", 5)});
        add("sRGB", {6, 8, false, 0, {}, {kSrgb}});
        add("sRGB beside a gamma", {6, 8, false, 0, {}, {kGamma, kPrimaries, kSrgb}});
        add("profile", {6, 8, false, 0, {}, {profile(QColorSpace::DisplayP3)}});
        add("profile beside sRGB", {2, 8, false, 0, {}, {profile(QColorSpace::AdobeRgb), kSrgb}});
        // A gamma with neither sRGB nor a profile beside it is left to Qt, with or without
        // primaries.
        add("gamma alone", {6, 8, false, 0, {}, {kGamma}}, false);
        add("gamma and primaries", {6, 8, false, 0, {}, {kGamma, kPrimaries}}, false);
        // 2835 and 5669 pixels a metre are about 72 and 144 dpi; they differ so that swapped axes
        // show.
        add("resolution", {6, 8, false, 0, {}, {chunk9("pHYs", 2835, 5669, 1)}});
        add("resolution without unit", {6, 8, false, 0, {}, {chunk9("pHYs", 3, 2, 0)}});
        add("offset", {6, 8, false, 0, {}, {chunk9("oFFs", -3, 12, 0)}});
        add("offset in micrometres", {6, 8, false, 0, {}, {chunk9("oFFs", 300, 1200, 1)}});
        // Plain, compressed and UTF-8 texts, some after the pixels, so the decoder has to read on
        // past IDAT. Title comes twice, to check that a repeated key ends up as it does in Qt.
        add("texts", {6,
                      8,
                      false,
                      0,
                      {},
                      {text("Title", "A tile"),
                       ImageFixtures::pngChunk("zTXt", QByteArray("Comment\0\0", 9) +
                                                           deflated(QByteArray(300, 'c'))),
                       ImageFixtures::pngChunk("iTXt", QByteArray("Label\0\0\0de\0Etikett\0", 19) +
                                                           QString::fromUtf8("Grüße ✓").toUtf8())},
                      {text("Software", "after the pixels"), text("Title", "the later one")}});
    }

    // Qt's reader is asked of the same file; so is the whole load, which
    // takes ours or Qt's.
    void givesWhatQtsReaderGives()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodedHere);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("case.png"));
        QVERIFY(ImageFixtures::writeAll(path, bytes));
        QImageReader reader(path, "png");
        const QImage qt = reader.read();

        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        // One mebibyte, far above the largest case: 16-bit RGBA takes 7 * 5 * 8 = 280 bytes.
        const std::optional<QImage> ours = ImageFile::PngDecode::decode(device, 1 << 20);
        QCOMPARE(ours.has_value(), decodedHere);
        if (ours)
            compareWithQt(*ours, qt);

        // Runs for each row, so the load must match Qt even where decode returned nothing.
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded.has_value());
        compareWithQt(loaded->image, qt);
    }

    // The load looks for Exif and XMP only in a PNG that has a chunk they
    // may be in, and finds them in each of those.
    void findsExifAndXmpWhereTheyMayBe_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<bool>("exif");
        QTest::addColumn<bool>("xmp");
        // Orientation 6, a quarter turn clockwise.
        const QByteArray exif("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0",
                              26);
        const QByteArray packet(
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
            "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
            "dc:format=\"image/png\"/></rdf:RDF></x:xmpmeta>");
        // The raw profile form puts this six-byte header before the TIFF data, making 32 bytes; an
        // eXIf chunk holds the TIFF data alone.
        const QByteArray raw = QByteArray("Exif\0\0", 6) + exif;
        QTest::newRow("none") << QList<QByteArray>{kSrgb} << false << false;
        QTest::newRow("a title only")
            << QList<QByteArray>{text("Title", "A tile")} << false << false;
        QTest::newRow("eXIf") << QList<QByteArray>{ImageFixtures::pngChunk("eXIf", exif)} << true
                              << false;
        // 22 bytes: the 17-letter keyword and its null, the compression flag and method, then an
        // empty language and an empty translated keyword, each ended by a null.
        QTest::newRow("XMP") << QList<QByteArray>{ImageFixtures::pngChunk(
                                    "iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + packet)}
                             << false << true;
        // The text is a name line, the byte count padded to eight places, then the bytes in hex:
        // here 32 and 64 digits.
        QTest::newRow("Exif as a raw profile")
            << QList<QByteArray>{text("Raw profile type exif",
                                      "\nexif\n" +
                                          QByteArray::number(raw.size()).rightJustified(8) + '\n' +
                                          raw.toHex() + '\n')}
            << true << false;
    }

    void findsExifAndXmpWhereTheyMayBe()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(bool, exif);
        QFETCH(bool, xmp);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("case.png"));
        QVERIFY(ImageFixtures::writeAll(path, file({6, 8, false, 0, {}, chunks})));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded.has_value());
        QCOMPARE(!loaded->source.metadata.exif.isEmpty(), exif);
        QCOMPARE(!loaded->source.metadata.xmp.isEmpty(), xmp);
        // Turned upright by the Exif orientation.
        QCOMPARE(loaded->image.size(), exif ? QSize(kHeight, kWidth) : QSize(kWidth, kHeight));
    }

    // Files libpng stops on, or that do not fit the limit, go to Qt's
    // reader, which reads what it can and says why not.
    void leavesToQtWhatItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("qtReads");
        const QByteArray whole = file({6, 8});
        // The last 30 bytes are IEND's 12, IDAT's checksum of 4 and 14 of the compressed data.
        QTest::newRow("cut in the pixels")
            << whole.left(whole.size() - 30) << qint64(1 << 20) << false;
        // The signature and IHDR take 33 bytes and IDAT's length and type 8 more, so byte 45 is
        // the fifth of the compressed data. One bit is flipped and the stored checksum kept, so
        // they no longer agree.
        QTest::newRow("a wrong checksum")
            << whole.left(45) + char(whole.at(45) ^ 1) + whole.mid(46) << qint64(1 << 20) << false;
        // The image needs 7 * 5 * 4 = 140 bytes and may have 139. The limit goes to decode alone,
        // so Qt still reads the file.
        QTest::newRow("over the limit") << whole << qint64(kWidth * kHeight * 4 - 1) << true;
        // Qt's reader puts three samples a pixel in a four-sample image,
        // leaving part of each row as it found the memory.
        QTest::newRow("RGB 16-bit, transparency")
            << file({2, 16, false, 0, sixteenBit(97) + sixteenBit(194) + sixteenBit(35)})
            << qint64(1 << 20) << true;
    }

    void leavesToQtWhatItCannotRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, limit);
        QFETCH(bool, qtReads);
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QVERIFY(!ImageFile::PngDecode::decode(device, limit).has_value());

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("case.png"));
        QVERIFY(ImageFixtures::writeAll(path, bytes));
        QImageReader reader(path, "png");
        const QImage qt = reader.read();
        QCOMPARE(!qt.isNull(), qtReads);
        const auto loaded = ImageFile::load(path);
        QCOMPARE(loaded.has_value(), qtReads);
        if (loaded) {
            // Pixels are not compared, because Qt leaves part of the 16-bit RGB rows undefined and
            // two reads may differ.
            QCOMPARE(loaded->image.format(), qt.format());
            QCOMPARE(loaded->image.size(), qt.size());
        } else {
            QCOMPARE(loaded.error().kind(), Failure::Kind::Damaged);
        }
    }
};

TRIMLET_TEST(PngDecodeTest)
#include "PngDecodeTest.moc"
