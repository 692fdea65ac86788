// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArtworkScan.h"

namespace CropEngine::ArtworkScan {

namespace {

// Tests one pixel at a time, forwards for the first artwork and backwards for the last, and picks
// the kernel to use by asking the processor as the program runs.
std::int64_t firstPlain(const std::uint8_t* pixels, std::int64_t begin, std::int64_t end,
                        Criteria criteria)
{
    for (std::int64_t i = begin; i < end; ++i) {
        if (isArtwork(pixels + i * 4, criteria))
            return i;
    }
    return end;
}

std::int64_t lastPlain(const std::uint8_t* pixels, std::int64_t begin, std::int64_t end,
                       Criteria criteria)
{
    // An empty run starts at begin - 1 and returns it with no pixel read.
    for (std::int64_t i = end - 1; i >= begin; --i) {
        if (isArtwork(pixels + i * 4, criteria))
            return i;
    }
    return begin - 1;
}

} // namespace

Kernel plainKernel()
{
    return {firstPlain, lastPlain};
}

Kernel bestKernel()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return avx2Kernel();
    // Needs no check: SSE2 belongs to the x86-64 baseline.
    return sse2Kernel();
#else
    return plainKernel();
#endif
}

} // namespace CropEngine::ArtworkScan
