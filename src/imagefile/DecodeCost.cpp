// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/DecodeCost.h"

#include "CodecAccess.h"
#include "filesystem/NativePath.h"
#include "heif/HeifItems.h"
#include "imagefile/FileType.h"
#include "ImageHeader.h"
#include "jpeg/JpegErrors.h"
#include "tiff/TiffWriter.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <QFileInfo>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>

// What a read and a trim of each format and layout hold at their peak, as
// the heap counted around them shows on 12-megapixel photos (see the
// decode-cost benchmark): the figures below are bytes a pixel of those,
// rounded up so that every cost stays within a quarter above its peak.
namespace ImageFile {

namespace {

using Codec = FileType::Codec;

// The artwork profile converts a strip of rows at a time into 32-bit
// pixels beside the decoded ones.
constexpr std::int64_t kStripRows = 64;
// The thumbnail of an image over twice this side is first cut down to it,
// then scaled smoothly to the thumbnail's side; a smaller one directly.
constexpr std::int64_t kPrescaleSide = 512;
constexpr std::int64_t kThumbnailSide = 128;
// Decoded JPEG pixels get a mapping of their own, a huge page longer.
constexpr std::int64_t kOwnMappingSlack = std::int64_t(2) << 20;
constexpr std::int64_t kOwnMappingFrom = std::int64_t(8) << 20;

// A PNG's text is held by libpng as read and as kept, by Qt as UTF-16 text
// on the image, and by exiv2 as read and parsed: 7.5 times its size at the
// peak, measured on a 16-pixel image with 15 MB of text (peak resident
// memory of a dry-run trim against the same image without the text).
constexpr std::int64_t kMetadataCopies = 8;

// What the header says, read once.
struct Header
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t fileBytes = 0;
    QImage::Format format = QImage::Format_Invalid; // as decoded, where the reader says
    std::int64_t decodedBytes = 0;                  // of one frame
    // What the file's metadata costs its decoders, where it is known.
    std::int64_t metadataBytes = 0;
    // An animation's frames, each decoded whole-canvas and all kept.
    std::int64_t frames = 1;
    bool lossyWebP = false;
    // A HEIF's coded pixels decoded beside its image (see HeifItems).
    std::int64_t besidePixels = 0;
    QImageIOHandler::Transformations transformation;
    std::optional<FileType> type;

    std::int64_t pixels() const { return width * height; }
    // The figures below are the codecs' own, measured.
    bool is(FileType::Codec codec) const { return type && type->traits().codec == codec; }
    bool can(bool FileType::Traits::*trait) const { return type && type->traits().*trait; }
};

// The facts Qt's reader gives of the file open on device, for the files
// whose header ours leave to it.
std::optional<ImageHeader::Still> stillFromQt(QIODevice& device, Header& header)
{
    createPluginsOnce();
    QImageReader reader(&device);
    ImageHeader::decideFormat(reader);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    header.type = FileType::fromQtFormat(reader.format());
    if (header.can(&FileType::Traits::animation) && reader.imageCount() > 1)
        header.frames = reader.imageCount();
    return ImageHeader::Still{size, reader.imageFormat(), reader.transformation()};
}

std::optional<Header> readHeader(const QString& path)
{
    if (refusalBeforeReading(path))
        return std::nullopt;
    const auto file = openForReading(path);
    // A reader handed a closed file opens it by its empty name, and warns.
    if (!file->isOpen())
        return std::nullopt;
    // A PNG's chunks are looked at before its header is decoded: the load
    // refuses what this refuses, and the size is read after the text
    // chunks that come before the pixels.
    const ImageHeader::Facts facts = ImageHeader::read(*file);
    if (facts.chunks.refusal)
        return std::nullopt;
    Header header;
    header.type = FileType::fromQtFormat(facts.format);
    const auto still = facts.still ? facts.still : stillFromQt(*file, header);
    if (!still)
        return std::nullopt;
    header.format = still->format;
    const int bits = header.format == QImage::Format_Invalid
                         ? 32
                         : QImage::toPixelFormat(header.format).bitsPerPixel();
    header.width = still->size.width();
    header.height = still->size.height();
    header.fileBytes = file->size();
    header.decodedBytes = (header.pixels() * bits + 7) / 8;
    header.metadataBytes = facts.chunks.metadataBytes;
    header.transformation = still->transformation;
    // Composed frames are 32-bit whatever the file's palette.
    if (header.frames > 1)
        header.decodedBytes = header.pixels() * 4;
    header.lossyWebP = facts.lossyWebP;
    if (header.is(Codec::Heif)) {
        // The reader has checked the items against the decode limit already.
        const auto beside =
            HeifItems::besidePixels(*file, std::numeric_limits<std::int64_t>::max());
        if (!beside)
            return std::nullopt;
        header.besidePixels = *beside;
    }
    return header;
}

std::int64_t bytesPerPixel(const Header& header)
{
    return std::max<std::int64_t>(1, header.decodedBytes / header.pixels());
}

// The decode alone: the pixels and what its codec holds beside them.
std::int64_t decodingCost(const Header& header)
{
    const std::int64_t pixels = header.pixels();
    std::int64_t bytes = header.decodedBytes;
    if (header.is(Codec::Heif)) {
        // libheif's planes, its RGB image and the copy we make of it; a
        // grid's tiles, an overlay's images and the alpha image as they are
        // decoded, counted as images of their own.
        bytes = (pixels + header.besidePixels) * 21 / 2 + header.fileBytes;
    } else if (header.frames > 1) {
        // Every frame is kept, and the decoder composes them on a canvas of
        // its own; for WebP also Qt's reader of the first frame, its canvas
        // and that frame, and each reader holds the file.
        bytes *= header.frames + (header.is(Codec::WebP) ? 5 : 1);
        if (header.is(Codec::WebP))
            bytes += 2 * header.fileBytes;
    } else if (header.is(Codec::WebP)) {
        // The file is read whole; the lossless decoder makes its own ARGB
        // image before it converts into ours, the lossy one rows of YUV.
        bytes += header.fileBytes + pixels + (header.lossyWebP ? 0 : header.decodedBytes);
    } else if (header.is(Codec::Jpeg) && bytes >= kOwnMappingFrom) {
        bytes += kOwnMappingSlack;
    }
    return bytes;
}

// A strip of decoded rows and the same rows converted to 32 bits.
std::int64_t stripCost(const Header& header)
{
    return header.width * std::min(header.height, kStripRows) * (bytesPerPixel(header) + 4);
}

std::int64_t decodeCostOf(const Header& header)
{
    std::int64_t bytes = decodingCost(header);
    // Turning an image upright makes a transformed copy beside the decoded
    // one; mirrored and turned, briefly two.
    int copies = 0;
    if (header.transformation != QImageIOHandler::TransformationNone)
        ++copies;
    if ((header.transformation & QImageIOHandler::TransformationRotate90) &&
        (header.transformation &
         (QImageIOHandler::TransformationMirror | QImageIOHandler::TransformationFlip)))
        ++copies;
    bytes += header.decodedBytes * copies;
    const std::int64_t pixelBytes = bytesPerPixel(header);
    const bool prescaled = header.width > 2 * kPrescaleSide || header.height > 2 * kPrescaleSide;
    const std::int64_t thumbnailPixels =
        prescaled ? kPrescaleSide * kPrescaleSide
                  : std::min(header.pixels(), kThumbnailSide * kThumbnailSide);
    return bytes + stripCost(header) + thumbnailPixels * pixelBytes * 2 +
           header.metadataBytes * kMetadataCopies;
}

// The encoder's working memory per pixel written, beyond the encoded bytes.
std::int64_t encoderCost(const Header& header)
{
    const std::int64_t pixels = header.pixels();
    if (header.is(Codec::WebP)) {
        if (header.frames > 1)
            return header.lossyWebP ? 0 : pixels * 16;
        return pixels * (header.lossyWebP ? 22 : 32);
    }
    if (header.is(Codec::Heif))
        return pixels * 37 / 2;
    // The GIF encoder works a frame at a time, widened to 32 bits.
    if (header.frames > 1)
        return header.decodedBytes;
    // 16-bit RGB without alpha is widened to a copy with alpha first.
    if (header.format == QImage::Format_RGBX64)
        return header.decodedBytes;
    if (header.is(Codec::Png) && header.format == QImage::Format_Grayscale8)
        return pixels / 2;
    return 0;
}

// What the encode holds at its peak beyond the kept pixels, its encoder's
// figure above and the encoded bytes, measured on its own: in a whole
// trim's sum the decode's own buffers, gone by then, cover it. Qt's WebP
// writer converts the pixels into a copy of its own and libwebp into
// another; its animation encoder keeps canvases of its own; the PNG and
// TIFF writers convert rows as they go.
std::int64_t encodeAlone(const Header& header)
{
    const std::int64_t pixels = header.pixels();
    if (header.is(Codec::WebP)) {
        if (header.frames > 1)
            return pixels * (header.lossyWebP ? 12 : 24);
        return pixels * (header.lossyWebP ? 2 : 6);
    }
    if ((header.is(Codec::Png) && header.format == QImage::Format_Grayscale8) ||
        (header.is(Codec::Tiff) && bytesPerPixel(header) <= 4))
        return pixels / 4;
    return 0;
}

// The encoded file grows in memory as it is written, to about twice what it
// holds at worst; it is taken to hold about what the source does. A JPEG is
// written at a quality that may be above its source's.
std::int64_t encodedCost(const Header& header)
{
    const std::int64_t expected =
        header.is(Codec::Jpeg) ? std::max(header.fileBytes, header.pixels() / 2) : header.fileBytes;
    return 2 * expected;
}

// A TIFF's later pages are copied into the saved file, which is built in
// memory (room for the whole source is reserved at once), a strip or tile
// at a time (at most the whole file again).
std::int64_t laterPagesCost(const QString& path, const Header& header)
{
    if (!header.type || header.type->traits().pages != FileType::Pages::All ||
        TiffWriter::pageCount(path) < 2)
        return 0;
    return 2 * header.fileBytes;
}

// What a lossless crop of a JPEG holds, as libjpeg reads its header.
struct BlockHolding
{
    // Two bytes a coefficient of every component as the header samples it,
    // or as if none were subsampled when it does not read here.
    std::int64_t coefficientBytes = 0;
    // Whether the pixels are decoded from the coefficients a strip at a
    // time (see JpegDecode): not for CMYK and YCCK, which Qt's reader
    // decodes whole.
    bool strips = false;
};

BlockHolding blockHoldingOf(const QString& path, const Header& header)
{
    constexpr std::int64_t kWorstPerPixel = 3 * 2;
    BlockHolding holding{header.width * header.height * kWorstPerPixel, false};
    std::FILE* file = std::fopen(NativePath::toBytes(path).constData(), "rbe");
    if (!file)
        return holding;
    jpeg_decompress_struct info{};
    JpegErrors::ErrorJump errors{};
    info.err = JpegErrors::jumping(errors);
    jpeg_create_decompress(&info);
    volatile std::int64_t bytes = holding.coefficientBytes;
    volatile bool strips = false;
    if (setjmp(errors.jump) == 0) {
        jpeg_stdio_src(&info, file);
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
            std::int64_t sum = 0;
            for (int c = 0; c < info.num_components; ++c)
                sum += std::int64_t(info.comp_info[c].width_in_blocks + 1) *
                       (info.comp_info[c].height_in_blocks + 1) * std::int64_t(sizeof(JBLOCK));
            bytes = sum;
            strips = info.jpeg_color_space == JCS_GRAYSCALE || info.jpeg_color_space == JCS_YCbCr ||
                     info.jpeg_color_space == JCS_RGB;
        }
    }
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return {bytes, strips};
}

// A lossless crop whose pixels go a strip at a time into the profile holds
// no image: the coefficients, the file's bytes until the decode has read
// them, a strip of rows and, once the rectangle is known, the cropped file,
// written into room for the source's size and an eighth, then copied out.
// Three times the file's bytes besides the coefficients and the strip is
// what 12-megapixel photos, colour and grey, hold at the peak.
std::int64_t stripCropCost(const Header& header, const BlockHolding& holding)
{
    return holding.coefficientBytes + header.fileBytes * 3 + stripCost(header) + kOwnMappingSlack;
}

} // namespace

std::int64_t decodeCost(const QString& path)
{
    const auto header = readHeader(path);
    return header ? decodeCostOf(*header) : 0;
}

namespace {

std::int64_t losslessCropCost(const QString& path, const Header& header)
{
    const BlockHolding holding = blockHoldingOf(path, header);
    if (holding.strips)
        return stripCropCost(header, holding);
    // Decoded whole: the coefficients and the file's bytes stay beside the
    // pixels; the cropped file, written into memory and copied once, is
    // made after the pixels are gone, in less room than theirs.
    return decodeCostOf(header) + holding.coefficientBytes + header.fileBytes;
}

// What encoding the trimmed image adds to its pixels.
std::int64_t encodingCost(const QString& path, const Header& header)
{
    return encoderCost(header) + encodedCost(header) + laterPagesCost(path, header);
}

} // namespace

std::int64_t trimCost(const QString& path, Crop crop)
{
    const auto header = readHeader(path);
    if (!header)
        return 0;
    if (crop == Crop::Lossless && header->can(&FileType::Traits::losslessCrop))
        return losslessCropCost(path, *header);
    // The trimmed image is a view into the decoded one.
    return decodeCostOf(*header) + encodingCost(path, *header);
}

TrimPhases trimPhases(const QString& path, Crop crop)
{
    const auto header = readHeader(path);
    if (!header)
        return {};
    if (crop == Crop::Lossless && header->can(&FileType::Traits::losslessCrop)) {
        const std::int64_t bytes = losslessCropCost(path, *header);
        return {bytes, bytes};
    }
    // The trimmed frames are views into the decoded ones, which are all that
    // is left of the decode.
    return {decodeCostOf(*header), header->decodedBytes * header->frames +
                                       encodingCost(path, *header) + encodeAlone(*header)};
}

} // namespace ImageFile
