// SPDX-License-Identifier: GPL-3.0-or-later
#include "PackedLevels.h"

#include <algorithm>
#include <limits>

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
    return firstAndLast(m_ranks, [from](std::uint8_t rank) { return rank >= from; });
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
