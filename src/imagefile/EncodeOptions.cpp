// SPDX-License-Identifier: GPL-3.0-or-later
#include "EncodeOptions.h"

#include "bmp/BmpAlphaWritePlugin.h"
#include "gif/GifEncoder.h"
#include "heif/HeifHandler.h"
#include "Metadata.h"
#include "PngWriter.h"
#include "WebPAnimation.h"

#include <QBuffer>
#include <QCoreApplication>

namespace {

constexpr int kLossyQuality = 92;
// Qt's WebP writer switches to the lossless coder at quality 100.
constexpr int kWebPLossless = 100;
// Qt's TIFF writer: 0 is uncompressed, 1 is LZW.
constexpr int kTiffLzw = 1;

bool carriesMetadataThroughExiv2(const FileType& type)
{
    return type == FileType::jpeg() || type == FileType::png() || type == FileType::tiff() ||
           type == FileType::webp();
}

// Qt 6.4's WebP writer hands the rows of an image already in its input
// layout (RGB888, RGBA8888) to the coder as if they were a fresh image's,
// ignoring a wider stride: a view into a larger image gets its own rows.
QImage withStrideWebPReads(const QImage& image)
{
    const qsizetype fresh = ((qsizetype(image.width()) * image.depth() + 31) >> 5) << 2;
    return image.bytesPerLine() == fresh ? image : image.copy();
}

} // namespace

namespace ImageFile {

QByteArray writerFormat(const QImage& image, const FileType& output)
{
    if (output == FileType::bmp() && image.hasAlphaChannel())
        return BmpAlphaWritePlugin::kFormat;
    return output.qtFormat();
}

void configureWriter(QImageWriter& writer, const FileType& output, const SourceTraits& source,
                     QSize size)
{
    if (output == FileType::jpeg()) {
        writer.setQuality(kLossyQuality);
    } else if (output == FileType::webp()) {
        writer.setQuality(source.lossy ? kLossyQuality : kWebPLossless);
    } else if (output == FileType::tiff()) {
        writer.setCompression(kTiffLzw);
    } else if (output == FileType::heic() || output == FileType::heif()) {
        const EmbeddedMetadata metadata = Metadata::upright(source.metadata, size);
        if (!metadata.exif.isEmpty())
            writer.setText(QString::fromLatin1(HeifHandler::kExifKey),
                           QString::fromLatin1(metadata.exif.toBase64()));
        if (!metadata.xmp.isEmpty())
            writer.setText(QString::fromLatin1(HeifHandler::kXmpKey),
                           QString::fromLatin1(metadata.xmp.toBase64()));
    }
}

std::optional<QByteArray> encodeInMemory(const QImage& image, const FileType& output,
                                         const SourceTraits& source, QString* error)
{
    QByteArray bytes;
    if (output == FileType::png() && PngWriter::handles(image)) {
        auto written = PngWriter::encode(image, PngWriter::RowFilter::Up, error);
        if (!written)
            return std::nullopt;
        bytes = std::move(*written);
    } else {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly))
            return std::nullopt;
        QImageWriter writer(&buffer, writerFormat(image, output));
        configureWriter(writer, output, source, image.size());
        const bool written = output == FileType::webp() ? writer.write(withStrideWebPReads(image))
                                                        : writer.write(image);
        if (!written) {
            if (error)
                *error = writer.errorString();
            return std::nullopt;
        }
    }
    if (carriesMetadataThroughExiv2(output))
        bytes = Metadata::insert(bytes, Metadata::upright(source.metadata, image.size()));
    return bytes;
}

bool writesAnimation(const FileType& output)
{
    return output == FileType::gif() || output == FileType::webp();
}

std::optional<QByteArray> encodeAnimationInMemory(const QList<QImage>& frames,
                                                  const FileType& output,
                                                  const SourceTraits& source, QString* error)
{
    if (output == FileType::webp()) {
        const QSize size = frames.isEmpty() ? QSize() : frames.first().size();
        return WebPAnimation::encode(frames, source.animation, source.lossy, kLossyQuality,
                                     Metadata::upright(source.metadata, size), error);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    bool written = false;
    if (output == FileType::gif() && buffer.open(QIODevice::WriteOnly))
        written = GifEncoder::writeAnimation(&buffer, frames, source.animation);
    if (!written) {
        if (error)
            *error = QCoreApplication::translate("ImageFile", "the encoder failed");
        return std::nullopt;
    }
    return bytes;
}

} // namespace ImageFile
