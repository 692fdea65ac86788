// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArtworkScan.h"

#if defined(__x86_64__)

#include <emmintrin.h>

#define TRIMLET_SCAN_TARGET
#include "ArtworkScanLoop.h"

namespace CropEngine::ArtworkScan {

namespace {

// Gives the shared scan loops 16-byte operations, four pixels a vector, and returns the kernel
// built from them. The target attribute is defined as nothing because SSE2 is part of the x86-64
// baseline.
struct Sse2
{
    using Vec = __m128i;
    static constexpr int kPixels = 4;

    static Vec zero() { return _mm_setzero_si128(); }
    static Vec splat(std::uint32_t word) { return _mm_set1_epi32(int(word)); }
    static Vec load(const std::uint8_t* p)
    {
        return _mm_loadu_si128(reinterpret_cast<const Vec*>(p));
    }
    static Vec subtract(Vec a, Vec b) { return _mm_subs_epu8(a, b); }
    static Vec flip(Vec v, Vec bits) { return _mm_xor_si128(v, bits); }
    static Vec either(Vec a, Vec b) { return _mm_or_si128(a, b); }
    static std::uint32_t passedBytes(Vec v)
    {
        // The mask has only 16 bits, so the complement's upper half is all ones; left in,
        // artworkBits would report pixels past the vector.
        return ~std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero()))) & 0xFFFFu;
    }
};

} // namespace

Kernel sse2Kernel()
{
    return Scans<Sse2>::kernel();
}

} // namespace CropEngine::ArtworkScan

#endif
