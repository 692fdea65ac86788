// SPDX-License-Identifier: GPL-3.0-or-later
#include "DustScan.h"

#include "engine/CropEngine.h"

#include <algorithm>
#include <array>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace CropEngine::DustScan {

namespace {

// Inclusive bounds.
struct Box
{
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = -1;
    std::int64_t bottom = -1;
};

class Scan
{
public:
    Scan(const std::uint16_t* levels, std::int64_t width, std::int64_t height, std::uint16_t level,
         int speck)
        : m_levels(levels), m_width(width), m_height(height), m_level(level),
          m_speck(std::clamp(speck, 0, kMaxSpeck)), m_known(std::size_t(width))
    {}

    std::optional<QRectF> bounds()
    {
        std::int64_t top = 0;
        std::int64_t minX = m_width;
        for (; top < m_height; ++top) {
            if ((minX = firstKept(top, 0, m_width)) < m_width)
                break;
        }
        if (top == m_height)
            return std::nullopt;
        std::int64_t maxX = minX;
        std::int64_t bottom = m_height - 1;
        for (; bottom > top; --bottom) {
            if (const std::int64_t x = lastKept(bottom, 0, m_width); x >= 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                break;
            }
        }
        for (std::int64_t y = top; y <= bottom && (minX > 0 || maxX < m_width - 1); ++y) {
            if (minX > 0)
                minX = std::min(minX, firstKept(y, 0, minX));
            if (maxX < m_width - 1)
                maxX = std::max(maxX, lastKept(y, maxX + 1, m_width));
        }
        return QRectF(double(minX), double(top), double(maxX - minX + 1), double(bottom - top + 1));
    }

private:
    static constexpr int kGrid = 2 * kMaxSpeck - 1;

    bool art(std::int64_t x, std::int64_t y) const { return m_levels[y * m_width + x] > m_level; }

    // The first artwork pixel of row y in [begin, end), or end.
    std::int64_t firstIn(std::int64_t y, std::int64_t begin, std::int64_t end) const
    {
        const std::uint16_t* row = m_levels + y * m_width;
        std::int64_t x = begin;
#if defined(__SSE2__)
        // Levels stay far below 32768, so the signed comparison serves.
        const __m128i level = _mm_set1_epi16(std::int16_t(m_level));
        for (; end - x >= 32; x += 32) {
            const auto at = [&](int k) {
                return _mm_cmpgt_epi16(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + k * 8)), level);
            };
            const __m128i any =
                _mm_or_si128(_mm_or_si128(at(0), at(1)), _mm_or_si128(at(2), at(3)));
            if (_mm_movemask_epi8(any) != 0)
                break;
        }
#endif
        for (; x < end; ++x) {
            if (row[x] > m_level)
                return x;
        }
        return end;
    }

    // The last artwork pixel of row y in [begin, end), or begin - 1.
    std::int64_t lastIn(std::int64_t y, std::int64_t begin, std::int64_t end) const
    {
        const std::uint16_t* row = m_levels + y * m_width;
        std::int64_t x = end;
#if defined(__SSE2__)
        const __m128i level = _mm_set1_epi16(std::int16_t(m_level));
        for (; x - begin >= 32; x -= 32) {
            const auto at = [&](int k) {
                return _mm_cmpgt_epi16(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 32 + k * 8)), level);
            };
            const __m128i any =
                _mm_or_si128(_mm_or_si128(at(0), at(1)), _mm_or_si128(at(2), at(3)));
            if (_mm_movemask_epi8(any) != 0)
                break;
        }
#endif
        while (--x >= begin) {
            if (row[x] > m_level)
                return x;
        }
        return begin - 1;
    }

    // The first artwork pixel of row y in [begin, end) in no speck, or end.
    std::int64_t firstKept(std::int64_t y, std::int64_t begin, std::int64_t end)
    {
        std::int64_t x = begin;
        while ((x = firstIn(y, x, end)) < end) {
            const std::optional<Box> speck = speckAt(x, y);
            if (!speck)
                return x;
            x = speck->right + 1;
        }
        return end;
    }

    // The last artwork pixel of row y in [begin, end) in no speck, or begin - 1.
    std::int64_t lastKept(std::int64_t y, std::int64_t begin, std::int64_t end)
    {
        std::int64_t x = end;
        while ((x = lastIn(y, begin, x)) >= begin) {
            const std::optional<Box> speck = speckAt(x, y);
            if (!speck)
                return x;
            x = speck->left;
        }
        return begin - 1;
    }

    // The box of the speck the artwork pixel (x, y) lies in; none when it
    // lies in none. Every artwork pixel inside a speck's box is the speck's
    // own, so a box once found answers for all of them.
    std::optional<Box> speckAt(std::int64_t x, std::int64_t y)
    {
        if (m_speck == 0)
            return std::nullopt;
        const Box& known = m_known[std::size_t(x)];
        if (known.top <= y && y <= known.bottom && known.left <= x && x <= known.right)
            return known;
        const auto found = grow(x, y);
        if (!found || !isolated(*found))
            return std::nullopt;
        for (std::int64_t column = found->left; column <= found->right; ++column)
            m_known[std::size_t(column)] = *found;
        return found;
    }

    // The box of the group of artwork pixels (x, y) belongs to, marked in
    // m_inGroup over the grid centred on it; none once the group outgrows a
    // speck's box, which it cannot do without leaving that grid.
    std::optional<Box> grow(std::int64_t x, std::int64_t y)
    {
        m_inGroup.fill(false);
        m_originX = x - (kGrid / 2);
        m_originY = y - (kGrid / 2);
        Box box{x, y, x, y};
        std::size_t pending = 0;
        m_pending[pending++] = {x, y};
        mark(x, y);
        while (pending > 0) {
            const auto [px, py] = m_pending[--pending];
            for (std::int64_t ny = std::max<std::int64_t>(py - 1, 0);
                 ny <= std::min(py + 1, m_height - 1); ++ny) {
                for (std::int64_t nx = std::max<std::int64_t>(px - 1, 0);
                     nx <= std::min(px + 1, m_width - 1); ++nx) {
                    if (!art(nx, ny) || marked(nx, ny))
                        continue;
                    box = {std::min(box.left, nx), std::min(box.top, ny), std::max(box.right, nx),
                           std::max(box.bottom, ny)};
                    if (box.right - box.left >= m_speck || box.bottom - box.top >= m_speck)
                        return std::nullopt;
                    mark(nx, ny);
                    m_pending[pending++] = {nx, ny};
                }
            }
        }
        return box;
    }

    // Whether no artwork but the group's lies within m_speck pixels of its box.
    bool isolated(const Box& box) const
    {
        const std::int64_t top = std::max<std::int64_t>(box.top - m_speck, 0);
        const std::int64_t bottom = std::min(box.bottom + m_speck, m_height - 1);
        const std::int64_t left = std::max<std::int64_t>(box.left - m_speck, 0);
        const std::int64_t right = std::min(box.right + m_speck, m_width - 1);
        for (std::int64_t y = top; y <= bottom; ++y) {
            for (std::int64_t x = left; x <= right; ++x) {
                if (art(x, y) && !marked(x, y))
                    return false;
            }
        }
        return true;
    }

    // Within the grid only, where every pixel of a group small enough lies.
    std::size_t cellOf(std::int64_t x, std::int64_t y) const
    {
        return std::size_t((y - m_originY) * kGrid + (x - m_originX));
    }
    bool inGrid(std::int64_t x, std::int64_t y) const
    {
        return x >= m_originX && x < m_originX + kGrid && y >= m_originY && y < m_originY + kGrid;
    }
    void mark(std::int64_t x, std::int64_t y)
    {
        m_inGroup[cellOf(x, y)] = true;
    }
    bool marked(std::int64_t x, std::int64_t y) const
    {
        return inGrid(x, y) && m_inGroup[cellOf(x, y)];
    }

    const std::uint16_t* m_levels;
    std::int64_t m_width;
    std::int64_t m_height;
    std::uint16_t m_level;
    int m_speck;
    // Per column, the last speck found over it.
    std::vector<Box> m_known;
    std::array<bool, kGrid * kGrid> m_inGroup{};
    std::int64_t m_originX = 0;
    std::int64_t m_originY = 0;
    // A group that fits a speck's box holds at most kMaxSpeck² pixels, and
    // each waits here once.
    std::array<std::pair<std::int64_t, std::int64_t>, kMaxSpeck * kMaxSpeck + 1> m_pending{};
};

} // namespace

std::optional<QRectF> bounds(const std::uint16_t* levels, std::int64_t width, std::int64_t height,
                             std::uint16_t level, int speck)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    Scan scan(levels, width, height, level, speck);
    return scan.bounds();
}

} // namespace CropEngine::DustScan
