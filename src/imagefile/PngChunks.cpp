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

} // namespace

namespace ImageFile::PngChunks {

Walk walk(const QString& path)
{
    Walk result;
    const auto refused = [&result](Failure::Kind kind) {
        result.refusal = loadFailure(kind);
        return result;
    };
    const auto opened = openForReading(path);
    QFile& file = *opened;
    if (!file.isOpen() || file.read(kSignature.size()) != kSignature)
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

} // namespace ImageFile::PngChunks
