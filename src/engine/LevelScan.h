// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ToleranceLevels.h"

#include <cstdint>
#include <vector>

namespace CropEngine {

// Folds rows of premultiplied pixels into the highest level each row and
// each column reaches. A pixel is 4 bytes: three colour bytes in any order
// (only the darkest counts) and alpha last.
class LevelScan
{
public:
    LevelScan(std::int64_t width, std::int64_t height);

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
    void addRow(const std::uint8_t* line, std::int64_t y, bool opaque);

    const ToleranceLevels::Table& m_table;
    // Levels from the pixels that are not opaque.
    std::vector<std::uint16_t> m_rows;
    std::vector<std::uint16_t> m_columns;
    // An opaque pixel's level follows from its darkest colour byte alone, and
    // the darker the byte, the higher the level: so per column only the
    // darkest byte of its opaque pixels is kept, in the low byte of 32 bits,
    // so that four columns line up with four pixels of a row.
    std::vector<std::uint32_t> m_columnDarkest;
};

} // namespace CropEngine
