// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imagefile/SourceTraits.h"

#include <QImage>
#include <QIODevice>
#include <QList>

// GIF89a through giflib: an exact palette when a frame has at most 256
// colours (a GIF's own frame always has), a median-cut one otherwise;
// pixels under half opaque become the transparent index. Animations are
// written here rather than through QImageWriter, which hands a handler one
// image at a time and knows no delays.
namespace GifEncoder {

// One frame, without timing: what GifWriteHandler writes.
bool writeStill(QIODevice* device, const QImage& image);

// Every frame over the whole canvas (frames as QImageReader composes them,
// all of one size) with its delay and the loop count. Each frame is
// disposed of to the background, that is cleared, before the next is
// drawn: a whole composed frame then shows exactly as read, its
// transparent pixels included, where one drawn over its predecessor would
// let that show through them.
bool writeAnimation(QIODevice* device, const QList<QImage>& frames,
                    const ImageFile::Animation& timing);

} // namespace GifEncoder
