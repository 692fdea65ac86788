// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imagefile/StripSink.h"
#include "JpegErrors.h"

#include <cstdint>
#include <optional>
#include <QImage>
#include <QString>

// Decoding a JPEG file with libjpeg-turbo straight into the layout the scan
// and the encoders read (RGB32, or Grayscale8 for a grey file), where Qt's
// reader decodes to RGB and widens every row afterwards. The image is the
// one Qt's reader gives, pixel for pixel, with its colour space (the
// embedded ICC profile), resolution and comment texts; not turned upright.
namespace ImageFile::JpegDecode {

struct Outcome
{
    // Null when this decoder leaves the file to Qt's reader: not a JPEG,
    // CMYK or YCCK, larger than limitBytes of pixels, or not decodable here
    // (Qt's reader then says why).
    QImage image;
    // The coded data is cut short or corrupt (see JpegErrors): no reader
    // may take the file. A CMYK or YCCK file's data is read through for
    // this before it is left to Qt's reader.
    bool damaged = false;
    // The Exif orientation (see orientationOf), whoever decodes the pixels;
    // 1 when the header did not read.
    int orientation = 1;
};

// The orientation recorded in the first Exif segment of the header info
// has read with its APP1 segments saved, by Metadata::orientation: the one
// reading that turns the pixels and places a lossless crop.
int orientationOf(const jpeg_decompress_struct& info);

Outcome decode(const QString& path, std::int64_t limitBytes);
// The same by info, whose header is read (every marker saved that the
// metadata and the orientation need), in buffered-image mode: the pixels come from the
// coefficients info then holds, which jpeg_read_coefficients hands out
// after, for a crop that reads the coded data no second time. errors is
// info's error manager, whose damaged flag says a file is damaged.
std::optional<QImage> decodeKeepingBlocks(jpeg_decompress_struct& info,
                                          JpegErrors::ErrorJump& errors, std::int64_t limitBytes);
// The same with no whole image held: the pixels go to sink, stripRows rows
// at a time, in a buffer of that many rows. False when the decoder leaves
// the file to Qt's reader, the picture is over limitBytes, or the decode or
// sink stops; sink may have had strips by then.
bool decodeKeepingBlocks(jpeg_decompress_struct& info, JpegErrors::ErrorJump& errors,
                         std::int64_t limitBytes, StripSink& sink, int stripRows);

} // namespace ImageFile::JpegDecode
