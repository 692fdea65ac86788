// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CropEngine.h"

#include <cstdint>

// Finding artwork pixels in one run of packed RGBA pixels: the kernel under
// contentRect. Indices count pixels from the start of the buffer, so a run can
// be part of a row or many whole rows at once.
namespace CropEngine::ArtworkScan {

struct Kernel
{
    // Index of the first artwork pixel in [begin, end), or end when there is none.
    std::int64_t (*first)(const std::uint8_t* pixels, std::int64_t begin, std::int64_t end,
                          Cutoffs cutoffs);
    // Index of the last artwork pixel in [begin, end), or begin - 1 when there is none.
    std::int64_t (*last)(const std::uint8_t* pixels, std::int64_t begin, std::int64_t end,
                         Cutoffs cutoffs);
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
                                  std::int64_t width, std::int64_t height, double threshold);

inline bool isArtwork(const std::uint8_t* pixel, Cutoffs cutoffs)
{
    if (pixel[3] <= cutoffs.alpha)
        return false;
    return pixel[0] < cutoffs.white || pixel[1] < cutoffs.white || pixel[2] < cutoffs.white;
}

} // namespace CropEngine::ArtworkScan
