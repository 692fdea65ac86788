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
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>
#include <zlib.h>

namespace {

// The signature and an IHDR for width × height 8-bit RGBA pixels.
QByteArray pngHeader(quint32 width, quint32 height)
{
    // An IHDR body is exactly 13 bytes. The last three stay zero, which selects deflate, the
    // standard filters and no interlacing.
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
    // The CRC covers the type and the body but not the length field, so a false statedLength still
    // leaves a CRC that matches the bytes present.
    const QByteArray typed = type + body;
    QByteArray crc(4, '\0');
    qToBigEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))),
        crc.data());
    return chunk + typed + crc;
}

QByteArray pngClaiming(quint32 width, quint32 height)
{
    // mid(4) drops the length qCompress puts first, leaving a plain zlib stream. The stream is
    // intact but unpacks to 64 bytes, and a row takes 1 + 4 × width bytes, so from a width of 16
    // (65 bytes) not even one row is complete.
    return pngHeader(width, height) + pngChunk("IDAT", qCompress(QByteArray(64, '\0')).mid(4)) +
           pngChunk("IEND", {});
}

QList<QSize> pngPasses(QSize size, bool interlaced)
{
    // The first column and row a pass takes, and its steps across and down. The seven interlaced
    // passes are in PNG's own order, which is also the order of the sizes returned.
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
        // Rounded up, so a partial step still counts. For the second pass (x0 4, dx 8) a width of
        // 5 gives (5 - 4 + 7) / 8 = 1 and a width of 4 gives 7 / 8 = 0, an empty pass that is left
        // out. An interlaced 8 × 8 image gives 1 × 1, 1 × 1, 2 × 1, 2 × 2, 4 × 2, 4 × 4 and 8 × 4.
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
        // Starting from zeros sets the filter byte, the dark pixels and the padding bits at once,
        // so only light pixels need a write below.
        QByteArray row(1 + rowBytes, '\0');
        for (int x = 0; x < image.width(); ++x) {
            // The 1 + skips the filter byte. Pixel x = 10 is bit 0x80 >> 2 = 0x20 of row[2].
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
    // Zero bytes serve both as the filter type none and as transparent black pixels. The sum is
    // done in qsizetype so that a wide row does not overflow 32 bits.
    const QByteArray band(qsizetype(1 + 4 * qsizetype(width)) * kBandRows, '\0');
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        return {};
    // deflateBound reckons with a single finishing call; the 64 spare bytes leave room for the
    // marker that the full flush adds.
    QByteArray first(qsizetype(deflateBound(&stream, uLong(band.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(band.constData()));
    stream.avail_in = uInt(band.size());
    stream.next_out = reinterpret_cast<Bytef*>(first.data());
    stream.avail_out = uInt(first.size());
    // Z_OK alone could also mean that the output ran out, so the input must be used up as well
    // before the block counts as whole.
    const bool flushed = deflate(&stream, Z_FULL_FLUSH) == Z_OK && stream.avail_in == 0;
    first.truncate(qsizetype(stream.total_out));
    QByteArray last(64, '\0');
    // The ending goes to a buffer of its own, because the block is repeated while the ending may
    // appear only once. No input is left, so this call adds only the final empty block and the
    // checksum.
    stream.next_out = reinterpret_cast<Bytef*>(last.data());
    stream.avail_out = uInt(last.size());
    const bool finished = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    // total_out counts both deflate calls, so the first call's bytes are taken off.
    last.truncate(qsizetype(stream.total_out) - first.size());
    // The Adler-32 of one uncompressed band, from which the checksum of the whole image is built
    // below.
    const uLong bandChecksum = stream.adler;
    deflateEnd(&stream);
    // Checked only after deflateEnd, so that a failure also frees zlib's state.
    if (!flushed || !finished)
        return {};

    // The zlib header, the band's block again and again, then the final
    // empty block with the checksum of all the rows.
    const QByteArray block = first.mid(2);
    // The two-byte zlib header may appear only once, so it is split from the block that repeats.
    QByteArray data = first.left(2);
    uLong checksum = adler32(0, nullptr, 0);
    // A height of 128 appends the block twice. A height of 100 would do so too and hold 28 rows
    // more than the header states, which is why the height must be a multiple of 64.
    for (quint32 row = 0; row < height; row += kBandRows) {
        data += block;
        // Works out the checksum of the joined data from the two checksums and the second part's
        // length, without going through the rows again.
        checksum = adler32_combine(checksum, bandChecksum, z_off_t(band.size()));
    }
    // The last four bytes are zlib's checksum for a single band; the combined one takes their
    // place.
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
    // The loops leave out the outermost pixels, so an image of two pixels or fewer in either
    // direction stays wholly transparent.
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
    // QRect's bottom() and right() are the last row and column inside, hence <=. For an empty art
    // they lie before top() and left(), so nothing is drawn. art must lie within size.
    for (int y = art.top(); y <= art.bottom(); ++y) {
        for (int x = art.left(); x <= art.right(); ++x)
            image.setPixel(x, y, kFramedArt);
    }
    return image;
}

QRect opaqueBox(const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    // Uniting a null rectangle with another gives the other, so the first hit sets the box. Pixels
    // at (2, 3) and (5, 1) give x 2 to 5 and y 1 to 3.
    QRect box;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            if (qAlpha(pixels.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QImage filling(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // Up to 255 pixels a side, each column has a red and each row a green of its own; in larger
    // images some neighbours share a value.
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 255) / size.width(), (y * 255) / size.height(), 128));
    }
    return image;
}

QImage decoded(const QString& path)
{
    QImageReader reader(path);
    // The reader would otherwise take the path's suffix as a hint; with this only the content
    // counts.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

QString canvasMismatch(const QImage& written, const QImage& source, QRect kept, QPoint at,
                       QRgb padded)
{
    // Only pixels of written are visited, so its size is for the caller to compare. kept must lie
    // within source, as its pixels are read without a check.
    const QRect placed(at, kept.size());
    for (int y = 0; y < written.height(); ++y) {
        for (int x = 0; x < written.width(); ++x) {
            // Moves a canvas position back into source. With at (10, 5) and kept starting at (3,
            // 4), canvas pixel (12, 6) is held against source pixel (5, 5). Alpha is part of the
            // comparison.
            const QPoint p(x, y);
            const QRgb expected =
                placed.contains(p) ? source.pixel(p - at + kept.topLeft()) : padded;
            if (written.pixel(p) != expected)
                return QStringLiteral("%1, %2 is #%3, not #%4")
                    .arg(x)
                    .arg(y)
                    .arg(written.pixel(p), 8, 16, QLatin1Char('0'))
                    .arg(expected, 8, 16, QLatin1Char('0'));
        }
    }
    return {};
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
    // A failed write may leave part of a file in the buffer, so the bytes are dropped rather than
    // returned.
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
    // Declared after context, so the encoder is released before the context it came from, on the
    // early returns too.
    std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> owned(encoder, heif_encoder_release);
    for (const QSize size : sizes) {
        heif_image* raw = nullptr;
        if (heif_image_create(size.width(), size.height(), heif_colorspace_RGB,
                              heif_chroma_interleaved_RGB, &raw)
                .code != heif_error_Ok)
            return false;
        // Owns this round's image until the end of the loop body, by which time it has been
        // encoded into the context.
        std::unique_ptr<heif_image, void (*)(const heif_image*)> image(raw, heif_image_release);
        heif_image_add_plane(raw, heif_channel_interleaved, size.width(), size.height(), 8);
        // libheif may pad its rows, so each row is found through the stride and not through width
        // × 3.
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
        // Grey rows over a white margin of a quarter of the height, so that
        // every image has something to trim.
        for (int y = 0; y < size.height(); ++y) {
            // At a height of 40, rows 0 to 29 run from 40 to 185 and rows 30 to 39 are white.
            // memset keeps only the low byte, so from y = 44 the ramp starts again from dark: 260
            // becomes 4.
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

namespace {

// value as that many bytes, highest first: be(0x1234, 4) is 00 00 12 34. Higher bytes that do not
// fit are dropped, so be(300, 1) is 2c; callers must choose a wide enough field.
QByteArray be(quint64 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
    return out;
}

// The size field counts itself and the type, hence the 8. type must be four characters long.
QByteArray box(const char* type, const QByteArray& payload)
{
    return be(quint64(payload.size()) + 8, 4) + type + payload;
}

// A box whose payload starts with a version byte and 24 flag bits, here all zero: version 2 is
// written as 02 00 00 00.
QByteArray fullBox(const char* type, int version, const QByteArray& payload)
{
    return box(type, be(quint64(version) << 24, 4) + payload);
}

// Bits written from the most significant down, with H.265's unsigned
// Exp-Golomb codes.
struct Bits
{
    QByteArray bytes;
    // Bits taken in the last byte. Eight means full, so the first put() appends a byte although
    // none exists yet.
    int used = 8;

    void put(quint32 value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            if (used == 8) {
                // A new byte starts as zero, so only one bits are set below and an unfinished last
                // byte is padded with zeros.
                bytes.append('\0');
                used = 0;
            }
            if ((value >> i) & 1)
                bytes[bytes.size() - 1] = char(quint8(bytes.back()) | (0x80 >> used));
            ++used;
        }
    }
    void golomb(quint32 value)
    {
        // Codes value + 1 behind as many zeros as it has bits after its first: 0 becomes 1, and 4
        // becomes 5, written 00101. The largest quint32 would wrap to zero here and must not be
        // passed.
        const quint32 coded = value + 1;
        int length = 0;
        while ((coded >> length) > 1)
            ++length;
        put(0, length);
        put(coded, length + 1);
    }
};

// A Main-profile sequence parameter set for a 4:2:0 picture of size, up
// to its bit depths; what follows them is left out.
QByteArray sequenceParameterSet(QSize size)
{
    Bits bits;
    bits.put(33 << 9 | 1, 16); // NAL unit type 33, temporal id 0 + 1
    bits.put(0, 4);            // video parameter set 0
    bits.put(0, 3);            // one sub-layer
    bits.put(1, 1);
    // Profile, flags and level appear again in heifGrid's hvcC, so a change here belongs there
    // too.
    bits.put(0x01, 8); // profile space, tier, Main
    bits.put(0x60000000, 32);
    bits.put(0x9000, 16);
    bits.put(0, 32);
    bits.put(93, 8); // level 3.1
    bits.golomb(0);  // sequence parameter set 0
    bits.golomb(1);  // 4:2:0
    bits.golomb(quint32(size.width()));
    bits.golomb(quint32(size.height()));
    bits.put(0, 1); // no conformance window
    // The luma and chroma bit depths, coded as what they exceed 8 by.
    bits.golomb(0);
    bits.golomb(0);
    bits.put(1, 1); // a stop bit
    // Emulation prevention, as an encoder writes it.
    QByteArray nal;
    // Counts the zero bytes just written. A byte of 3 or less after two zeros gets a 3 in front,
    // so that no start code appears inside the data: 00 00 01 becomes 00 00 03 01. The count
    // restarts at the inserted 3, so four zeros become 00 00 03 00 00.
    int zeros = 0;
    for (const char c : bits.bytes) {
        if (zeros >= 2 && quint8(c) <= 3) {
            nal.append('\3');
            zeros = 0;
        }
        zeros = c == 0 ? zeros + 1 : 0;
        nal.append(c);
    }
    return nal;
}

} // namespace

QByteArray heifGrid(const HeifGrid& grid)
{
    const QByteArray sps = sequenceParameterSet(grid.coded);
    QByteArray hvcC = be(1, 1) + be(0x01, 1) + be(0x60000000, 4) + be(0x900000000000, 6) +
                      be(93, 1) + be(0xf000, 2) + be(0xfc, 1) + be(0xfd, 1) + be(0xf8, 1) +
                      be(0xf8, 1) + be(0, 2) + be(0x0f, 1);
    // One array of type 33 holding one unit, the parameter set, behind its two-byte length.
    hvcC += be(1, 1) + be(0x80 | 33, 1) + be(1, 2) + be(quint64(sps.size()), 2) + sps;
    // The grid's size fields take 16 bits each unless a side is over 65535; the flag byte then
    // announces 32-bit fields.
    const bool wide = grid.output.width() > 0xffff || grid.output.height() > 0xffff;
    const QByteArray gridData = be(0, 1) + be(wide ? 1 : 0, 1) + be(quint64(grid.rows - 1), 1) +
                                be(quint64(grid.columns - 1), 1) +
                                be(quint64(grid.output.width()), wide ? 4 : 2) +
                                be(quint64(grid.output.height()), wide ? 4 : 2);
    // The tile's data: its parameter set again, behind a four-byte length.
    const QByteArray tileData = be(quint64(sps.size()), 4) + sps;

    const QByteArray ftyp = box("ftyp", QByteArray("heic") + be(0, 4) + "mif1heic");
    const QByteArray hdlr =
        fullBox("hdlr", 0, be(0, 4) + "pict" + be(0, 4) + be(0, 4) + be(0, 4) + '\0');
    // Item 1, the grid, is the primary image; item 2 is the tile. The boxes below use the same two
    // numbers.
    const QByteArray pitm = fullBox("pitm", 0, be(1, 2));
    const QByteArray iinf =
        fullBox("iinf", 0,
                be(2, 2) + fullBox("infe", 2, be(1, 2) + be(0, 2) + "grid" + '\0') +
                    fullBox("infe", 2, be(2, 2) + be(0, 2) + "hvc1" + '\0'));
    const QByteArray ispeGrid = fullBox(
        "ispe", 0, be(quint64(grid.declared.width()), 4) + be(quint64(grid.declared.height()), 4));
    const QByteArray ispeTile =
        fullBox("ispe", 0, be(quint64(grid.tile.width()), 4) + be(quint64(grid.tile.height()), 4));
    // ipma names properties by their place in ipco, counted from 1: the grid's ispe, the tile's
    // ispe, hvcC. Item 1 gets the first and item 2 the other two, the high bit marking each as
    // essential. Reordering ipco means renumbering here.
    const QByteArray iprp =
        box("iprp", box("ipco", ispeGrid + ispeTile + box("hvcC", hvcC)) +
                        fullBox("ipma", 0,
                                be(2, 4) + be(1, 2) + be(1, 1) + be(0x81, 1) + be(2, 2) + be(2, 1) +
                                    be(0x82, 1) + be(0x83, 1)));
    // A count given by the caller may differ from rows × columns, which makes a file whose
    // references disagree with its grid. The count is stored in 16 bits.
    const int references = grid.references < 0 ? grid.rows * grid.columns : grid.references;
    QByteArray dimg = be(1, 2) + be(quint64(references), 2);
    for (int i = 0; i < references; ++i)
        dimg += be(2, 2);
    const QByteArray iref = fullBox("iref", 0, box("dimg", dimg));
    // iloc, version 0, four-byte offsets and lengths; its size is known
    // before the offsets it holds.
    const auto iloc = [&](quint64 mdatData) {
        // One extent for each item: the grid's data at the start of mdat's payload, the tile's
        // straight after it.
        return fullBox("iloc", 0,
                       be(0x4400, 2) + be(2, 2) + be(1, 2) + be(0, 2) + be(1, 2) + be(mdatData, 4) +
                           be(quint64(gridData.size()), 4) + be(2, 2) + be(0, 2) + be(1, 2) +
                           be(mdatData + quint64(gridData.size()), 4) +
                           be(quint64(tileData.size()), 4));
    };
    const auto meta = [&](quint64 mdatData) {
        return fullBox("meta", 0, hdlr + pitm + iinf + iloc(mdatData) + iprp + iref);
    };
    // meta(0) is as long as the final meta because offsets take four bytes whatever their value.
    // The 8 is mdat's own header, so this is where its payload starts in the file.
    const quint64 mdatData = quint64(ftyp.size() + meta(0).size() + 8);
    return ftyp + meta(mdatData) + box("mdat", gridData + tileData);
}

QByteArray readAll(const QString& path)
{
    // A file that cannot be opened and an empty one both give an empty array.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    // Opening for writing empties an existing file, so its old content is lost even if the write
    // then fails.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool renameToBytes(const QString& path, const QByteArray& newName)
{
    // The file stays in its folder: newName is joined on as raw bytes and must hold neither a
    // slash nor a zero byte.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return std::rename(QFile::encodeName(path).constData(), (folder + '/' + newName).constData()) ==
           0;
}

void removeTree(const QString& folder)
{
    // Choosing the overload with an error code keeps a failed removal from throwing; the outcome
    // is not reported.
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(folder).toStdString(), ignored);
}

} // namespace ImageFixtures
