// SPDX-License-Identifier: GPL-3.0-or-later
// The artwork scan on 24-megapixel buffers, against the plain single pass it
// must agree with and against the fastest plain read of the same bytes; and
// the same answer from a tolerance profile, and the profile's making, for
// white and for another border colour.

#include "engine/CropEngine.h"
#include "ReferenceScan.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <map>
#include <optional>
#include <QImage>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::int64_t kWidth = 6000;
constexpr std::int64_t kHeight = 4000;
constexpr double kTolerance = 25;

using Pixels = std::vector<std::uint8_t>;

void paint(Pixels& pixels, std::int64_t left, std::int64_t top, std::int64_t right,
           std::int64_t bottom, const std::uint8_t (&rgba)[4])
{
    for (std::int64_t y = top; y < bottom; ++y) {
        for (std::int64_t x = left; x < right; ++x)
            std::memcpy(pixels.data() + (y * kWidth + x) * 4, rgba, 4);
    }
}

Pixels makeScenario(const std::string& name)
{
    constexpr std::uint8_t kWhitePixel[4] = {255, 255, 255, 255};
    constexpr std::uint8_t kGreyPixel[4] = {128, 128, 128, 255};
    constexpr std::uint8_t kInkPixel[4] = {40, 90, 160, 255};
    Pixels pixels(std::size_t(kWidth * kHeight * 4), 0);
    if (name == "white")
        paint(pixels, 0, 0, kWidth, kHeight, kWhitePixel);
    // Opaque borders of the colour the profile is made for, around artwork.
    if (name == "white margins" || name == "grey margins") {
        paint(pixels, 0, 0, kWidth, kHeight, name == "white margins" ? kWhitePixel : kGreyPixel);
        paint(pixels, kWidth / 10, kHeight / 10, kWidth - kWidth / 10, kHeight - kHeight / 10,
              kInkPixel);
    } else if (name == "speck")
        paint(pixels, kWidth / 2 + 3, kHeight / 2 + 1, kWidth / 2 + 4, kHeight / 2 + 2, kInkPixel);
    else if (name == "margins")
        paint(pixels, kWidth / 10, kHeight / 10, kWidth - kWidth / 10, kHeight - kHeight / 10,
              kInkPixel);
    else if (name == "full")
        paint(pixels, 0, 0, kWidth, kHeight, kInkPixel);
    return pixels;
}

constexpr QRgb kGrey = 0xFF808080;

// Built once per scenario and shared by every benchmark over it.
const Pixels& scenario(const std::string& name)
{
    static std::map<std::string, Pixels> built;
    auto found = built.find(name);
    if (found == built.end())
        found = built.emplace(name, makeScenario(name)).first;
    return found->second;
}

// Fetching ahead, as the scan does, so that the floor is as low as a
// single thread gets it: one call per 64-byte line.
constexpr std::size_t kAhead = 4096;

inline void prefetchLine(const std::uint8_t* p, std::size_t i, std::size_t size)
{
    if (i + kAhead < size)
        __builtin_prefetch(p + i + kAhead, 0, 3);
}

__attribute__((target("avx2"))) std::uint64_t orAllAvx2(const std::uint8_t* p, std::size_t size)
{
    __m256i a = _mm256_setzero_si256(), b = a, c = a, d = a;
    std::size_t i = 0;
    for (; i + 128 <= size; i += 128) {
        prefetchLine(p, i, size);
        prefetchLine(p, i + 64, size);
        a = _mm256_or_si256(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
        b = _mm256_or_si256(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32)));
        c = _mm256_or_si256(c, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 64)));
        d = _mm256_or_si256(d, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 96)));
    }
    const __m256i all = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
    std::uint64_t result =
        std::uint64_t(_mm256_extract_epi64(all, 0) | _mm256_extract_epi64(all, 1) |
                      _mm256_extract_epi64(all, 2) | _mm256_extract_epi64(all, 3));
    for (; i < size; ++i)
        result |= p[i];
    return result;
}

void contentRect(benchmark::State& state, const std::string& name)
{
    const Pixels& pixels = scenario(name);
    if (CropEngine::contentRect(pixels, kWidth, kHeight, kTolerance) !=
        referenceContentRect(pixels, kWidth, kHeight, kTolerance)) {
        state.SkipWithError("the scan disagrees with the reference");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CropEngine::contentRect(pixels, kWidth, kHeight, kTolerance));
}

// The scan of an opaque border around artwork, white or grey.
void contentRectAround(benchmark::State& state, const std::string& name, QRgb border)
{
    const Pixels& pixels = scenario(name);
    if (CropEngine::contentRect(pixels, kWidth, kHeight, kTolerance, border) !=
        referenceContentRect(pixels, kWidth, kHeight, kTolerance, border)) {
        state.SkipWithError("the scan disagrees with the reference");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(
            CropEngine::contentRect(pixels, kWidth, kHeight, kTolerance, border));
}

void reference(benchmark::State& state, const std::string& name)
{
    const Pixels& pixels = scenario(name);
    for (auto _ : state)
        benchmark::DoNotOptimize(referenceContentRect(pixels, kWidth, kHeight, kTolerance));
}

// The floor: every byte loaded once, nothing else done with it.
void read(benchmark::State& state, const std::string& name)
{
    const Pixels& pixels = scenario(name);
    if (!__builtin_cpu_supports("avx2")) {
        state.SkipWithError("the floor is measured with AVX2");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(orAllAvx2(pixels.data(), pixels.size()));
}

QImage imageOf(const Pixels& pixels)
{
    return QImage(pixels.data(), int(kWidth), int(kHeight), int(kWidth * 4),
                  QImage::Format_RGBA8888_Premultiplied);
}

// The profile of a scenario for a border colour, checked against the scan.
std::optional<CropEngine::Profile> checkedProfile(benchmark::State& state, const Pixels& pixels,
                                                  QRgb border)
{
    const auto profile =
        CropEngine::Profile::fromImage(imageOf(pixels), CropEngine::Background::colour(border));
    if (!profile || CropEngine::contentRect(*profile, kTolerance) !=
                        referenceContentRect(pixels, kWidth, kHeight, kTolerance, border)) {
        state.SkipWithError("the profile disagrees with the reference");
        return std::nullopt;
    }
    return profile;
}

// One slider step answered from the profile of a margins scenario, against
// the scan of the same pixels.
void fromProfile(benchmark::State& state, const std::string& name, QRgb border)
{
    const auto profile = checkedProfile(state, scenario(name), border);
    if (!profile)
        return;
    // A different tolerance each step, as the slider moves.
    double tolerance = kTolerance;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CropEngine::contentRect(*profile, tolerance));
        tolerance = tolerance >= 75 ? 1 : tolerance + 0.7;
    }
}

// Making the profile of an opaque image around artwork, its border white
// or grey: the one read a slider's every step rests on.
void makeProfile(benchmark::State& state, const std::string& name, QRgb border)
{
    const Pixels& pixels = scenario(name);
    if (!checkedProfile(state, pixels, border))
        return;
    const QImage image = imageOf(pixels);
    const auto background = CropEngine::Background::colour(border);
    for (auto _ : state)
        benchmark::DoNotOptimize(CropEngine::Profile::fromImage(image, background));
}

// Auto over the grey border with one corner 12 apart from the others: the
// corners agree only from some tolerance on, so white's levels are read too.
void makeAutomaticProfile(benchmark::State& state)
{
    Pixels pixels = scenario("grey margins");
    pixels[std::size_t(kWidth - 1) * 4] = 140;
    const QImage image = imageOf(pixels);
    const auto automatic = CropEngine::Background::automatic();
    const auto profile = CropEngine::Profile::fromImage(image, automatic);
    if (!profile || profile->borderColour(1) != 0xFFFFFFFF ||
        profile->borderColour(25) == 0xFFFFFFFF) {
        state.SkipWithError("the corners do not switch the border colour");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CropEngine::Profile::fromImage(image, automatic));
}

using Run = void (*)(benchmark::State&, const std::string&);

const bool kRegistered = [] {
    const std::pair<const char*, Run> runs[] = {
        {"contentRect", contentRect}, {"reference", reference}, {"read", read}};
    for (const char* name : {"empty", "white", "speck", "margins", "full"}) {
        for (const auto& [prefix, run] : runs) {
            benchmark::RegisterBenchmark((std::string(prefix) + "/" + name).c_str(), run,
                                         std::string(name))
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark("contentRect/profile24mp", fromProfile, std::string("margins"),
                                 QRgb(0xFFFFFFFF))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("contentRect/profile24mp/grey", fromProfile,
                                 std::string("grey margins"), kGrey)
        ->Unit(benchmark::kMicrosecond);
    // White and grey borders side by side, for the scan and the profile's making.
    using BorderRun = void (*)(benchmark::State&, const std::string&, QRgb);
    const std::pair<const char*, BorderRun> borderRuns[] = {
        {"contentRect/border", contentRectAround}, {"contentRect/makeProfile24mp", makeProfile}};
    for (const auto& [prefix, run] : borderRuns) {
        for (const auto& [name, border] : {std::pair{"white", QRgb(0xFFFFFFFF)}, {"grey", kGrey}})
            benchmark::RegisterBenchmark((std::string(prefix) + "/" + name).c_str(), run,
                                         std::string(name) + " margins", border)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("contentRect/makeProfile24mp/auto", makeAutomaticProfile)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
