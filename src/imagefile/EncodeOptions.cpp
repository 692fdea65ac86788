// SPDX-License-Identifier: GPL-3.0-or-later
#include "EncodeOptions.h"

#include "bmp/BmpProfile.h"
#include "gif/GifEncoder.h"
#include "heif/HeifHandler.h"
#include "jpeg/JpegPadded.h"
#include "Metadata.h"
#include "png/PngWriter.h"
#include "tiff/TiffWriter.h"
#include "webp/WebPAnimation.h"

#include <cstring>
#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>

namespace {

using Codec = FileType::Codec;

qsizetype freshBytesPerLine(const QImage& image)
{
    return ((qsizetype(image.width()) * image.depth() + 31) >> 5) << 2;
}

// A fresh copy of image whose rows hold nothing but its pixels: the bytes
// past the last pixel of a row, and a packed row's bits past the width,
// cleared. copy() of the whole image would copy bytesPerLine() * height
// bytes from the first pixel, which for a view runs past the source's last
// one; copying a rectangle copies the pixels row by row.
QImage withClearedPadding(const QImage& image)
{
    // Null when there is no memory for it, which the writer then reports.
    QImage tight = image.copy(image.rect());
    const qsizetype bits = qsizetype(tight.width()) * tight.depth();
    const qsizetype used = (bits + 7) / 8;
    const int spareBits = int(used * 8 - bits);
    // Mono packs its first pixel into a byte's high bit, MonoLSB into its low.
    const uchar lastByteMask = tight.format() == QImage::Format_MonoLSB ? uchar(0xff >> spareBits)
                                                                        : uchar(0xff << spareBits);
    for (int y = 0; y < tight.height(); ++y) {
        uchar* row = tight.scanLine(y);
        if (spareBits)
            row[used - 1] &= lastByteMask;
        std::memset(row + used, 0, std::size_t(tight.bytesPerLine() - used));
    }
    return tight;
}

// Whether the writer of output reads more of image than its pixels, so that
// it must be given withClearedPadding instead:
// - a packed 1-bit row ends in bits past the width, which every writer
//   stores;
// - Qt's BMP writer stores indexed rows as they lie in memory, padding and
//   all, read at the width a fresh image's rows have: from a view that runs
//   into the next row and, at the last one, past the pixels
//   (writerStoresRowPadding);
// - Qt 6.4's WebP writer hands the rows of an image already in its input
//   layout (RGB888, RGBA8888) to the coder as if they were a fresh image's,
//   ignoring a wider stride, and the GIF writer's colour conversion copies
//   a view as if its rows were its own (writerIgnoresStride).
bool readsPastThePixels(const QImage& image, const FileType& output, const QByteArray& format)
{
    if (image.depth() < 8)
        return true;
    const FileType::Traits& can = output.traits();
    if (can.writerStoresRowPadding && format == output.qtFormat() && image.depth() == 8)
        return true;
    const bool isView = image.bytesPerLine() != freshBytesPerLine(image);
    return isView && can.writerIgnoresStride;
}

// bytes, an image of size coded as output, with the Exif and XMP of the
// source. A writer of its own (TiffWriter) adds the metadata itself,
// before the pages it copies.
QByteArray withMetadata(QByteArray bytes, const FileType& output,
                        const ImageFile::SourceTraits& source, QSize size)
{
    if (output.traits().exifAndXmp == FileType::ExifXmp::Exiv2)
        bytes =
            ImageFile::Metadata::insert(bytes, ImageFile::Metadata::upright(source.metadata, size));
    return bytes;
}

} // namespace

namespace ImageFile {

QByteArray writerFormat(const QImage& image, const FileType& output)
{
    if (const char* alpha = output.traits().alphaFormat; alpha && image.hasAlphaChannel())
        return alpha;
    return output.qtFormat();
}

int writerQuality(const FileType& output, const SourceTraits& source)
{
    const FileType::Traits& can = output.traits();
    return source.lossy ? can.lossyQuality : can.losslessQuality;
}

void configureWriter(QImageWriter& writer, const FileType& output, const SourceTraits& source,
                     QSize size)
{
    const FileType::Traits& can = output.traits();
    if (const int quality = writerQuality(output, source); quality >= 0)
        writer.setQuality(quality);
    if (can.exifAndXmp == FileType::ExifXmp::HandlerText) {
        // The pixels are as the file stored them unless its own boxes turned
        // them; its Exif orientation, which did not, stays with them.
        const EmbeddedMetadata metadata = source.turnedByDecoder
                                              ? Metadata::upright(source.metadata, size)
                                              : Metadata::cropped(source.metadata, size);
        if (!metadata.exif.isEmpty())
            writer.setText(QString::fromLatin1(HeifHandler::kExifKey),
                           QString::fromLatin1(metadata.exif.toBase64()));
        if (!metadata.xmp.isEmpty())
            writer.setText(QString::fromLatin1(HeifHandler::kXmpKey),
                           QString::fromLatin1(metadata.xmp.toBase64()));
    }
}

Result<QByteArray> encodeInMemory(const QImage& image, const FileType& output,
                                  const SourceTraits& source)
{
    const FileType::Traits& can = output.traits();
    if (can.writer == FileType::Writer::Tiff)
        return TiffWriter::encode(image, source);
    QByteArray bytes;
    if (can.writer == FileType::Writer::Png && PngWriter::handles(image)) {
        auto written = PngWriter::encode(image, PngWriter::RowFilter::Up);
        if (!written)
            return written;
        bytes = std::move(*written);
    } else {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly))
            return Failure(Failure::Kind::EncodeFailed, {});
        const QByteArray format = writerFormat(image, output);
        QImageWriter writer(&buffer, format);
        configureWriter(writer, output, source, image.size());
        const bool written = writer.write(
            readsPastThePixels(image, output, format) ? withClearedPadding(image) : image);
        if (!written)
            return Failure(Failure::Kind::EncodeFailed, writer.errorString());
    }
    // Qt's BMP writer has only the short header, with no place for a
    // profile; the alpha writer embeds its own.
    if (can.codec == Codec::Bmp && image.colorSpace().isValid())
        bytes = BmpProfile::embed(bytes, image.colorSpace().iccProfile());
    return withMetadata(std::move(bytes), output, source, image.size());
}

bool writesPaddedRows(const QImage& cut, const FileType& output, const SourceTraits& source)
{
    return output.traits().codec == Codec::Jpeg && !source.animation.isAnimated() &&
           source.pageCount <= 1 && JpegPadded::takes(cut);
}

Result<QByteArray> encodePaddedInMemory(const QImage& cut, QSize size, QPoint at, QRgb fill,
                                        const FileType& output, const SourceTraits& source)
{
    auto bytes = JpegPadded::encode(cut, size, at, fill, writerQuality(output, source));
    if (!bytes)
        return bytes;
    return withMetadata(std::move(*bytes), output, source, size);
}

bool writesAnimation(const FileType& output)
{
    return output.traits().animation;
}

Result<QByteArray> encodeAnimationInMemory(const QList<QImage>& frames, const FileType& output,
                                           const SourceTraits& source)
{
    const Codec codec = output.traits().codec;
    if (codec == Codec::WebP) {
        const QSize size = frames.isEmpty() ? QSize() : frames.first().size();
        return WebPAnimation::encode(frames, source.animation, source.lossy,
                                     output.traits().lossyQuality,
                                     Metadata::upright(source.metadata, size));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    bool written = false;
    if (codec == Codec::Gif && buffer.open(QIODevice::WriteOnly))
        written = GifEncoder::writeAnimation(&buffer, frames, source.animation);
    if (!written) {
        return Failure(Failure::Kind::EncodeFailed,
                       QCoreApplication::translate("ImageFile", "the encoder failed"));
    }
    return bytes;
}

} // namespace ImageFile
