// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <QByteArray>

// A PNG's pixel data as one zlib stream in IDAT chunks, deflated in pieces
// of whole rows on the spare cores (SpareCores). Each piece is a raw
// deflate stream primed with the 32 KiB before it and ended on a full flush (the
// last one finished), so the pieces join into one stream; their Adler-32
// sums are combined into its trailer. zlib's level and strategy are
// libpng's defaults, as the rest of the file's.
namespace ImageFile::PngDeflate {

// Filtered bytes a piece is made of. Smaller pieces spread a mid-sized
// image over more cores; each costs a flush (a few bytes) and zlib's
// tables starting over, which the primed window keeps small.
inline constexpr std::size_t kPieceBytes = 512 * 1024;
// From where the pieces pay: below it, one stream on one core is quick
// enough, and a batch of such files keeps every core busy anyway.
inline constexpr std::size_t kSplitFrom = 8 * kPieceBytes;

// Fills out with the filtered rows [first, end), each its filter byte and
// its bytes; called from several threads at once, for different rows.
using FilteredRows = std::function<void(int first, int end, unsigned char* out)>;

// Whether rows of rowBytes each (the filter byte not counted) are worth
// deflating in pieces: smaller images are left to libpng's one stream.
bool worthSplitting(int rows, std::size_t rowBytes);

enum class Threads {
    SpareCores, // the caller and helpers on the cores no decode or encode is busy on
    Caller,     // the caller alone, piece after piece
};

// Appends the IDAT chunks of rows rows of rowBytes each to png. False
// when zlib fails (out of memory), with png as it was.
bool appendIdat(QByteArray& png, int rows, std::size_t rowBytes, const FilteredRows& filtered,
                Threads threads = Threads::SpareCores);

} // namespace ImageFile::PngDeflate
