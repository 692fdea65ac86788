// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CropEngine.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The distinct cut-off pairs that tolerances above 0 stand for, in rising
// tolerance. From one level to the next the alpha cut-off rises or the white
// cut-off falls, never the other way, so a pixel that is background at one
// level is background at every later one: a pixel is artwork at exactly the
// levels below its own count.
namespace CropEngine::ToleranceLevels {

struct Table
{
    // The smallest tolerance of each level; the first is the smallest
    // positive double, every later one a tolerance where a cut-off changes.
    std::vector<double> starts;
    std::vector<Cutoffs> cutoffs;
    // Per alpha byte, the number of levels whose alpha cut-off it exceeds.
    std::array<std::uint16_t, 256> alphaCount{};
    // Per darkest colour byte, the number of levels whose white cut-off it
    // stays below.
    std::array<std::uint16_t, 256> colourCount{};
};

// Computed once, on first use.
const Table& table();

// The level a tolerance above 0 falls in; tolerances above 100 are 100's.
// Anything else (0, negative, NaN) gives 0: callers treat those apart.
std::size_t levelFor(double threshold);

// The number of levels at which a premultiplied RGBA pixel is artwork.
inline std::uint16_t pixelLevel(const Table& table, const std::uint8_t* rgba)
{
    const std::uint8_t darkest = std::min(rgba[0], std::min(rgba[1], rgba[2]));
    return std::min(table.alphaCount[rgba[3]], table.colourCount[darkest]);
}

} // namespace CropEngine::ToleranceLevels
