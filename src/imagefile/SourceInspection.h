#pragma once

#include "FileType.h"
#include "SourceTraits.h"

#include <QImageReader>
#include <QIODevice>
#include <QString>

namespace ImageFile {

// True when the WebP file on device codes its (first) image with the lossy
// VP8 coder rather than the lossless VP8L one. Reads only chunk headers.
bool isLossyWebP(QIODevice& device);

// What the file at path, just decoded by reader as type, held beyond its
// pixels.
SourceTraits inspectSource(const QString& path, const FileType& type, QImageReader& reader);

} // namespace ImageFile
