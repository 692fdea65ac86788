// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QImage>
#include <QString>

// Decoding a JPEG file with libjpeg-turbo straight into the layout the scan
// and the encoders read (RGB32, or Grayscale8 for a grey file), where Qt's
// reader decodes to RGB and widens every row afterwards. The image is the
// one Qt's reader gives, pixel for pixel, with its colour space (the
// embedded ICC profile), resolution and comment texts; not turned upright.
namespace ImageFile::JpegDecode {

// None when this decoder leaves the file to Qt's reader: not a JPEG, CMYK
// or YCCK, larger than limitBytes of pixels, or not decodable here (Qt's
// reader then says why).
std::optional<QImage> decode(const QString& path, std::int64_t limitBytes);
// The same for a file's bytes held in memory.
std::optional<QImage> decode(const QByteArray& jpeg, std::int64_t limitBytes);

} // namespace ImageFile::JpegDecode
