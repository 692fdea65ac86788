// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// PNG written through libpng directly, so that the row filter can be chosen:
// Qt's writer has libpng try every filter on every row, which costs more
// than the compression it buys. Writes the chunks Qt's writer writes for
// the same image (colour profile, resolution, offset, text) at its zlib
// level, so a file differs from Qt's only in its compressed rows.
namespace ImageFile::PngWriter {

enum class RowFilter {
    // Each byte less the one above it. With zlib's default strategy it
    // makes screenshots and photos smaller than Qt's writer does, in about
    // half its time on screenshots (see png/ in trimlet-bench).
    Up,
    Adaptive, // libpng's per-row choice among all five, as Qt writes
};

// How a large image's rows are deflated with the Up filter (see
// PngDeflate); a small image's, and every image's with Adaptive, are
// libpng's one stream.
enum class Deflate {
    InPieces,  // pieces on the caller and the spare cores
    OneCore,   // the same pieces, on the caller alone
    OneStream, // libpng's one stream, on the caller
};

// Whether encode writes this layout: 8 and 16 bits per channel, grey, RGB
// and RGBA, unpremultiplied. Indexed and one-bit images, which libpng
// writes unfiltered anyway, and every other layout are left to Qt's writer.
bool handles(const QImage& image);

// image as a complete PNG file. Fails (EncodeFailed) when image's layout is
// not handled, saying nothing, or when libpng fails, with libpng's reason.
Result<QByteArray> encode(const QImage& image, RowFilter filter = RowFilter::Up,
                          Deflate deflate = Deflate::InPieces);

} // namespace ImageFile::PngWriter
