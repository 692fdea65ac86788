#include "CropEngine.h"

#include <cmath>

namespace CropEngine {

std::optional<QImage> crop(const Buffer& buffer, const QRectF& rect)
{
    // No conversion to an integer before the value is known to fit: out of
    // range (or NaN) it would be undefined.
    constexpr double limit = 9.0e18;
    if (!(std::abs(rect.width()) < limit && std::abs(rect.height()) < limit))
        return std::nullopt;
    const auto width = std::int64_t(rect.width());
    const auto height = std::int64_t(rect.height());
    if (width == buffer.width() && height == buffer.height())
        return buffer.image();

    // Checked as doubles first: converting a coordinate outside the int range
    // would be undefined. Written so that NaN fails too.
    const double x = rect.x();
    const double y = rect.y();
    const bool inside = x >= 0 && y >= 0 && width >= 1 && height >= 1 &&
                        x + double(width) <= double(buffer.width()) &&
                        y + double(height) <= double(buffer.height());
    if (!inside)
        return std::nullopt;
    const QRect area{int(x), int(y), int(width), int(height)};
    if (!buffer.image().rect().contains(area))
        return std::nullopt;
    QImage part = buffer.image().copy(area);
    if (part.isNull())
        return std::nullopt;
    return part;
}

} // namespace CropEngine
