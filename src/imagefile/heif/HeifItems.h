// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <QIODevice>

// What decoding a HEIF file's primary image takes, read from its boxes
// before anything is decoded. libheif 1.15 says only the primary image's
// declared size, while its decode follows the items behind it: a grid's
// tiles, an identity or overlay's source images, the alpha image, each
// coded at the size its HEVC parameter sets give. A file whose items would
// decode to more than its header declares is refused here, so that libheif
// never allocates for it.
namespace ImageFile::HeifItems {

// libheif decodes up to this many grid tiles at once, one a thread.
inline constexpr int kTilesAtOnce = 4;

// The coded pixels the decode of the primary image of the HEIF file open on
// device holds at once beside the image it makes: the grid tiles decoded
// together, an overlay's source image, the alpha image, and any other
// top-level image decoded after it (see HeifHandler::read); 0 for a file of
// one image that is one coded image of its declared size. The other
// top-level images are checked as the primary one is. Read from the
// device's start; its position is left anywhere.
//
// None when the items do not fit together: a grid whose output is not its
// declared size, whose tiles are missing, of unequal sizes or leave a whole
// row or column outside the output; a coded image whose parameter sets give
// another size than it declares, or none; references that go round or too
// deep; more pixels at once than maxPixels.
std::optional<std::int64_t> besidePixels(QIODevice& device, std::int64_t maxPixels);

// Whether the primary image of the HEIF file open on device is turned or
// mirrored by its own properties (irot, imir), as libheif applies them when
// it decodes. Read from the device's start; its position is left anywhere.
bool turnsPrimary(QIODevice& device);

} // namespace ImageFile::HeifItems
