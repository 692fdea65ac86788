// SPDX-License-Identifier: GPL-3.0-or-later
#include "Metadata.h"

#include "filesystem/NativePath.h"

#include <array>
#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>
#include <mutex>
#include <string>

// exiv2 reports failures by throwing and by printing; both stay inside this
// file.

namespace {

// The XMP toolkit under exiv2 keeps global state; images load on several
// threads at once, so exiv2 is given a lock for it.
void lockXmp(void* mutex, bool lock)
{
    auto* m = static_cast<std::recursive_mutex*>(mutex);
    if (lock)
        m->lock();
    else
        m->unlock();
}

void prepareExiv2()
{
    static std::recursive_mutex xmpMutex;
    static const bool once = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(lockXmp, &xmpMutex);
        return true;
    }();
    Q_UNUSED(once);
}

// IFD0 tags that describe how the old file laid out its pixels, or its
// colour profile: the new file has its own, written by its encoder.
constexpr std::array<uint16_t, 23> kLayoutTags{
    0x00fe, // NewSubfileType
    0x00ff, // SubfileType
    0x0102, // BitsPerSample
    0x0103, // Compression
    0x0106, // PhotometricInterpretation
    0x010a, // FillOrder
    0x0111, // StripOffsets
    0x0115, // SamplesPerPixel
    0x0116, // RowsPerStrip
    0x0117, // StripByteCounts
    0x011c, // PlanarConfiguration
    0x013d, // Predictor
    0x0140, // ColorMap
    0x0142, // TileWidth
    0x0143, // TileLength
    0x0144, // TileOffsets
    0x0145, // TileByteCounts
    0x014a, // SubIFDs
    0x0152, // ExtraSamples
    0x0153, // SampleFormat
    0x0201, // JPEGInterchangeFormat
    0x0202, // JPEGInterchangeFormatLength
    0x8773, // InterColorProfile
};

bool kept(const Exiv2::Exifdatum& datum)
{
    const std::string group = datum.groupName();
    if (group == "Image") {
        for (const uint16_t tag : kLayoutTags) {
            if (datum.tag() == tag)
                return false;
        }
        return true;
    }
    // The thumbnail (IFD1) and further images show the untrimmed picture.
    return group == "Photo" || group == "GPSInfo" || group == "Iop" ||
           Exiv2::ExifTags::isMakerGroup(group);
}

// The formats read() takes. exiv2 opens many more by their content, video
// containers among them, whose parsers nothing here needs and which loop
// for minutes on some damaged files.
bool readable(int imageType)
{
    return imageType == Exiv2::ImageType::jpeg || imageType == Exiv2::ImageType::png ||
           imageType == Exiv2::ImageType::tiff || imageType == Exiv2::ImageType::webp;
}

bool hasKey(const Exiv2::ExifData& exif, const char* key)
{
    return exif.findKey(Exiv2::ExifKey(key)) != exif.end();
}

// The tags that state the pixels' size, width first, each pair set where
// the source had either of it. IFD0's are a TIFF's own layout too, which
// its encoder writes for the new pixels.
constexpr std::array<std::array<const char*, 2>, 2> kSizeTags{{
    {"Exif.Image.ImageWidth", "Exif.Image.ImageLength"},
    {"Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension"},
}};

bool isIfd0SizeTag(const std::string& key)
{
    return key == kSizeTags[0][0] || key == kSizeTags[0][1];
}

// value in the type the tag had, a SHORT where it was one and still holds
// the value, else a LONG, as the format allows both.
void setSize(Exiv2::ExifData& exif, const char* key, int value)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it != exif.end() && it->typeId() == Exiv2::unsignedShort && value <= 0xffff)
        exif[key] = uint16_t(value);
    else
        exif[key] = uint32_t(value);
}

// keepOrientation: the pixels stay as the file stored them, so the
// orientation still applies to them.
QByteArray uprightExif(const QByteArray& bytes, QSize size, bool keepOrientation)
{
    Exiv2::ExifData source;
    const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(
        source, reinterpret_cast<const Exiv2::byte*>(bytes.constData()), uint32_t(bytes.size()));
    Exiv2::ExifData exif;
    for (const Exiv2::Exifdatum& datum : source) {
        if (kept(datum))
            exif.add(datum);
    }
    if (exif.empty())
        return {};
    if (!keepOrientation && hasKey(exif, "Exif.Image.Orientation"))
        exif["Exif.Image.Orientation"] = uint16_t(1);
    for (const auto& [width, height] : kSizeTags) {
        if (hasKey(exif, width) || hasKey(exif, height)) {
            setSize(exif, width, size.width());
            setSize(exif, height, size.height());
        }
    }
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : order,
                              exif);
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

void setIfPresent(Exiv2::XmpData& xmp, const char* key, const std::string& value)
{
    if (xmp.findKey(Exiv2::XmpKey(key)) != xmp.end())
        xmp[key] = value;
}

// turned: whether the pixels were turned upright by the Exif orientation.
// Without one they are as the file stored them, which is how Qt's readers
// and most viewers show them; viewers that read the XMP orientation then go
// on seeing the file as they saw the source.
QByteArray uprightXmp(const QByteArray& packet, QSize size, bool turned)
{
    Exiv2::XmpData xmp;
    if (Exiv2::XmpParser::decode(xmp, packet.toStdString()) != 0 || xmp.empty())
        return {};
    if (turned)
        setIfPresent(xmp, "Xmp.tiff.Orientation", "1");
    setIfPresent(xmp, "Xmp.tiff.ImageWidth", std::to_string(size.width()));
    setIfPresent(xmp, "Xmp.tiff.ImageLength", std::to_string(size.height()));
    setIfPresent(xmp, "Xmp.exif.PixelXDimension", std::to_string(size.width()));
    setIfPresent(xmp, "Xmp.exif.PixelYDimension", std::to_string(size.height()));
    std::string result;
    if (Exiv2::XmpParser::encode(result, xmp, Exiv2::XmpParser::useCompactFormat) != 0)
        return {};
    return QByteArray::fromStdString(result);
}

} // namespace

namespace ImageFile::Metadata {

EmbeddedMetadata read(const QString& path)
{
    prepareExiv2();
    try {
        const auto image = Exiv2::ImageFactory::open(NativePath::toBytes(path).toStdString());
        if (!image.get() || !readable(image->imageType()))
            return {};
        image->readMetadata();
        EmbeddedMetadata result;
        if (!image->exifData().empty()) {
            Exiv2::Blob blob;
            Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, image->exifData());
            result.exif =
                QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
        }
        result.xmp = QByteArray::fromStdString(image->xmpPacket());
        return result;
    } catch (...) {
        return {};
    }
}

int orientation(const QByteArray& exif)
{
    if (exif.isEmpty())
        return 1;
    prepareExiv2();
    try {
        Exiv2::ExifData data;
        Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte*>(exif.constData()),
                                  uint32_t(exif.size()));
        // A SHORT, as the format names it and as Qt's readers and web
        // browsers read it; a writer that stored a LONG turns the picture
        // in none of those, nor here.
        const auto it = data.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it == data.end() || it->count() < 1 || it->typeId() != Exiv2::unsignedShort)
            return 1;
        const long value = it->toLong();
        return value >= 1 && value <= 8 ? int(value) : 1;
    } catch (...) {
        return 1;
    }
}

namespace {

EmbeddedMetadata resized(const EmbeddedMetadata& metadata, QSize size, bool keepOrientation)
{
    if (metadata.isEmpty())
        return {};
    prepareExiv2();
    EmbeddedMetadata result;
    try {
        if (!metadata.exif.isEmpty())
            result.exif = uprightExif(metadata.exif, size, keepOrientation);
    } catch (...) {
        result.exif.clear();
    }
    try {
        if (!metadata.xmp.isEmpty())
            result.xmp =
                uprightXmp(metadata.xmp, size, !keepOrientation && orientation(metadata.exif) != 1);
    } catch (...) {
        result.xmp.clear();
    }
    return result;
}

} // namespace

EmbeddedMetadata upright(const EmbeddedMetadata& metadata, QSize size)
{
    return resized(metadata, size, false);
}

EmbeddedMetadata cropped(const EmbeddedMetadata& metadata, QSize storedSize)
{
    return resized(metadata, storedSize, true);
}

QByteArray insert(const QByteArray& encoded, const EmbeddedMetadata& metadata)
{
    if (metadata.isEmpty())
        return encoded;
    prepareExiv2();
    try {
        const auto image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(encoded.constData()), long(encoded.size()));
        if (!image.get())
            return encoded;
        // What the encoder wrote (a TIFF's layout, a colour profile) stays.
        image->readMetadata();
        // Any other file holds Exif only where a writer copied the source's
        // texts (a PNG's raw profile chunk): the old Exif, which would
        // bring back what was left out and the old size.
        if (image->imageType() != Exiv2::ImageType::tiff)
            image->clearExifData();
        if (!metadata.exif.isEmpty()) {
            Exiv2::ExifData exif;
            Exiv2::ExifParser::decode(
                exif, reinterpret_cast<const Exiv2::byte*>(metadata.exif.constData()),
                uint32_t(metadata.exif.size()));
            for (const Exiv2::Exifdatum& datum : exif) {
                // A TIFF's own size is its encoder's, in the type it chose.
                if (isIfd0SizeTag(datum.key()) && hasKey(image->exifData(), datum.key().c_str()))
                    continue;
                image->exifData()[datum.key()] = datum.value();
            }
        }
        if (!metadata.xmp.isEmpty()) {
            Exiv2::XmpData xmp;
            if (Exiv2::XmpParser::decode(xmp, metadata.xmp.toStdString()) == 0)
                image->setXmpData(xmp);
        }
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0)
            return encoded;
        // Straight from exiv2's memory into ours: the file is copied once.
        const QByteArray written(reinterpret_cast<const char*>(io.mmap()), qsizetype(io.size()));
        io.munmap();
        io.close();
        return written.isEmpty() ? encoded : written;
    } catch (...) {
        return encoded;
    }
}

} // namespace ImageFile::Metadata
