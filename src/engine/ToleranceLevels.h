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
    // Per darkest colour byte (per least nearness, for another border
    // colour), the number of levels whose white cut-off it stays below.
    std::array<std::uint16_t, 256> colourCount{};
};

// Computed once, on first use.
const Table& table();

// The level a tolerance above 0 falls in; tolerances above 100 are 100's.
// Anything else (0, negative, NaN) gives 0: callers treat those apart.
std::size_t levelFor(double tolerance);

// How far a colour byte may lie from the border colour's and still be empty
// under these cut-offs: for white, exactly the bytes from the white cut-off up.
inline int distanceOf(Cutoffs cutoffs)
{
    return 255 - cutoffs.white;
}

// A colour byte's nearness to the border colour's byte: 255 less their
// difference. Near white it is the byte itself, so colourCount, read at the
// nearness, counts the levels at which a byte is too far from any colour.
inline std::uint8_t nearness(std::uint8_t byte, std::uint8_t border)
{
    return std::uint8_t(255 - (byte > border ? byte - border : border - byte));
}

// The level at and above which colours that differ by at most spread in
// every channel are within the distance of each other; the level count when
// no tolerance brings them that close.
inline std::size_t agreementLevel(const Table& table, int spread)
{
    return table.colourCount[std::size_t(255 - spread)];
}

} // namespace CropEngine::ToleranceLevels
