// SPDX-License-Identifier: GPL-3.0-or-later
#include "PackedLevels.h"

#include <algorithm>
#include <bit>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace CropEngine {

namespace {

constexpr std::size_t kMostRanks = std::size_t(std::numeric_limits<std::uint8_t>::max()) + 1;

// The first and last position of values where holds.
template <class Value, class Holds>
std::optional<std::pair<std::size_t, std::size_t>> firstAndLast(const std::vector<Value>& values,
                                                                Holds holds)
{
    const auto first = std::find_if(values.begin(), values.end(), holds);
    if (first == values.end())
        return std::nullopt;
    const auto last = std::find_if(values.rbegin(), values.rend(), holds);
    return std::pair{std::size_t(first - values.begin()), std::size_t(values.rend() - last - 1)};
}

#if defined(__SSE2__)
// Which of 16 ranks are at least from, as the bits of a mask.
int atLeast(const std::uint8_t* ranks, __m128i from)
{
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ranks));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(block, from), block));
}
#endif

// The ranks are searched 16 at a time, from either end: a slider step reads
// them, and a byte each makes that twice as many as the wide levels did.
std::optional<std::pair<std::size_t, std::size_t>>
firstAndLastAtLeast(const std::vector<std::uint8_t>& ranks, std::uint8_t from)
{
    const std::uint8_t* data = ranks.data();
    const std::size_t size = ranks.size();
    std::size_t first = 0;
    std::size_t end = size;
#if defined(__SSE2__)
    const __m128i threshold = _mm_set1_epi8(char(from));
    for (; first + 16 <= size; first += 16) {
        if (const int mask = atLeast(data + first, threshold); mask != 0) {
            first += std::size_t(std::countr_zero(unsigned(mask)));
            break;
        }
    }
#endif
    while (first < size && data[first] < from)
        ++first;
    if (first == size)
        return std::nullopt;
#if defined(__SSE2__)
    for (; end >= first + 16; end -= 16) {
        if (const int mask = atLeast(data + end - 16, threshold); mask != 0) {
            end -= std::size_t(std::countl_zero(unsigned(mask)) - 16);
            break;
        }
    }
#endif
    while (data[end - 1] < from)
        --end;
    return std::pair{first, end - 1};
}

} // namespace

PackedLevels::PackedLevels(std::span<const std::uint16_t> levels)
{
    if (levels.empty())
        return;
    // Each level present marked, then numbered in rising order.
    std::vector<std::uint16_t> rankOf(std::size_t(*std::max_element(levels.begin(), levels.end())) +
                                      1);
    for (const std::uint16_t level : levels)
        rankOf[level] = 1;
    std::vector<std::uint16_t> rankLevels;
    for (std::size_t level = 0; level < rankOf.size(); ++level) {
        if (rankOf[level] != 0) {
            rankOf[level] = std::uint16_t(rankLevels.size());
            rankLevels.push_back(std::uint16_t(level));
        }
    }
    if (rankLevels.size() > kMostRanks) {
        m_levels.assign(levels.begin(), levels.end());
        return;
    }
    m_rankLevels = std::move(rankLevels);
    m_ranks.resize(levels.size());
    std::transform(levels.begin(), levels.end(), m_ranks.begin(),
                   [&](std::uint16_t level) { return std::uint8_t(rankOf[level]); });
}

std::vector<std::uint16_t> PackedLevels::unpacked() const
{
    if (!m_levels.empty())
        return m_levels;
    std::vector<std::uint16_t> levels(m_ranks.size());
    std::transform(m_ranks.begin(), m_ranks.end(), levels.begin(),
                   [&](std::uint8_t rank) { return m_rankLevels[rank]; });
    return levels;
}

std::optional<std::pair<std::size_t, std::size_t>> PackedLevels::above(std::size_t level) const
{
    if (!m_levels.empty())
        return firstAndLast(m_levels, [level](std::uint16_t highest) { return highest > level; });
    // Ranks rise with their levels: those above level are the ranks from
    // the first one whose level is.
    const auto from = std::size_t(
        std::upper_bound(m_rankLevels.begin(), m_rankLevels.end(), level) - m_rankLevels.begin());
    if (from == m_rankLevels.size())
        return std::nullopt;
    return firstAndLastAtLeast(m_ranks, std::uint8_t(from));
}

void PackedLevels::reverse()
{
    std::reverse(m_ranks.begin(), m_ranks.end());
    std::reverse(m_levels.begin(), m_levels.end());
}

std::size_t PackedLevels::bytes() const
{
    return m_rankLevels.capacity() * sizeof(std::uint16_t) + m_ranks.capacity() +
           m_levels.capacity() * sizeof(std::uint16_t);
}

} // namespace CropEngine
