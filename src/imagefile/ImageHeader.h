// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "png/PngChunks.h"

#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QIODevice>
#include <QSize>

// A file's type and, for the common still formats, its size, pixel format
// and turn, read from its header by us rather than through QImageReader:
// asking Qt's readers means every installed plugin probing the file under
// Qt's plugin locks, which costs a batch of small files more than reading
// them. Only what these readers decide with certainty is given; anything
// else (TIFF, HEIF, animations, unusual variants) is left to Qt's reader.
// Pure functions of the bytes, safe on any thread.
namespace ImageFile::ImageHeader {

// How much of a file's start formatOf() looks at.
inline constexpr qint64 kMagicBytes = 256;

// Qt's name of the type that a file starting with these bytes is read as:
// "png", "jpeg", "gif", "bmp", "webp", "tiff", "heic" or "heif"; empty when
// they do not decide it. Each is as strict as the type's reader, so a file
// named here is one that probing the plugins would give the same reader.
QByteArray formatOf(QByteArrayView start);

// Gives reader, not yet used, the type that its device's first bytes
// decide, so that no plugin probes the file; leaves the rest to probing.
void decideFormat(QImageReader& reader);

// One image's facts, as Qt's reader gives them.
struct Still
{
    QSize size;                                     // as stored, before the turn
    QImage::Format format = QImage::Format_Invalid; // as the reader decodes it
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
};

struct Facts
{
    QByteArray format; // as formatOf()
    // Set for a file of one image whose header decides all of it.
    std::optional<Still> still;
    // A WebP coded with the lossy coder (see isLossyWebP).
    bool lossyWebP = false;
    // A PNG's chunks, walked through (see PngChunks).
    PngChunks::Walk chunks;
};

// What the file open on device says of itself, read from its start; the
// device is left at its start.
Facts read(QIODevice& device);

} // namespace ImageFile::ImageHeader
