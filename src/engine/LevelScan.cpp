// SPDX-License-Identifier: GPL-3.0-or-later
#include "LevelScan.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace CropEngine {

namespace {

// Near white, a byte's nearness is the byte itself: nothing to work out.
struct NearWhite
{
    explicit NearWhite(BorderColour::Rgb) {}
    std::uint8_t at(const std::uint8_t* pixel, int channel) const { return pixel[channel]; }
#if defined(__SSE2__)
    __m128i of(__m128i pixels) const
    {
        return pixels;
    }
#endif
};

// at and of must give the same nearness, since one row can pass through both.
struct NearColour
{
    explicit NearColour(BorderColour::Rgb border)
        : m_border(border)
#if defined(__SSE2__)
          ,
          m_word(
              _mm_set1_epi32(std::int32_t(std::uint32_t(border[0]) | std::uint32_t(border[1]) << 8 |
                                          std::uint32_t(border[2]) << 16))),
          m_ones(_mm_set1_epi8(std::int8_t(0xFF)))
#endif
    {}
    std::uint8_t at(const std::uint8_t* pixel, int channel) const
    {
        return ToleranceLevels::nearness(pixel[channel], m_border[std::size_t(channel)]);
    }
#if defined(__SSE2__)
    // 255 less the difference both ways, byte by byte; the alpha byte's is
    // never read.
    __m128i of(__m128i pixels) const
    {
        // Saturating subtraction leaves 0 in one direction, so the OR is the absolute difference:
        // byte 200 against border 210 gives 0 | 10 = 10, and the inversion below makes it 245.
        const __m128i difference =
            _mm_or_si128(_mm_subs_epu8(pixels, m_word), _mm_subs_epu8(m_word, pixels));
        return _mm_xor_si128(difference, m_ones);
    }
#endif

private:
    BorderColour::Rgb m_border;
#if defined(__SSE2__)
    __m128i m_word;
    __m128i m_ones;
#endif
};

// The channel farthest from the border colour decides for the whole pixel.
template <class Near> std::uint8_t leastOf(const Near& near, const std::uint8_t* pixel)
{
    return std::min(near.at(pixel, 0), std::min(near.at(pixel, 1), near.at(pixel, 2)));
}

} // namespace

// The column minimums start at 255, which any nearness can lower; the levels start at 0, which any
// level can raise.
LevelScan::LevelScan(std::int64_t width, std::int64_t height, BorderColour::Rgb border)
    : m_table(ToleranceLevels::table()), m_border(border), m_rows(std::size_t(height)),
      m_columns(std::size_t(width)), m_columnLeast(std::size_t(width), 0xFF)
{}

// top is the first row's index in the whole image, and top + count must not pass the height.
// Strips may come in any order, because rows have their own entries and columns only gather
// minimums and maximums.
void LevelScan::addRows(const std::uint8_t* first, std::int64_t stride, std::int64_t top,
                        std::int64_t count, bool opaque)
{
    const bool white = m_border == BorderColour::kWhite;
    for (std::int64_t r = 0; r < count; ++r) {
        if (white)
            addRow<NearWhite>(first + r * stride, top + r, opaque);
        else
            addRow<NearColour>(first + r * stride, top + r, opaque);
    }
}

// For opaque pixels only the least nearness is kept, and the table is read once per row or column
// instead of per pixel. That relies on colourCount never rising with nearness, so that the least
// one gives the highest level.
template <class Near> void LevelScan::addRow(const std::uint8_t* line, std::int64_t y, bool opaque)
{
    const Near near(m_border);
    const std::int64_t width = std::int64_t(m_columns.size());
    std::uint16_t* columns = m_columns.data();
    std::uint32_t* columnLeast = m_columnLeast.data();
    std::uint16_t rowLevel = 0;
    std::uint8_t rowLeast = 0xFF;
    const auto addPixel = [&](std::int64_t x) {
        const std::uint8_t* pixel = line + x * 4;
        const std::uint8_t least = leastOf(near, pixel);
        if (opaque || pixel[3] == 0xFF) {
            rowLeast = std::min(rowLeast, least);
            // Only the low byte counts.
            columnLeast[x] = std::min(std::uint8_t(columnLeast[x]), least);
        } else {
            // The alpha count can cap this level, so the pixel cannot join the shared minimum and
            // its level is recorded directly.
            const std::uint16_t level =
                std::min(m_table.alphaCount[pixel[3]], m_table.colourCount[least]);
            rowLevel = std::max(rowLevel, level);
            columns[x] = std::max(columns[x], level);
        }
    };

    std::int64_t x = 0;
#if defined(__SSE2__)
    // Four pixels at a time. Opaque ones only lower the least nearness, with
    // a byte minimum; wholly transparent ones are below every level; the rare
    // mix of anything else is taken a pixel at a time.
    const __m128i alphaMask = _mm_set1_epi32(std::int32_t(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    __m128i rowMinimum = _mm_set1_epi8(std::int8_t(0xFF));
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x * 4));
        if (!opaque) {
            const __m128i alpha = _mm_and_si128(pixels, alphaMask);
            // 0xFFFF means all four alphas match; a single alpha of 254 sends the whole group on
            // to the next test.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) != 0xFFFF) {
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) != 0xFFFF) {
                    for (std::int64_t k = x; k < x + 4; ++k)
                        addPixel(k);
                }
                continue;
            }
        }
        // The low byte of each pixel becomes the least of its three colour
        // bytes' nearness; the other bytes are ignored.
        const __m128i nearness = near.of(pixels);
        // The shifts bring the second and third colour bytes down to the lowest: nearness 250,
        // 240, 245 leaves 240 there. The bytes above hold mixed leftovers, so later reads cut each
        // lane to eight bits.
        const __m128i least = _mm_min_epu8(
            nearness, _mm_min_epu8(_mm_srli_epi32(nearness, 8), _mm_srli_epi32(nearness, 16)));
        auto* column = reinterpret_cast<__m128i*>(columnLeast + x);
        _mm_storeu_si128(column, _mm_min_epu8(_mm_loadu_si128(column), least));
        rowMinimum = _mm_min_epu8(rowMinimum, least);
    }
    // Each lane holds the minimum of every fourth pixel, so the four are still to be merged. The
    // aligned store needs the 16-byte alignment.
    alignas(16) std::uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), rowMinimum);
    for (const std::uint32_t lane : lanes)
        rowLeast = std::min(rowLeast, std::uint8_t(lane));
#endif
    // Takes what the groups of four left, such as the last 2 pixels of a width of 10, or the whole
    // row without SSE2.
    for (; x < width; ++x)
        addPixel(x);
    // Joins the opaque pixels' level with that of the translucent ones. In a row without opaque
    // pixels rowLeast is still 255, the nearness of an exact match.
    m_rows[std::size_t(y)] = std::max(rowLevel, m_table.colourCount[rowLeast]);
}

// To be called once, after the last row: the column minimums become levels only here, and the
// vectors are moved out.
LevelScan::Levels LevelScan::finish() &&
{
    for (std::size_t x = 0; x < m_columns.size(); ++x) {
        const auto least = std::uint8_t(m_columnLeast[x]);
        m_columns[x] = std::max(m_columns[x], m_table.colourCount[least]);
    }
    return {std::move(m_rows), std::move(m_columns)};
}

} // namespace CropEngine
