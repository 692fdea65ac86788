// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The vector scan loops, written once for every instruction set. Include this
// only from a kernel source file, after defining TRIMLET_SCAN_TARGET as the
// target attribute its instruction set needs (or as nothing). Everything here
// has internal linkage, so code built for a wider instruction set never stands
// in for a shared inline function elsewhere.

#include "ArtworkScan.h"

#include <bit>
#include <cstdint>

namespace CropEngine::ArtworkScan {
namespace {

// Per pixel, in byte order r, g, b, a: the cut-off each byte's distance
// from the border colour is saturating-subtracted by. A byte is then non-zero
// exactly when it passes: distance above the cut-offs' one, alpha a > alpha.
inline std::uint32_t cutoffWord(Cutoffs cutoffs)
{
    const std::uint32_t distance = std::uint32_t(ToleranceLevels::distanceOf(cutoffs));
    return distance * 0x010101u | std::uint32_t(cutoffs.alpha) << 24;
}

// Near white, a colour byte's distance is the byte inverted; the alpha byte
// stays itself.
constexpr std::uint32_t kInvertColour = 0x00FFFFFF;

// The border colour with alpha 0, so that the alpha byte's distance from it
// is the alpha itself.
inline std::uint32_t borderWord(BorderColour::Rgb border)
{
    return std::uint32_t(border[0]) | std::uint32_t(border[1]) << 8 |
           std::uint32_t(border[2]) << 16;
}

// From a mask with one bit per byte (set when the byte passed), one bit per
// pixel at the pixel's lowest byte: set when alpha and any colour passed.
inline std::uint32_t artworkBits(std::uint32_t passed)
{
    return passed >> 3 & (passed | passed >> 1 | passed >> 2) & 0x11111111u;
}

// For bytes merged from many pixels: false only when no pixel can be artwork,
// because no alpha or no colour byte passed anywhere.
inline bool mayHoldArtwork(std::uint32_t passed)
{
    return (passed & 0x88888888u) != 0 && (passed & 0x77777777u) != 0;
}

// Enough vectors per step that a wholly background stretch costs one test
// for a couple of cache lines.
constexpr int kBlock = 8;

// Long runs are fetched this far ahead: the processor's own prefetch alone
// leaves a single thread well short of what the memory delivers.
constexpr std::int64_t kPrefetchPixels = 1024;

// kWhite takes white's cheaper distance; every other colour its difference
// both ways.
template <class Isa, bool kWhite> class Scan
{
public:
    TRIMLET_SCAN_TARGET static std::int64_t first(const std::uint8_t* pixels, std::int64_t begin,
                                                  std::int64_t end, Criteria criteria)
    {
        const Scan scan(pixels, criteria);
        std::int64_t i = begin;
        for (; end - i >= kBlockPixels; i += kBlockPixels) {
            if (end - i >= kPrefetchPixels + kBlockPixels)
                scan.prefetchBlock(i + kPrefetchPixels);
            if (!scan.blockMayHold(i))
                continue;
            for (int k = 0; k < kBlock; ++k) {
                if (const std::uint32_t bits = scan.bitsAt(i + k * kStep))
                    return i + k * kStep + std::countr_zero(bits) / 4;
            }
        }
        for (; end - i >= kStep; i += kStep) {
            if (const std::uint32_t bits = scan.bitsAt(i))
                return i + std::countr_zero(bits) / 4;
        }
        for (; i < end; ++i) {
            if (isArtwork(pixels + i * 4, criteria))
                return i;
        }
        return end;
    }

    TRIMLET_SCAN_TARGET static std::int64_t last(const std::uint8_t* pixels, std::int64_t begin,
                                                 std::int64_t end, Criteria criteria)
    {
        const Scan scan(pixels, criteria);
        std::int64_t i = end;
        while (i - begin >= kBlockPixels) {
            i -= kBlockPixels;
            if (i - begin >= kPrefetchPixels)
                scan.prefetchBlock(i - kPrefetchPixels);
            if (!scan.blockMayHold(i))
                continue;
            for (int k = kBlock - 1; k >= 0; --k) {
                if (const std::uint32_t bits = scan.bitsAt(i + k * kStep))
                    return i + k * kStep + (std::bit_width(bits) - 1) / 4;
            }
        }
        while (i - begin >= kStep) {
            i -= kStep;
            if (const std::uint32_t bits = scan.bitsAt(i))
                return i + (std::bit_width(bits) - 1) / 4;
        }
        while (--i >= begin) {
            if (isArtwork(pixels + i * 4, criteria))
                return i;
        }
        return begin - 1;
    }

private:
    using Vec = typename Isa::Vec;
    static constexpr std::int64_t kStep = Isa::kPixels;
    static constexpr std::int64_t kBlockPixels = kStep * kBlock;

    TRIMLET_SCAN_TARGET Scan(const std::uint8_t* pixels, Criteria criteria)
        : m_pixels(pixels),
          m_border(Isa::splat(kWhite ? kInvertColour : borderWord(criteria.border))),
          m_cutoff(Isa::splat(cutoffWord(criteria.cutoffs)))
    {}

    TRIMLET_SCAN_TARGET Vec excessAt(std::int64_t i) const
    {
        const Vec v = Isa::load(m_pixels + i * 4);
        if constexpr (kWhite)
            return Isa::subtract(Isa::flip(v, m_border), m_cutoff);
        const Vec distance = Isa::either(Isa::subtract(v, m_border), Isa::subtract(m_border, v));
        return Isa::subtract(distance, m_cutoff);
    }

    TRIMLET_SCAN_TARGET void prefetchBlock(std::int64_t i) const
    {
        constexpr std::int64_t kLine = 64;
        for (std::int64_t byte = 0; byte < kBlockPixels * 4; byte += kLine)
            __builtin_prefetch(m_pixels + i * 4 + byte, 0, 3);
    }

    // Whether the kBlock vectors from pixel i on can hold artwork. Only the
    // merged bytes are kept: a block that can is read again to locate it.
    TRIMLET_SCAN_TARGET bool blockMayHold(std::int64_t i) const
    {
        Vec merged = excessAt(i);
#pragma GCC unroll 16
        for (int k = 1; k < kBlock; ++k)
            merged = Isa::either(merged, excessAt(i + k * kStep));
        return mayHoldArtwork(Isa::passedBytes(merged));
    }

    TRIMLET_SCAN_TARGET std::uint32_t bitsAt(std::int64_t i) const
    {
        return artworkBits(Isa::passedBytes(excessAt(i)));
    }

    const std::uint8_t* m_pixels;
    Vec m_border;
    Vec m_cutoff;
};

// The kernel's two entries: white's loops or a colour's, chosen once a call.
template <class Isa> struct Scans
{
    TRIMLET_SCAN_TARGET static std::int64_t first(const std::uint8_t* pixels, std::int64_t begin,
                                                  std::int64_t end, Criteria criteria)
    {
        if (criteria.border == BorderColour::kWhite)
            return Scan<Isa, true>::first(pixels, begin, end, criteria);
        return Scan<Isa, false>::first(pixels, begin, end, criteria);
    }

    TRIMLET_SCAN_TARGET static std::int64_t last(const std::uint8_t* pixels, std::int64_t begin,
                                                 std::int64_t end, Criteria criteria)
    {
        if (criteria.border == BorderColour::kWhite)
            return Scan<Isa, true>::last(pixels, begin, end, criteria);
        return Scan<Isa, false>::last(pixels, begin, end, criteria);
    }

    static Kernel kernel() { return {first, last}; }
};

} // namespace
} // namespace CropEngine::ArtworkScan
