// SPDX-License-Identifier: GPL-3.0-or-later
#include "DamageFixtures.h"
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>
#include <tiffio.h>

namespace {

// Builds three-page TIFFs as byte arrays, harms some of them at a chosen spot, and expects
// ImageFile::load to read the whole ones and to refuse the others as Damaged. pages_data makes one
// row for each case, and pages writes a row's bytes to a temporary file and loads it. The damage
// helpers ask placesOf, and so libtiff, where a page's data and directory lie, then patch those
// offsets in a copy of the bytes, so one fixture can serve several rows. The patches keep the
// file's length.
struct TiffCloser
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// Where the file's page (from 0) keeps its middle strip or tile, and the
// offset of its directory.
struct PagePlaces
{
    // The zeros stand for a failed lookup: dataOverwritten then has an empty range and changes
    // nothing.
    quint64 stripOffset = 0;
    quint64 stripBytes = 0;
    quint64 directory = 0;
};

// Goes through a temporary file because TIFFOpen takes a path. The file holds exactly these bytes,
// so the file offsets libtiff reports are also indexes into the array.
PagePlaces placesOf(const QByteArray& bytes, int page)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("places.tif");
    if (!ImageFixtures::writeAll(path, bytes))
        return {};
    // Declared after dir, so the handle closes before the directory is removed.
    const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(path), "r"));
    // Must come before the queries below, which all answer for the current directory.
    if (!tiff || !TIFFSetDirectory(tiff.get(), tdir_t(page)))
        return {};
    const bool tiled = TIFFIsTiled(tiff.get());
    // Rounds down: of 5 strips the middle is index 2, and a single strip gives index 0.
    const uint32_t middle =
        (tiled ? TIFFNumberOfTiles(tiff.get()) : TIFFNumberOfStrips(tiff.get())) / 2;
    return {TIFFGetStrileOffset(tiff.get(), middle), TIFFGetStrileByteCount(tiff.get(), middle),
            TIFFCurrentDirOffset(tiff.get())};
}

// The middle half of page's middle strip or tile overwritten, as a bad
// sector or a broken copy leaves it.
QByteArray dataOverwritten(QByteArray bytes, int page)
{
    const PagePlaces places = placesOf(bytes, page);
    // With 1000 coded bytes, 250 to 749 change and both ends stay. The values run from 0xc0 to
    // 0xff; byte 250 becomes 0xff - 34 = 0xdd. Directories are untouched, so only decoding can
    // show the damage.
    for (quint64 i = places.stripBytes / 4; i < places.stripBytes * 3 / 4; ++i)
        bytes[qsizetype(places.stripOffset + i)] = char(0xff - (i * 37) % 64);
    return bytes;
}

// The little-endian directory at offset: its entry count, then 12 bytes an
// entry, then the next directory's offset.
qsizetype nextDirectoryField(const QByteArray& bytes, quint64 directory)
{
    const auto entries = qFromLittleEndian<quint16>(bytes.constData() + directory);
    // A directory at 1000 with 12 entries has this field at 1000 + 2 + 144 = 1146.
    return qsizetype(directory + 2 + 12 * quint64(entries));
}

// Gives the position of the page's array of strip offsets, not of a strip, or -1 when the
// directory has no such tag.
qsizetype stripOffsetsField(const QByteArray& bytes, quint64 directory)
{
    const auto entries = qFromLittleEndian<quint16>(bytes.constData() + directory);
    for (quint16 i = 0; i < entries; ++i) {
        const qsizetype entry = qsizetype(directory + 2 + 12 * quint64(i));
        // An entry is tag (2 bytes), type (2), count (4) and value (4, at byte 8). The value is
        // the array's position only when the array is longer than 4 bytes, so the page needs
        // several strips.
        if (qFromLittleEndian<quint16>(bytes.constData() + entry) == TIFFTAG_STRIPOFFSETS)
            return qsizetype(qFromLittleEndian<quint32>(bytes.constData() + entry + 8));
    }
    return -1;
}

// The last page's directory pointing at a next one past the end.
QByteArray chainPastTheEnd(QByteArray bytes)
{
    // Index 2 is the third and last page, whose field would otherwise hold 0, the end of the
    // chain.
    const qsizetype field = nextDirectoryField(bytes, placesOf(bytes, 2).directory);
    qToLittleEndian<quint32>(quint32(bytes.size() + 4096), bytes.data() + field);
    return bytes;
}

// Page 2's middle strip said to lie past the end of the file.
QByteArray stripPastTheEnd(QByteArray bytes)
{
    const PagePlaces places = placesOf(bytes, 1);
    const qsizetype offsets = stripOffsetsField(bytes, places.directory);
    // Rounds up, for strips of 16 rows: a height of 100 would make 7 strips, and the middle one,
    // index 3, has its 4-byte offset 12 bytes into the array.
    const auto strips = qsizetype((DamageFixtures::kSize.height() + 15) / 16);
    qToLittleEndian<quint32>(quint32(bytes.size() + 4096),
                             bytes.data() + offsets + 4 * (strips / 2));
    return bytes;
}

// Three pages in a layout of their own, each the framed picture: tiled
// (64 × 64), in planes (one a sample), or JPEG-coded YCbCr strips.
enum class Layout { Tiles, Planes, Jpeg };

// Expects image as RGB888, since it copies three bytes a pixel. Stops with false at the first
// failed write; closing tiff is left to the caller.
bool writeLayout(TIFF* tiff, Layout layout, const QImage& image)
{
    const int width = image.width();
    const int height = image.height();
    // TIFFWriteDirectory starts an empty directory, so each page sets its tags afresh.
    for (int page = 0; page < 3; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
        TIFFSetField(
            tiff, TIFFTAG_PLANARCONFIG,
            uint16_t(layout == Layout::Planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
        if (layout == Layout::Jpeg) {
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_JPEG));
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_YCBCR));
            // Lets libtiff take RGB rows and convert them to YCbCr itself. The tag belongs to the
            // JPEG codec, so it can be set only after the compression.
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        } else {
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        }
        if (layout == Layout::Tiles) {
            constexpr int kTile = 64;
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(kTile));
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(kTile));
            QByteArray tile(kTile * kTile * 3, '\0');
            for (int top = 0; top < height; top += kTile) {
                for (int left = 0; left < width; left += kTile) {
                    // Edge tiles are filled only in part; without this their padding would hold
                    // the tile before.
                    tile.fill('\0');
                    // Clipped to the picture: at a width of 100, the tile at left 64 gets 36
                    // pixels, 108 bytes, a row.
                    for (int y = top; y < std::min(height, top + kTile); ++y)
                        std::memcpy(tile.data() + (y - top) * kTile * 3,
                                    image.constScanLine(y) + left * 3,
                                    size_t(std::min(kTile, width - left) * 3));
                    if (TIFFWriteTile(tiff, tile.data(), uint32_t(left), uint32_t(top), 0, 0) < 0)
                        return false;
                }
            }
        } else {
            // JPEG strips with chroma halved both ways need a multiple of 16 rows.
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
            QByteArray plane(width, '\0');
            const int planes = layout == Layout::Planes ? 3 : 1;
            // Separate planes are written one after another, each from its top row down, as LZW
            // strips are coded in order.
            for (int sample = 0; sample < planes; ++sample) {
                for (int y = 0; y < height; ++y) {
                    const uchar* row = image.constScanLine(y);
                    if (planes == 3) {
                        // Gathers one sample of each pixel: sample 2 of pixel 5 is byte 17 of the
                        // row.
                        for (int x = 0; x < width; ++x)
                            plane[x] = char(row[x * 3 + sample]);
                        row = reinterpret_cast<const uchar*>(plane.constData());
                    }
                    if (TIFFWriteScanline(tiff, const_cast<uchar*>(row), uint32_t(y),
                                          uint16_t(sample)) < 0)
                        return false;
                }
            }
        }
        if (!TIFFWriteDirectory(tiff))
            return false;
    }
    return true;
}

// Empty when the file can't be written, which pages() catches before it loads anything.
QByteArray pagesIn(Layout layout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("layout.tif");
    const QImage image =
        ImageFixtures::framed(DamageFixtures::kSize, DamageFixtures::kArt, Qt::white)
            .convertToFormat(QImage::Format_RGB888);
    {
        // The inner scope closes the file, so all of it is on disk before it is read back.
        const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(path), "w"));
        if (!tiff || !writeLayout(tiff.get(), layout, image))
            return {};
    }
    return ImageFixtures::readAll(path);
}

} // namespace

// A TIFF is read only when every page is whole: each directory readable,
// each strip in the file, and each page's coded data decodes.
class TiffDamageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pages_data()
    {
        using DamageFixtures::tiffPages;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("damaged");
        const QByteArray plain = tiffPages(COMPRESSION_NONE);
        const QByteArray lzw = tiffPages(COMPRESSION_LZW);
        const QByteArray deflate = tiffPages(COMPRESSION_ADOBE_DEFLATE);
        QTest::newRow("uncompressed, whole") << plain << false;
        QTest::newRow("LZW, whole") << lzw << false;
        QTest::newRow("deflate, whole") << deflate << false;
        // Overwriting is tried on coded pages: changed bytes in an uncompressed strip would still
        // read as pixels.
        QTest::newRow("LZW, page 1 overwritten") << dataOverwritten(lzw, 0) << true;
        QTest::newRow("LZW, page 2 overwritten") << dataOverwritten(lzw, 1) << true;
        QTest::newRow("deflate, page 3 overwritten") << dataOverwritten(deflate, 2) << true;
        // Uncompressed pages have no code to break, so these two rows rest on the offsets alone.
        QTest::newRow("next directory past the end") << chainPastTheEnd(plain) << true;
        QTest::newRow("page 2's strip past the end") << stripPastTheEnd(plain) << true;
        // Every layout whole reads; a tile is checked like a strip.
        const QByteArray tiles = pagesIn(Layout::Tiles);
        QTest::newRow("tiled, whole") << tiles << false;
        QTest::newRow("in planes, whole") << pagesIn(Layout::Planes) << false;
        QTest::newRow("JPEG in YCbCr, whole") << pagesIn(Layout::Jpeg) << false;
        QTest::newRow("tiled, page 2 overwritten") << dataOverwritten(tiles, 1) << true;
    }

    void pages()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, damaged);
        QVERIFY(!bytes.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath("pages.tif");
        QVERIFY(ImageFixtures::writeAll(path, bytes));
        const auto loaded = ImageFile::load(path);
        if (!damaged) {
            // The error is asked for only when there is one.
            QVERIFY2(loaded, qPrintable(loaded ? QString() : loaded.error().reason()));
            QCOMPARE(loaded->source.pageCount, 3);
            return;
        }
        // Has to precede the lines below, since error() has meaning only after a failed load.
        QVERIFY2(!loaded, "a damaged TIFF was read as whole");
        QCOMPARE(loaded.error().kind(), Failure::Kind::Damaged);
        QCOMPARE(loaded.error().reason(), QStringLiteral("damaged or incomplete image"));
    }
};

TRIMLET_TEST(TiffDamageTest)
#include "TiffDamageTest.moc"
