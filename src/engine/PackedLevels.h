// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace CropEngine {

// The levels of a profile's rows or columns, kept in the fewest bytes that
// answer exactly what the wide ones did. There are a few hundred levels, too
// many for a byte, but one image's rows reach few distinct ones (an opaque
// image at most one per white cut-off, fewer than 120): each is kept as its
// rank among those, in a byte, beside the ranks' levels. Only when more than
// a byte can count occur are the levels kept as they are. A queue holds one
// profile per item, so this is most of what an item costs.
class PackedLevels
{
public:
    PackedLevels() = default;
    explicit PackedLevels(std::span<const std::uint16_t> levels);

    std::size_t size() const { return m_levels.empty() ? m_ranks.size() : m_levels.size(); }
    std::vector<std::uint16_t> unpacked() const;
    // The first and the last position whose level is above level; none when
    // no level is.
    std::optional<std::pair<std::size_t, std::size_t>> above(std::size_t level) const;
    void reverse();
    // The bytes held beside the object itself.
    std::size_t bytes() const;

    // The same levels are always packed alike.
    bool operator==(const PackedLevels& other) const = default;

private:
    std::vector<std::uint16_t> m_rankLevels; // rising
    std::vector<std::uint8_t> m_ranks;
    std::vector<std::uint16_t> m_levels; // when they do not fit in ranks
};

} // namespace CropEngine
