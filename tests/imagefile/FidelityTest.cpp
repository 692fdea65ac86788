// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CropEngine.h"
#include "imagefile/FileType.h"
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "MetadataFixtures.h"
#include "TestRunner.h"

#include <exiv2/exiv2.hpp>
#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

// A trimmed image keeps what its file held wherever the written format can
// hold it. Each case loads a generated source file, trims a margin off and
// saves it in the source's own type, as the window and the command line do.

namespace {

// Draws small images of five kinds, writes each one in seven formats and follows it through load,
// crop, save and a second load. sourceImage makes the pixels, writeSource turns them into a file
// with known Exif and XMP, and holdsOf decides which of the later checks apply to that format.
// Expected pixels come from the loaded and cropped image, so what the source file itself lost is
// not counted against the save. Further cases cover orientation, lossy WebP and broken metadata.
// The cases share one temporary directory, and initTestCase has to set up Exiv2 before any of them
// runs.
enum class Kind { Opaque, Alpha, Deep, Palette, Grey };

// Width and height differ so that a quarter turn shows in the size alone: 24 × 16 becomes 16 × 24.
constexpr int kWidth = 24;
constexpr int kHeight = 16;

// Starts from one opaque gradient and lets the switch turn it into the kind asked for. Deep is
// drawn anew, because a gradient made in 8 bits has no finer levels to keep.
QImage sourceImage(Kind kind)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y) {
        // The factors keep each channel within a byte. At the far corner, x = 23 and y = 15, the
        // colour is 227, 225, 101.
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, qRgb(20 + x * 9, 30 + y * 13, 200 - x * 3 - y * 2));
    }
    switch (kind) {
    case Kind::Opaque:
        // RGB32 has no alpha channel, so writeSource sends an opaque BMP through the ordinary
        // writer and not through bmpWithAlpha.
        image = image.convertToFormat(QImage::Format_RGB32);
        // Display P3 differs from sRGB, so a profile dropped on the way shows up when the colour
        // spaces are compared.
        image.setColorSpace(QColorSpace::DisplayP3);
        return image;
    case Kind::Alpha:
        // A transparent hole and a half-transparent band.
        for (int y = 4; y < 12; ++y) {
            // Columns 6 to 11 get alpha 0 and columns 12 to 17 alpha 128, which covers both clear
            // and partly clear pixels.
            for (int x = 6; x < 18; ++x)
                image.setPixel(x, y, x < 12 ? qRgba(0, 0, 0, 0) : qRgba(200, 40, 60, 128));
        }
        image.setColorSpace(QColorSpace::DisplayP3);
        return image;
    case Kind::Deep: {
        // Levels that 8 bits cannot hold.
        QImage deep(kWidth, kHeight, QImage::Format_RGBX64);
        // The largest values, 1000 + 23 * 2001 = 47023 and 3 + 15 * 3001 = 45018, fit in 16 bits.
        // An 8-bit level widens to a multiple of 257, so blue 777 would come back as 771 after a
        // trip through 8 bits.
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                deep.setPixelColor(
                    x, y, QColor::fromRgba64(quint16(1000 + x * 2001), quint16(3 + y * 3001), 777));
        }
        return deep;
    }
    case Kind::Palette:
        for (int y = 0; y < kHeight; ++y) {
            // Tiles of 4 × 4 pixels in two colours: x = 4, y = 0 gives 1 and is yellow, x = 4, y =
            // 8 gives 3 and is blue. Two colours fit easily into an indexed image's table.
            for (int x = 0; x < kWidth; ++x)
                image.setPixel(x, y,
                               (x / 4 + y / 4) % 3 == 0 ? qRgb(10, 120, 200) : qRgb(250, 240, 0));
        }
        return image.convertToFormat(QImage::Format_Indexed8);
    case Kind::Grey:
        // Eight-bit grey has at most 256 levels, which is why holdsOf expects even a GIF to keep
        // it exactly.
        return image.convertToFormat(QImage::Format_Grayscale8);
    }
    return image;
}

// What a format can hold, as far as this program's writers go.
struct Holds
{
    // Clear pixels come back clear.
    bool alpha = false;
    // Alpha values between clear and opaque survive too, so alpha is compared by value and not
    // just as clear or not.
    bool partialAlpha = false;
    // An image with 16 bits a channel is loaded again with 64 bits a pixel.
    bool deep = false;
    // The pixels must come back equal. Where this is false, alpha may still differ by up to 8.
    bool lossless = false;
    // Exif and XMP are carried. writeSource reads this as well, to decide whether the source gets
    // any.
    bool metadata = false;
    // The colour profile is carried. It is checked for Opaque and Alpha only, the two kinds that
    // are given one.
    bool profile = false;
};

// The kind matters for GIF alone; for the other formats the answer depends on the format name.
Holds holdsOf(const QString& format, Kind kind)
{
    Holds h;
    h.alpha = format != "jpeg";
    h.partialAlpha = h.alpha && format != "gif";
    h.deep = format == "png" || format == "tiff";
    // GIF holds a picture of at most 256 opaque colours exactly.
    h.lossless = format == "png" || format == "tiff" || format == "bmp" || format == "webp" ||
                 (format == "gif" && (kind == Kind::Palette || kind == Kind::Grey));
    h.metadata = format != "bmp" && format != "gif";
    h.profile = h.metadata;
    return h;
}

// The values verifyMetadata looks for after the save. Some must come through unchanged, while the
// orientation and the pixel dimensions have to follow what was done to the image.
Exiv2::ExifData fixtureExif()
{
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Fixture";
    exif["Exif.Image.Model"] = "Bench Camera 1";
    exif["Exif.Image.Copyright"] = "Copyright 2021 Trimlet tests";
    // The cast picks the Exif type: Exiv2 stores a uint16_t as a Short, the type this tag has.
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Photo.DateTimeOriginal"] = "2021:06:05 14:03:09";
    // This is the size before trimming. verifyMetadata expects the trimmed size here, so a save
    // that copied the Exif block unchanged would fail.
    exif["Exif.Photo.PixelXDimension"] = uint32_t(kWidth);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(kHeight);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    Exiv2::URationalValue latitude;
    // The seconds stay unreduced as 2400/100, so the later comparison as text also notices a
    // fraction that was rewritten as 24/1.
    latitude.read("48/1 51/1 2400/100");
    exif["Exif.GPSInfo.GPSLatitude"] = latitude;
    return exif;
}

Exiv2::XmpData fixtureXmp()
{
    Exiv2::XmpData xmp;
    xmp["Xmp.xmp.CreatorTool"] = "Trimlet fixture";
    // Says the same as the Exif orientation, so a save that updates one of the two and forgets the
    // other is caught.
    xmp["Xmp.tiff.Orientation"] = "6";
    return xmp;
}

// The fixture as raw Exif bytes for writeHeif, which takes finished blocks where the other formats
// get their metadata from Exiv2 in a second step.
QByteArray exifBlob()
{
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::bigEndian, fixtureExif());
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

QByteArray xmpPacket()
{
    std::string packet;
    Exiv2::XmpParser::encode(packet, fixtureXmp());
    return QByteArray::fromStdString(packet);
}

// Rewrites the file in place after the encoder has closed it. An Exiv2 exception becomes a warning
// and false, so the caller's QVERIFY fails with the reason in the log.
bool addMetadataWithExiv2(const QString& path)
{
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        // Added to what the encoder wrote: a TIFF's own tags describe its pixels.
        for (const Exiv2::Exifdatum& datum : fixtureExif())
            image->exifData()[datum.key()] = datum.value();
        // Unlike the Exif tags, which are merged one by one, this replaces the whole XMP packet.
        image->setXmpData(fixtureXmp());
        image->writeMetadata();
        return true;
    } catch (const Exiv2::AnyError& error) {
        qWarning("exiv2: %s", error.what());
        return false;
    }
}

// A 32-bit BMP with alpha as other programs write it: BITMAPV4HEADER with
// bit-field masks, rows top-down.
QByteArray bmpWithAlpha(const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    // The 14-byte file header and the 108-byte V4 header put the first pixel at offset 122.
    const quint32 headerBytes = 14 + 108;
    // At four bytes a pixel each row is already a multiple of four bytes long, so the rows need no
    // padding. A 24 × 16 image takes 1536 bytes.
    const quint32 pixelBytes = quint32(pixels.width() * pixels.height() * 4);
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, and BMP fields are little-endian.
    stream.setByteOrder(QDataStream::LittleEndian);
    // Written raw because the stream's << would put a length before the text.
    stream.writeRawData("BM", 2);
    stream << quint32(headerBytes + pixelBytes) << quint32(0) << headerBytes;
    // The negative height marks the rows as running from top to bottom, which the pixel loop
    // relies on. The four masks place red, green, blue and alpha just where a QRgb has them, so
    // pixels can be written unchanged.
    stream << quint32(108) << qint32(pixels.width()) << qint32(-pixels.height()) << quint16(1)
           << quint16(32) << quint32(3) << pixelBytes << qint32(2835) << qint32(2835) << quint32(0)
           << quint32(0) << quint32(0x00ff0000) << quint32(0x0000ff00) << quint32(0x000000ff)
           << quint32(0xff000000) << quint32(0x73524742);
    // The fields so far take 60 bytes; twelve more of four bytes fill the header to the 108 it
    // announces.
    for (int i = 0; i < 12; ++i)
        stream << quint32(0); // end points and gamma
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x)
            stream << quint32(pixels.pixel(x, y));
    }
    return out;
}

// HEIF is built whole by its fixture writer and a BMP with alpha by hand. The rest go through
// QImageWriter and then, where the format holds metadata, through Exiv2.
bool writeSource(const QImage& image, const QString& format, const QString& path)
{
    if (format == "heic")
        return MetadataFixtures::writeHeif(path, image, image.colorSpace().iccProfile(), exifBlob(),
                                           xmpPacket());
    if (format == "bmp" && image.hasAlphaChannel())
        return ImageFixtures::writeAll(path, bmpWithAlpha(image));
    // The format is named outright because the path ends in ".source" in the main test and tells
    // the writer nothing.
    QImageWriter writer(path, format.toLatin1());
    if (format == "webp")
        writer.setQuality(100); // lossless
    if (format == "jpeg")
        writer.setQuality(95);
    if (!writer.write(image))
        return false;
    // Any kind would do here, as metadata depends on the format only. For BMP and GIF the left
    // side is already true and Exiv2 is not called.
    return !holdsOf(format, Kind::Opaque).metadata || addMetadataWithExiv2(path);
}

// Compression tag (259) of a TIFF file's first image; 0 when not found.
int tiffCompression(const QByteArray& file)
{
    // The header is eight bytes long: byte order, a fixed number and the offset of the first
    // directory.
    if (file.size() < 8)
        return 0;
    const bool little = file.startsWith("II");
    // A read past the end gives 0 instead of touching memory outside the array, so a cut file ends
    // in "not found".
    const auto u16 = [&](qsizetype at) {
        return at + 2 <= file.size() ? (little ? qFromLittleEndian<quint16>(file.constData() + at)
                                               : qFromBigEndian<quint16>(file.constData() + at))
                                     : quint16(0);
    };
    const auto u32 = [&](qsizetype at) {
        return at + 4 <= file.size() ? (little ? qFromLittleEndian<quint32>(file.constData() + at)
                                               : qFromBigEndian<quint32>(file.constData() + at))
                                     : quint32(0);
    };
    const qsizetype ifd = u32(4);
    // A directory is a two-byte count followed by entries of 12 bytes, so entry 3 starts at ifd +
    // 38.
    for (int i = 0; i < u16(ifd); ++i) {
        const qsizetype entry = ifd + 2 + i * 12;
        // The value follows the tag, type and count, 2 + 2 + 4 bytes into the entry. A 16-bit
        // value sits at the front of its four-byte field in both byte orders, so reading two bytes
        // there is enough.
        if (u16(entry) == 259)
            return u16(entry + 8);
    }
    return 0;
}

// The saved files end in ".out", so the format comes from their content.
QByteArray formatOfFile(const QString& path)
{
    QImageReader reader(path);
    return reader.format();
}

// QImage's equality needs both sides in one format. Premultiplying turns every fully clear pixel
// into 0, so the colour hidden beneath it does not count; the 64-bit format keeps the low bits in
// the comparison for Deep.
QImage comparable(const QImage& image, Kind kind)
{
    return image.convertToFormat(kind == Kind::Deep ? QImage::Format_RGBA64_Premultiplied
                                                    : QImage::Format_ARGB32_Premultiplied);
}

// A missing tag gives a text of its own, so a failed comparison names the problem in its output.
std::string exifValue(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? std::string("(missing)") : it->toString();
}

} // namespace

// Qt Test runs each private slot as a case, once for each row of the function with the same name
// and the ending _data.
class FidelityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before the other slots and runs none of them if it fails. Both Exiv2
    // settings hold for the whole process, so setting them once is enough.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::enableBMFF(true);
    }

    // Seven formats and five kinds give 35 rows. A row's name, such as "png opaque", also names
    // its files, so rows do not overwrite each other.
    void trimmedSaveKeepsWhatTheFileHeld_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<int>("kind");
        const QList<QPair<QString, QString>> formats{
            {"png", "public.png"},         {"jpeg", "public.jpeg"},
            {"tiff", "public.tiff"},       {"bmp", "com.microsoft.bmp"},
            {"gif", "com.compuserve.gif"}, {"webp", "org.webmproject.webp"},
            {"heic", "public.heic"},
        };
        const QList<QPair<const char*, Kind>> kinds{{"opaque", Kind::Opaque},
                                                    {"alpha", Kind::Alpha},
                                                    {"16-bit", Kind::Deep},
                                                    {"palette", Kind::Palette},
                                                    {"grey", Kind::Grey}};
        for (const auto& [format, identifier] : formats) {
            for (const auto& [name, kind] : kinds)
                QTest::addRow("%s %s", qPrintable(format), name)
                    << format << identifier << int(kind);
        }
    }

    // Saves with the type and source traits that load returned, since the save learns from them
    // what the original held.
    void trimmedSaveKeepsWhatTheFileHeld()
    {
        QFETCH(QString, format);
        QFETCH(QString, identifier);
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        const Holds holds = holdsOf(format, k);
        const QString tag = QTest::currentDataTag();
        const QString sourcePath = dir.filePath(tag + ".source");
        const QString outPath = dir.filePath(tag + ".out");
        QVERIFY(writeSource(sourceImage(k), format, sourcePath));

        const auto loaded = ImageFile::load(sourcePath);
        QVERIFY(loaded);
        QCOMPARE(loaded->type.identifier(), identifier);
        // Takes one column off each side, two rows off the top and one off the bottom. A PNG is
        // loaded turned to 16 × 24 and leaves 14 × 21.
        const QRect kept = loaded->image.rect().adjusted(1, 2, -1, -1);
        const auto cropped = CropEngine::crop(loaded->image, kept);
        QVERIFY(cropped);
        const QImage trimmed = *cropped;
        QVERIFY(ImageFile::save(trimmed, outPath, loaded->type, loaded->source));

        const auto back = ImageFile::load(outPath);
        QVERIFY(back);
        QCOMPARE(back->type.identifier(), identifier);
        // This also catches a stale orientation: if the pixels were saved upright with the tag
        // still at 6, a 14 × 21 image would be loaded as 21 × 14.
        QCOMPARE(back->image.size(), trimmed.size());
        if (k == Kind::Alpha && holds.alpha) {
            QVERIFY(back->image.hasAlphaChannel());
            // Compared pixel by pixel, wherever the file's orientation put them.
            const int tolerance = holds.lossless ? 0 : 8;
            for (int y = 0; y < trimmed.height(); ++y) {
                for (int x = 0; x < trimmed.width(); ++x) {
                    const int expected = qAlpha(trimmed.pixel(x, y));
                    const int actual = qAlpha(back->image.pixel(x, y));
                    // For GIF only clear or not clear is compared: alpha 128 may return as 255,
                    // but not as 0, and alpha 0 must stay 0.
                    if (holds.partialAlpha)
                        QVERIFY2(qAbs(actual - expected) <= tolerance,
                                 qPrintable(QString::number(actual)));
                    else
                        QCOMPARE(actual == 0, expected == 0);
                }
            }
        }
        // Checked apart from the pixels, so that a fall back to 8 bits is reported as such.
        if (k == Kind::Deep && holds.deep)
            QCOMPARE(back->image.depth(), 64);
        // A deep image written as BMP or WebP is compared too: trimmed holds what the source file
        // could give, not the 16-bit original.
        if (holds.lossless)
            QCOMPARE(comparable(back->image, k), comparable(trimmed, k));
        if (holds.profile && (k == Kind::Opaque || k == Kind::Alpha))
            QCOMPARE(back->image.colorSpace(), QColorSpace(QColorSpace::DisplayP3));

        const QByteArray written = ImageFixtures::readAll(outPath);
        // In TIFF, 5 is LZW and 8 is Deflate, both lossless, so the pixels do not depend on which
        // one the writer picks.
        if (format == "tiff")
            QVERIFY2(QList<int>({5, 8}).contains(tiffCompression(written)),
                     qPrintable(QString::number(tiffCompression(written))));
        // The info header starts after the 14-byte file header with its own size, and the bits per
        // pixel come 14 bytes later, at 28.
        if (format == "bmp") {
            const quint32 headerSize = qFromLittleEndian<quint32>(written.constData() + 14);
            const quint16 bits = qFromLittleEndian<quint16>(written.constData() + 28);
            // A BMP with alpha needs the longer header, which has room for an alpha mask; an
            // opaque one should stay in the plain 24-bit form with the 40-byte header.
            if (k == Kind::Alpha) {
                QVERIFY(headerSize >= 108);
                QCOMPARE(bits, quint16(32));
            } else if (k == Kind::Opaque) {
                QCOMPARE(headerSize, quint32(40));
                QCOMPARE(bits, quint16(24));
            }
        }
        // Kept last because a failed check inside the helper returns only from the helper, and the
        // lines after it would still run.
        if (holds.metadata)
            verifyMetadata(outPath, trimmed.size());
    }

    // Exif orientation 6 (turn 90° clockwise to view) in the fixtures. HEIF
    // says its orientation in its own boxes; its Exif orientation is not
    // for readers to apply.
    void exifOrientationIsAppliedOnLoad_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("turned");
        QTest::newRow("png") << "png" << true;
        QTest::newRow("webp") << "webp" << true;
        QTest::newRow("tiff") << "tiff" << true;
        QTest::newRow("heic") << "heic" << false;
    }

    void exifOrientationIsAppliedOnLoad()
    {
        QFETCH(QString, format);
        QFETCH(bool, turned);
        const QImage source = sourceImage(Kind::Opaque);
        const QString path = dir.filePath("turned." + format);
        QVERIFY(writeSource(source, format, path));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        // Without a turn the size is all there is to check, and the corner checks below would not
        // hold.
        if (!turned) {
            QCOMPARE(loaded->image.size(), source.size());
            return;
        }
        QCOMPARE(loaded->image.size(), source.size().transposed());
        // The source's top-left corner is now the top-right one.
        QCOMPARE(loaded->image.pixel(kHeight - 1, 0), source.pixel(0, 0));
        // A clockwise turn moves x, y to 15 - y, x, so the bottom-left pixel 0, 15 lands on 0, 0.
        // With the corner above this tells a turn from a mirrored one.
        QCOMPARE(loaded->image.pixel(0, 0), source.pixel(0, kHeight - 1));
        // The turned image must still carry the profile of the stored one.
        QCOMPARE(loaded->image.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    }

    // Qt's readers and most viewers turn an image by its Exif orientation
    // alone: with an XMP orientation only, the pixels stay as stored, and so
    // does the value that viewers reading XMP follow.
    void xmpOrientationAloneIsKept_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("png") << "png";
        QTest::newRow("jpeg") << "jpeg";
        QTest::newRow("webp") << "webp";
    }

    // JPEG is lossy, so the size stands in for the pixels: a turned image would be 16 × 24.
    void xmpOrientationAloneIsKept()
    {
        QFETCH(QString, format);
        const QImage source = sourceImage(Kind::Opaque);
        const QString path = dir.filePath("xmp-turned." + format);
        QVERIFY(source.save(path, format.toLatin1().constData()));
        QVERIFY(setXmpOrientation(path, "6"));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->image.size(), source.size());
        const QString saved = dir.filePath("xmp-turned-saved." + format);
        // The copied part ends at column 17 and row 11, inside the 24 × 16 image, so no empty
        // pixels are added.
        QVERIFY(
            ImageFile::save(loaded->image.copy(2, 2, 16, 10), saved, loaded->type, loaded->source));
        QCOMPARE(xmpOrientation(saved), std::string("6"));
    }

    void lossyWebPIsWrittenAtQuality92()
    {
        const QImage source = sourceImage(Kind::Opaque);
        const QString path = dir.filePath("lossy.webp");
        QImageWriter fixture(path, "webp");
        // Far from 92, so a save that kept the source's own quality would give other bytes.
        fixture.setQuality(40);
        QVERIFY(fixture.write(source));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QVERIFY(loaded->source.lossy);
        const QImage trimmed = loaded->image.copy(2, 2, 16, 10);
        // Saves over the file that was just loaded. The image is already in memory, so nothing is
        // read from the path again.
        QVERIFY(ImageFile::save(trimmed, path, loaded->type, loaded->source));

        // Encodes the same pixels directly at 92. Equal bytes show the quality used, which the
        // file itself does not state.
        QByteArray expected;
        QBuffer buffer(&expected);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QImageWriter writer(&buffer, "webp");
        writer.setQuality(92);
        QVERIFY(writer.write(trimmed));
        // The coded image, whatever chunks the container adds around it.
        const auto vp8 = [](const QByteArray& file) {
            // The name ends in a space: lossy image data has the chunk "VP8 ", lossless data has
            // "VP8L" and is not matched.
            const qsizetype at = file.indexOf("VP8 ");
            return at < 0 ? QByteArray() : file.sliced(at);
        };
        // Without this, two files lacking a lossy chunk would both give an empty array and compare
        // equal.
        QVERIFY(!vp8(expected).isEmpty());
        QCOMPARE(vp8(ImageFixtures::readAll(path)), vp8(expected));
    }

    void metadataThatCannotBeCarriedIsLeftOut_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::newRow("jpeg") << "public.jpeg";
        QTest::newRow("png") << "public.png";
        QTest::newRow("heic") << "public.heic";
    }

    void metadataThatCannotBeCarriedIsLeftOut()
    {
        QFETCH(QString, identifier);
        ImageFile::SourceTraits source;
        // The length is passed because the text contains zero bytes and would end at the first.
        // The directory at offset 8 announces 0xffff entries, and the data stops right there.
        source.metadata.exif = QByteArray("MM\0*\0\0\0\x08\xff\xff", 10);
        source.metadata.xmp = "<x:xmpmeta><broken";
        const QString path = dir.filePath("broken-metadata-" + identifier);
        // The save must succeed all the same: unusable metadata may not cost the user the image.
        QVERIFY(ImageFile::save(sourceImage(Kind::Opaque), path,
                                *FileType::fromIdentifier(identifier), source));
        const auto back = ImageFile::load(path);
        QVERIFY(back);
        QCOMPARE(back->image.size(), QSize(kWidth, kHeight));
    }

private:
    // Replaces the XMP and leaves the Exif data alone, so the file has an orientation in XMP only.
    static bool setXmpOrientation(const QString& path, const char* value)
    {
        try {
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            image->readMetadata();
            Exiv2::XmpData xmp;
            xmp["Xmp.tiff.Orientation"] = value;
            image->setXmpData(xmp);
            image->writeMetadata();
            return true;
        } catch (const Exiv2::AnyError&) {
            return false;
        }
    }

    // A missing tag and an unreadable file both give an empty text, which fails the comparison
    // with "6".
    static std::string xmpOrientation(const QString& path)
    {
        try {
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            image->readMetadata();
            const auto it = image->xmpData().findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
            return it == image->xmpData().end() ? std::string() : it->toString();
        } catch (const Exiv2::AnyError&) {
            return {};
        }
    }

    // Reads the metadata without ImageFile, so an error shared by its load and save cannot hide.
    void verifyMetadata(const QString& path, QSize size)
    {
        Exiv2::ExifData exif;
        Exiv2::XmpData xmp;
        // A HEIF's pixels are not turned by its Exif orientation, which so
        // stays as the fixture gave it.
        const bool heif = formatOfFile(path) == "heic";
        // Elsewhere load has turned the pixels upright, so the tag must now say 1; a 6 would make
        // viewers turn them a second time.
        const std::string orientationWritten = heif ? "6" : "1";
        if (heif) {
            const auto blocks = MetadataFixtures::heifBlocks(path);
            Exiv2::ExifParser::decode(exif,
                                      reinterpret_cast<const Exiv2::byte*>(blocks.exif.data()),
                                      uint32_t(blocks.exif.size()));
            Exiv2::XmpParser::decode(xmp, blocks.xmp.toStdString());
        } else {
            try {
                auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
                image->readMetadata();
                // Copied out because image is gone after the try block.
                exif = image->exifData();
                xmp = image->xmpData();
            } catch (const Exiv2::AnyError& error) {
                QFAIL(error.what());
            }
        }
        QCOMPARE(exifValue(exif, "Exif.Image.Model"), std::string("Bench Camera 1"));
        QCOMPARE(exifValue(exif, "Exif.Image.Copyright"),
                 std::string("Copyright 2021 Trimlet tests"));
        QCOMPARE(exifValue(exif, "Exif.Photo.DateTimeOriginal"),
                 std::string("2021:06:05 14:03:09"));
        QCOMPARE(exifValue(exif, "Exif.GPSInfo.GPSLatitude"), std::string("48/1 51/1 2400/100"));
        QCOMPARE(exifValue(exif, "Exif.Image.Orientation"), orientationWritten);
        // The dimensions must be those of the trimmed image, not the 24 and 16 the fixture wrote.
        QCOMPARE(exifValue(exif, "Exif.Photo.PixelXDimension"), std::to_string(size.width()));
        QCOMPARE(exifValue(exif, "Exif.Photo.PixelYDimension"), std::to_string(size.height()));
        const auto tool = xmp.findKey(Exiv2::XmpKey("Xmp.xmp.CreatorTool"));
        QVERIFY(tool != xmp.end());
        QCOMPARE(tool->toString(), std::string("Trimlet fixture"));
        const auto orientation = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
        QVERIFY(orientation != xmp.end());
        QCOMPARE(orientation->toString(), orientationWritten);
    }

    QTemporaryDir dir;
};

TRIMLET_TEST(FidelityTest)
#include "FidelityTest.moc"
