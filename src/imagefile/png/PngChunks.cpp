// SPDX-License-Identifier: GPL-3.0-or-later
#include "PngChunks.h"

#include "CodecAccess.h"
#include "Metadata.h"

#include <algorithm>
#include <array>
#include <QByteArrayView>
#include <QFile>
#include <QtEndian>
#include <zlib.h>

namespace {

using ImageFile::Metadata::kMaxMetadataBytes;

constexpr QByteArrayView kSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::int64_t kLengthTypeBytes = 8;
constexpr std::int64_t kCrcBytes = 4;
constexpr std::uint32_t kMaxChunkLength = 0x7fffffff;
// libpng inflates a compressed chunk no further than this (its default
// chunk memory limit, which Qt leaves as it is), then drops it.
constexpr std::int64_t kMaxInflatedChunk = 8000000;

constexpr std::uint32_t kHeaderLength = 13;

// How a chunk's body holds what the decoders keep of it.
enum class Body {
    Skipped,    // read past, or small and of fixed size
    Kept,       // kept as it is: tEXt, eXIf, sPLT
    Compressed, // kept inflated: zTXt, iCCP, and iTXt when it says so
};

Body bodyOf(QByteArrayView type)
{
    if (type == "tEXt" || type == "eXIf" || type == "sPLT")
        return Body::Kept;
    if (type == "zTXt" || type == "iCCP" || type == "iTXt")
        return Body::Compressed;
    return Body::Skipped;
}

// Where the zlib stream of a compressed chunk's body starts; none when the
// body is not compressed after all, or is malformed (libpng then keeps
// nothing inflated of it).
std::optional<qsizetype> deflatedStart(QByteArrayView type, QByteArrayView body)
{
    const qsizetype keywordEnd = body.indexOf('\0');
    if (keywordEnd < 0)
        return std::nullopt;
    if (type != "iTXt") {
        // The compression method follows the keyword.
        const qsizetype start = keywordEnd + 2;
        return start <= body.size() ? std::optional(start) : std::nullopt;
    }
    // iTXt: compression flag, method, language tag and translated keyword.
    if (body.size() < keywordEnd + 3 || body[keywordEnd + 1] != 1)
        return std::nullopt;
    qsizetype at = keywordEnd + 3;
    for (int field = 0; field < 2; ++field) {
        const qsizetype end = body.indexOf('\0', at);
        if (end < 0)
            return std::nullopt;
        at = end + 1;
    }
    return at;
}

// How many bytes the zlib stream in data inflates to, at most limit.
std::int64_t inflatedSize(QByteArrayView data, std::int64_t limit)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return 0;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    std::array<Bytef, 64 * 1024> out;
    std::int64_t total = 0;
    int status = Z_OK;
    while (status == Z_OK && total < limit) {
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        status = inflate(&stream, Z_NO_FLUSH);
        total += std::int64_t(out.size() - stream.avail_out);
    }
    inflateEnd(&stream);
    return std::min(total, limit);
}

// The body of the chunk of that type and length that file stands at, when
// its checksum is right.
std::optional<QByteArray> checkedBody(QIODevice& file, QByteArrayView type, std::uint32_t length)
{
    const QByteArray body = file.read(length + kCrcBytes);
    if (body.size() != qsizetype(length + kCrcBytes))
        return std::nullopt;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), uInt(type.size()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(body.constData()), uInt(length));
    if (crc != qFromBigEndian<quint32>(body.constData() + length))
        return std::nullopt;
    return body.first(length);
}

ImageFile::PngChunks::Walk::Header headerOf(const QByteArray& body)
{
    const auto byte = [&body](int at) { return int(static_cast<unsigned char>(body[at])); };
    return {qFromBigEndian<quint32>(body.constData()),
            qFromBigEndian<quint32>(body.constData() + 4),
            byte(8),
            byte(9),
            byte(10),
            byte(11),
            byte(12)};
}

// The length a transparency chunk has for the colour type; 0 where it
// may be of any length up to the palette's (or not be there at all).
std::uint32_t transparencyLength(int colourType)
{
    switch (colourType) {
    case 0:
        return 2;
    case 2:
        return 6;
    default:
        return 0;
    }
}

ImageFile::PngChunks::Walk walkFrom(QIODevice& file)
{
    using ImageFile::PngChunks::Walk;
    Walk result;
    const auto refused = [&result](Failure::Kind kind) {
        result.refusal = ImageFile::loadFailure(kind);
        return result;
    };
    if (file.read(kSignature.size()) != kSignature)
        return result;
    const std::int64_t fileSize = file.size();
    std::int64_t at = kSignature.size();
    char header[kLengthTypeBytes];
    while (file.seek(at) && file.read(header, kLengthTypeBytes) == kLengthTypeBytes) {
        const std::uint32_t length = qFromBigEndian<quint32>(header);
        const QByteArrayView type(header + 4, 4);
        const std::int64_t bodyAt = at + kLengthTypeBytes;
        if (length > kMaxChunkLength || bodyAt + std::int64_t(length) + kCrcBytes > fileSize)
            return refused(Failure::Kind::Damaged);
        if (type == "IEND")
            break;
        if (at == kSignature.size() && type == "IHDR" && length == kHeaderLength) {
            if (const auto body = checkedBody(file, type, length))
                result.header = headerOf(*body);
        } else if (type == "PLTE") {
            result.palette = !result.pixels;
        } else if (type == "IDAT") {
            result.pixels = true;
        } else if (type == "tRNS" && result.transparency == false && !result.pixels &&
                   result.header) {
            const std::uint32_t expected = transparencyLength(result.header->colourType);
            const bool fits = expected == 0 ? length > 0 : length == expected;
            result.transparency =
                fits && checkedBody(file, type, length) ? std::optional(true) : std::nullopt;
        } else if (type == "tRNS") {
            result.transparency = std::nullopt;
        }
        if (type == "eXIf" || type == "tEXt" || type == "zTXt" || type == "iTXt")
            result.exifOrXmp = true;
        const Body body = bodyOf(type);
        if (body != Body::Skipped) {
            // What libpng reads the chunk into, whatever it keeps after.
            result.metadataBytes += length;
            if (result.metadataBytes > kMaxMetadataBytes)
                return refused(Failure::Kind::TooLarge);
        }
        if (body == Body::Compressed) {
            const QByteArray data = file.read(length);
            if (data.size() != qsizetype(length))
                return refused(Failure::Kind::Damaged);
            if (const auto start = deflatedStart(type, data)) {
                result.metadataBytes += inflatedSize(
                    QByteArrayView(data).sliced(*start),
                    std::min<std::int64_t>(kMaxInflatedChunk,
                                           kMaxMetadataBytes - result.metadataBytes + 1));
                if (result.metadataBytes > kMaxMetadataBytes)
                    return refused(Failure::Kind::TooLarge);
            }
        }
        at = bodyAt + std::int64_t(length) + kCrcBytes;
    }
    return result;
}

} // namespace

namespace ImageFile::PngChunks {

Walk walk(const QString& path)
{
    const auto file = openForReading(path);
    return file->isOpen() ? walkFrom(*file) : Walk();
}

Walk walk(QIODevice& device)
{
    Walk result = walkFrom(device);
    device.seek(0);
    return result;
}

} // namespace ImageFile::PngChunks
