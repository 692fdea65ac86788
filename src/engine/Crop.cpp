// SPDX-License-Identifier: GPL-3.0-or-later
#include "CropEngine.h"

#include <cmath>

namespace CropEngine {

std::optional<QImage> crop(const QImage& image, const QRectF& rect)
{
    // No conversion to an integer before the value is known to fit: out of
    // range (or NaN) it would be undefined.
    constexpr double limit = 9.0e18;
    if (image.isNull())
        return std::nullopt;
    if (!(std::abs(rect.width()) < limit && std::abs(rect.height()) < limit))
        return std::nullopt;
    const auto width = std::int64_t(rect.width());
    const auto height = std::int64_t(rect.height());
    if (width == std::int64_t(image.width()) && height == std::int64_t(image.height()))
        return image;

    // Checked as doubles first: converting a coordinate outside the int range
    // would be undefined. Written so that NaN fails too.
    const double x = rect.x();
    const double y = rect.y();
    const bool inside = x >= 0 && y >= 0 && width >= 1 && height >= 1 &&
                        x + double(width) <= double(image.width()) &&
                        y + double(height) <= double(image.height());
    if (!inside)
        return std::nullopt;
    const QRect area{int(x), int(y), int(width), int(height)};
    if (!image.rect().contains(area))
        return std::nullopt;
    QImage part = image.copy(area);
    if (part.isNull())
        return std::nullopt;
    return part;
}

std::optional<QImage> crop(const Buffer& buffer, const QRectF& rect)
{
    return crop(buffer.image(), rect);
}

} // namespace CropEngine
