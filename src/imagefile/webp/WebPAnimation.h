// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "imagefile/SourceTraits.h"

#include <optional>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// Animated WebP through libwebp itself. Qt 6.4's WebP plugin writes one
// image only, and when it reads an animation it skips the disposal of a
// frame without alpha, so a frame that should be cleared stays in the ones
// after it; libwebp's animation decoder and encoder compose and write
// frames as the format says.
namespace ImageFile::WebPAnimation {

struct Frames
{
    // Whole-canvas frames as shown, RGBA8888, in the file's order.
    QList<QImage> images;
    Animation timing;
};

// The animation in a complete WebP file; none when it does not decode.
std::optional<Frames> decode(const QByteArray& file);

// frames, all of one size, as an animated WebP with timing's delays, loop
// count and background colour: lossy at quality when lossy, else lossless; the colour
// profile of the first frame and metadata (already upright) go with it.
// A frame the same as the one before is written, as libwebp's encoder
// does, as a longer showing of that one: it plays the same. Fails
// (EncodeFailed) when the encoder does, with its reason.
Result<QByteArray> encode(const QList<QImage>& frames, const Animation& timing, bool lossy,
                          int quality, const EmbeddedMetadata& metadata);

} // namespace ImageFile::WebPAnimation
