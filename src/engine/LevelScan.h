// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BorderColour.h"
#include "ToleranceLevels.h"

#include <cstdint>
#include <vector>

namespace CropEngine {

// Folds rows of premultiplied pixels into the highest level each row and
// each column reaches for one border colour. A pixel is 4 bytes: three
// colour bytes in any order, matched by the border colour's, and alpha last.
class LevelScan
{
public:
    // border in the pixels' own byte order.
    LevelScan(std::int64_t width, std::int64_t height,
              BorderColour::Rgb border = BorderColour::kWhite);

    // count rows from row top on, stride bytes apart. With opaque the alpha
    // bytes are not read: every pixel counts as alpha 255.
    void addRows(const std::uint8_t* first, std::int64_t stride, std::int64_t top,
                 std::int64_t count, bool opaque);

    struct Levels
    {
        std::vector<std::uint16_t> rows;
        std::vector<std::uint16_t> columns;
    };
    Levels finish() &&;

private:
    template <class Near> void addRow(const std::uint8_t* line, std::int64_t y, bool opaque);

    const ToleranceLevels::Table& m_table;
    BorderColour::Rgb m_border;
    // Levels from the pixels that are not opaque.
    std::vector<std::uint16_t> m_rows;
    std::vector<std::uint16_t> m_columns;
    // An opaque pixel's level follows from the nearness of its farthest
    // colour byte alone (for white, its darkest byte), and the lower that
    // nearness, the higher the level: so per column only the lowest of its
    // opaque pixels is kept, in the low byte of 32 bits, so that four
    // columns line up with four pixels of a row.
    std::vector<std::uint32_t> m_columnLeast;
};

} // namespace CropEngine
