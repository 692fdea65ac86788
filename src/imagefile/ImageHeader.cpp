// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageHeader.h"

#include "bmp/BmpHeader.h"
#include "gif/GifBlocks.h"
#include "heif/HeifHandler.h"
#include "Metadata.h"
#include "png/PngDecode.h"
#include "SourceReading.h"

#include <cstdint>
#include <QtEndian>
#include <webp/decode.h>

// The pixel formats below are what Qt 6.4's readers were seen to give for
// each layout, by imageFormat() and by the image read.
namespace {

using ImageFile::ImageHeader::Still;
using Format = QImage::Format;

constexpr QByteArrayView kPngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr QByteArrayView kJpegStart("\xff\xd8\xff", 3);
constexpr QByteArrayView kTiffLittleEndian("II*\0", 4);
constexpr QByteArrayView kTiffBigEndian("MM\0*", 4);
constexpr QByteArrayView kExifHeader("Exif\0\0", 6);
// How much of a GIF or WebP its header is looked for in: a still GIF that
// does not end within it is left to Qt's reader, which counts its frames.
constexpr qint64 kHeadBytes = 64 * 1024;
// libpng refuses wider or taller images unless told otherwise, and Qt
// does not tell it.
constexpr std::uint32_t kPngMaxSide = 1000000;
// Qt's BMP reader refuses images of more pixels.
constexpr std::int64_t kBmpMaxPixels = std::int64_t(16384) * 16384;

int byteAt(QByteArrayView bytes, qsizetype at)
{
    return static_cast<unsigned char>(bytes[at]);
}

std::optional<Still> pngStill(const ImageFile::PngChunks::Walk& chunks)
{
    const auto& header = chunks.header;
    if (!header || !chunks.transparency || !chunks.pixels || header->width == 0 ||
        header->height == 0 || header->width > kPngMaxSide || header->height > kPngMaxSide ||
        header->compression != 0 || header->filter != 0 || header->interlace > 1 ||
        (header->colourType == 3 && !chunks.palette))
        return std::nullopt;
    const auto format =
        ImageFile::PngDecode::formatOf(header->colourType, header->bitDepth, *chunks.transparency);
    if (!format)
        return std::nullopt;
    return Still{QSize(int(header->width), int(header->height)), *format, {}};
}

// A JPEG's frame header and Exif orientation, its segments walked by their
// lengths up to the first scan, as libjpeg reads them before decoding.
std::optional<Still> jpegStill(QIODevice& file)
{
    if (!file.seek(2))
        return std::nullopt;
    std::optional<Still> still;
    QByteArray exif;
    int exifSegments = 0;
    for (;;) {
        char prefix;
        char code;
        if (!file.getChar(&prefix) || static_cast<unsigned char>(prefix) != 0xff ||
            !file.getChar(&code))
            return std::nullopt;
        // Any number of fill bytes may come before a marker.
        while (static_cast<unsigned char>(code) == 0xff) {
            if (!file.getChar(&code))
                return std::nullopt;
        }
        const int marker = static_cast<unsigned char>(code);
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue;       // stands alone
        if (marker == 0xda) // the first scan: the header is complete
            break;
        if (marker == 0x00 || marker == 0xd8 || marker == 0xd9)
            return std::nullopt;
        char lengthBytes[2];
        if (file.read(lengthBytes, 2) != 2)
            return std::nullopt;
        const int length = qFromBigEndian<quint16>(lengthBytes) - 2;
        if (length < 0)
            return std::nullopt;
        const bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame || marker == 0xe1) {
            const QByteArray body = file.read(length);
            if (body.size() != length)
                return std::nullopt;
            if (marker == 0xe1 && body.startsWith(kExifHeader)) {
                exif = body.sliced(kExifHeader.size());
                ++exifSegments;
            } else if (frame) {
                // Huffman-coded 8-bit grey or YCbCr, once; arithmetic,
                // lossless, 12-bit and CMYK files are left to Qt.
                if (still || marker > 0xc2 || length < 6 || byteAt(body, 0) != 8)
                    return std::nullopt;
                const int height = byteAt(body, 1) << 8 | byteAt(body, 2);
                const int width = byteAt(body, 3) << 8 | byteAt(body, 4);
                const int components = byteAt(body, 5);
                if (width == 0 || height == 0 || (components != 1 && components != 3))
                    return std::nullopt;
                still = Still{QSize(width, height),
                              components == 1 ? Format::Format_Grayscale8 : Format::Format_RGB32,
                              {}};
            }
        } else if (!file.seek(file.pos() + length)) {
            return std::nullopt;
        }
    }
    // Which of several Exif blocks a reader takes is its own choice.
    if (!still || exifSegments > 1)
        return std::nullopt;
    still->transformation = ImageFile::transformationFor(ImageFile::Metadata::orientation(exif));
    return still;
}

// A GIF of one image, all of which is in head: its logical screen is what
// Qt's reader decodes.
std::optional<Still> gifStill(QByteArrayView head)
{
    const ImageFile::GifBlocks::Walk blocks = ImageFile::GifBlocks::walk(head);
    if (!blocks.whole || blocks.images() != 1)
        return std::nullopt;
    const int width = qFromLittleEndian<quint16>(head.data() + 6);
    const int height = qFromLittleEndian<quint16>(head.data() + 8);
    if (width == 0 || height == 0)
        return std::nullopt;
    return Still{QSize(width, height),
                 blocks.transparent ? Format::Format_ARGB32 : Format::Format_RGB32,
                 {}};
}

std::optional<Format> bmpFormat(int bits, std::uint32_t compression, std::uint32_t alphaMask)
{
    using namespace ImageFile::BmpHeader;
    if (bits == 1 && compression == kRgb)
        return Format::Format_Mono;
    if ((bits == 4 && (compression == kRgb || compression == kRle4)) ||
        (bits == 8 && (compression == kRgb || compression == kRle8)))
        return Format::Format_Indexed8;
    if (bits == 24 && compression == kRgb)
        return Format::Format_RGB32;
    // An alpha mask beside uncoded pixels is taken by Qt's reader only
    // when it decodes, not by its imageFormat().
    if ((bits == 16 || bits == 32) && compression == kRgb && alphaMask == 0)
        return Format::Format_RGB32;
    if ((bits == 16 || bits == 32) && compression == kBitFields)
        return alphaMask ? Format::Format_ARGB32 : Format::Format_RGB32;
    return std::nullopt;
}

// A BMP with the core (OS/2 1.x), Windows 3 or version 4 or 5 header.
std::optional<Still> bmpStill(QByteArrayView start)
{
    using namespace ImageFile::BmpHeader;
    const auto header = parse(start);
    if (!header)
        return std::nullopt;
    if (header->infoSize == kCoreInfoSize && header->bits != 1 && header->bits != 4 &&
        header->bits != 8 && header->bits != 24)
        return std::nullopt;
    if (header->compression == kBitFields && header->colourMasks == 0)
        return std::nullopt;
    // Stored top row first when the height is negative; coded rows only
    // bottom first.
    const bool topDown = header->height < 0;
    const std::int64_t width = header->width;
    const std::int64_t height = topDown ? -header->height : header->height;
    if (header->planes != 1 || width <= 0 || height == 0 || width * height > kBmpMaxPixels ||
        (topDown && header->compression != kRgb && header->compression != kBitFields) ||
        (header->bits <= 8 && header->colours > (1U << header->bits)))
        return std::nullopt;
    const auto format = bmpFormat(header->bits, header->compression, header->alphaMask);
    if (!format)
        return std::nullopt;
    return Still{QSize(int(width), int(height)), *format, {}};
}

// A WebP's canvas, which Qt's reader decodes into 32-bit pixels, with alpha
// where the file says it has any. Animations are left to Qt.
std::optional<Still> webpStill(QByteArrayView head)
{
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const std::uint8_t*>(head.data()),
                        std::size_t(head.size()), &features) != VP8_STATUS_OK ||
        features.has_animation || features.width <= 0 || features.height <= 0)
        return std::nullopt;
    return Still{QSize(features.width, features.height),
                 features.has_alpha ? Format::Format_ARGB32 : Format::Format_RGB32,
                 {}};
}

} // namespace

namespace ImageFile::ImageHeader {

QByteArray formatOf(QByteArrayView start)
{
    if (start.startsWith(kPngSignature))
        return QByteArrayLiteral("png");
    if (start.startsWith(kJpegStart))
        return QByteArrayLiteral("jpeg");
    if (start.startsWith("GIF87a") || start.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    if (start.startsWith("BM"))
        return QByteArrayLiteral("bmp");
    if (start.size() >= 12 && start.startsWith("RIFF") && start.sliced(8, 4) == "WEBP")
        return QByteArrayLiteral("webp");
    if (start.startsWith(kTiffLittleEndian) || start.startsWith(kTiffBigEndian))
        return QByteArrayLiteral("tiff");
    return HeifHandler::formatOf(start);
}

void decideFormat(QImageReader& reader)
{
    QIODevice* device = reader.device();
    const QByteArray format = device ? formatOf(device->peek(kMagicBytes)) : QByteArray();
    if (format.isEmpty()) {
        reader.setDecideFormatFromContent(true);
        return;
    }
    reader.setFormat(format);
    // Told the format, Qt still asks every plugin whether it reads it before
    // it takes the one that format names or its own reader, each ask under
    // its plugin loader's lock, for which a batch of small files queues.
    // Not for GIF: our plugin that only writes it shares its name with Qt's
    // reader, and could be the one the name finds.
    if (format != "gif")
        reader.setAutoDetectImageFormat(false);
}

Facts read(QIODevice& device)
{
    Facts facts;
    facts.format = formatOf(device.peek(kMagicBytes));
    if (facts.format == "png") {
        facts.chunks = PngChunks::walk(device);
        facts.still = pngStill(facts.chunks);
    } else if (facts.format == "jpeg") {
        facts.still = jpegStill(device);
        device.seek(0);
    } else if (facts.format == "bmp") {
        facts.still = bmpStill(device.peek(kMagicBytes));
    } else if (facts.format == "gif") {
        facts.still = gifStill(device.peek(kHeadBytes));
    } else if (facts.format == "webp") {
        facts.still = webpStill(device.peek(kHeadBytes));
        facts.lossyWebP = isLossyWebP(device);
        device.seek(0);
    }
    return facts;
}

} // namespace ImageFile::ImageHeader
