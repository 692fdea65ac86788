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

// Per pixel, in byte order r, g, b, a: the threshold each byte is
// saturating-subtracted by after the colour bytes were inverted. A byte is then
// non-zero exactly when it passes: colour c < white, alpha a > alpha.
inline std::uint32_t thresholdWord(Cutoffs cutoffs)
{
    const std::uint32_t notWhite = std::uint8_t(~cutoffs.white);
    return notWhite * 0x010101u | std::uint32_t(cutoffs.alpha) << 24;
}

constexpr std::uint32_t kInvertColour = 0x00FFFFFF;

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

template <class Isa> class Scan
{
public:
    TRIMLET_SCAN_TARGET static std::int64_t first(const std::uint8_t* pixels, std::int64_t begin,
                                                  std::int64_t end, Cutoffs cutoffs)
    {
        const Scan scan(pixels, cutoffs);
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
            if (isArtwork(pixels + i * 4, cutoffs))
                return i;
        }
        return end;
    }

    TRIMLET_SCAN_TARGET static std::int64_t last(const std::uint8_t* pixels, std::int64_t begin,
                                                 std::int64_t end, Cutoffs cutoffs)
    {
        const Scan scan(pixels, cutoffs);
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
            if (isArtwork(pixels + i * 4, cutoffs))
                return i;
        }
        return begin - 1;
    }

private:
    using Vec = typename Isa::Vec;
    static constexpr std::int64_t kStep = Isa::kPixels;
    static constexpr std::int64_t kBlockPixels = kStep * kBlock;

    TRIMLET_SCAN_TARGET Scan(const std::uint8_t* pixels, Cutoffs cutoffs)
        : m_pixels(pixels), m_invert(Isa::splat(kInvertColour)),
          m_threshold(Isa::splat(thresholdWord(cutoffs)))
    {}

    TRIMLET_SCAN_TARGET Vec excessAt(std::int64_t i) const
    {
        return Isa::excess(Isa::load(m_pixels + i * 4), m_invert, m_threshold);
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
    Vec m_invert;
    Vec m_threshold;
};

} // namespace
} // namespace CropEngine::ArtworkScan
