// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReferenceScan.h"

#include "engine/CropEngine.h"

#include <algorithm>
#include <cstdlib>

namespace {

// isBackground(pixel, cutoffs) decides each pixel that is not transparent.
template <class IsBackground>
std::optional<QRectF> scan(std::span<const std::uint8_t> pixels, std::int64_t width,
                           std::int64_t height, double tolerance, IsBackground isBackground)
{
    // This stands before the size check, so without a usable tolerance even an image of no pixels
    // gives a rectangle of its own size and not nullopt.
    if (!(tolerance > 0)) // NaN too: it has no cut-offs
        return QRectF(0, 0, double(width), double(height));
    const CropEngine::Cutoffs c = CropEngine::cutoffsFor(tolerance);
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // The box starts inside out, so the first artwork pixel sets all four sides, and a scan that
    // finds none leaves maxX below minX.
    std::int64_t minX = width, minY = height, maxX = -1, maxY = -1;
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            // Rows follow each other without padding, four bytes a pixel; the caller must pass at
            // least width * height * 4 bytes.
            const std::uint8_t* p = pixels.data() + (y * width + x) * 4;
            if (p[3] <= c.alpha)
                continue;
            if (isBackground(p, c))
                continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < minX || maxY < minY)
        return std::nullopt;
    // Both ends are inclusive, hence the 1: artwork in columns 21 to 60 is 40 wide.
    return QRectF(double(minX), double(minY), double(maxX - minX + 1), double(maxY - minY + 1));
}

} // namespace

std::optional<QRectF> referenceContentRect(std::span<const std::uint8_t> pixels, std::int64_t width,
                                           std::int64_t height, double tolerance)
{
    return scan(pixels, width, height, tolerance, [](const std::uint8_t* p, CropEngine::Cutoffs c) {
        // One colour byte below the cut-off is enough to make the pixel artwork.
        return p[0] >= c.white && p[1] >= c.white && p[2] >= c.white;
    });
}

std::optional<QRectF> referenceContentRect(std::span<const std::uint8_t> pixels, std::int64_t width,
                                           std::int64_t height, double tolerance, QRgb border)
{
    const int colour[3] = {qRed(border), qGreen(border), qBlue(border)};
    return scan(pixels, width, height, tolerance,
                [&](const std::uint8_t* p, CropEngine::Cutoffs c) {
                    // With a white cut-off of 230 each byte may lie 25 from the border's. For a
                    // white border this is the same test as the overload above.
                    const int distance = 255 - c.white;
                    for (int k = 0; k < 3; ++k) {
                        if (std::abs(p[k] - colour[k]) > distance)
                            return false;
                    }
                    return true;
                });
}
