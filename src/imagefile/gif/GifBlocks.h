// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QList>

// A walk over a GIF's blocks by their lengths, decoding nothing: header,
// logical screen and its colour table, then extensions and images (their
// descriptors, colour tables and sub-blocks) up to the trailer. Qt's
// reader takes a file that ends early for one of fewer frames, or fills
// the frame it stops in, and reports every delay under 20 ms as 100 ms; the
// walk says whether the file is whole and what its delays are.
namespace ImageFile::GifBlocks {

struct Walk
{
    // Every block is there, each sub-block within the file, up to the
    // trailer; anything after the trailer is not looked at.
    bool whole = false;
    // One for each image: the delay its graphic control extension gives,
    // in milliseconds, or -1 where it has none that holds a delay.
    QList<int> delays;
    // A graphic control extension flags a transparent colour.
    bool transparent = false;

    qsizetype images() const { return delays.size(); }
};

// The walk over bytes, a GIF file's from its start.
Walk walk(QByteArrayView bytes);

// delays, one for each image as a reader gave them, with each replaced by
// the file's own where walked holds one for it.
void takeDelays(const Walk& walked, QList<int>& delays);

} // namespace ImageFile::GifBlocks
