// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CropEngine.h"
#include "imagefile/FileType.h"
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "TestRunner.h"
#include "TiffFixtures.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>
#include <tiffio.h>
#include <vector>

// A file of several pages or images keeps them all when it is saved over,
// or is not written and the save says why.

namespace {

// The writers below rely on this close: TIFFClose flushes what is still pending, so a fixture is
// complete on disk only once its TiffPtr has gone out of scope at the return. unique_ptr skips the
// deleter for null, so a failed open needs no care here.
struct TiffCloser
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// The file stores these as rationals and libtiff hands them back as floats, which the colorimetry
// check compares exactly.
constexpr std::array<float, 2> kWhitePoint{0.3127f, 0.329f};
constexpr std::array<float, 6> kPrimaries{0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f};
// TIFF leaves tags from 65000 up to private use, so libtiff has no definition of these two until
// registerPrivateTags gives it one.
constexpr uint32_t kPrivateText = 65000;
constexpr uint32_t kPrivateNumbers = 65001;

// Private tags on the third page, which a reader knows nothing of.
void registerPrivateTags(TIFF* tiff)
{
    // The counts decide how TIFFSetField must be called. -1 with no count passed takes a
    // terminated string alone; -3 with the count flag set takes a 32-bit count and then a pointer.
    // A call that doesn't match its row here reads the wrong variadic arguments.
    static const TIFFFieldInfo fields[] = {
        {kPrivateText, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("Private text")},
        {kPrivateNumbers, -3, -3, TIFF_LONG, FIELD_CUSTOM, 1, 1,
         const_cast<char*>("Private numbers")},
    };
    TIFFMergeFieldInfo(tiff, fields, 2);
}

// Sets the tags each page shares. It is called on a fresh directory before any samples are
// written, since libtiff fixes the layout at the first write, and before tags that belong to a
// codec, which are known only once the compression is set.
void setCommon(TIFF* tiff, uint32_t width, uint32_t height, uint16_t bits, uint16_t samples,
               uint16_t photometric, uint16_t compression, int page)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, page == 0 ? 0 : FILETYPE_PAGE);
    // Takes two values: the page's index, counted from 0, and a total.
    TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, 3);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // The resolutions across and down differ, so a copy that swapped them would show when the
    // entries are compared.
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 150.0);
}

// An Exif directory, written on its own; its offset, 0 on failure.
uint64_t writeExif(TIFF* tiff)
{
    // Zero can stand for failure because the TIFF header lies at offset 0, where no directory can
    // be. The two calls below report in opposite ways: TIFFCreateEXIFDirectory gives 0 on success,
    // TIFFWriteCustomDirectory gives 0 on failure.
    uint64_t offset = 0;
    if (TIFFCreateEXIFDirectory(tiff) != 0)
        return 0;
    TIFFSetField(tiff, EXIFTAG_DATETIMEORIGINAL, "2021:06:05 14:03:09");
    TIFFSetField(tiff, EXIFTAG_EXPOSURETIME, 0.125);
    if (!TIFFWriteCustomDirectory(tiff, &offset))
        return 0;
    // The handle still holds an Exif directory, with the Exif table of tags. Dropping it and
    // starting an ordinary one lets the caller set the page's image tags next.
    TIFFFreeDirectory(tiff);
    TIFFCreateDirectory(tiff);
    return offset;
}

// Three pages of different sizes and layouts: 8-bit RGB in strips with
// colorimetry tags, 1-bit CCITT Group 4 of an odd width, and 16-bit grey in
// Deflate-coded tiles with private tags.
bool writeThreePages(const QString& path, bool bigEndian = false)
{
    // In libtiff's modes the second letter is the byte order, not text or binary: "b" writes
    // big-endian and "l" little-endian, whatever the machine's own order.
    TiffPtr tiff(TIFFOpen(QFile::encodeName(path).constData(), bigEndian ? "wb" : "wl"));
    if (!tiff)
        return false;
    TIFF* t = tiff.get();

    setCommon(t, 40, 30, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, 0);
    // 30 rows in strips of 8 make four strips, the last of only 6 rows.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 8);
    TIFFSetField(t, TIFFTAG_WHITEPOINT, kWhitePoint.data());
    TIFFSetField(t, TIFFTAG_PRIMARYCHROMATICITIES, kPrimaries.data());
    TIFFSetField(t, TIFFTAG_ARTIST, "Fixture");
    std::vector<uint8_t> rgb(40 * 3);
    for (uint32_t y = 0; y < 30; ++y) {
        for (uint32_t x = 0; x < 40; ++x) {
            // The white margin is 3 pixels wide at the sides and 2 high at top and bottom. What is
            // left runs from (3, 2) to (36, 27), which is the 34 by 26 rectangle the copying test
            // crops to.
            const bool margin = x < 3 || y < 2 || x >= 37 || y >= 28;
            rgb[x * 3] = margin ? 255 : uint8_t(x * 6);
            rgb[x * 3 + 1] = margin ? 255 : uint8_t(y * 8);
            rgb[x * 3 + 2] = margin ? 255 : 90;
        }
        if (TIFFWriteScanline(t, rgb.data(), y, 0) != 1)
            return false;
    }
    // Ends the page and leaves an empty directory for the next, so no tag set above carries over.
    if (!TIFFWriteDirectory(t))
        return false;

    // Its own Exif directory, written first so the page can point to it.
    const uint64_t exifOffset = writeExif(t);
    if (!exifOffset)
        return false;
    setCommon(t, 37, 21, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 1);
    TIFFSetField(t, TIFFTAG_EXIFIFD, exifOffset);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 21);
    TIFFSetField(t, TIFFTAG_PAGENAME, "second");
    // 37 pixels of one bit take 5 bytes, with 3 bits to spare.
    std::vector<uint8_t> bits(5);
    for (uint32_t y = 0; y < 21; ++y) {
        for (uint32_t i = 0; i < bits.size(); ++i)
            bits[i] = uint8_t((y * 37 + i * 11) & 0xff);
        // The last byte holds pixels 32 to 36 in its upper five bits; the mask clears the three
        // bits past the row's end.
        bits[4] &= 0xf8;
        if (TIFFWriteScanline(t, bits.data(), y, 0) != 1)
            return false;
    }
    if (!TIFFWriteDirectory(t))
        return false;

    // Must come after the second page is written: starting a new directory resets the handle's
    // table of tags, and the private ones would be unknown again when they are set below.
    registerPrivateTags(t);
    setCommon(t, 33, 20, 16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE, 2);
    // The predictor tag belongs to the Deflate codec, so it can be set only after setCommon has
    // chosen the compression.
    TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // TIFF asks for tile sides that are multiples of 16. At 33 by 20 the page needs three columns
    // and two rows of tiles, and those at the right and bottom hang over its edge.
    TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
    TIFFSetField(t, kPrivateText, "kept as it is");
    // Two of the values don't fit 16 bits. Three LONGs take 12 bytes, too many for the entry
    // itself, so entriesOf has to follow an offset to reach them.
    const std::array<uint32_t, 3> numbers{7, 70000, 700000};
    TIFFSetField(t, kPrivateNumbers, uint32_t(numbers.size()), numbers.data());
    std::vector<uint16_t> tile(16 * 16);
    for (uint32_t ty = 0; ty < 20; ty += 16) {
        for (uint32_t tx = 0; tx < 33; tx += 16) {
            for (uint32_t i = 0; i < tile.size(); ++i)
                tile[i] = uint16_t((tx + ty) * 1000 + i * 251);
            if (TIFFWriteTile(t, tile.data(), tx, ty, 0, 0) < 0)
                return false;
        }
    }
    return TIFFWriteDirectory(t);
}

// Two 8-bit grey pages, the second with a reduced-size image of its own in
// a SubIFD, as scanners and raw formats write previews.
bool writePageWithSubImage(const QString& path)
{
    TiffPtr tiff(TIFFOpen(QFile::encodeName(path).constData(), "w"));
    if (!tiff)
        return false;
    TIFF* t = tiff.get();
    // Writes the tags and samples but leaves the directory open, so the caller can still add tags
    // such as the SubIFD before TIFFWriteDirectory ends it.
    const auto writeGrey = [t](uint32_t width, uint32_t height, int page) {
        setCommon(t, width, height, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, page);
        std::vector<uint8_t> row(width);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x)
                row[x] = x < 2 || y < 2 ? 255 : uint8_t(x * 7 + y);
            if (TIFFWriteScanline(t, row.data(), y, 0) != 1)
                return false;
        }
        return true;
    };
    if (!writeGrey(20, 16, 0) || !TIFFWriteDirectory(t))
        return false;
    // Setting one SubIFD makes libtiff link the next directory written to this page instead of to
    // the chain of pages, and put its real offset in place of this zero. That is why the file
    // counts two pages, though three directories are written.
    const uint64_t placeholder = 0;
    if (!writeGrey(20, 16, 1) || !TIFFSetField(t, TIFFTAG_SUBIFD, uint16_t(1), &placeholder) ||
        !TIFFWriteDirectory(t))
        return false;
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
    return writeGrey(10, 8, 1) && TIFFWriteDirectory(t);
}

// One directory's entries as the file holds them: tag to type, count and
// value bytes, for a classic TIFF.
struct Entry
{
    // The TIFF type code; the count below is of values of that type, not of bytes. The value bytes
    // stay in the file's own order, so entries compare meaningfully only between files of the same
    // byte order.
    uint16_t type = 0;
    uint32_t count = 0;
    QByteArray value;
    bool operator==(const Entry&) const = default;
};

// The entries of a page, and those of its Exif directory under their tag
// plus kInExif; the pointer to that directory is left out, like the strip
// and tile offsets, since where things are may change.
constexpr uint32_t kInExif = 0x10000;

// Walks the directories by hand, so the entries are seen as stored and not as libtiff reads them.
// Pages count from 0; a bad header or a page past the end gives an empty map. Offsets are followed
// as they stand, so the file must be a well-formed classic TIFF.
std::map<uint32_t, Entry> entriesOf(const QByteArray& file, int page)
{
    const bool big = file.startsWith("MM");
    const auto u16 = [&](qint64 at) {
        const char* from = file.constData() + at;
        return big ? qFromBigEndian<quint16>(from) : qFromLittleEndian<quint16>(from);
    };
    const auto u32 = [&](qint64 at) {
        const char* from = file.constData() + at;
        return big ? qFromBigEndian<quint32>(from) : qFromLittleEndian<quint32>(from);
    };
    // Bytes per value, indexed by the type code: 3, SHORT, takes 2 and 5, RATIONAL, takes 8. The
    // lookup with at() throws on a code past 18.
    static constexpr std::array<int, 19> kTypeBytes{0, 1, 1, 2, 4, 8, 1, 1, 2, 4,
                                                    8, 4, 8, 4, 0, 0, 8, 8, 8};
    std::map<uint32_t, Entry> entries;
    if (file.size() < 8 || !(big || file.startsWith("II")))
        return entries;
    qint64 exifIfd = 0;
    // A directory is a 16-bit count followed by entries of 12 bytes: tag, type, count, then the
    // value or its offset. In a directory at 8, the third entry is at 8 + 2 + 2 * 12 = 34.
    const auto read = [&](qint64 ifd, uint32_t keyBase) {
        for (int i = 0; i < u16(ifd); ++i) {
            const qint64 at = ifd + 2 + qint64(i) * 12;
            const uint16_t tag = u16(at);
            if (tag == TIFFTAG_STRIPOFFSETS || tag == TIFFTAG_TILEOFFSETS)
                continue;
            if (tag == TIFFTAG_EXIFIFD) {
                // Only noted here and read after the page's own entries, under keys that no 16-bit
                // tag can reach.
                exifIfd = u32(at + 8);
                continue;
            }
            Entry entry{u16(at + 2), u32(at + 4), {}};
            const qint64 bytes = qint64(entry.count) * kTypeBytes.at(entry.type);
            // A value of at most 4 bytes sits in the entry itself; a longer one is replaced there
            // by its offset. One SHORT is read in place, a RATIONAL of 8 bytes from elsewhere in
            // the file.
            entry.value = bytes <= 4 ? file.mid(at + 8, bytes) : file.mid(u32(at + 8), bytes);
            entries[keyBase + tag] = entry;
        }
    };
    qint64 ifd = u32(4);
    // The offset of the next directory follows the last entry, and 0 ends the chain. For a
    // directory at 8 with 10 entries it is at 8 + 2 + 120 = 130.
    for (int i = 0; i < page && ifd; ++i)
        ifd = u32(ifd + 2 + qint64(u16(ifd)) * 12);
    if (!ifd)
        return entries;
    read(ifd, 0);
    if (exifIfd)
        read(exifIfd, kInExif);
    return entries;
}

// The compressed strips or tiles of a page, as they are stored.
std::vector<QByteArray> rawDataOf(const QString& path, int page)
{
    // The data is read without decoding, so a page that was decoded and compressed anew can differ
    // here even where its pixels are equal. Pages count from 0, and a file or page that can't be
    // opened gives an empty list.
    TiffPtr tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
    if (!tiff || !TIFFSetDirectory(tiff.get(), tdir_t(page)))
        return {};
    TIFF* t = tiff.get();
    const bool tiled = TIFFIsTiled(t);
    const uint32_t count = tiled ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
    std::vector<QByteArray> parts;
    for (uint32_t i = 0; i < count; ++i) {
        QByteArray part(qsizetype(TIFFGetStrileByteCount(t, i)), '\0');
        if (tiled)
            TIFFReadRawTile(t, i, part.data(), part.size());
        else
            TIFFReadRawStrip(t, i, part.data(), part.size());
        parts.push_back(part);
    }
    return parts;
}

// A one-bit image whose rows carry set bits past their last pixel, as a
// reused heap block may.
QImage monoWithPadding(uchar padding)
{
    // 13 pixels take one byte and five bits of the next. Qt aligns rows to 4 bytes, so the fill
    // below covers spare bytes as well as the three spare bits.
    QImage image(13, 6, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        std::memset(row, padding, size_t(image.bytesPerLine()));
        row[0] = uchar(0x5a ^ y);
        // The upper five bits are pixels and the same for any padding; only the lower three come
        // from it. In row 1 the byte is 0xb0 with padding 0x00 and 0xb7 with 0xff.
        row[1] = uchar((0xa0 ^ (y << 4)) | (padding & 0x07));
    }
    return image;
}

} // namespace

// Lets the struct be a column of test data. The macro has to stand outside the unnamed namespace,
// at global scope.
Q_DECLARE_METATYPE(TiffFixtures::CmykPage)

class PagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other tests, and a failure here keeps them from running.
    // The warning handler it clears is shared by the whole process.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The fixtures' private tags are news to the checks' own readers.
        TIFFSetWarningHandler(nullptr);
    }

    // In either byte order: the later pages' 16-bit samples are stored in
    // their file's.
    void laterTiffPagesAreCopiedUnchanged_data()
    {
        QTest::addColumn<bool>("bigEndian");
        QTest::newRow("little-endian") << false;
        QTest::newRow("big-endian") << true;
    }

    // Saves a crop over its own source, so everything to be compared later is read before the
    // save. The first page is then checked by its pixels, the later ones by their entries and
    // stored data.
    void laterTiffPagesAreCopiedUnchanged()
    {
        QFETCH(bool, bigEndian);
        const QString path = dir.filePath(QStringLiteral("pages-%1.tif").arg(bigEndian));
        QVERIFY(writeThreePages(path, bigEndian));
        const QByteArray before = ImageFixtures::readAll(path);
        // Holds pages 1 and 2 at indexes 0 and 1, hence the page - 1 below.
        const std::vector<std::vector<QByteArray>> dataBefore{rawDataOf(path, 1),
                                                              rawDataOf(path, 2)};
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->source.pageCount, 3);
        const auto cropped = CropEngine::crop(loaded->image, QRect(3, 2, 34, 26));
        QVERIFY(cropped);
        QVERIFY(ImageFile::save(*cropped, path, loaded->type, loaded->source));

        const QByteArray after = ImageFixtures::readAll(path);
        // The entries compared below are raw bytes, so they can match only if the save kept the
        // byte order.
        QCOMPARE(after.left(2), before.left(2));
        TiffPtr tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
        QVERIFY(tiff);
        QCOMPARE(int(TIFFNumberOfDirectories(tiff.get())), 3);
        // Carried over as Exif, as on any TIFF.
        char* artist = nullptr;
        QVERIFY(TIFFGetField(tiff.get(), TIFFTAG_ARTIST, &artist));
        QCOMPARE(artist, "Fixture");
        const auto back = ImageFile::load(path);
        QVERIFY(back);
        // Both sides are brought to one format, since the decoded page may have another than the
        // crop.
        QCOMPARE(back->image.convertToFormat(QImage::Format_RGB32),
                 cropped->convertToFormat(QImage::Format_RGB32));
        for (const int page : {1, 2}) {
            const auto expected = entriesOf(before, page);
            auto actual = entriesOf(after, page);
            QVERIFY(!expected.empty());
            // Makes sure the Exif directory was really found in the source; otherwise its entries
            // would be missing on both sides and the comparison would pass without them.
            if (page == 1)
                QVERIFY(expected.count(kInExif + EXIFTAG_DATETIMEORIGINAL));
            // Has to come before the loop, where the lookup adds an empty entry for a missing tag.
            // Such an entry has type 0 and count 0, so it fails against the expected one.
            QCOMPARE(actual.size(), expected.size());
            for (const auto& [tag, entry] : expected)
                QVERIFY2(actual[tag] == entry, qPrintable(QString::number(tag)));
            // The strips and tiles themselves, byte for byte.
            QVERIFY(!dataBefore[size_t(page - 1)].empty());
            QCOMPARE(rawDataOf(path, page), dataBefore[size_t(page - 1)]);
        }
    }

    // Qt holds no CMYK image: the first page's samples are cut from the
    // file itself, as they are, and stay CMYK with their ink and profile.
    void cmykFirstPageKeepsItsSamples_data()
    {
        using TiffFixtures::CmykPage;
        using TiffFixtures::kCmykArt;
        const QSize size = TiffFixtures::kCmykSize;
        QTest::addColumn<CmykPage>("page");
        QTest::addColumn<QRect>("kept");
        QTest::newRow("strips") << CmykPage{} << kCmykArt;
        QTest::newRow("tiles") << CmykPage{PLANARCONFIG_CONTIG, true} << kCmykArt;
        QTest::newRow("planes in strips, uncompressed")
            << CmykPage{PLANARCONFIG_SEPARATE, false, COMPRESSION_NONE} << kCmykArt;
        QTest::newRow("planes in tiles, Deflate")
            << CmykPage{PLANARCONFIG_SEPARATE, true, COMPRESSION_ADOBE_DEFLATE} << kCmykArt;
        // The kept rectangle is in upright coordinates. Here a stored pixel (x, y) is shown at
        // (height - 1 - y, x), so the stored bottom edge becomes the left one: with a stored
        // height of 20 and a bottom of 14, left is 5. Width and height change places.
        QTest::newRow("turned a quarter")
            << CmykPage{PLANARCONFIG_CONTIG, false, COMPRESSION_LZW, ORIENTATION_RIGHTTOP}
            << QRect(size.height() - 1 - kCmykArt.bottom(), kCmykArt.left(), kCmykArt.height(),
                     kCmykArt.width());
        // Turned the other way, (x, y) is shown at (y, width - 1 - x), so the stored right edge
        // becomes the top one.
        QTest::newRow("turned three quarters")
            << CmykPage{PLANARCONFIG_SEPARATE, true, COMPRESSION_LZW, ORIENTATION_LEFTBOT}
            << QRect(kCmykArt.top(), size.width() - 1 - kCmykArt.right(), kCmykArt.height(),
                     kCmykArt.width());
    }

    void cmykFirstPageKeepsItsSamples()
    {
        QFETCH(TiffFixtures::CmykPage, page);
        QFETCH(QRect, kept);
        // The row's name becomes part of the file name, so a new row's name must not hold a slash.
        const QString path =
            dir.filePath(QStringLiteral("cmyk-%1.tif").arg(QTest::currentDataTag()));
        QVERIFY(TiffFixtures::writeCmykPages(path, page));
        const std::vector<QByteArray> laterBefore = rawDataOf(path, 1);
        auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->source.pageCount, 2);
        const auto cropped = CropEngine::crop(loaded->image, kept);
        QVERIFY(cropped);
        // The cropped image has lost its place in the source, and the CMYK samples are to be cut
        // from the file. The rectangle tells the save which ones.
        loaded->source.cut = kept;
        QVERIFY(ImageFile::save(*cropped, path, loaded->type, loaded->source));

        // An empty string means no difference; otherwise the text says what differs.
        QCOMPARE(TiffFixtures::cmykCutDiffers(path, kept, page.orientation), QString());
        TiffPtr tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
        QVERIFY(tiff);
        QCOMPARE(int(TIFFNumberOfDirectories(tiff.get())), 2);
        uint16_t compression = 0;
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &compression);
        // Deflate is expected to stay Deflate, while the uncompressed row, like the LZW ones, is
        // expected to come back as LZW.
        QCOMPARE(compression, page.compression == COMPRESSION_ADOBE_DEFLATE
                                  ? uint16_t(COMPRESSION_ADOBE_DEFLATE)
                                  : uint16_t(COMPRESSION_LZW));
        tiff.reset();
        QCOMPARE(rawDataOf(path, 1), laterBefore);
        const auto back = ImageFile::load(path);
        QVERIFY(back);
        QCOMPARE(back->image.convertToFormat(QImage::Format_RGB32),
                 cropped->convertToFormat(QImage::Format_RGB32));
    }

    // The fixture's first page is LZW without a predictor tag, so the predictor found at the end
    // can only come from the save, while the white point and primaries must have been carried
    // over.
    void firstPageKeepsColorimetryAndIsPredicted()
    {
        const QString path = dir.filePath("colorimetry.tif");
        QVERIFY(writeThreePages(path));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QVERIFY(
            ImageFile::save(loaded->image.copy(2, 2, 30, 20), path, loaded->type, loaded->source));
        TiffPtr tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
        QVERIFY(tiff);
        // libtiff points these at its own storage, so they are valid only while the file is open
        // and on this directory.
        float* whitePoint = nullptr;
        float* primaries = nullptr;
        QVERIFY(TIFFGetField(tiff.get(), TIFFTAG_WHITEPOINT, &whitePoint));
        QVERIFY(TIFFGetField(tiff.get(), TIFFTAG_PRIMARYCHROMATICITIES, &primaries));
        QCOMPARE(std::vector<float>(whitePoint, whitePoint + 2),
                 std::vector<float>(kWhitePoint.begin(), kWhitePoint.end()));
        QCOMPARE(std::vector<float>(primaries, primaries + 6),
                 std::vector<float>(kPrimaries.begin(), kPrimaries.end()));
        uint16_t compression = 0;
        uint16_t predictor = 0;
        QVERIFY(TIFFGetField(tiff.get(), TIFFTAG_COMPRESSION, &compression));
        QVERIFY(TIFFGetField(tiff.get(), TIFFTAG_PREDICTOR, &predictor));
        QCOMPARE(compression, uint16_t(COMPRESSION_LZW));
        QCOMPARE(predictor, uint16_t(PREDICTOR_HORIZONTAL));
    }

    // Each layout Qt's reader decodes a TIFF into comes back as it went.
    void firstPageKeepsItsLayout_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("sampleFormat");
        QTest::newRow("1-bit") << int(QImage::Format_Mono) << 1 << 1 << SAMPLEFORMAT_UINT;
        QTest::newRow("16-bit grey")
            << int(QImage::Format_Grayscale16) << 16 << 1 << SAMPLEFORMAT_UINT;
        // The Qt format has a fourth, unused channel in memory; the file is to hold three samples.
        QTest::newRow("16-bit RGB") << int(QImage::Format_RGBX64) << 16 << 3 << SAMPLEFORMAT_UINT;
        QTest::newRow("16-bit RGBA")
            << int(QImage::Format_RGBA64_Premultiplied) << 16 << 4 << SAMPLEFORMAT_UINT;
        QTest::newRow("half float RGB")
            << int(QImage::Format_RGBX16FPx4) << 16 << 3 << SAMPLEFORMAT_IEEEFP;
        QTest::newRow("float RGBA")
            << int(QImage::Format_RGBA32FPx4) << 32 << 4 << SAMPLEFORMAT_IEEEFP;
        QTest::newRow("8-bit RGBA")
            << int(QImage::Format_ARGB32_Premultiplied) << 8 << 4 << SAMPLEFORMAT_UINT;
    }

    void firstPageKeepsItsLayout()
    {
        QFETCH(int, format);
        QFETCH(int, bits);
        QFETCH(int, samples);
        QFETCH(int, sampleFormat);
        // Built with 16 bits a channel, so the deeper layouts get values that 8 bits couldn't
        // hold. The largest red is 22 * 2801 = 61622, so nothing wraps, and the first four columns
        // are translucent.
        QImage image(23, 9, QImage::Format_RGBA64);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixelColor(x, y,
                                    QColor::fromRgba64(quint16(x * 2801), quint16(y * 7001),
                                                       quint16((x * y) & 1 ? 65535 : 0),
                                                       quint16(x < 4 ? 30000 : 65535)));
        }
        // The converted image is what the result is compared with, so whatever a format loses,
        // such as alpha or grey levels, is lost before the encoding and doesn't count.
        image = image.convertToFormat(QImage::Format(format));
        const auto encoded = ImageFile::encode(image, FileType::tiff());
        QVERIFY(encoded);
        const QString path = dir.filePath(QStringLiteral("layout-%1.tif").arg(format));
        QVERIFY(ImageFixtures::writeAll(path, *encoded));
        TiffPtr tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
        QVERIFY(tiff);
        uint16_t fileBits = 0, fileSamples = 0, fileSampleFormat = 0;
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &fileBits);
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &fileSamples);
        // A file may leave out the sample format when it is unsigned integer; the defaulted read
        // then gives that value instead of failing.
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLEFORMAT, &fileSampleFormat);
        QCOMPARE(int(fileBits), bits);
        QCOMPARE(int(fileSamples), samples);
        QCOMPARE(int(fileSampleFormat), sampleFormat);
        const QImage back = QImage::fromData(*encoded, "tiff");
        QCOMPARE(back.format(), image.format());
        QCOMPARE(back, image);
    }

    // The two images differ only in bits past their rows' ends, so equal files show that those
    // bits don't reach the output. The rows are then read back to show that the pixels did.
    void oneBitRowsCarryNoPadding()
    {
        const auto clean = ImageFile::encode(monoWithPadding(0x00), FileType::tiff());
        const auto dirty = ImageFile::encode(monoWithPadding(0xff), FileType::tiff());
        QVERIFY(clean);
        // A failed encode becomes an empty array and fails the comparison, so the dereference
        // below is reached only with a value.
        QCOMPARE(dirty.value_or(QByteArray()), *clean);
        const QString path = dir.filePath("mono.tif");
        QVERIFY(ImageFixtures::writeAll(path, *dirty));
        TiffPtr tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
        QVERIFY(tiff);
        uint16_t bits = 0;
        TIFFGetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
        // Checked before any row is read, because the two-byte buffer below fits 13 pixels only at
        // one bit each; at 8 bits a row would take 13 bytes.
        QCOMPARE(bits, uint16_t(1));
        std::array<uint8_t, 2> row{};
        for (uint32_t y = 0; y < 6; ++y) {
            QCOMPARE(TIFFReadScanline(tiff.get(), row.data(), y, 0), 1);
            QCOMPARE(row[0], uint8_t(0x5a ^ y));
            QCOMPARE(row[1], uint8_t((0xa0 ^ (y << 4)) & 0xf8));
        }
    }

    // Copying the page would drop its SubIFD's image without a word.
    void laterPageWithImagesOfItsOwnIsRefused()
    {
        const QString path = dir.filePath(QStringLiteral("sub.tif"));
        QVERIFY(writePageWithSubImage(path));
        const QByteArray before = ImageFixtures::readAll(path);
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        // The image in the SubIFD isn't counted as a page, so the count alone doesn't reveal it.
        QCOMPARE(loaded->source.pageCount, 2);
        const WriteResult result =
            ImageFile::save(loaded->image.copy(2, 2, 18, 14), path, loaded->type, loaded->source);
        QVERIFY(!result);
        // The message counts pages from 1, unlike the helpers above, so its page 2 is their page
        // 1.
        QCOMPARE(result.error().reason(),
                 QStringLiteral("couldn’t encode the image: page 2 holds images of its own, "
                                "which can’t be copied"));
        // A refused save must leave the file as it was, byte for byte.
        QCOMPARE(ImageFixtures::readAll(path), before);
    }

    void heifWithSeveralImagesIsRefused()
    {
        const QString path = dir.filePath("two.heic");
        QVERIFY(ImageFixtures::writeHeifImages(path, {QSize(32, 24), QSize(16, 16)}));
        const QByteArray before = ImageFixtures::readAll(path);
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        // Unlike the later TIFF pages, a second HEIF image can't be carried over, so this count
        // alone is enough for the save to be refused.
        QCOMPARE(loaded->source.pageCount, 2);
        const WriteResult result =
            ImageFile::save(loaded->image.copy(0, 0, 16, 16), path, loaded->type, loaded->source);
        QVERIFY(!result);
        QCOMPARE(result.error().reason(),
                 QStringLiteral("it holds 2 images and only the first can be written again"));
        QCOMPARE(ImageFixtures::readAll(path), before);
    }

private:
    // Shared by all the tests and removed with this object. Each test or data row writes under a
    // name of its own, and a new one needs the same, or it would overwrite another's file.
    QTemporaryDir dir;
};

TRIMLET_TEST(PagesTest)
#include "PagesTest.moc"
