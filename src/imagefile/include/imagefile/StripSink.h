// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QSize>

namespace ImageFile {

// Where a decode that never holds the whole image puts its pixels: the
// picture as the file stores it, a strip of rows at a time, top first, each
// strip in memory the next one reuses. For a caller that reads every pixel
// once and keeps none (the artwork profile of a lossless trim).
class StripSink
{
public:
    virtual ~StripSink() = default;

    // Whether start needs the picture's top and bottom rows; the decoder
    // then reads them in a pass of its own, before the strips.
    virtual bool needsEdgeRows() const = 0;
    // Once, before the strips: the stored size and, when asked for, copies
    // of the top and bottom rows (null images otherwise). False stops the
    // decode.
    virtual bool start(QSize stored, const QImage& topRow, const QImage& bottomRow) = 0;
    // The next rows, valid during the call only. False stops the decode.
    virtual bool take(const QImage& rows) = 0;
    // Once after the last strip of a decode that succeeded: what turns the
    // stored picture upright.
    virtual void finish(QImageIOHandler::Transformations turn) = 0;
};

} // namespace ImageFile
