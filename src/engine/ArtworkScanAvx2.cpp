// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArtworkScan.h"

#if defined(__x86_64__)

#include <immintrin.h>

// Gives the shared scan loops their 32-byte operations, eight pixels a vector, and hands out the
// resulting kernel. The loops mark their functions with this attribute, so it must be defined
// before their header is included.
#define TRIMLET_SCAN_TARGET __attribute__((target("avx2")))
#include "ArtworkScanLoop.h"

namespace CropEngine::ArtworkScan {

namespace {

struct Avx2
{
    using Vec = __m256i;
    static constexpr int kPixels = 8;

    TRIMLET_SCAN_TARGET static Vec zero() { return _mm256_setzero_si256(); }
    TRIMLET_SCAN_TARGET static Vec splat(std::uint32_t word)
    {
        return _mm256_set1_epi32(int(word));
    }
    TRIMLET_SCAN_TARGET static Vec load(const std::uint8_t* p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const Vec*>(p));
    }
    TRIMLET_SCAN_TARGET static Vec subtract(Vec a, Vec b) { return _mm256_subs_epu8(a, b); }
    TRIMLET_SCAN_TARGET static Vec flip(Vec v, Vec bits) { return _mm256_xor_si256(v, bits); }
    TRIMLET_SCAN_TARGET static Vec either(Vec a, Vec b) { return _mm256_or_si256(a, b); }
    TRIMLET_SCAN_TARGET static std::uint32_t passedBytes(Vec v)
    {
        // The compare sets the bytes that are zero, so the complement marks those that passed; 32
        // bytes fill the word exactly, leaving no bits to clear.
        return ~std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, zero())));
    }
};

} // namespace

Kernel avx2Kernel()
{
    return Scans<Avx2>::kernel();
}

} // namespace CropEngine::ArtworkScan

#endif
