// SPDX-License-Identifier: GPL-3.0-or-later
#include "BmpProfile.h"

#include "BmpHeader.h"
#include "Metadata.h"

#include <QtEndian>

namespace {

using namespace ImageFile::BmpHeader;

constexpr quint32 kIntentImages = 4; // LCS_GM_IMAGES
constexpr qsizetype kFileSizeAt = 2;
constexpr qsizetype kPixelsOffsetAt = 10;
constexpr qsizetype kInfoAt = 14;
constexpr qsizetype kCompressionAt = kInfoAt + 16;
// The bytes a version 5 header adds to a Windows 3 one.
constexpr quint32 kVersionFiveExtra = kVersion5InfoSize - kWindows3InfoSize;

void appendLe32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

namespace ImageFile::BmpProfile {

QByteArray read(QIODevice& device)
{
    const qint64 at = device.pos();
    if (!device.seek(0))
        return {};
    const auto header = parse(device.peek(kHeaderBytes));
    QByteArray icc;
    if (header && header->profileSize > 0 &&
        qsizetype(header->profileSize) <= Metadata::kMaxMetadataBytes &&
        device.seek(header->profileAt))
        icc = device.read(qint64(header->profileSize));
    device.seek(at);
    return header && icc.size() == qsizetype(header->profileSize) ? icc : QByteArray();
}

QByteArray versionFiveFields(const std::array<quint32, 4>& masks, quint32 profileAt,
                             quint32 profileSize)
{
    QByteArray out;
    out.reserve(kVersionFiveExtra);
    for (const quint32 mask : masks)
        appendLe32(out, mask);
    appendLe32(out, profileSize ? kProfileEmbedded : kColourSpaceSrgb);
    out.append(36 + 12, '\0'); // end points and gamma, unused for these colour spaces
    appendLe32(out, kIntentImages);
    appendLe32(out, profileSize ? profileAt : 0);
    appendLe32(out, profileSize);
    appendLe32(out, 0); // reserved
    return out;
}

QByteArray embed(const QByteArray& bmp, const QByteArray& icc)
{
    const qsizetype headersEnd = kInfoAt + kWindows3InfoSize;
    if (icc.isEmpty() || bmp.size() < headersEnd || !bmp.startsWith("BM"))
        return bmp;
    // Read through a view: a pointer into the QByteArray itself makes GCC
    // take its empty buffer for the one read, and warn of bounds.
    const QByteArrayView bytes(bmp);
    const auto le32 = [bytes](qsizetype at) {
        return qFromLittleEndian<quint32>(bytes.data() + at);
    };
    if (le32(kInfoAt) != kWindows3InfoSize || le32(kCompressionAt) != kRgb)
        return bmp;
    const quint64 size = quint64(bmp.size()) + kVersionFiveExtra + quint64(icc.size());
    if (size > 0xffffffffu)
        return bmp;
    QByteArray out;
    out.reserve(qsizetype(size));
    out.append(bmp.first(headersEnd));
    // The profile follows the pixels; its offset counts from the info header.
    out.append(versionFiveFields({0, 0, 0, 0}, quint32(size) - quint32(icc.size()) - kInfoAt,
                                 quint32(icc.size())));
    out.append(bmp.sliced(headersEnd));
    out.append(icc);
    qToLittleEndian(quint32(size), out.data() + kFileSizeAt);
    qToLittleEndian(le32(kPixelsOffsetAt) + kVersionFiveExtra, out.data() + kPixelsOffsetAt);
    qToLittleEndian(kVersion5InfoSize, out.data() + kInfoAt);
    return out;
}

} // namespace ImageFile::BmpProfile
