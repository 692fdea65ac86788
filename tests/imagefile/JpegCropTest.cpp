// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/JpegCrop.h"

#include "JpegFixtures.h"
#include "TestRunner.h"

#include <array>
#include <exiv2/exiv2.hpp>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

// A lossless crop keeps every kept block's DCT coefficients and the
// quantisation tables, so the kept pixels are the source's; it cuts on the
// block grid of the orientation the file stores, keeps the orientation tag
// and carries the metadata over. Each source is coded by libjpeg here, with
// the sampling, scans and segments the case asks for.

namespace {

using JpegFixtures::Encoding;
using JpegFixtures::encoding;

// Neither side is a multiple of 8 or 16 (83 = 5 × 16 + 3, 59 = 3 × 16 + 11), so the right and
// bottom blocks are partial on each grid the cases use. The sides also differ, so a mix-up of
// stored and upright axes shows in the sizes.
constexpr QSize kStored(83, 59);
// The length is given because the header ends in two NUL bytes, which a view measured from the
// literal would drop. Exif and XMP segments share the marker APP1, so these headers are what tells
// them apart.
constexpr QByteArrayView kExifHeader("Exif\0\0", 6);
constexpr QByteArrayView kXmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);

// A file's coefficients as jpeg_read_coefficients reads them.
struct Blocks
{
    // One colour component with its own block grid. The sampling factors h and v relate that grid
    // to maxH and maxV of the whole picture.
    struct Component
    {
        int h = 0;
        int v = 0;
        // Counts the blocks that hold picture samples, partial ones included. For 83 × 59 at
        // 4:2:0, luma has 11 × 8 blocks and each chroma component 6 × 4.
        int across = 0;
        int down = 0;
        std::array<quint16, DCTSIZE2> quantisation{};
        std::vector<JCOEF> coefficients; // across × down blocks of 64

        // Blocks lie row by row, so with across = 11, block(2, 1) starts at (11 + 2) × 64 = 832.
        // Nothing is range-checked here; callers must keep x below across and y below down.
        const JCOEF* block(int x, int y) const
        {
            return coefficients.data() +
                   (std::size_t(y) * std::size_t(across) + std::size_t(x)) * DCTSIZE2;
        }
    };
    QSize size;
    bool progressive = false;
    int maxH = 1;
    int maxV = 1;
    QList<Component> components;
};

// Reads the entropy-coded data without the inverse DCT, so two files can be compared with no
// rounding from decoding. Everything is copied into Blocks, because the arrays and tables belong
// to the decompressor.
Blocks blocksOf(const QByteArray& jpeg)
{
    JpegFixtures::Reading reading(jpeg);
    jpeg_decompress_struct& info = reading.info;
    jpeg_read_header(&info, TRUE);
    // Must follow jpeg_read_header and come before the loop below: it takes in all scans, and a
    // component's quant_table is set only once a scan that uses it has started.
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
    Blocks blocks;
    blocks.size = QSize(int(info.image_width), int(info.image_height));
    blocks.progressive = info.progressive_mode;
    blocks.maxH = info.max_h_samp_factor;
    blocks.maxV = info.max_v_samp_factor;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& from = info.comp_info[c];
        Blocks::Component component;
        component.h = from.h_samp_factor;
        component.v = from.v_samp_factor;
        component.across = int(from.width_in_blocks);
        component.down = int(from.height_in_blocks);
        for (int i = 0; i < DCTSIZE2; ++i)
            component.quantisation[std::size_t(i)] = from.quant_table->quantval[i];
        for (JDIMENSION row = 0; row < from.height_in_blocks; ++row) {
            // The virtual array is asked for one row at a time, read-only. The pointer it returns
            // holds only until the next access, hence the copy into the vector in each pass.
            JBLOCKARRAY line = (*info.mem->access_virt_barray)(
                reinterpret_cast<j_common_ptr>(&info), arrays[c], row, 1, FALSE);
            const JCOEF* first = line[0][0];
            component.coefficients.insert(component.coefficients.end(), first,
                                          first + std::size_t(from.width_in_blocks) * DCTSIZE2);
        }
        blocks.components.append(component);
    }
    return blocks;
}

// The Exif a camera writes, with a thumbnail in IFD1.
QByteArray exifSegment(int orientation)
{
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Fixture";
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(kStored.width());
    exif["Exif.Photo.PixelYDimension"] = uint32_t(kStored.height());
    const QByteArray thumbnail =
        JpegFixtures::encoded(encoding([](Encoding& e) { e.size = QSize(16, 12); }));
    Exiv2::ExifThumb(exif).setJpegThumbnail(
        reinterpret_cast<const Exiv2::byte*>(thumbnail.constData()), thumbnail.size());
    Exiv2::Blob blob;
    // The encoder yields the bare TIFF structure, so the Exif header is put in front by hand.
    // exifOf strips the same six bytes before decoding.
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return kExifHeader.toByteArray() +
           QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

// Repeats the orientation and stored size in XMP, so keepsTheSegments can check that both records
// are updated alike. CreatorTool is there as a property the crop must leave alone.
QByteArray xmpSegment(int orientation)
{
    Exiv2::XmpData xmp;
    xmp["Xmp.xmp.CreatorTool"] = "Trimlet fixture";
    xmp["Xmp.tiff.Orientation"] = std::to_string(orientation);
    xmp["Xmp.tiff.ImageWidth"] = std::to_string(kStored.width());
    xmp["Xmp.tiff.ImageLength"] = std::to_string(kStored.height());
    std::string packet;
    Exiv2::XmpParser::encode(packet, xmp);
    return kXmpHeader.toByteArray() + QByteArray::fromStdString(packet);
}

// A photo as cameras and editors leave it: JFIF, Exif with a thumbnail,
// XMP, an ICC profile, a segment of some other program and a comment.
Encoding photo(Encoding e, int orientation)
{
    // Size, profile, comment and segments replace what the caller set; colour, sampling and scan
    // mode pass through. The orientation is carried by the Exif and XMP segments built here.
    e.size = kStored;
    e.icc = true;
    e.comment = "a plain note";
    e.segments = {{JPEG_APP0 + 1, exifSegment(orientation)},
                  {JPEG_APP0 + 1, xmpSegment(orientation)},
                  {JPEG_APP0 + 11, QByteArray("private data\0\x01\x02", 15)}};
    return e;
}

// Gives the first APP1 segment with this header, or null. The pointer leads into the caller's
// list, so the list has to be a named variable that outlives it, as in exifOf.
const JpegFixtures::Segment* segmentStarting(const QList<JpegFixtures::Segment>& segments,
                                             QByteArrayView header)
{
    for (const JpegFixtures::Segment& segment : segments) {
        if (segment.marker == JPEG_APP0 + 1 && segment.data.startsWith(header))
            return &segment;
    }
    return nullptr;
}

// Gives empty data when there is no Exif segment. A lookup through exifValue then yields -1 and
// the comparison fails there.
Exiv2::ExifData exifOf(const QByteArray& jpeg)
{
    Exiv2::ExifData exif;
    const auto segments = JpegFixtures::segmentsOf(jpeg);
    if (const auto* segment = segmentStarting(segments, kExifHeader)) {
        const QByteArray tiff = segment->data.mid(kExifHeader.size());
        Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(tiff.constData()),
                                  uint32_t(tiff.size()));
    }
    return exif;
}

// A missing key gives -1, which no orientation or pixel size in these tests equals, so absence
// shows up as a failed comparison.
long exifValue(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? -1 : it->toLong();
}

// Decodes with the orientation tag applied, which gives the coordinates that wanted and kept
// rectangles use. A failed read gives a null image.
QImage upright(const QByteArray& jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(true);
    return reader.read();
}

// Orientations 5 to 8 swap width and height between the stored and the upright picture; 1 to 4
// only mirror it or turn it by half.
bool turnsAQuarter(int orientation)
{
    return orientation >= 5;
}

// Maps the names in the landing table to luma factors: 4:4:4 is 1 × 1, 4:2:2 is 2 × 1 and 4:2:0 is
// 2 × 2. Grey also gets lumaH 2, yet the table expects it to land as 4:4:4 does, on steps of 8.
Encoding sampled(const char* sampling, bool progressive)
{
    return encoding([&](Encoding& e) {
        const QByteArray name(sampling);
        e.colour = name == "grey" ? Encoding::Colour::Grey : Encoding::Colour::Rgb;
        e.lumaH = name == "4:4:4" ? 1 : 2;
        e.lumaV = name == "4:2:0" ? 2 : 1;
        e.progressive = progressive;
    });
}

} // namespace

// QTest::addColumn accepts only declared metatypes, and failsAsAValue_data has a column of this
// one. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Failure::Kind)

class JpegCropTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // wanted is the same upright rectangle in every case; kept is where its
    // edges land on each sampling's grid in each orientation, and origin
    // the kept rectangle's corner as stored.
    void keepsTheBlocksOfTheKeptArea_data()
    {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("kept");
        QTest::addColumn<QPoint>("origin");
        struct Landing
        {
            const char* sampling;
            int orientation;
            QRect kept;
            QPoint origin;
        };
        // In stored coordinates only the left and top edges move to the grid; the right and bottom
        // stay. With orientation 6, stored x is upright y and stored y is 58 − upright x, so
        // wanted covers x 13 to 41 and y 1 to 37. At 4:4:4 the origin becomes (8, 0) and the
        // stored size 34 × 38. Turned upright that is QRect(21, 8, 38, 34): the left edge stays at
        // 21 and the width grows from 37 to 38.
        const QRect wanted(21, 13, 37, 29);
        const Landing landings[] = {
            {"4:4:4", 1, QRect(16, 8, 42, 34), QPoint(16, 8)},
            {"4:4:4", 6, QRect(21, 8, 38, 34), QPoint(8, 0)},
            {"4:4:4", 8, QRect(16, 13, 42, 30), QPoint(40, 16)},
            {"4:2:2", 1, QRect(16, 8, 42, 34), QPoint(16, 8)},
            {"4:2:2", 6, QRect(21, 0, 38, 42), QPoint(0, 0)},
            {"4:2:2", 8, QRect(16, 13, 42, 38), QPoint(32, 16)},
            {"4:2:0", 1, QRect(16, 0, 42, 42), QPoint(16, 0)},
            {"4:2:0", 6, QRect(21, 0, 38, 42), QPoint(0, 0)},
            {"4:2:0", 8, QRect(16, 13, 42, 38), QPoint(32, 16)},
            {"grey", 1, QRect(16, 8, 42, 34), QPoint(16, 8)},
            {"grey", 6, QRect(21, 8, 38, 34), QPoint(8, 0)},
            {"grey", 8, QRect(16, 13, 42, 30), QPoint(40, 16)},
        };
        // Baseline and progressive share the landings, since the block grid depends on sampling
        // and not on how the coefficients are split into scans.
        for (const bool progressive : {false, true}) {
            for (const Landing& l : landings)
                QTest::addRow("%s %s, orientation %d", l.sampling,
                              progressive ? "progressive" : "baseline", l.orientation)
                    << photo(sampled(l.sampling, progressive), l.orientation) << l.orientation
                    << wanted << l.kept << l.origin;
        }
        // The top edge shows the vertical step here: 13 goes down to 8, where a step of 16 would
        // give 0. The left edge, 21, goes to 16 with either step.
        QTest::newRow("cmyk")
            << photo(encoding([](Encoding& e) { e.colour = Encoding::Colour::Cmyk; }), 1) << 1
            << wanted << QRect(16, 8, 42, 34) << QPoint(16, 8);
        // The rectangle is the upright size, 59 × 83, so nothing is cut and the kept area equals
        // the wanted one.
        QTest::newRow("whole picture, turned")
            << photo(sampled("4:2:0", true), 6) << 6 << QRect(0, 0, 59, 83) << QRect(0, 0, 59, 83)
            << QPoint(0, 0);
        // The last pixel of 83 × 59 falls in the 16 × 16 unit at (80, 48), of which the picture
        // fills only 3 × 11. The kept area must end at the picture's edge and not at the unit's.
        QTest::newRow("one pixel in the last partial block")
            << photo(sampled("4:2:0", false), 1) << 1 << QRect(82, 58, 1, 1) << QRect(80, 48, 3, 11)
            << QPoint(80, 48);
    }

    // Checks the rectangle by three routes (from the bytes, from the parsed header and from the
    // crop itself), then compares the coefficients of source and result block by block.
    void keepsTheBlocksOfTheKeptArea()
    {
        QFETCH(Encoding, encoding);
        QFETCH(int, orientation);
        QFETCH(QRect, wanted);
        QFETCH(QRect, kept);
        QFETCH(QPoint, origin);
        const QByteArray source = JpegFixtures::encoded(encoding);

        const auto rect = ImageFile::JpegCrop::keptRect(source, wanted);
        QVERIFY(rect);
        QCOMPARE(*rect, kept);
        // The header alone places it.
        const auto header = ImageFile::JpegCrop::headerOf(source);
        QVERIFY(header);
        // An error turns into a null rectangle, so it is reported as a mismatch and the value of a
        // failed result is never read.
        QCOMPARE(ImageFile::JpegCrop::keptRect(*header, wanted).value_or(QRect()), kept);
        const auto result = ImageFile::JpegCrop::crop(source, wanted);
        QVERIFY(result);
        const auto& cropped = *result;
        QCOMPARE(cropped.kept, kept);

        // kept is upright, while the frame header and the Exif size are as stored. For orientation
        // 6 at 4:4:4, 38 × 34 upright is 34 × 38 in the file.
        const QSize storedSize =
            turnsAQuarter(orientation) ? kept.size().transposed() : kept.size();
        const Blocks from = blocksOf(source);
        const Blocks to = blocksOf(cropped.bytes);
        QCOMPARE(to.size, storedSize);
        QCOMPARE(to.progressive, encoding.progressive);
        QCOMPARE(to.components.size(), from.components.size());
        for (int c = 0; c < to.components.size(); ++c) {
            const Blocks::Component& f = from.components[c];
            const Blocks::Component& t = to.components[c];
            QCOMPARE(t.h, f.h);
            QCOMPARE(t.v, f.v);
            QCOMPARE(t.quantisation, f.quantisation);
            // Divides first to count whole sampling units, then multiplies by the component's
            // factor. At 4:2:0 an origin of (32, 16) is unit (2, 1): luma starts at block (4, 2)
            // and chroma at (2, 1).
            const int left = origin.x() / (DCTSIZE * from.maxH) * f.h;
            const int top = origin.y() / (DCTSIZE * from.maxV) * f.v;
            // Has to come before the loops, because block() checks no range and the comparison
            // would read outside the source's coefficients.
            QVERIFY(left + t.across <= f.across && top + t.down <= f.down);
            for (int y = 0; y < t.down; ++y) {
                for (int x = 0; x < t.across; ++x) {
                    // All 64 coefficients must match, in the partial blocks at the right and
                    // bottom too, where some of the samples lie outside the picture.
                    if (!std::equal(t.block(x, y), t.block(x, y) + DCTSIZE2,
                                    f.block(left + x, top + y)))
                        QFAIL(qPrintable(QStringLiteral("component %1 differs at block %2, %3")
                                             .arg(c)
                                             .arg(x)
                                             .arg(y)));
                }
            }
        }

        const Exiv2::ExifData exif = exifOf(cropped.bytes);
        QCOMPARE(exifValue(exif, "Exif.Image.Orientation"), long(orientation));
        QCOMPARE(exifValue(exif, "Exif.Photo.PixelXDimension"), long(storedSize.width()));
        QCOMPARE(exifValue(exif, "Exif.Photo.PixelYDimension"), long(storedSize.height()));
    }

    // Shown upright, the crop is the source's picture cut at the kept
    // rectangle, pixel for pixel: with one chroma sample a pixel no
    // upsampling reaches across the new edges.
    void showsTheKeptAreaAsBefore_data()
    {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QRect>("wanted");
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const Encoding e = encoding([orientation](Encoding& e) {
                e.size = kStored;
                e.lumaH = 1;
                e.lumaV = 1;
                e.segments = {{JPEG_APP0 + 1, exifSegment(orientation)}};
            });
            // Right edge 54 and bottom edge 51 fit both 83 × 59 and 59 × 83, so one rectangle
            // serves all eight orientations.
            QTest::addRow("orientation %d", orientation) << e << QRect(9, 11, 45, 40);
        }
        QTest::newRow("grey, orientation 7") << encoding([](Encoding& e) {
            e.size = kStored;
            e.colour = Encoding::Colour::Grey;
            // Orientation 7 swaps the axes, and the rectangle needs that: it reaches down to 71,
            // which fits an upright height of 83 but not 59.
            e.segments = {{JPEG_APP0 + 1, exifSegment(7)}};
        }) << QRect(3, 30, 50, 41);
    }

    void showsTheKeptAreaAsBefore()
    {
        QFETCH(Encoding, encoding);
        QFETCH(QRect, wanted);
        const QByteArray source = JpegFixtures::encoded(encoding);
        const auto result = ImageFile::JpegCrop::crop(source, wanted);
        QVERIFY(result);
        const auto& cropped = *result;
        QVERIFY(cropped.kept.contains(wanted));
        // With a grid step of 8, one edge per axis moves, and by at most 7 pixels. For orientation
        // 1 the left edge goes from 9 to 8 and the top from 11 to 8, so kept is 46 × 43 against 45
        // × 40.
        QVERIFY(cropped.kept.width() - wanted.width() < 8);
        QVERIFY(cropped.kept.height() - wanted.height() < 8);
        const QImage before = upright(source);
        const QImage after = upright(cropped.bytes);
        QCOMPARE(after.size(), cropped.kept.size());
        // Both sides are decoded and turned in the same way, so equal coefficients have to give
        // equal pixels. An orientation handled wrongly would select other pixels or another size.
        QCOMPARE(after, before.copy(cropped.kept));
    }

    // Every segment is copied in its order; only Exif and XMP change, and
    // in them only the size and the thumbnail.
    void keepsTheSegments()
    {
        const QByteArray source = JpegFixtures::encoded(photo(sampled("4:2:0", false), 6));
        const auto result = ImageFile::JpegCrop::crop(source, QRect(5, 7, 40, 50));
        QVERIFY(result);
        const QByteArray output = result->bytes;
        // Taken from the frame header of the output, so the metadata is held against the size the
        // file really has. Here that is 57 × 54: x runs from 7, lowered to 0, up to 57, and y from
        // 14, lowered to 0, up to 54.
        const QSize storedSize = blocksOf(output).size;

        const auto before = JpegFixtures::segmentsOf(source);
        const auto after = JpegFixtures::segmentsOf(output);
        // Equal counts come first, since the loop uses one index for both lists.
        QCOMPARE(after.size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            QCOMPARE(after[i].marker, before[i].marker);
            // Exif and XMP are left out of the byte comparison only; their markers and places must
            // still match, and their contents are checked below.
            const bool metadata =
                before[i].data.startsWith(kExifHeader) || before[i].data.startsWith(kXmpHeader);
            if (!metadata)
                QCOMPARE(after[i].data, before[i].data);
        }

        const Exiv2::ExifData exif = exifOf(output);
        QCOMPARE(exifValue(exif, "Exif.Image.Orientation"), 6L);
        QCOMPARE(exif.findKey(Exiv2::ExifKey("Exif.Image.Make"))->toString(), "Fixture");
        QCOMPARE(exifValue(exif, "Exif.Photo.PixelXDimension"), long(storedSize.width()));
        QCOMPARE(exifValue(exif, "Exif.Photo.PixelYDimension"), long(storedSize.height()));
        // Exiv2 names the IFD1 group Thumbnail, so one entry left there means that part of the
        // thumbnail record survived.
        for (const Exiv2::Exifdatum& datum : exif)
            QVERIFY2(datum.groupName() != "Thumbnail", datum.key().c_str());

        const auto* xmpSegment = segmentStarting(after, kXmpHeader);
        QVERIFY(xmpSegment);
        Exiv2::XmpData xmp;
        // The decoder takes the packet without its segment header and returns 0 on success.
        QCOMPARE(
            Exiv2::XmpParser::decode(xmp, xmpSegment->data.mid(kXmpHeader.size()).toStdString()),
            0);
        QCOMPARE(xmp["Xmp.tiff.Orientation"].toString(), "6");
        QCOMPARE(xmp["Xmp.tiff.ImageWidth"].toString(), std::to_string(storedSize.width()));
        QCOMPARE(xmp["Xmp.tiff.ImageLength"].toString(), std::to_string(storedSize.height()));
        QCOMPARE(xmp["Xmp.xmp.CreatorTool"].toString(), "Trimlet fixture");
    }

    // The file is read only as far as its header: one cut short in its
    // coded data gives the header the whole file does.
    void readsTheHeaderOfAFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray jpeg = JpegFixtures::encoded(encoding([](Encoding& e) {
            e.orientation = 8;
            e.lumaV = 1;
            e.size = kStored;
        }));
        const auto whole = ImageFile::JpegCrop::headerOf(jpeg);
        QVERIFY(whole);
        // The size is the stored one, although orientation 8 shows the picture as 59 × 83. The
        // grid is in pixels: 16 × 8 stands for luma factors of 2 across and 1 down.
        QCOMPARE(whole->stored, kStored);
        QCOMPARE(whole->grid, QSize(16, 8));
        QCOMPARE(whole->orientation, 8);
        const QString cut = dir.filePath(QStringLiteral("cut.jpg"));
        QFile file(cut);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Takes the last 200 bytes off, end marker included. The header has to end before the cut
        // for the comparison with whole to hold.
        file.write(jpeg.left(jpeg.size() - 200));
        file.close();
        const auto read = ImageFile::JpegCrop::readHeader(cut);
        QVERIFY(read);
        QCOMPARE(*read, *whole);

        using Kind = Failure::Kind;
        QCOMPARE(ImageFile::JpegCrop::readHeader(dir.filePath(QStringLiteral("none.jpg")))
                     .error()
                     .kind(),
                 Kind::Missing);
        // A path that exists but is a directory counts as not an image, apart from the missing
        // file above.
        QCOMPARE(ImageFile::JpegCrop::readHeader(dir.path()).error().kind(), Kind::NotAnImage);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // These 120 bytes still start as a JPEG but stop inside the header, so the kind is
        // Damaged. The PNG signature written next does not start as one and gives NotAnImage.
        file.write(jpeg.left(120));
        file.close();
        QCOMPARE(ImageFile::JpegCrop::readHeader(cut).error().kind(), Kind::Damaged);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("\x89PNG\r\n\x1a\n");
        file.close();
        QCOMPARE(ImageFile::JpegCrop::readHeader(cut).error().kind(), Kind::NotAnImage);
    }

    // The rows fall into two groups: bytes whose header cannot be read, which fail whatever the
    // rectangle, and readable pictures with a rectangle that is empty or leaves the picture.
    void failsAsAValue_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<Failure::Kind>("failure");
        const QByteArray jpeg = JpegFixtures::encoded(Encoding{});
        const QByteArray turned =
            JpegFixtures::encoded(encoding([](Encoding& e) { e.orientation = 6; }));
        const QRect inside(2, 2, 20, 20);
        QTest::newRow("empty") << QByteArray() << inside << Failure::Kind::NotAnImage;
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n", 8) << inside
                             << Failure::Kind::NotAnImage;
        QTest::newRow("start of image only")
            << QByteArray("\xff\xd8\xff", 3) << inside << Failure::Kind::Damaged;
        QTest::newRow("cut in the header") << jpeg.left(120) << inside << Failure::Kind::Damaged;
        QTest::newRow("empty rectangle") << jpeg << QRect(5, 5, 0, 4) << Failure::Kind::Refused;
        // 50 + 12 = 62 is one pixel past the width of 61. The rectangle is refused and not trimmed
        // to fit.
        QTest::newRow("past the right edge")
            << jpeg << QRect(50, 0, 12, 10) << Failure::Kind::Refused;
        QTest::newRow("above the top") << jpeg << QRect(0, -1, 10, 10) << Failure::Kind::Refused;
        // 61 × 43 as stored, 43 × 61 upright.
        QTest::newRow("past the upright right edge")
            << turned << QRect(0, 0, 50, 10) << Failure::Kind::Refused;
    }

    // keptRect and crop must report the same kind of failure for the same input, so a caller can
    // ask for the rectangle first and expect the crop to agree.
    void failsAsAValue()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QRect, wanted);
        QFETCH(Failure::Kind, failure);
        const auto rect = ImageFile::JpegCrop::keptRect(bytes, wanted);
        QVERIFY(!rect);
        QCOMPARE(rect.error().kind(), failure);
        const auto cropped = ImageFile::JpegCrop::crop(bytes, wanted);
        QVERIFY(!cropped);
        QCOMPARE(cropped.error().kind(), failure);
        // A header that reads refuses the rectangle by itself.
        if (const auto header = ImageFile::JpegCrop::headerOf(bytes)) {
            // Ties the two groups of rows together: if the header reads, the rectangle must be at
            // fault; if it does not, headerOf must give the same kind as the other calls.
            QCOMPARE(failure, Failure::Kind::Refused);
            QCOMPARE(ImageFile::JpegCrop::keptRect(*header, wanted).error().kind(), failure);
        } else {
            QCOMPARE(header.error().kind(), failure);
        }
    }
};

TRIMLET_TEST(JpegCropTest)
#include "JpegCropTest.moc"
