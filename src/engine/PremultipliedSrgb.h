// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <QImage>

// The one conversion every analysed pixel goes through, for the whole image
// (the buffer) or a strip of rows at a time (the profile): premultiplied
// 8-bit RGBA in sRGB.
namespace CropEngine::PremultipliedSrgb {

// Whether the image has pixels and width × height × 4 bytes fit in qsizetype.
bool fits(const QImage& image);

QImage converted(const QImage& image);

// How the image's own pixels already hold what converted() would give: four
// bytes each, the colour bytes premultiplied sRGB in some order and alpha
// last (Opaque: taken as 255, as the conversion sets it). Reading them in
// place saves the conversion, which costs more than the scan.
enum class Layout { Other, Premultiplied, Opaque };
Layout layoutOf(const QImage& image);
// Whether an image read in place holds its colour bytes as blue, green, red.
bool colourBytesReversed(const QImage& image);

// rows rows of image from top on, over the image's own memory: same format,
// colour table and colour space, nothing copied. Valid while image lives.
QImage rowsOf(const QImage& image, int top, int rows);

// Calls visit(strip, top) for the image a strip of at most stripRows rows at
// a time, top first, each strip converted. False, and no further call, when a
// conversion fails.
template <class Visit> bool forEachStrip(const QImage& image, int stripRows, Visit visit)
{
    for (int top = 0; top < image.height(); top += stripRows) {
        const QImage strip =
            converted(rowsOf(image, top, std::min(stripRows, image.height() - top)));
        if (strip.isNull())
            return false;
        visit(strip, top);
    }
    return true;
}

} // namespace CropEngine::PremultipliedSrgb
