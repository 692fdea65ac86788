// SPDX-License-Identifier: GPL-3.0-or-later
#include "LevelScan.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace CropEngine {

namespace {

// Collects the highest tolerance level at which each row and column still holds artwork. Opaque
// pixels only lower a darkest byte per row and column, which is looked up in the level table once
// at the end; other pixels have their level worked out singly and merged by maximum. Rows are
// settled as they are added, columns only in finish, which therefore comes after the last strip.
std::uint8_t darkestOf(const std::uint8_t* pixel)
{
    return std::min(pixel[0], std::min(pixel[1], pixel[2]));
}

} // namespace

LevelScan::LevelScan(std::int64_t width, std::int64_t height)
    : m_table(ToleranceLevels::table()), m_rows(std::size_t(height)), m_columns(std::size_t(width)),
      m_columnDarkest(std::size_t(width), 0xFF)
{}

// Strips may come in any order, as columns merge by minimum and maximum, but each row must come
// whole and once: its level is assigned, not merged.
void LevelScan::addRows(const std::uint8_t* first, std::int64_t stride, std::int64_t top,
                        std::int64_t count, bool opaque)
{
    for (std::int64_t r = 0; r < count; ++r)
        addRow(first + r * stride, top + r, opaque);
}

void LevelScan::addRow(const std::uint8_t* line, std::int64_t y, bool opaque)
{
    const std::int64_t width = std::int64_t(m_columns.size());
    std::uint16_t* columns = m_columns.data();
    std::uint32_t* columnDarkest = m_columnDarkest.data();
    std::uint16_t rowLevel = 0;
    std::uint8_t rowDarkest = 0xFF;
    const auto addPixel = [&](std::int64_t x) {
        const std::uint8_t* pixel = line + x * 4;
        // With opaque set, the fourth byte is never read, so it may hold anything.
        if (opaque || pixel[3] == 0xFF) {
            const std::uint8_t darkest = darkestOf(pixel);
            rowDarkest = std::min(rowDarkest, darkest);
            // Only the low byte counts.
            columnDarkest[x] = std::min(std::uint8_t(columnDarkest[x]), darkest);
        } else {
            const std::uint16_t level = ToleranceLevels::pixelLevel(m_table, pixel);
            rowLevel = std::max(rowLevel, level);
            columns[x] = std::max(columns[x], level);
        }
    };

    std::int64_t x = 0;
#if defined(__SSE2__)
    // Four pixels at a time. Opaque ones only lower the darkest bytes, with a
    // byte minimum; wholly transparent ones are below every level; the rare
    // mix of anything else is taken a pixel at a time.
    const __m128i alphaMask = _mm_set1_epi32(std::int32_t(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    __m128i rowMinimum = _mm_set1_epi8(std::int8_t(0xFF));
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x * 4));
        if (!opaque) {
            const __m128i alpha = _mm_and_si128(pixels, alphaMask);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) != 0xFFFF) {
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) != 0xFFFF) {
                    for (std::int64_t k = x; k < x + 4; ++k)
                        addPixel(k);
                }
                continue;
            }
        }
        // The low byte of each pixel becomes the least of its three colour
        // bytes; the other bytes are ignored.
        const __m128i darkest = _mm_min_epu8(
            pixels, _mm_min_epu8(_mm_srli_epi32(pixels, 8), _mm_srli_epi32(pixels, 16)));
        auto* column = reinterpret_cast<__m128i*>(columnDarkest + x);
        // For colour bytes 200, 90, 120 the shifts bring 90 and 120 down to the low byte, which
        // becomes 90.
        _mm_storeu_si128(column, _mm_min_epu8(_mm_loadu_si128(column), darkest));
        rowMinimum = _mm_min_epu8(rowMinimum, darkest);
    }
    alignas(16) std::uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), rowMinimum);
    // Each lane holds the minimum of every fourth pixel; the cast drops the upper bytes, which mix
    // in alpha and neighbouring channels.
    for (const std::uint32_t lane : lanes)
        rowDarkest = std::min(rowDarkest, std::uint8_t(lane));
#endif
    // Takes what the vector loop left, pixels 8 and 9 of a width of 10, or the whole row without
    // SSE2.
    for (; x < width; ++x)
        addPixel(x);
    m_rows[std::size_t(y)] = std::max(rowLevel, m_table.colourCount[rowDarkest]);
}

// Moves both vectors out, so the scan is spent afterwards.
LevelScan::Levels LevelScan::finish() &&
{
    for (std::size_t x = 0; x < m_columns.size(); ++x) {
        const auto darkest = std::uint8_t(m_columnDarkest[x]);
        m_columns[x] = std::max(m_columns[x], m_table.colourCount[darkest]);
    }
    return {std::move(m_rows), std::move(m_columns)};
}

} // namespace CropEngine
