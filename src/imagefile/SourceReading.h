// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imagefile/FileType.h"
#include "imagefile/SourceTraits.h"

#include <QImageIOHandler>
#include <QImageReader>
#include <QIODevice>
#include <QString>

namespace ImageFile {

// True when the WebP file on device codes its (first) image with the lossy
// VP8 coder rather than the lossless VP8L one. Reads only chunk headers.
bool isLossyWebP(QIODevice& device);

// The turn an Exif orientation (1 to 8) asks for, as Qt's JPEG reader
// applies it: mirror, flip, then a quarter turn clockwise.
QImageIOHandler::Transformations transformationFor(int orientation);

// The turn that the source's Exif orientation asks for, for the formats
// whose Qt reader does not apply it itself (Orientation::Exif). HEIF records its
// orientation in its own boxes, which the decoder applies, and readers
// ignore its Exif orientation; so does this.
QImageIOHandler::Transformations exifTransformation(const FileType& type,
                                                    const SourceTraits& source);

// What the file at path, just decoded by reader as type, held beyond its
// pixels. Its Exif and XMP are looked for only when it may hold some.
SourceTraits inspectSource(const QString& path, const FileType& type, QImageReader& reader,
                           bool mayHoldMetadata = true);

} // namespace ImageFile
