// SPDX-License-Identifier: GPL-3.0-or-later
#include "MetadataFixtures.h"

#include "AnimationFixtures.h"
#include "ImageFixtures.h"
#include "JpegFixtures.h"
#include "TiffFixtures.h"

#include <array>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>
#include <memory>
#include <QColorSpace>
#include <QDataStream>
#include <QFile>
#include <QImageWriter>
#include <QSet>
#include <QtEndian>
#include <tiffio.h>
#include <webp/mux.h>
#include <zlib.h>

namespace {

using MetadataFixtures::kArt;
using MetadataFixtures::kStored;

// Big-endian fields appended to an ICC profile.
struct IccWriter
{
    // The buffer's own size drives pad(), so alignment is counted from the start of this buffer
    // and not from the start of the finished profile.
    QByteArray bytes;
    // The length is passed to append() explicitly, because most values hold zero bytes that would
    // end a C string early.
    void u32(quint32 v)
    {
        char b[4];
        qToBigEndian(v, b);
        bytes.append(b, 4);
    }
    void u16(quint16 v)
    {
        char b[2];
        qToBigEndian(v, b);
        bytes.append(b, 2);
    }
    // Exactly four bytes are taken and no terminator is written, so shorter signatures must be
    // filled with spaces, as in "XYZ " and "RGB ".
    void sig(const char* s) { bytes.append(s, 4); }
    // Fills with zeros up to a multiple of four. The outer remainder turns a full step of 4 into
    // 0: a size of 58 gets 2 bytes, a size of 60 gets none.
    void pad() { bytes.append(QByteArray((4 - bytes.size() % 4) % 4, '\0')); }
};

// Builds a 20-byte XYZ tag: the signature, a reserved zero and three signed 16.16 fixed-point
// numbers. For example 0.9642 * 65536 rounds to 63190, stored as 0x0000F6D6.
QByteArray xyzTag(double x, double y, double z)
{
    IccWriter w;
    w.sig("XYZ ");
    w.u32(0);
    // The step through qint32 gives a negative number its two's complement bits, which a direct
    // conversion from double to unsigned would not do reliably.
    for (const double v : {x, y, z})
        w.u32(quint32(qint32(qRound(v * 65536.0))));
    return w.bytes;
}

// Draws a white sheet with a gradient over the art rectangle, so that each art pixel tells its
// place. The rectangle must lie inside the image. Red falls by 3 per column and green rises by 5
// per row, which stays within 0 to 255 for up to 51 columns and 44 rows.
QImage picture(QSize size, QRect art)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
    // inclusive bounds here and in the inner loop.
    for (int y = art.top(); y <= art.bottom(); ++y) {
        for (int x = art.left(); x <= art.right(); ++x)
            image.setPixel(x, y, qRgb(150 - (x - art.left()) * 3, 40 + (y - art.top()) * 5, 60));
    }
    // The formats that write() hands straight to QImageWriter get their profile from this colour
    // space; the other writers embed rgbProfile() themselves.
    image.setColorSpace(QColorSpace::fromIccProfile(MetadataFixtures::rgbProfile()));
    return image;
}

// The C++ type of each number picks the Exif type that is stored. take() records that type and
// exifDifference() expects it, so changing uint16_t to uint32_t on a size would change "Short" to
// "Long" and show up as a difference.
Exiv2::ExifData fixtureExif(int orientation)
{
    Exiv2::ExifData exif;
    exif["Exif.Image.ImageDescription"] = "A test card on a white sheet";
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    // Some cameras state the size in IFD0 too, as a TIFF does.
    exif["Exif.Image.ImageWidth"] = uint16_t(kStored.width());
    exif["Exif.Image.ImageLength"] = uint16_t(kStored.height());
    exif["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
    exif["Exif.Image.YResolution"] = Exiv2::URational(300, 1);
    exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
    exif["Exif.Image.DateTime"] = "2021:06:05 14:03:09";
    exif["Exif.Photo.DateTimeOriginal"] = "2021:06:05 14:03:09";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(56, 10);
    // Stored as Long, unlike the Short sizes of IFD0 above; exifDifference() expects the same
    // split.
    exif["Exif.Photo.PixelXDimension"] = uint32_t(kStored.width());
    exif["Exif.Photo.PixelYDimension"] = uint32_t(kStored.height());
    // Assigned as text, which exiv2 parses into the tag's own type: four separate numbers, not a
    // string.
    exif["Exif.GPSInfo.GPSVersionID"] = "2 3 0 0";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    // Three rationals for degrees, minutes and seconds, the last written as 2400/100, which is 24.
    // The unreduced fraction must survive as it stands, since take() compares the value's text.
    Exiv2::URationalValue latitude;
    latitude.read("48/1 51/1 2400/100");
    exif["Exif.GPSInfo.GPSLatitude"] = latitude;
    return exif;
}

Exiv2::XmpData fixtureXmp(int orientation)
{
    // The prefix must be known before a key that uses it is built: exiv2 throws on
    // "Xmp.shelf.Place" if the namespace is not registered.
    Exiv2::XmpProperties::registerNs("http://example.org/shelf/1.0/", "shelf");
    Exiv2::XmpData xmp;
    xmp["Xmp.xmp.CreatorTool"] = "Fixture writer";
    xmp["Xmp.xmp.Rating"] = "3";
    // The "lang=x-default" prefix is exiv2's syntax for the language of an alternative text; it
    // does not become part of the title.
    xmp["Xmp.dc.title"] = "lang=x-default A test card";
    // Each read() appends one item, so the bag ends with two entries, "card" and "margin".
    Exiv2::XmpArrayValue subject(Exiv2::xmpBag);
    subject.read("card");
    subject.read("margin");
    xmp.add(Exiv2::XmpKey("Xmp.dc.subject"), &subject);
    // XMP keeps its numbers as text, so the sizes and the orientation go in as strings and
    // xmpDifference() compares them without a type name.
    xmp["Xmp.tiff.Orientation"] = std::to_string(orientation);
    xmp["Xmp.tiff.ImageWidth"] = std::to_string(kStored.width());
    xmp["Xmp.tiff.ImageLength"] = std::to_string(kStored.height());
    xmp["Xmp.exif.PixelXDimension"] = std::to_string(kStored.width());
    xmp["Xmp.exif.PixelYDimension"] = std::to_string(kStored.height());
    xmp["Xmp.shelf.Place"] = "B4";
    return xmp;
}

// Encodes the Exif data as a bare TIFF structure, starting at the byte order mark with no "Exif"
// prefix before it. That is the form both the WebP chunk and writeHeif() are given.
QByteArray exifBlob(int orientation)
{
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, fixtureExif(orientation));
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

QByteArray xmpPacket(int orientation)
{
    std::string packet;
    Exiv2::XmpParser::encode(packet, fixtureXmp(orientation));
    return QByteArray::fromStdString(packet);
}

// Puts the fixture's Exif and XMP into a file that already exists, so an encoder must have written
// the pixels first. Exiv2's exceptions become a warning and a false result.
bool addWithExiv2(const QString& path, int orientation)
{
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        // Reads what the file holds before anything is changed, because the check for existing
        // keys below depends on it and writeMetadata() writes the whole set back.
        image->readMetadata();
        // Added to what the encoder wrote: a TIFF's own tags lay out its
        // pixels, and give its size.
        for (const Exiv2::Exifdatum& datum : fixtureExif(orientation)) {
            // A key that is already there keeps its value. For a TIFF from writeTiff() this means
            // that the size, orientation and resolution are the ones libtiff wrote.
            if (image->exifData().findKey(Exiv2::ExifKey(datum.key())) == image->exifData().end())
                image->exifData()[datum.key()] = datum.value();
        }
        // Unlike the Exif data, the XMP is replaced as a whole, not merged.
        image->setXmpData(fixtureXmp(orientation));
        image->writeMetadata();
        return true;
    } catch (const Exiv2::AnyError& error) {
        qWarning("exiv2: %s", error.what());
        return false;
    }
}

// Sets the WebP file's ICCP, EXIF and XMP chunks with libwebp's muxer, still
// or animated alike.
bool addWebPChunks(const QString& path, int orientation)
{
    const QByteArray file = ImageFixtures::readAll(path);
    const WebPData data{reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size())};
    // The 1 asks libwebp to copy the data into the mux. A null result means that the bytes did not
    // parse as a WebP file.
    WebPMux* mux = WebPMuxCreate(&data, 1);
    if (!mux)
        return false;
    const QByteArray icc = MetadataFixtures::rgbProfile();
    const QByteArray exif = exifBlob(orientation);
    const QByteArray xmp = xmpPacket(orientation);
    bool ok = true;
    // Four-character codes as the container spells them, so "XMP " needs its trailing space. The
    // pairs point to the arrays above instead of copying them.
    for (const auto& [fourcc, bytes] :
         {std::pair{"ICCP", &icc}, std::pair{"EXIF", &exif}, std::pair{"XMP ", &xmp}}) {
        const WebPData chunk{reinterpret_cast<const uint8_t*>(bytes->constData()),
                             size_t(bytes->size())};
        // Once one chunk fails, the short circuit skips the rest, and the failure carries on to
        // the assembly below.
        ok = ok && WebPMuxSetChunk(mux, fourcc, &chunk, 1) == WEBP_MUX_OK;
    }
    WebPData out;
    // Initialised before the assembly, since WebPDataClear() runs even when a failed chunk means
    // that nothing was assembled.
    WebPDataInit(&out);
    ok = ok && WebPMuxAssemble(mux, &out) == WEBP_MUX_OK &&
         ImageFixtures::writeAll(
             path, QByteArray(reinterpret_cast<const char*>(out.bytes), qsizetype(out.size)));
    // The assembled bytes belong to libwebp's allocator, so they are released here, after
    // writeAll() has used its own copy, on success and failure alike.
    WebPDataClear(&out);
    WebPMuxDelete(mux);
    return ok;
}

// RGB pages through libtiff, each with the profile.
bool writeTiff(const QString& path, const QImage& image, int pages, int orientation)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    // Three packed bytes per pixel, which matches the 8 bits, 3 samples and contiguous layout
    // declared below. Changing one without the others would garble the rows.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const QByteArray icc = MetadataFixtures::rgbProfile();
    bool ok = true;
    // The tags are set again for each page because TIFFWriteDirectory() closes the current
    // directory and begins a new one without them.
    for (int page = 0; ok && page < pages; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(rgb.width()));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(rgb.height()));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);
        // Only the tag says how the picture is turned; the pixels are written in the same order
        // whatever the orientation.
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(orientation));
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0);
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.constData());
        // Rows go in from top to bottom, as a compressed strip can only be written in sequence.
        // The cast is there because libtiff's parameter is not const.
        for (int y = 0; ok && y < rgb.height(); ++y)
            ok =
                TIFFWriteScanline(tiff, const_cast<uchar*>(rgb.constScanLine(y)), uint32_t(y)) == 1;
        ok = ok && TIFFWriteDirectory(tiff);
    }
    // Reached after a failed row or page too, so the handle is closed on each path once it is
    // open.
    TIFFClose(tiff);
    return ok;
}

// A Windows BMP with a version 5 header and the profile embedded after the
// pixels, as the format lays it out: of 8 bits (a palette), 24, or 32 with
// an alpha mask and the white margin transparent.
QByteArray bmpWithProfile(const QImage& picture, int bits)
{
    constexpr quint32 kFileHeader = 14;
    constexpr quint32 kInfoHeader = 124;
    // Both 24 and 32 bits start from ARGB32; the pixel loop decides whether the alpha byte is
    // written.
    const QImage image = bits == 8 ? picture.convertToFormat(QImage::Format_Indexed8)
                                   : picture.convertToFormat(QImage::Format_ARGB32);
    const QByteArray icc = MetadataFixtures::rgbProfile();
    // The number of colours the conversion really made, not a fixed 256. The header, the pixel
    // offset and the colour table all rely on this one value.
    const quint32 palette = bits == 8 ? quint32(image.colorCount()) : 0;
    // Rounds each row up to whole 32-bit units. With 50 pixels of 24 bits, 1200 bits give (1200 +
    // 31) / 32 = 38 units, so 152 bytes for 150 bytes of colour.
    const quint32 stride = quint32((image.width() * bits + 31) / 32 * 4);
    const quint32 pixelBytes = stride * quint32(image.height());
    // Where the pixels begin, counted from the start of the file: 14 + 124 = 138 without a
    // palette, or 138 + 1024 = 1162 with 256 colours.
    const quint32 pixelsAt = kFileHeader + kInfoHeader + palette * 4;
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData("BM", 2);
    s << quint32(pixelsAt + pixelBytes + quint32(icc.size())) << quint32(0) << pixelsAt;
    // The negative height marks the rows as stored from top to bottom, which is the order of the
    // pixel loop. Compression 3 says that the channel masks apply and is used for 32 bits only.
    s << kInfoHeader << qint32(image.width()) << qint32(-image.height()) << quint16(1)
      << quint16(bits) << quint32(bits == 32 ? 3 : 0) << pixelBytes << qint32(2835) << qint32(2835)
      << palette << quint32(0);
    if (bits == 32)
        s << quint32(0x00ff0000) << quint32(0x0000ff00) << quint32(0x000000ff)
          << quint32(0xff000000);
    else
        s << quint32(0) << quint32(0) << quint32(0) << quint32(0); // masks, unused
    // Written in little-endian order, the number comes out as the bytes "DEBM", which is what
    // bmpProfile() looks for.
    s << quint32(0x4d424544);                                      // 'MBED': embedded profile
    for (int i = 0; i < 12; ++i)
        s << quint32(0); // end points and gamma
    // The profile's offset counts from the info header, not from the start of the file, so the 14
    // bytes of the file header are taken off. With 1000 bytes of pixels at 138 it is 1124, and the
    // profile sits at byte 1138.
    s << quint32(4) << pixelsAt - kFileHeader + pixelBytes << quint32(icc.size()) << quint32(0);
    // The mask clears the alpha that QImage keeps in its colours, because the fourth byte of a
    // palette entry is reserved and must be zero.
    for (quint32 i = 0; i < palette; ++i)
        s << quint32(image.color(int(i)) & 0xffffff);
    for (int y = 0; y < image.height(); ++y) {
        const int start = int(out.size());
        for (int x = 0; x < image.width(); ++x) {
            if (bits == 8) {
                s << quint8(image.pixelIndex(x, y));
                continue;
            }
            QRgb p = image.pixel(x, y);
            // Pure white turns transparent but keeps its white colour. The art of picture() has a
            // blue of 60, so none of its pixels match and only the margin changes.
            if (bits == 32 && (p & 0xffffff) == 0xffffff)
                p = qRgba(255, 255, 255, 0);
            // Blue, green, red and then alpha is the byte order that the masks describe once they
            // are read as a little-endian number.
            s << quint8(qBlue(p)) << quint8(qGreen(p)) << quint8(qRed(p));
            if (bits == 32)
                s << quint8(qAlpha(p));
        }
        // Zeros fill the row up to the stride; without them each following row would start too
        // early.
        while (quint32(out.size() - start) < stride)
            s << quint8(0);
    }
    // The profile comes straight after the last padded row, where the offset and the file size in
    // the headers place it.
    s.writeRawData(icc.constData(), int(icc.size()));
    return out;
}

// --- reading ---------------------------------------------------------------

QByteArray pngProfile(const QByteArray& file)
{
    // Walks the chunks after the 8-byte signature. Each has a 4-byte length, a 4-byte type, the
    // data and a 4-byte checksum, so 12 bytes must remain for even an empty chunk. The checksum is
    // not verified.
    for (qsizetype at = 8; at + 12 <= file.size();) {
        const quint32 length = qFromBigEndian<quint32>(file.constData() + at);
        const QByteArray type = file.mid(at + 4, 4);
        if (type == "iCCP") {
            const QByteArray body = file.mid(at + 8, qsizetype(length));
            // The data opens with a profile name ended by a zero, then one byte for the
            // compression method, so the packed profile starts two bytes after the name's end.
            const qsizetype name = body.indexOf('\0');
            if (name < 0)
                return {};
            const QByteArray packed = body.mid(name + 2);
            // One MiB is the limit for an unpacked profile. The size goes into uncompress() as the
            // room available and comes back as the length used, to which the buffer is then cut.
            QByteArray icc(1 << 20, '\0');
            uLongf size = uLongf(icc.size());
            // Failure yields a text instead of an empty array, which keeps a chunk that does not
            // unpack distinct from a file that has none.
            if (uncompress(reinterpret_cast<Bytef*>(icc.data()), &size,
                           reinterpret_cast<const Bytef*>(packed.constData()),
                           uLong(packed.size())) != Z_OK)
                return QByteArrayLiteral("(not inflated)");
            icc.truncate(qsizetype(size));
            return icc;
        }
        at += 12 + qsizetype(length);
    }
    return {};
}

// The ICC_PROFILE APP2 segments in their sequence numbers' order.
QByteArray jpegProfile(const QByteArray& file)
{
    // The explicit length of 12 takes in the zero after the 11 letters, which is part of the
    // identifier.
    constexpr QByteArrayView kTag("ICC_PROFILE\0", 12);
    // QMap iterates in key order, so the parts join by sequence number even when the segments are
    // stored out of order. Of two segments with the same number, the later one wins.
    QMap<int, QByteArray> parts;
    for (const JpegFixtures::Segment& segment : JpegFixtures::segmentsOf(file)) {
        // After the 12-byte identifier come the sequence number and the count of parts, so profile
        // data starts at byte 14. The cast to quint8 keeps numbers above 127 from turning negative
        // and sorting first.
        if (segment.marker == JPEG_APP0 + 2 && segment.data.startsWith(kTag) &&
            segment.data.size() > 14)
            parts.insert(quint8(segment.data[12]), segment.data.mid(14));
    }
    QByteArray icc;
    for (const QByteArray& part : parts)
        icc += part;
    return icc;
}

// Gives one entry for each page, empty where a page has no profile, so that an entry's position is
// the page's. A file that does not open gives an empty list.
QList<QByteArray> tiffProfiles(const QString& path)
{
    QList<QByteArray> profiles;
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return profiles;
    // TIFFOpen() has already read the first directory, so the body runs once before the next one
    // is asked for.
    do {
        uint32_t size = 0;
        const char* icc = nullptr;
        // libtiff owns the memory behind the pointer and may drop it with the next directory,
        // hence the copy into a QByteArray.
        profiles << (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &icc) && icc
                         ? QByteArray(icc, qsizetype(size))
                         : QByteArray());
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return profiles;
}

QByteArray webPChunk(const QByteArray& file, const char* fourcc)
{
    // Starts after the 12 bytes of "RIFF", the file size and "WEBP". Each chunk then has a 4-byte
    // code and a little-endian size.
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const quint32 size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        if (file.mid(at, 4) == fourcc)
            return file.mid(at + 8, qsizetype(size));
        // Data of odd length is followed by one padding byte that the size leaves out: a size of 5
        // moves on by 8 + 5 + 1 = 14.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return {};
}

QByteArray bmpProfile(const QByteArray& file)
{
    const QByteArrayView bytes(file);
    // The length test must come first, as the two after it read inside the headers. Info headers
    // shorter than 124 bytes have no profile fields.
    if (bytes.size() < 14 + 124 || qFromLittleEndian<quint32>(bytes.data() + 14) < 124 ||
        bytes.sliced(14 + 56, 4) != QByteArrayView("DEBM", 4))
        return {};
    const quint32 offset = qFromLittleEndian<quint32>(bytes.data() + 14 + 112);
    const quint32 size = qFromLittleEndian<quint32>(bytes.data() + 14 + 116);
    // The stored offset counts from the info header, so 14 is added back. mid() clips a range that
    // runs past the end of the file.
    return file.mid(14 + qsizetype(offset), qsizetype(size));
}

// Flattens exiv2's data into text by key. Exif values carry their type, as in "Short 6", so a
// changed type counts as a change; XMP values are the text alone.
void take(MetadataFixtures::Held& held, const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp)
{
    for (const Exiv2::Exifdatum& datum : exif) {
        // Operator[] creates an empty entry for a new key. A key that occurs again is joined on
        // with " | ", so repeated tags are compared in number and order too.
        QString& value = held.exif[QString::fromStdString(datum.key())];
        if (!value.isEmpty())
            value += QStringLiteral(" | ");
        value += QString::fromLatin1(datum.typeName() ? datum.typeName() : "?") + QLatin1Char(' ') +
                 QString::fromStdString(datum.toString());
    }
    for (const Exiv2::Xmpdatum& datum : xmp) {
        QString& value = held.xmp[QString::fromStdString(datum.key())];
        if (!value.isEmpty())
            value += QStringLiteral(" | ");
        value += QString::fromStdString(datum.toString());
    }
}

// The tags that lay out a TIFF's pixels, on each of its pages (the groups
// Image, Thumbnail, Image2, …), which its encoder writes for the pixels it
// stores.
bool isLayout(const QString& key)
{
    static const QSet<QString> tags{
        "NewSubfileType",
        "SubfileType",
        "BitsPerSample",
        "Compression",
        "PhotometricInterpretation",
        "FillOrder",
        "StripOffsets",
        "SamplesPerPixel",
        "RowsPerStrip",
        "StripByteCounts",
        "PlanarConfiguration",
        "Predictor",
        "TileWidth",
        "TileLength",
        "TileOffsets",
        "TileByteCounts",
        "ExtraSamples",
        "SampleFormat",
        "InterColorProfile",
        "InkSet",
    };
    // Splits a key such as "Exif.Image2.StripOffsets" into the group "Image2" and the tag
    // "StripOffsets". The group is tested as well, so a tag of the same name under Photo is not
    // taken for layout.
    const QString group = key.section(QLatin1Char('.'), 1, 1);
    return (group.startsWith(QLatin1String("Image")) || group == QLatin1String("Thumbnail")) &&
           tags.contains(key.section(QLatin1Char('.'), 2));
}

// The offsets of the Exif and GPS directories, and a TIFF's XMP packet,
// which is compared as XMP.
bool isPointer(const QString& key)
{
    return key == QLatin1String("Exif.Image.ExifTag") ||
           key == QLatin1String("Exif.Image.XMLPacket") ||
           key == QLatin1String("Exif.Image.GPSTag") ||
           key == QLatin1String("Exif.Photo.InteroperabilityTag");
}

// Lines for each key whose value differs from what expected says, given
// what before held: a key in expected must hold that value in after when
// before held it, and the rest must be as before.
QString differences(const QMap<QString, QString>& before, const QMap<QString, QString>& after,
                    const QMap<QString, QString>& expected, const QSet<QString>& ignored)
{
    QStringList lines;
    // Takes the keys of both sides, so that a key which was lost and a key which was added are
    // both seen.
    QSet<QString> keys(before.keyBegin(), before.keyEnd());
    keys.unite(QSet<QString>(after.keyBegin(), after.keyEnd()));
    QStringList sorted(keys.begin(), keys.end());
    // Sets are unordered; sorting gives the same report for the same differences on each run.
    sorted.sort();
    for (const QString& key : sorted) {
        if (ignored.contains(key))
            continue;
        const QString was = before.value(key, QStringLiteral("(none)"));
        const QString is = after.value(key, QStringLiteral("(none)"));
        // If before held "Short 6" and expected says "Short 1", only "Short 1" passes. If before
        // lacked the key, expected is not consulted and after must lack it too.
        const QString want = before.contains(key) ? expected.value(key, was) : was;
        if (is != want)
            lines << QStringLiteral("%1: %2 -> %3 (expected %4)").arg(key, was, is, want);
    }
    return lines.join(QLatin1Char('\n'));
}

// Compares the Exif data, with the size tags expected to state the stored size and the orientation
// expected to be 1 if the picture was turned. Without a turn, the orientation must be as before.
QString exifDifference(const MetadataFixtures::Held& before, const MetadataFixtures::Held& after,
                       const MetadataFixtures::Allowed& allowed)
{
    const QString width = QString::number(allowed.storedSize.width());
    const QString height = QString::number(allowed.storedSize.height());
    QMap<QString, QString> expected{
        {"Exif.Image.ImageWidth", "Short " + width},
        {"Exif.Image.ImageLength", "Short " + height},
        {"Exif.Photo.PixelXDimension", "Long " + width},
        {"Exif.Photo.PixelYDimension", "Long " + height},
    };
    if (allowed.turned)
        expected.insert("Exif.Image.Orientation", "Short 1");
    QSet<QString> ignored;
    // Looks through the keys of both sides, since an offset or layout tag may be present in only
    // one of them.
    for (const QString& key : before.exif.keys() + after.exif.keys()) {
        if (isPointer(key) || (allowed.tiffLayout && isLayout(key)))
            ignored.insert(key);
    }
    // The two size keys leave the general comparison, which would also compare their type, and
    // only their numbers are checked here. Unlike there, they must be present even if the source
    // lacked them.
    if (allowed.tiffLayout) {
        // A TIFF's own size; its type (SHORT or LONG) is the encoder's.
        for (const char* key : {"Exif.Image.ImageWidth", "Exif.Image.ImageLength"})
            ignored.insert(QString::fromLatin1(key));
        // Cuts the type name off, so "Short 40" and "Long 40" both give "40". A missing key gives
        // an empty string, which never equals the wanted number.
        const auto size = [](const MetadataFixtures::Held& held, const char* key) {
            return held.exif.value(QString::fromLatin1(key)).section(QLatin1Char(' '), 1);
        };
        QStringList lines;
        if (size(after, "Exif.Image.ImageWidth") != width ||
            size(after, "Exif.Image.ImageLength") != height)
            lines << QStringLiteral("the TIFF's size is %1 x %2")
                         .arg(size(after, "Exif.Image.ImageWidth"),
                              size(after, "Exif.Image.ImageLength"));
        const QString rest = differences(before.exif, after.exif, expected, ignored);
        if (!rest.isEmpty())
            lines << rest;
        return lines.join(QLatin1Char('\n'));
    }
    return differences(before.exif, after.exif, expected, ignored);
}

QString xmpDifference(const MetadataFixtures::Held& before, const MetadataFixtures::Held& after,
                      const MetadataFixtures::Allowed& allowed)
{
    const QString width = QString::number(allowed.storedSize.width());
    const QString height = QString::number(allowed.storedSize.height());
    QMap<QString, QString> expected{
        {"Xmp.tiff.ImageWidth", width},
        {"Xmp.tiff.ImageLength", height},
        {"Xmp.exif.PixelXDimension", width},
        {"Xmp.exif.PixelYDimension", height},
    };
    if (allowed.turned)
        expected.insert("Xmp.tiff.Orientation", "1");
    // Nothing is ignored here: whatever the expected map does not name must match the source
    // exactly.
    return differences(before.xmp, after.xmp, expected, {});
}

} // namespace

namespace MetadataFixtures {

// Builds a small RGB display profile as a 128-byte header, a tag table and the tag data. The data
// is laid out first, because the header needs the total size and the table needs each offset.
// Nothing varies between calls, so every writer embeds the same bytes.
QByteArray rgbProfile()
{
    struct Tag
    {
        const char* signature;
        QByteArray data;
    };
    // A curve with a count of 1 holds a single gamma value: 0x0233 is 563, and 563 / 256 is about
    // 2.2. The same bytes serve all three channels.
    IccWriter curve;
    curve.sig("curv");
    curve.u32(0);
    curve.u32(1);
    curve.u16(0x0233); // gamma 2.2 in u8Fixed8
    // A multi-language text with one record of 12 bytes. The text starts at 28, after 16 bytes of
    // header and the record, and its length is counted in bytes: 15 UTF-16 characters make 30.
    IccWriter description;
    const QString text = QStringLiteral("Fixture display");
    description.sig("mluc");
    description.u32(0);
    description.u32(1);
    description.u32(12);
    description.bytes.append("enUS", 4);
    description.u32(quint32(text.size() * 2));
    description.u32(28);
    for (const QChar c : text)
        description.u16(c.unicode());
    // A tag outside the usual set. Code that rebuilds a profile from its known tags would lose it,
    // so a comparison of the bytes shows whether the profile was copied whole.
    IccWriter own;
    own.sig("data");
    own.u32(0);
    own.u32(0); // ASCII
    own.bytes.append("kept as it is\0", 14);
    const std::array<Tag, 9> tags{{
        {"desc", description.bytes},
        {"wtpt", xyzTag(0.9642, 1.0, 0.8249)},
        {"rXYZ", xyzTag(0.4361, 0.2225, 0.0139)},
        {"gXYZ", xyzTag(0.3851, 0.7169, 0.0971)},
        {"bXYZ", xyzTag(0.1431, 0.0606, 0.7141)},
        {"rTRC", curve.bytes},
        {"gTRC", curve.bytes},
        {"bTRC", curve.bytes},
        {"zfix", own.bytes},
    }};
    IccWriter body;
    QList<QPair<quint32, quint32>> placed;
    // Header, tag count and nine entries of 12 bytes: 128 + 4 + 108 = 240. As this is a multiple
    // of four, data aligned within body is aligned in the finished profile as well.
    const quint32 tableEnd = 128 + 4 + quint32(tags.size()) * 12;
    for (const Tag& tag : tags) {
        // Padding goes in before the offset is taken, and the recorded size leaves it out. The
        // description takes 28 + 30 = 58 bytes at 240, so the next tag starts at 300.
        body.pad();
        placed.append({tableEnd + quint32(body.bytes.size()), quint32(tag.data.size())});
        body.bytes += tag.data;
    }
    body.pad();
    IccWriter w;
    w.u32(tableEnd + quint32(body.bytes.size()));
    w.u32(0);
    w.u32(0x02100000);
    w.sig("mntr");
    w.sig("RGB ");
    w.sig("XYZ ");
    for (const quint16 v : {2021, 6, 5, 14, 3, 9})
        w.u16(v);
    w.sig("acsp");
    w.bytes.append(QByteArray(24, '\0')); // platform, flags, maker, model, attributes
    w.u32(0);                             // perceptual
    for (const double v : {0.9642, 1.0, 0.8249})
        w.u32(quint32(qRound(v * 65536.0)));
    // The fields so far take 80 bytes; zeros fill the rest of the header, because the tag count
    // must stand at byte 128.
    w.bytes.append(QByteArray(128 - w.bytes.size(), '\0'));
    w.u32(quint32(tags.size()));
    // Entry i of placed belongs to tag i, since both were filled in the same order.
    for (qsizetype i = 0; i < qsizetype(tags.size()); ++i) {
        w.sig(tags[size_t(i)].signature);
        w.u32(placed[i].first);
        w.u32(placed[i].second);
    }
    return w.bytes + body.bytes;
}

// Encodes one HEVC image and attaches the blocks that are not empty. The turn is an Exif
// orientation value from 1 to 8 that goes into the container's own transformations; 1 means no
// turn.
bool writeHeif(const QString& path, const QImage& image, const QByteArray& icc,
               const QByteArray& exif, const QByteArray& xmp, int turn)
{
    const bool alpha = image.hasAlphaChannel();
    const QImage pixels =
        image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                   heif_context_free);
    heif_image* raw = nullptr;
    if (heif_image_create(pixels.width(), pixels.height(), heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &raw)
            .code != heif_error_Ok)
        return false;
    // Takes ownership as soon as the image exists, so that the returns below release it.
    std::unique_ptr<heif_image, void (*)(const heif_image*)> owned(raw, heif_image_release);
    heif_image_add_plane(raw, heif_channel_interleaved, pixels.width(), pixels.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
    // Copied row by row, because the stride of libheif's plane may differ from that of QImage.
    // Only the visible bytes of a row are copied, 3 or 4 for each pixel.
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(plane + y * stride, pixels.constScanLine(y),
                    size_t(pixels.width() * (alpha ? 4 : 3)));
    if (!icc.isEmpty())
        heif_image_set_raw_color_profile(raw, "prof", icc.constData(), size_t(icc.size()));
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoder);
    heif_image_handle* handle = nullptr;
    std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options*)> options(
        heif_encoding_options_alloc(), heif_encoding_options_free);
    // libheif numbers its orientations as Exif does, so the value can be cast directly.
    options->image_orientation = heif_orientation(turn);
    const heif_error encoded =
        heif_context_encode_image(context.get(), raw, encoder, options.get(), &handle);
    // Released before the result is checked, so that a failed encoding does not leak the encoder.
    heif_encoder_release(encoder);
    if (encoded.code != heif_error_Ok)
        return false;
    // Metadata is attached to an image handle, which exists only after encoding, and must be added
    // before the context is written out below.
    if (!exif.isEmpty())
        heif_context_add_exif_metadata(context.get(), handle, exif.constData(), int(exif.size()));
    if (!xmp.isEmpty())
        heif_context_add_XMP_metadata(context.get(), handle, xmp.constData(), int(xmp.size()));
    heif_image_handle_release(handle);
    return heif_context_write_to_file(context.get(), QFile::encodeName(path).constData()).code ==
           heif_error_Ok;
}

// Reads the raw profile, Exif and XMP of the primary image. If the file cannot be read, all three
// stay empty.
HeifBlocks heifBlocks(const QString& path)
{
    HeifBlocks held;
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                   heif_context_free);
    heif_image_handle* handle = nullptr;
    if (heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr)
                .code != heif_error_Ok ||
        heif_context_get_primary_image_handle(context.get(), &handle).code != heif_error_Ok)
        return held;
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> owned(
        handle, heif_image_handle_release);
    held.profile =
        QByteArray(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), '\0');
    if (!held.profile.isEmpty())
        heif_image_handle_get_raw_color_profile(handle, held.profile.data());
    // Fetches the first metadata block of the given type. Room for one id is offered, so further
    // blocks of that type are passed over, and no block gives an empty array.
    const auto block = [&](const char* type) {
        heif_item_id id = 0;
        if (heif_image_handle_get_list_of_metadata_block_IDs(handle, type, &id, 1) != 1)
            return QByteArray();
        QByteArray data(qsizetype(heif_image_handle_get_metadata_size(handle, id)), '\0');
        heif_image_handle_get_metadata(handle, id, data.data());
        return data;
    };
    held.exif = block("Exif");
    // The block starts with the offset of its TIFF header.
    if (held.exif.size() >= 4)
        held.exif = held.exif.sliced(4 + qsizetype(qFromBigEndian<quint32>(held.exif.constData())));
    // XMP is stored as a MIME item in HEIF, hence the type name.
    held.xmp = block("mime");
    return held;
}

// Chooses a writer by format name. The formats differ in when metadata goes in: BMP and HEIC get
// it while they are written, while WebP, TIFF and the rest are encoded first and then extended in
// place.
bool write(const QString& path, const Source& source)
{
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    const QImage image = picture(kStored, kArt);
    const QString& format = source.format;
    if (format == QLatin1String("gif")) {
        // GIF holds no profile, Exif or XMP that anything reads.
        return source.animated ? AnimationFixtures::writeGif(path, AnimationFixtures::sample())
                               : image.save(path, "gif");
    }
    if (format == QLatin1String("bmp"))
        return ImageFixtures::writeAll(path, bmpWithProfile(image, source.bits));
    // The orientation goes into Exif and XMP in either case; boxes decides whether the container
    // states it too or says 1.
    if (format == QLatin1String("heic"))
        return writeHeif(path, image, rgbProfile(), exifBlob(source.orientation),
                         xmpPacket(source.orientation), source.boxes ? source.orientation : 1);
    if (format == QLatin1String("webp")) {
        if (source.animated) {
            if (!AnimationFixtures::writeWebP(path, AnimationFixtures::sample()))
                return false;
        } else {
            // The writer's scope ends before the chunks are added, so its file is closed when
            // addWebPChunks() reads the path and writes it again.
            QImageWriter writer(path, "webp");
            writer.setQuality(100);
            if (!writer.write(image))
                return false;
        }
        return addWebPChunks(path, source.orientation);
    }
    // The page count and the orientation reach only writeTiff(); the CMYK writer is given just the
    // path.
    if (format == QLatin1String("tiff")) {
        const bool written = source.cmyk ? TiffFixtures::writeCmykPages(path)
                                         : writeTiff(path, image, source.pages, source.orientation);
        return written && addWithExiv2(path, source.orientation);
    }
    // Takes the remaining formats by name. The profile comes from the colour space that picture()
    // set on the image.
    QImageWriter writer(path, format.toLatin1());
    writer.setQuality(95);
    return writer.write(image) && addWithExiv2(path, source.orientation);
}

// Collects profiles, Exif and XMP into plain values that difference() can compare. Exiv2 is muted
// first, so its messages do not clutter the output.
Held read(const QString& path)
{
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Held held;
    const QByteArray file = ImageFixtures::readAll(path);
    // The leading bytes choose the reader, not the file's extension, so a file with a misleading
    // name is still read as what it is.
    if (file.startsWith("\x89PNG"))
        held.profiles << pngProfile(file);
    else if (file.startsWith("\xff\xd8"))
        held.profiles << jpegProfile(file);
    else if (file.startsWith("II*") || file.startsWith("MM\0*"))
        held.profiles = tiffProfiles(path);
    else if (file.startsWith("RIFF"))
        held.profiles << webPChunk(file, "ICCP");
    else if (file.startsWith("BM"))
        held.profiles << bmpProfile(file);
    else if (file.startsWith("GIF"))
        held.profiles << QByteArray();
    // HEIF files have "ftyp" after a 4-byte box size. Their blocks come through libheif, with
    // exiv2 only decoding them, and the early return keeps exiv2 from opening the file itself.
    if (file.mid(4, 4) == "ftyp") {
        const HeifBlocks heif = heifBlocks(path);
        held.profiles << heif.profile;
        Exiv2::ExifData exif;
        Exiv2::XmpData xmp;
        if (!heif.exif.isEmpty())
            Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(heif.exif.data()),
                                      uint32_t(heif.exif.size()));
        if (!heif.xmp.isEmpty())
            Exiv2::XmpParser::decode(xmp, heif.xmp.toStdString());
        take(held, exif, xmp);
        return held;
    }
    // An exception here leaves the profiles gathered above in place, and the Exif and XMP maps
    // empty.
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        take(held, image->exifData(), image->xmpData());
    } catch (const Exiv2::AnyError&) {
        // Nothing that exiv2 reads: no Exif and no XMP.
    }
    return held;
}

// Returns an empty string when all is as it should be, else one line for each finding. For each
// kind of metadata, a format that keeps none must show none, and a source that holds none is
// itself reported, as the comparison would otherwise prove nothing.
QString difference(const Held& before, const Held& after, const Allowed& allowed,
                   const Keeps& keeps)
{
    QStringList lines;
    // value(0) gives an empty array for an empty list, so a file with no profile entries needs no
    // separate test.
    if (!keeps.profile && !after.profiles.value(0).isEmpty())
        lines << QStringLiteral("a profile where the format holds none");
    else if (keeps.profile && before.profiles.value(0).isEmpty())
        lines << QStringLiteral("no profile in the source");
    else if (keeps.profile && after.profiles != before.profiles)
        lines << QStringLiteral("the profiles differ");
    if (!keeps.exif && !after.exif.isEmpty())
        lines << QStringLiteral("Exif where the format holds none");
    else if (keeps.exif && before.exif.isEmpty())
        lines << QStringLiteral("no Exif in the source");
    else if (keeps.exif)
        lines << exifDifference(before, after, allowed);
    if (!keeps.xmp && !after.xmp.isEmpty())
        lines << QStringLiteral("XMP where the format holds none");
    else if (keeps.xmp && before.xmp.isEmpty())
        lines << QStringLiteral("no XMP in the source");
    else if (keeps.xmp)
        lines << xmpDifference(before, after, allowed);
    // The Exif and XMP comparisons add an empty string when they find nothing. Left in, those
    // would join into line breaks and make a clean result look like a difference.
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

} // namespace MetadataFixtures
