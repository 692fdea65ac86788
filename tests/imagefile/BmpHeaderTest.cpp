// SPDX-License-Identifier: GPL-3.0-or-later
#include "bmp/BmpHeader.h"

#include "TestRunner.h"

#include <QBuffer>
#include <QtEndian>
#include <QTest>

using namespace ImageFile::BmpHeader;

namespace {

// Builds BMP files in memory from a short description and checks where parse puts their pixels and
// whether isShort and rleReachesItsEnd notice missing data. A Layout goes through bmpOf, which
// writes its fields at their fixed offsets and appends the pixel bytes, and isShortBytes wraps the
// result in a buffer. The defaults describe an uncompressed image of 10 by 4 pixels at 24 bits, so
// a row names only what differs. Designated initialisers must follow the order of the members, so
// reordering them breaks the rows.
struct Layout
{
    std::uint32_t infoSize = 40;
    qint32 width = 10;
    // Negative when the top row is stored first.
    qint32 height = 4;
    int bits = 24;
    std::uint32_t compression = kRgb;
    // 0 means a full palette at 8 bits or fewer: 256 entries for 8 bits, 16 for 4.
    std::uint32_t colours = 0;
    std::uint32_t offset = 0; // 0: right after the headers and palette
    // An embedded profile's place, counted from the information header (a
    // version 5 one), and its size; 0 for none.
    std::uint32_t profileAt = 0;
    std::uint32_t profileSize = 0;
};

// Writes the low size bytes of value, lowest first, over bytes that must already be there. A
// height of -4 arrives as 0xfffffffc and is stored as fc ff ff ff.
void put(QByteArray& bytes, qsizetype at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// The headers (with masks and palette) of layout, zero-filled, then pixels.
QByteArray bmpOf(const Layout& layout, const QByteArray& pixels)
{
    const bool core = layout.infoSize == kCoreInfoSize;
    // Only the 40-byte header is followed by its three masks of four bytes; the longer ones hold
    // them inside.
    const qsizetype masks = layout.compression == kBitFields && layout.infoSize == 40 ? 12 : 0;
    // A core header has three bytes to a palette entry, the others four: 4 bits give 48 bytes
    // there, and two colours at 8 bits give 8 elsewhere.
    const qsizetype palette =
        layout.bits <= 8 ? (layout.colours ? layout.colours : 1 << layout.bits) * (core ? 3 : 4)
                         : 0;
    QByteArray bytes(14 + layout.infoSize + masks + palette, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    // An offset of 0 is written as it is, which leaves parse to work out the place from the sizes.
    put(bytes, 10, layout.offset, 4);
    put(bytes, 14, layout.infoSize, 4);
    if (core) {
        // A core header has 16-bit sizes and no fields for compression or colours used, so those
        // members do not reach the file.
        put(bytes, 18, std::uint32_t(layout.width), 2);
        put(bytes, 20, std::uint32_t(layout.height), 2);
        put(bytes, 22, 1, 2);
        put(bytes, 24, std::uint32_t(layout.bits), 2);
    } else {
        put(bytes, 18, std::uint32_t(layout.width), 4);
        put(bytes, 22, std::uint32_t(layout.height), 4);
        put(bytes, 26, 1, 2);
        put(bytes, 28, std::uint32_t(layout.bits), 2);
        put(bytes, 30, layout.compression, 4);
        put(bytes, 46, layout.colours, 4);
    }
    // Offset 54 comes right after a 40-byte header and is also where the longer ones keep their
    // first mask. The other two masks stay zero.
    if (layout.compression == kBitFields)
        put(bytes, 54, 0xf800, 4);
    // These fields end 120 bytes into the information header, so a profile needs an infoSize of
    // 124.
    if (layout.profileSize) {
        put(bytes, 14 + 56, 0x4d424544, 4); // 'MBED'
        put(bytes, 14 + 112, layout.profileAt, 4);
        put(bytes, 14 + 116, layout.profileSize, 4);
    }
    return bytes + pixels;
}

// Takes a copy because QBuffer wants an array it may change; the copy outlives the buffer.
bool isShortBytes(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return isShort(buffer);
}

} // namespace

// Lets Layout be a test data column. The macro has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Layout)

class BmpHeaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The pixels start at the file's offset, but never inside the headers,
    // the masks or the palette, where readers do not look for them.
    void pixelsStartAfterTheHeaders_data()
    {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<qint64>("pixelsAt");
        QTest::newRow("24 bits, no offset") << Layout{} << qint64(54);
        QTest::newRow("24 bits, an offset beyond") << Layout{.offset = 100} << qint64(100);
        QTest::newRow("8 bits, the whole palette") << Layout{.bits = 8} << qint64(54 + 256 * 4);
        QTest::newRow("8 bits, the colours used")
            << Layout{.bits = 8, .colours = 2} << qint64(54 + 2 * 4);
        // Twelve bytes of masks move the pixels from 54 to 66; 16 bits a pixel need no palette.
        QTest::newRow("bit fields, masks after the header")
            << Layout{.bits = 16, .compression = kBitFields} << qint64(54 + 12);
        QTest::newRow("version 4, masks inside it")
            << Layout{.infoSize = 108, .bits = 32, .compression = kBitFields} << qint64(14 + 108);
        // 14 bytes of file header, 12 of core header and 16 entries of three bytes put the pixels
        // at 74.
        QTest::newRow("core, three bytes a colour")
            << Layout{.infoSize = kCoreInfoSize, .bits = 4} << qint64(26 + 16 * 3);
    }

    void pixelsStartAfterTheHeaders()
    {
        QFETCH(Layout, layout);
        QFETCH(qint64, pixelsAt);
        // No pixels are passed, so parse has to manage with the headers alone, even when the
        // offset points past the data.
        const auto header = parse(bmpOf(layout, {}));
        QVERIFY(header);
        QCOMPARE(header->pixelsAt, pixelsAt);
    }

    void headersNotReadHereAreNone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a BMP") << QByteArray(64, 'x');
        QByteArray unknown = bmpOf(Layout{}, {});
        // Only the size field is changed, so nothing else in the header can be the cause of the
        // refusal.
        put(unknown, 14, 64, 4);
        QTest::newRow("an information header of another size") << unknown;
        QTest::newRow("cut in the header") << bmpOf(Layout{}, {}).first(30);
    }

    void headersNotReadHereAreNone()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!parse(bytes));
        // A header that cannot be read gives no ground to call the file short, not even when the
        // cut is in the header itself.
        QVERIFY(!isShortBytes(bytes));
    }

    // A version 5 header's profile lies after the pixels; one the file does
    // not hold all of is damage, as rows it lacks are.
    void profileOutsideTheFileIsSeen_data()
    {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<qsizetype>("fileBytes");
        QTest::addColumn<bool>("isShort");
        // Counted from the information header: its 124 bytes and four rows of 32 make 252. With
        // the file header and a 16-byte profile the whole file has 282 bytes.
        const std::uint32_t afterPixels = 124 + 4 * 32;
        const qsizetype whole = 14 + afterPixels + 16;
        const Layout v5{.infoSize = 124, .profileAt = afterPixels, .profileSize = 16};
        QTest::newRow("whole") << v5 << whole << false;
        QTest::newRow("its last byte lost") << v5 << whole - 1 << true;
        Layout beyond = v5;
        beyond.profileAt = 100000;
        QTest::newRow("beyond the end") << beyond << whole << true;
        Layout huge = v5;
        // In 32 bits, 252 plus this size would wrap round to 251 and seem to fit, so the sum needs
        // a wider type.
        huge.profileSize = 0xffffffff;
        QTest::newRow("a size no file holds") << huge << whole << true;
        Layout within = v5;
        // The profile overlaps the pixels, but every byte of it is there, so the file is not
        // short. Its 266 bytes end with the last row.
        within.profileAt = 124;
        QTest::newRow("inside the pixels") << within << whole - 16 << false;
    }

    void profileOutsideTheFileIsSeen()
    {
        QFETCH(Layout, layout);
        QFETCH(qsizetype, fileBytes);
        QFETCH(bool, isShort);
        const QByteArray headers = bmpOf(layout, {});
        const QByteArray bytes = headers + QByteArray(fileBytes - headers.size(), '\x7f');
        QCOMPARE(isShortBytes(bytes), isShort);
    }

    // Rows are padded to four bytes: 10 pixels of 24 bits take 32, of 1 bit 4.
    void shortRowsAreSeen_data()
    {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<qsizetype>("pixelBytes");
        QTest::addColumn<bool>("isShort");
        QTest::newRow("24 bits, whole") << Layout{} << qsizetype(4 * 32) << false;
        QTest::newRow("24 bits, a byte short") << Layout{} << qsizetype(4 * 32 - 1) << true;
        // The rows are counted by the height without its sign, so four are expected here as well.
        QTest::newRow("24 bits, top row first, whole")
            << Layout{.height = -4} << qsizetype(4 * 32) << false;
        QTest::newRow("24 bits, top row first, a byte short")
            << Layout{.height = -4} << qsizetype(4 * 32 - 1) << true;
        QTest::newRow("1 bit, whole") << Layout{.bits = 1} << qsizetype(4 * 4) << false;
        QTest::newRow("1 bit, a byte short") << Layout{.bits = 1} << qsizetype(4 * 4 - 1) << true;
        // Ten pixels of 16 bits fill 20 bytes, already a multiple of four, so the rows have no
        // padding.
        QTest::newRow("bit fields, a byte short")
            << Layout{.bits = 16, .compression = kBitFields} << qsizetype(4 * 20 - 1) << true;
        QTest::newRow("pixels beyond the end")
            << Layout{.offset = 100000} << qsizetype(4 * 32) << true;
        // The pixels would take just under 2 to the 64th bytes, more than a signed 64-bit number
        // holds; the product must not wrap to something that seems to fit.
        QTest::newRow("a height no file holds")
            << Layout{.width = 0x7fffffff, .height = 0x7fffffff, .bits = 32} << qsizetype(0)
            << true;
    }

    void shortRowsAreSeen()
    {
        QFETCH(Layout, layout);
        QFETCH(qsizetype, pixelBytes);
        QFETCH(bool, isShort);
        QCOMPARE(isShortBytes(bmpOf(layout, QByteArray(pixelBytes, '\x7f'))), isShort);
    }

    // Only the end-of-bitmap code ends coded pixels; a run that copies
    // bytes as they are may hold what looks like one.
    void codedPixelsReachTheirEnd_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("fourBits");
        QTest::addColumn<bool>("reachesItsEnd");
        // A run of five, an end of line, a run of three, then the end code 00 01. The lengths are
        // given because the literals contain zero bytes, where QByteArray would otherwise stop.
        QTest::newRow("runs, ends of line, the end")
            << QByteArray("\x05\x01\x00\x00\x03\x02\x00\x01", 8) << false << true;
        QTest::newRow("no end") << QByteArray("\x05\x01\x00\x00", 4) << false << false;
        QTest::newRow("half an end") << QByteArray("\x05\x01\x00", 3) << false << false;
        // 00 02 takes the next two bytes as its distances, so the first 00 01 belongs to the jump
        // and only the second is the end.
        QTest::newRow("a jump, then the end")
            << QByteArray("\x00\x02\x00\x01\x00\x01", 6) << false << true;
        // The copied run owns the bytes 00 01 00 and a padding byte to reach an even length, which
        // leaves nothing after it.
        QTest::newRow("8 bits, an end inside a copied run, padded")
            << QByteArray("\x00\x03\x00\x01\x00\x00", 6) << false << false;
        QTest::newRow("8 bits, a copied run, padded, the end")
            << QByteArray("\x00\x03\x07\x07\x07\x00\x00\x01", 8) << false << true;
        // Five pixels at two to a byte take three bytes, and a fourth pads them. Counting a byte
        // for each pixel would run past the end code.
        QTest::newRow("4 bits, five pixels in three bytes, padded, the end")
            << QByteArray("\x00\x05\x11\x11\x10\x00\x00\x01", 8) << true << true;
        // Three pixels take two bytes, which need no padding, and those bytes are the 00 01.
        QTest::newRow("4 bits, an end inside a copied run")
            << QByteArray("\x00\x03\x00\x01", 4) << true << false;
        // The run asks for 255 bytes where two are left, so the walk must stop at the end of the
        // data.
        QTest::newRow("a copied run past the end")
            << QByteArray("\x00\xff\x00\x01", 4) << false << false;
    }

    void codedPixelsReachTheirEnd()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, fourBits);
        QFETCH(bool, reachesItsEnd);
        QCOMPARE(rleReachesItsEnd(data, fourBits), reachesItsEnd);
    }

    void codedFileIsJudgedByItsEnd()
    {
        const Layout layout{.bits = 8, .compression = kRle8, .colours = 2};
        // Codes only two of the four rows before the end code, which is still whole: coded files
        // are judged by their end, not by counting rows.
        const QByteArray pixels("\x0a\x01\x00\x00\x0a\x00\x00\x01", 8);
        QVERIFY(!isShortBytes(bmpOf(layout, pixels)));
        // Leaves a lone 00, half of the end code.
        QVERIFY(isShortBytes(bmpOf(layout, pixels.chopped(1))));
        QVERIFY(isShortBytes(bmpOf(layout, {})));
    }

    void deviceIsLeftWhereItStood()
    {
        QByteArray bytes =
            bmpOf(Layout{.bits = 8, .compression = kRle8, .colours = 2}, QByteArray("\x00\x01", 2));
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // A position other than 0 tells a device put back in its place from one merely rewound to
        // the start.
        QVERIFY(buffer.seek(3));
        QVERIFY(!isShort(buffer));
        QCOMPARE(buffer.pos(), 3);
    }
};

TRIMLET_TEST(BmpHeaderTest)
#include "BmpHeaderTest.moc"
