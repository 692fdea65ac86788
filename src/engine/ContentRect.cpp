// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArtworkScan.h"
#include "BorderColour.h"
#include "engine/CropEngine.h"

#include <algorithm>

namespace CropEngine {

namespace {

std::optional<QRectF> fullRect(std::int64_t width, std::int64_t height)
{
    return QRectF(0, 0, double(width), double(height));
}

bool holdsPixels(std::span<const std::uint8_t> pixels, std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        return false;
    return std::uint64_t(pixels.size()) / 4 / std::uint64_t(width) >= std::uint64_t(height);
}

// The band rows are read in short stretches, too short for the processor to
// see a stream in, so each row asks for the stretches of the next one.
constexpr std::int64_t kPrefetchRows = 1;

void prefetch(const std::uint8_t* pixels, std::int64_t begin, std::int64_t end)
{
    constexpr std::int64_t kLine = 64;
    for (std::int64_t byte = begin * 4; byte < end * 4; byte += kLine)
        __builtin_prefetch(pixels + byte, 0, 3);
}

// Only pixels that could still widen the box are read: rows from the top down
// to the first artwork, from the bottom up to the last, and in between only
// the stretches left of the box and right of it, which shrink as it grows.
std::optional<QRectF> scanBounds(const std::uint8_t* pixels, std::int64_t width,
                                 std::int64_t height, ArtworkScan::Criteria criteria,
                                 ArtworkScan::Kernel kernel)
{
    // Rows carry no padding, so the image is one run of pixels: the first
    // artwork in it is the leftmost of the top artwork row, the last one the
    // rightmost of the bottom row.
    const std::int64_t count = width * height;
    const std::int64_t first = kernel.first(pixels, 0, count, criteria);
    if (first == count)
        return std::nullopt;
    const std::int64_t last = kernel.last(pixels, first, count, criteria);

    const std::int64_t minY = first / width;
    const std::int64_t maxY = last / width;
    std::int64_t minX = std::min(first % width, last % width);
    std::int64_t maxX = std::max(first % width, last % width);
    for (std::int64_t y = minY; y <= maxY && (minX > 0 || maxX < width - 1); ++y) {
        const std::int64_t row = y * width;
        if (y + kPrefetchRows <= maxY) {
            const std::int64_t ahead = row + kPrefetchRows * width;
            prefetch(pixels, ahead, ahead + minX);
            prefetch(pixels, ahead + maxX + 1, ahead + width);
        }
        // Nothing lies left of the first artwork in the top row, nor right of
        // the last one in the bottom row.
        if (y != minY && minX > 0) {
            const std::int64_t found = kernel.first(pixels, row, row + minX, criteria);
            minX = found - row;
        }
        if (y != maxY && maxX < width - 1) {
            const std::int64_t found = kernel.last(pixels, row + maxX + 1, row + width, criteria);
            maxX = found - row;
        }
    }
    return QRectF(double(minX), double(minY), double(maxX - minX + 1), double(maxY - minY + 1));
}

} // namespace

Cutoffs cutoffsFor(double tolerance)
{
    // Written so that NaN clamps to 0 rather than reaching the conversions.
    const double clamped = tolerance > 0 ? std::min(tolerance, 100.0) : 0.0;
    const double t = clamped / 100.0;
    return {std::uint8_t(254.0 * t), std::uint8_t(t * -115.0 + 255.0)};
}

std::optional<QRectF> contentRect(const Buffer& buffer, double tolerance)
{
    return contentRect(buffer.pixels(), buffer.width(), buffer.height(), tolerance);
}

std::optional<QRectF> contentRect(const Buffer& buffer, double tolerance, Background background)
{
    // A tolerance of 0 or less reads no pixel, not even the corners.
    if (!(tolerance > 0))
        return fullRect(buffer.width(), buffer.height());
    return contentRect(buffer.pixels(), buffer.width(), buffer.height(), tolerance,
                       borderColour(buffer, background, tolerance));
}

std::optional<QRectF> contentRect(std::span<const std::uint8_t> pixels, std::int64_t width,
                                  std::int64_t height, double tolerance)
{
    return contentRect(pixels, width, height, tolerance, 0xFFFFFFFF);
}

std::optional<QRectF> contentRect(std::span<const std::uint8_t> pixels, std::int64_t width,
                                  std::int64_t height, double tolerance, QRgb border)
{
    static const ArtworkScan::Kernel kernel = ArtworkScan::bestKernel();
    return ArtworkScan::contentRect(kernel, pixels, width, height, tolerance, border);
}

std::optional<QRectF> ArtworkScan::contentRect(Kernel kernel, std::span<const std::uint8_t> pixels,
                                               std::int64_t width, std::int64_t height,
                                               double tolerance, QRgb border)
{
    // Also taken for NaN, which no comparison lets through.
    if (!(tolerance > 0))
        return fullRect(width, height);
    if (!holdsPixels(pixels, width, height))
        return std::nullopt;
    return scanBounds(pixels.data(), width, height,
                      {cutoffsFor(tolerance), BorderColour::bytesOf(border)}, kernel);
}

QRgb borderColour(const Buffer& buffer, Background background, double tolerance)
{
    const std::uint8_t* pixels = buffer.pixels().data();
    const std::uint8_t* bottom = pixels + (buffer.height() - 1) * buffer.width() * 4;
    const BorderColour::Border border = BorderColour::borderFor(
        background, BorderColour::cornersOf(pixels, bottom, buffer.width()));
    return BorderColour::rgbOf(BorderColour::colourAt(border, tolerance));
}

} // namespace CropEngine
