// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <QImage>
#include <QIODevice>

// Decoding a PNG file with libpng here rather than through QImageReader,
// whose every reader takes Qt's plugin-loader lock to find its handler: a
// batch of small files on every core queues on that lock. The image is the
// one Qt's reader gives: the same format and pixels (transparency, palette
// and bit depth mapped as Qt maps them), colour space, resolution, offset
// and texts.
namespace ImageFile::PngDecode {

// The format Qt's reader decodes a PNG of that colour type and bit depth
// into, with or without a transparency chunk that libpng keeps; none for a
// header no PNG has.
std::optional<QImage::Format> formatOf(int colourType, int bitDepth, bool transparency);

// The image in the PNG open on device, read from where the device stands.
// None when this decoder leaves the file to Qt's reader: a layout or colour
// chunk it does not map with certainty, more than limitBytes of pixels, or
// a file libpng stops on (Qt's reader then says why). The device is left
// wherever the decode stopped.
std::optional<QImage> decode(QIODevice& device, std::int64_t limitBytes);

} // namespace ImageFile::PngDecode
