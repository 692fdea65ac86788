// SPDX-License-Identifier: GPL-3.0-or-later
#include "BmpHeader.h"

#include <algorithm>
#include <QtEndian>

namespace {

constexpr qsizetype kInfoAt = 14;
constexpr qsizetype kPixelsOffsetAt = 10;
constexpr std::uint32_t kWindows3 = ImageFile::BmpHeader::kWindows3InfoSize;
constexpr std::uint32_t kVersion4 = 108;
constexpr std::uint32_t kVersion5 = ImageFile::BmpHeader::kVersion5InfoSize;
// The colour masks follow a Windows 3 header, and are in the later ones.
constexpr qsizetype kMasksAt = kInfoAt + kWindows3;
constexpr qsizetype kMaskBytes = 12;
// A version 5 header's colour space type, and where it places a profile.
constexpr qsizetype kColourSpaceAt = kInfoAt + 56;
constexpr qsizetype kProfileDataAt = kInfoAt + 112;
constexpr qsizetype kProfileSizeAt = kInfoAt + 116;

} // namespace

namespace ImageFile::BmpHeader {

std::optional<Header> parse(QByteArrayView start)
{
    if (start.size() < kInfoAt + 4 || !start.startsWith("BM"))
        return std::nullopt;
    const auto le16 = [start](qsizetype at) {
        return qFromLittleEndian<quint16>(start.data() + at);
    };
    const auto le32 = [start](qsizetype at) {
        return qFromLittleEndian<quint32>(start.data() + at);
    };
    Header header;
    header.infoSize = le32(kInfoAt);
    if (header.infoSize != kCoreInfoSize && header.infoSize != kWindows3 &&
        header.infoSize != kVersion4 && header.infoSize != kVersion5)
        return std::nullopt;
    if (start.size() < kInfoAt + qsizetype(header.infoSize))
        return std::nullopt;
    if (header.infoSize == kCoreInfoSize) {
        header.width = le16(18);
        header.height = le16(20);
        header.planes = le16(22);
        header.bits = le16(24);
    } else {
        header.width = qint32(le32(18));
        header.height = qint32(le32(22));
        header.planes = le16(26);
        header.bits = le16(28);
        header.compression = le32(30);
        header.colours = le32(46);
        if (header.infoSize >= kVersion4)
            header.alphaMask = le32(66);
        // The profile's offset counts from the information header.
        if (header.infoSize == kVersion5 && le32(kColourSpaceAt) == kProfileEmbedded) {
            header.profileAt = kInfoAt + std::int64_t(le32(kProfileDataAt));
            header.profileSize = le32(kProfileSizeAt);
        }
    }
    const bool masksFollow = header.compression == kBitFields && header.infoSize < kVersion4;
    if (header.compression == kBitFields && start.size() >= kMasksAt + kMaskBytes)
        header.colourMasks = le32(kMasksAt) | le32(kMasksAt + 4) | le32(kMasksAt + 8);
    // Readers take the palette (of 3-byte entries after a core header) right
    // after the headers and masks, and the pixels no earlier than after it.
    const std::int64_t paletteEntries =
        header.bits <= 8 ? (header.colours ? header.colours : std::int64_t(1) << header.bits) : 0;
    const std::int64_t headersEnd = kInfoAt + header.infoSize + (masksFollow ? kMaskBytes : 0) +
                                    paletteEntries * (header.infoSize == kCoreInfoSize ? 3 : 4);
    header.pixelsAt = std::max<std::int64_t>(le32(kPixelsOffsetAt), headersEnd);
    return header;
}

bool rleReachesItsEnd(QByteArrayView data, bool fourBits)
{
    qsizetype at = 0;
    while (at + 2 <= data.size()) {
        const int count = static_cast<unsigned char>(data[at]);
        const int code = static_cast<unsigned char>(data[at + 1]);
        at += 2;
        if (count != 0 || code == 0) // a run, or an end of line
            continue;
        if (code == 1) // the end of the bitmap
            return true;
        if (code == 2) { // a jump: across and down
            at += 2;
            continue;
        }
        // code pixels as they are, padded to a 16-bit boundary
        const qsizetype bytes = fourBits ? (code + 1) / 2 : code;
        at += bytes + (bytes & 1);
    }
    return false;
}

bool isShort(QIODevice& device)
{
    const auto header = parse(device.peek(kHeaderBytes));
    if (!header || header->width <= 0 || header->bits <= 0)
        return false;
    const std::int64_t fileSize = device.size();
    if (header->profileSize > 0 && header->profileAt + header->profileSize > fileSize)
        return true;
    if (header->compression == kRgb || header->compression == kBitFields) {
        const std::int64_t stride = (header->width * header->bits + 31) / 32 * 4;
        const std::int64_t rows = header->height < 0 ? -header->height : header->height;
        const std::int64_t held = fileSize - header->pixelsAt;
        // stride × rows > held, without the product's overflow
        return held < 0 || (rows > 0 && stride > held / rows);
    }
    if (header->compression != kRle8 && header->compression != kRle4)
        return false;
    if (header->pixelsAt >= fileSize)
        return true;
    const qint64 at = device.pos();
    if (!device.seek(header->pixelsAt))
        return false;
    const QByteArray coded = device.readAll();
    device.seek(at);
    return !rleReachesItsEnd(coded, header->compression == kRle4);
}

} // namespace ImageFile::BmpHeader
