// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BorderColour.h"
#include "engine/CropEngine.h"
#include "LevelScan.h"
#include "PackedLevels.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What a Profile holds, and the steps every way of making one shares: the
// segments a border colour gives and the scans that fill them.
namespace CropEngine {

// The levels for one border colour, which counts from fromLevel on.
struct ProfileSegment
{
    std::size_t fromLevel = 0;
    QRgb colour = 0xFFFFFFFF;
    PackedLevels rows;
    PackedLevels columns;

    bool operator==(const ProfileSegment& other) const = default;
};

struct Profile::Data
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<ProfileSegment> segments{ProfileSegment{}};
};

// The segments border makes, their levels still empty: white's first when
// the border's colour starts above level 0.
std::vector<ProfileSegment> segmentsFor(const BorderColour::Border& border);
// A scan for each segment's colour, over rows whose colour bytes are blue,
// green, red when reversed.
std::vector<LevelScan> scansFor(const std::vector<ProfileSegment>& segments, std::int64_t width,
                                std::int64_t height, bool reversed);
// Each scan's levels moved into its segment.
void finishInto(std::vector<LevelScan>& scans, std::vector<ProfileSegment>& segments);

} // namespace CropEngine
