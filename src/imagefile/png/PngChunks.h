// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imagefile/ImageFile.h"

#include <cstdint>
#include <optional>
#include <QIODevice>
#include <QString>

// A walk over a PNG file's chunk headers before any decoder reads it. libpng
// 1.6 allocates and clears a buffer of a text chunk's stated length before
// reading it, also when the file ends long before (its own size check is a
// warning only), and keeps the inflated text of every compressed chunk, up
// to 8 MB each and a thousand chunks; exiv2 reads the same chunks again.
// Qt's reader gives no way to set libpng's limits, so the file is judged
// here first, at the cost of reading its chunk headers.
namespace ImageFile::PngChunks {

struct Walk
{
    // Why no decoder may read the file: Damaged when a chunk runs past the
    // end of the file, TooLarge when its metadata (text, colour profile,
    // Exif), counted as its decoders hold it, is over
    // Metadata::kMaxMetadataBytes.
    std::optional<Failure> refusal;
    // The metadata's bytes as the decoders hold them, when not refused.
    std::int64_t metadataBytes = 0;

    // The header chunk's fields, when the file starts with one whose length
    // and checksum are right.
    struct Header
    {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        int bitDepth = 0;
        int colourType = 0;
        int compression = 0;
        int filter = 0;
        int interlace = 0;
    };
    std::optional<Header> header;
    // Whether a palette and the pixels' first chunk come, in that order,
    // before the end.
    bool palette = false;
    bool pixels = false;
    // Whether a transparency chunk comes before the pixels, intact and once;
    // none when one is there that libpng may drop (out of place, repeated,
    // of the wrong length or with a wrong checksum).
    std::optional<bool> transparency = false;
    // Whether a chunk that may hold Exif or XMP (eXIf, or text, where both
    // also go as raw profiles) comes before the end: without one, the file
    // has neither.
    bool exifOrXmp = false;
};

// The walk over the file at path. A file that is not a PNG, or cannot be
// read, is not refused: its decoder says what it is.
Walk walk(const QString& path);
// The same over device, read from its start; left at its start after.
Walk walk(QIODevice& device);

} // namespace ImageFile::PngChunks
