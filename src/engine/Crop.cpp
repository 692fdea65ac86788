#include "CropEngine.h"

namespace CropEngine {

std::optional<QImage> crop(const Buffer& buffer, const QRectF& rect)
{
    const auto width = std::int64_t(rect.width());
    const auto height = std::int64_t(rect.height());
    if (width == buffer.width() && height == buffer.height())
        return buffer.image();

    const QRect area(int(rect.x()), int(rect.y()), int(width), int(height));
    if (area.isEmpty() || !buffer.image().rect().contains(area))
        return std::nullopt;
    QImage part = buffer.image().copy(area);
    if (part.isNull())
        return std::nullopt;
    return part;
}

} // namespace CropEngine
