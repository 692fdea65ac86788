// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CropEngine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <QImage>
#include <QRgb>

// Which colour counts as empty at each tolerance, as a background decides it
// for one image.
namespace CropEngine::BorderColour {

// Red, green and blue bytes, in that order.
using Rgb = std::array<std::uint8_t, 3>;
constexpr Rgb kWhite{255, 255, 255};

Rgb bytesOf(QRgb colour);
QRgb rgbOf(Rgb bytes);

// White below fromLevel, colour from it on. White and a given colour hold
// at every level; Auto's corners only from the level where they agree.
struct Border
{
    Rgb colour = kWhite;
    std::size_t fromLevel = 0;
};

// The four corner pixels of an image width pixels wide, from its top and
// bottom rows.
std::array<const std::uint8_t*, 4> cornersOf(const std::uint8_t* top, const std::uint8_t* bottom,
                                             std::int64_t width);

// The four corner pixels, premultiplied RGBA, are read only for Auto.
Border borderFor(Background background, const std::array<const std::uint8_t*, 4>& corners);

// The border the background gives an image width pixels wide, for Auto by
// its corners as the conversion makes them, whatever the rows' layout; none
// when they do not convert or do not fit the image.
std::optional<Border> borderOfRows(Background background, std::int64_t width, const QImage& topRow,
                                   const QImage& bottomRow);

// The colour that counts at a tolerance; at 0 or less the lowest level's.
Rgb colourAt(const Border& border, double tolerance);

} // namespace CropEngine::BorderColour
