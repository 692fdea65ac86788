// SPDX-License-Identifier: GPL-3.0-or-later
#include "DecodeCost.h"

#include "CodecAccess.h"
#include "FileType.h"

#include <optional>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>

namespace ImageFile {

namespace {

// A strip of RGBA rows and its colour-converted twin, generously.
constexpr std::int64_t kStripRows = 64;

// What the header says, read once.
struct Header
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t decodedBytes = 0;
    QImageIOHandler::Transformations transformation;
    std::optional<FileType> type;
};

std::optional<Header> readHeader(const QString& path)
{
    if (refusalBeforeReading(path))
        return std::nullopt;
    createPluginsOnce();
    const auto file = openForReading(path);
    QImageReader reader(file.get());
    reader.setDecideFormatFromContent(true);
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
    header.transformation = reader.transformation();
    header.type = FileType::fromQtFormat(reader.format());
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
    return header.decodedBytes * copies + header.width * 4 * kStripRows * 2;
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

} // namespace

std::int64_t decodeCost(const QString& path)
{
    const auto header = readHeader(path);
    return header ? decodeCostOf(*header) : 0;
}

std::int64_t trimCost(const QString& path)
{
    const auto header = readHeader(path);
    if (!header)
        return 0;
    // The trimmed image is a view into the decoded one; but for JPEG, whose
    // writer converts a row at a time, an encoder may convert the whole of
    // it first, at most the size of the image.
    const bool convertsWhole = !header->type || *header->type != FileType::jpeg();
    return decodeCostOf(*header) + (convertsWhole ? header->decodedBytes : 0) +
           header->width * header->height * encoderBytesPerPixel(header->type);
}

} // namespace ImageFile
