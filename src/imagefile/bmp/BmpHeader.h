// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <QByteArrayView>
#include <QIODevice>

// A BMP's file and information headers, read by us: Qt's reader fills the
// rows a file cut short lacks instead of failing, so whether the pixels are
// all there is judged from the header and the file's size first.
namespace ImageFile::BmpHeader {

inline constexpr std::uint32_t kRgb = 0;
inline constexpr std::uint32_t kRle8 = 1;
inline constexpr std::uint32_t kRle4 = 2;
inline constexpr std::uint32_t kBitFields = 3;

// The core (OS/2 1.x) information header's size.
inline constexpr std::uint32_t kCoreInfoSize = 12;
// The Windows 3 and the version 5 information headers' sizes.
inline constexpr std::uint32_t kWindows3InfoSize = 40;
inline constexpr std::uint32_t kVersion5InfoSize = 124;
// A version 5 header's colour space types: sRGB, and a profile embedded.
inline constexpr std::uint32_t kColourSpaceSrgb = 0x73524742; // 'sRGB'
inline constexpr std::uint32_t kProfileEmbedded = 0x4d424544; // 'MBED'

// How far into a file parse() may look.
inline constexpr qsizetype kHeaderBytes = 256;

struct Header
{
    std::uint32_t infoSize = 0; // the information header's: 12, 40, 108 or 124
    std::int64_t width = 0;
    std::int64_t height = 0; // negative when the top row is stored first
    int planes = 0;
    int bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t colours = 0; // in the palette; 0 for all that the bits allow
    // The red, green and blue masks ORed together, where a bit-field BMP's
    // start holds them; 0 otherwise.
    std::uint32_t colourMasks = 0;
    std::uint32_t alphaMask = 0;
    // Where the pixels start: the file header's offset, or the end of the
    // palette when the offset points into the headers (readers start there).
    std::int64_t pixelsAt = 0;
    // Where a version 5 header's embedded colour profile starts in the
    // file, and its size; 0 for none.
    std::int64_t profileAt = 0;
    std::uint32_t profileSize = 0;
};

// The headers at the start of a BMP file; none when start does not hold a
// file header and a core, Windows 3, version 4 or 5 information header.
std::optional<Header> parse(QByteArrayView start);

// Whether run-length coded pixels (kRle8, or kRle4 when fourBits) reach
// their end-of-bitmap code before data ends.
bool rleReachesItsEnd(QByteArrayView data, bool fourBits);

// Whether the BMP open on device ends before the pixels its header
// declares (rows of stride × height bytes from where they start, or coded
// runs up to their end-of-bitmap code) or before the end of the profile it
// embeds. A file whose header is not read here is not judged. The device is
// left where it stood.
bool isShort(QIODevice& device);

} // namespace ImageFile::BmpHeader
