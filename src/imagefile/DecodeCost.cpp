// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/DecodeCost.h"

#include "CodecAccess.h"
#include "imagefile/FileType.h"
#include "imagefile/NativePath.h"
#include "JpegErrors.h"
#include "PngChunks.h"
#include "TiffWriter.h"

#include <optional>
#include <QFileInfo>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>

namespace ImageFile {

namespace {

// A strip of RGBA rows and its colour-converted twin, generously.
constexpr std::int64_t kStripRows = 64;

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
    std::int64_t decodedBytes = 0; // of one frame
    // What the file's metadata costs its decoders, where it is known.
    std::int64_t metadataBytes = 0;
    // An animation's frames, each decoded whole-canvas and all kept.
    std::int64_t frames = 1;
    QImageIOHandler::Transformations transformation;
    std::optional<FileType> type;
};

std::optional<Header> readHeader(const QString& path)
{
    if (refusalBeforeReading(path))
        return std::nullopt;
    createPluginsOnce();
    const auto file = openForReading(path);
    // A reader handed a closed file opens it by its empty name, and warns.
    if (!file->isOpen())
        return std::nullopt;
    QImageReader reader(file.get());
    reader.setDecideFormatFromContent(true);
    // A PNG's chunks are looked at before its header is decoded: the load
    // refuses what this refuses, and the size is read after the text
    // chunks that come before the pixels.
    PngChunks::Walk chunks;
    if (reader.format() == "png") {
        chunks = PngChunks::walk(path);
        if (chunks.refusal)
            return std::nullopt;
    }
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    const QImage::Format format = reader.imageFormat();
    const int bits =
        format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    Header header;
    header.width = size.width();
    header.height = size.height();
    header.decodedBytes = (header.width * header.height * bits + 7) / 8;
    header.metadataBytes = chunks.metadataBytes;
    header.transformation = reader.transformation();
    header.type = FileType::fromQtFormat(reader.format());
    if (header.type && (*header.type == FileType::gif() || *header.type == FileType::webp()) &&
        reader.imageCount() > 1) {
        header.frames = reader.imageCount();
        // Composed frames are 32-bit whatever the file's palette.
        header.decodedBytes = header.width * header.height * 4;
    }
    return header;
}

bool isHeif(const std::optional<FileType>& type)
{
    return type && (*type == FileType::heic() || *type == FileType::heif());
}

std::int64_t decodeCostOf(const Header& header)
{
    int copies = 1;
    // Turning an image upright makes a transformed copy beside the decoded
    // one; mirrored and turned, briefly two.
    if (header.transformation != QImageIOHandler::TransformationNone)
        ++copies;
    if ((header.transformation & QImageIOHandler::TransformationRotate90) &&
        (header.transformation &
         (QImageIOHandler::TransformationMirror | QImageIOHandler::TransformationFlip)))
        ++copies;
    // libheif and its decoder keep planes of their own, then we copy out:
    // about four times the pixels, measured on 24-megapixel photos.
    if (isHeif(header.type))
        copies += 3;
    // Every frame is kept, and the decoder composes them on canvases of its
    // own: Qt's GIF reader two, the one shown and the one before; for WebP
    // also Qt's reader of the first frame, its canvas and that frame.
    if (header.frames > 1)
        copies += int(header.frames) - 1 + (*header.type == FileType::webp() ? 4 : 2);
    return header.decodedBytes * copies + header.width * 4 * kStripRows * 2 +
           header.metadataBytes * kMetadataCopies;
}

// The encoder's working memory per pixel written, measured on a
// 24-megapixel photo (peak resident memory of a trim against a dry run,
// less the trimmed copy). Lossless WebP is assumed, the dearer coding.
std::int64_t encoderBytesPerPixel(const std::optional<FileType>& type)
{
    if (!type || *type == FileType::jpeg())
        return 1;
    if (*type == FileType::webp())
        return 26;
    if (isHeif(type))
        return 10;
    // The file is encoded into memory first, then its metadata is added.
    return 4;
}

// A TIFF's later pages are copied into the saved file, which is built in
// memory (room for the whole source is reserved at once), a strip or tile
// at a time (at most the whole file again).
std::int64_t laterPagesCost(const QString& path, const std::optional<FileType>& type)
{
    if (!type || *type != FileType::tiff() || TiffWriter::pageCount(path) < 2)
        return 0;
    return 2 * QFileInfo(path).size();
}

// The coefficients a lossless crop holds beside the pixels: two bytes a
// coefficient of every component as the header samples it, or as if none
// were subsampled when it does not read here.
std::int64_t coefficientBytes(const QString& path, const Header& header)
{
    constexpr std::int64_t kWorstPerPixel = 3 * 2;
    const std::int64_t worst = header.width * header.height * kWorstPerPixel;
    std::FILE* file = std::fopen(NativePath::toBytes(path).constData(), "rbe");
    if (!file)
        return worst;
    jpeg_decompress_struct info{};
    JpegErrors::ErrorJump errors{};
    info.err = JpegErrors::jumping(errors);
    jpeg_create_decompress(&info);
    volatile std::int64_t bytes = worst;
    if (setjmp(errors.jump) == 0) {
        jpeg_stdio_src(&info, file);
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
            std::int64_t sum = 0;
            for (int c = 0; c < info.num_components; ++c)
                sum += std::int64_t(info.comp_info[c].width_in_blocks + 1) *
                       (info.comp_info[c].height_in_blocks + 1) * std::int64_t(sizeof(JBLOCK));
            bytes = sum;
        }
    }
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return bytes;
}

} // namespace

std::int64_t decodeCost(const QString& path)
{
    const auto header = readHeader(path);
    return header ? decodeCostOf(*header) : 0;
}

std::int64_t trimCost(const QString& path, Crop crop)
{
    const auto header = readHeader(path);
    if (!header)
        return 0;
    // The coefficients and the file's bytes stay beside the pixels; the
    // cropped file, written into memory and copied once, is made after the
    // pixels are gone, in less room than theirs.
    if (crop == Crop::Lossless && header->type == FileType::jpeg())
        return decodeCostOf(*header) + coefficientBytes(path, *header) + QFileInfo(path).size();
    // The trimmed image is a view into the decoded one; but for JPEG, whose
    // writer converts a row at a time, an encoder may convert the whole of
    // it first, at most the size of the image.
    const bool convertsWhole = !header->type || *header->type != FileType::jpeg();
    // An animation's encoder works one frame at a time, and holds what it
    // has written: at most about a byte a pixel of each frame.
    return decodeCostOf(*header) + (convertsWhole ? header->decodedBytes : 0) +
           header->width * header->height * encoderBytesPerPixel(header->type) +
           laterPagesCost(path, header->type) +
           (header->frames > 1 ? header->width * header->height * header->frames : 0);
}

} // namespace ImageFile
