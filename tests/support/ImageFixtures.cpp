// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageFixtures.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <libheif/heif.h>
#include <memory>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QtEndian>
#include <zlib.h>

namespace {

// The signature and an IHDR for width × height 8-bit RGBA pixels.
QByteArray pngHeader(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + ImageFixtures::pngChunk("IHDR", header);
}

} // namespace

namespace ImageFixtures {

QByteArray pngChunk(const QByteArray& type, const QByteArray& body,
                    std::optional<quint32> statedLength)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(statedLength.value_or(quint32(body.size())), chunk.data());
    const QByteArray typed = type + body;
    QByteArray crc(4, '\0');
    qToBigEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))),
        crc.data());
    return chunk + typed + crc;
}

QByteArray pngClaiming(quint32 width, quint32 height)
{
    return pngHeader(width, height) + pngChunk("IDAT", qCompress(QByteArray(64, '\0')).mid(4)) +
           pngChunk("IEND", {});
}

QList<QSize> pngPasses(QSize size, bool interlaced)
{
    struct Pass
    {
        int x0, y0, dx, dy;
    };
    const QList<Pass> passes =
        interlaced ? QList<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                   : QList<Pass>{{0, 0, 1, 1}};
    QList<QSize> sizes;
    for (const Pass& pass : passes) {
        const int width = (size.width() - pass.x0 + pass.dx - 1) / pass.dx;
        const int height = (size.height() - pass.y0 + pass.dy - 1) / pass.dy;
        if (width > 0 && height > 0)
            sizes << QSize(width, height);
    }
    return sizes;
}

QByteArray oneBitGreyPng(const QImage& image)
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(image.width()), header.data());
    qToBigEndian(quint32(image.height()), header.data() + 4);
    header[8] = 1; // bit depth
    header[9] = 0; // grey
    // Each row a filter byte of none, then the pixels eight to a byte from
    // the high bit, the last byte padded.
    const qsizetype rowBytes = (image.width() + 7) / 8;
    QByteArray rows;
    for (int y = 0; y < image.height(); ++y) {
        QByteArray row(1 + rowBytes, '\0');
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) >= 128)
                row[1 + x / 8] = char(row[1 + x / 8] | (0x80 >> (x % 8)));
        }
        rows += row;
    }
    // qCompress puts the length before the zlib stream.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", qCompress(rows).mid(4)) + pngChunk("IEND", {});
}

// Every row is the same, so the image data is one deflate block for 64
// rows, ended by a full flush (which makes it stand alone and byte-aligned),
// written height / 64 times: made in milliseconds however large the image.
QByteArray transparentPng(quint32 width, quint32 height)
{
    constexpr quint32 kBandRows = 64;
    const QByteArray band(qsizetype(1 + 4 * qsizetype(width)) * kBandRows, '\0');
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        return {};
    QByteArray first(qsizetype(deflateBound(&stream, uLong(band.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(band.constData()));
    stream.avail_in = uInt(band.size());
    stream.next_out = reinterpret_cast<Bytef*>(first.data());
    stream.avail_out = uInt(first.size());
    const bool flushed = deflate(&stream, Z_FULL_FLUSH) == Z_OK && stream.avail_in == 0;
    first.truncate(qsizetype(stream.total_out));
    QByteArray last(64, '\0');
    stream.next_out = reinterpret_cast<Bytef*>(last.data());
    stream.avail_out = uInt(last.size());
    const bool finished = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    last.truncate(qsizetype(stream.total_out) - first.size());
    const uLong bandChecksum = stream.adler;
    deflateEnd(&stream);
    if (!flushed || !finished)
        return {};

    // The zlib header, the band's block again and again, then the final
    // empty block with the checksum of all the rows.
    const QByteArray block = first.mid(2);
    QByteArray data = first.left(2);
    uLong checksum = adler32(0, nullptr, 0);
    for (quint32 row = 0; row < height; row += kBandRows) {
        data += block;
        checksum = adler32_combine(checksum, bandChecksum, z_off_t(band.size()));
    }
    data += last.left(last.size() - 4);
    QByteArray trailer(4, '\0');
    qToBigEndian(quint32(checksum), trailer.data());
    data += trailer;
    return pngHeader(width, height) + pngChunk("IDAT", data) + pngChunk("IEND", {});
}

QImage sample(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x)
            image.setPixel(x, y, qRgba(x * 255 / width, y * 255 / height, 128, 255));
    }
    return image.convertToFormat(format);
}

QImage framed(QSize size, QRect art, QColor margin)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(margin);
    for (int y = art.top(); y <= art.bottom(); ++y) {
        for (int x = art.left(); x <= art.right(); ++x)
            image.setPixel(x, y, qRgb(150, 20, 30));
    }
    return image;
}

QImage filling(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 255) / size.width(), (y * 255) / size.height(), 128));
    }
    return image;
}

bool writeJpeg(const QImage& image, const QString& path, int quality)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(quality);
    return writer.write(image);
}

bool write(const QImage& image, const QString& path, const char* qtFormat)
{
    QImageWriter writer(path, qtFormat);
    return writer.write(image);
}

QByteArray encodedByQt(const QImage& image, const char* qtFormat)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return QImageWriter(&buffer, qtFormat).write(image) ? bytes : QByteArray();
}

bool writeHeifImages(const QString& path, const QList<QSize>& sizes)
{
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                   heif_context_free);
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoder).code !=
        heif_error_Ok)
        return false;
    std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> owned(encoder, heif_encoder_release);
    for (const QSize size : sizes) {
        heif_image* raw = nullptr;
        if (heif_image_create(size.width(), size.height(), heif_colorspace_RGB,
                              heif_chroma_interleaved_RGB, &raw)
                .code != heif_error_Ok)
            return false;
        std::unique_ptr<heif_image, void (*)(const heif_image*)> image(raw, heif_image_release);
        heif_image_add_plane(raw, heif_channel_interleaved, size.width(), size.height(), 8);
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
        // Grey rows over a white margin of a quarter of the height, so that
        // every image has something to trim.
        for (int y = 0; y < size.height(); ++y) {
            const int value = y < size.height() * 3 / 4 ? 40 + y * 5 : 255;
            std::memset(plane + y * stride, value, size_t(size.width() * 3));
        }
        if (heif_context_encode_image(context.get(), raw, encoder, nullptr, nullptr).code !=
            heif_error_Ok)
            return false;
    }
    return heif_context_write_to_file(context.get(), QFile::encodeName(path).constData()).code ==
           heif_error_Ok;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool renameToBytes(const QString& path, const QByteArray& newName)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return std::rename(QFile::encodeName(path).constData(), (folder + '/' + newName).constData()) ==
           0;
}

void removeTree(const QString& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(folder).toStdString(), ignored);
}

} // namespace ImageFixtures
