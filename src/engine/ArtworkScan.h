// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BorderColour.h"
#include "engine/CropEngine.h"
#include "ToleranceLevels.h"

#include <cstdint>

// Finding artwork pixels in one run of packed RGBA pixels: the kernel under
// contentRect. Indices count pixels from the start of the buffer, so a run can
// be part of a row or many whole rows at once.
namespace CropEngine::ArtworkScan {

// An artwork pixel has alpha above the alpha cut-off and a colour byte
// farther from the border colour's than the cut-offs' distance.
struct Criteria
{
    Cutoffs cutoffs;
    BorderColour::Rgb border = BorderColour::kWhite;
};

struct Kernel
{
    // Index of the first artwork pixel in [begin, end), or end when there is none.
    std::int64_t (*first)(const std::uint8_t* pixels, std::int64_t begin, std::int64_t end,
                          Criteria criteria);
    // Index of the last artwork pixel in [begin, end), or begin - 1 when there is none.
    std::int64_t (*last)(const std::uint8_t* pixels, std::int64_t begin, std::int64_t end,
                         Criteria criteria);
};

// The widest kernel this processor runs.
Kernel bestKernel();

// Kernels for one instruction set each; the plain one serves tails and
// processors without vector units we know.
Kernel plainKernel();
#if defined(__x86_64__)
Kernel sse2Kernel();
Kernel avx2Kernel(); // only on processors that have AVX2
#endif

// CropEngine::contentRect with the given kernel, so that every kernel can be
// checked, not only the one this processor picks.
std::optional<QRectF> contentRect(Kernel kernel, std::span<const std::uint8_t> pixels,
                                  std::int64_t width, std::int64_t height, double tolerance,
                                  QRgb border = 0xFFFFFFFF);

// Near white, a byte's distance is 255 less the byte: the same test as a
// byte below the white cut-off.
inline bool isArtwork(const std::uint8_t* pixel, Criteria criteria)
{
    if (pixel[3] <= criteria.cutoffs.alpha)
        return false;
    const std::uint8_t least = std::min({ToleranceLevels::nearness(pixel[0], criteria.border[0]),
                                         ToleranceLevels::nearness(pixel[1], criteria.border[1]),
                                         ToleranceLevels::nearness(pixel[2], criteria.border[2])});
    return least < criteria.cutoffs.white;
}

} // namespace CropEngine::ArtworkScan
