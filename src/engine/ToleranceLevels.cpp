// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToleranceLevels.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace CropEngine::ToleranceLevels {

namespace {

// The smallest tolerance in (0, 100] where reached holds, for a property that
// once true stays true as the tolerance grows and holds at 100. Positive
// doubles order like their bit patterns, so this halves over those.
template <class Reached> double smallestWhere(Reached reached)
{
    std::uint64_t low = std::bit_cast<std::uint64_t>(0.0); // does not hold: no cut-off at 0
    std::uint64_t high = std::bit_cast<std::uint64_t>(100.0);
    while (high - low > 1) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (reached(cutoffsFor(std::bit_cast<double>(middle))))
            high = middle;
        else
            low = middle;
    }
    return std::bit_cast<double>(high);
}

Table build()
{
    Table table;
    const Cutoffs first = cutoffsFor(std::numeric_limits<double>::denorm_min());
    const Cutoffs last = cutoffsFor(100.0);
    table.starts.push_back(std::numeric_limits<double>::denorm_min());
    for (int alpha = first.alpha + 1; alpha <= last.alpha; ++alpha)
        table.starts.push_back(smallestWhere([=](Cutoffs c) { return c.alpha >= alpha; }));
    for (int white = first.white - 1; white >= last.white; --white)
        table.starts.push_back(smallestWhere([=](Cutoffs c) { return c.white <= white; }));
    std::sort(table.starts.begin(), table.starts.end());
    table.starts.erase(std::unique(table.starts.begin(), table.starts.end()), table.starts.end());

    for (const double start : table.starts)
        table.cutoffs.push_back(cutoffsFor(start));
    for (int byte = 0; byte < 256; ++byte) {
        table.alphaCount[byte] = std::uint16_t(std::count_if(
            table.cutoffs.begin(), table.cutoffs.end(), [=](Cutoffs c) { return byte > c.alpha; }));
        table.colourCount[byte] = std::uint16_t(std::count_if(
            table.cutoffs.begin(), table.cutoffs.end(), [=](Cutoffs c) { return byte < c.white; }));
    }
    return table;
}

} // namespace

const Table& table()
{
    static const Table built = build();
    return built;
}

std::size_t levelFor(double tolerance)
{
    if (!(tolerance > 0))
        return 0;
    const std::vector<double>& starts = table().starts;
    const auto after = std::upper_bound(starts.begin(), starts.end(), tolerance);
    return std::size_t(after - starts.begin()) - 1;
}

} // namespace CropEngine::ToleranceLevels
