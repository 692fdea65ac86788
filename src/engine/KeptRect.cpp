// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CropEngine.h"

#include <algorithm>
#include <cstdint>

namespace CropEngine {

// Widens an artwork box by margin on each side and holds it to the image, passing on none when
// there is no artwork. The overload for a profile gets the box from contentRect and goes through
// the same arithmetic with the profile's size.
std::optional<QRectF> keptRect(std::optional<QRectF> artwork, QSize image, int margin)
{
    if (!artwork)
        return std::nullopt;
    // In 64 bits, so a margin near the int limit cannot wrap.
    const std::int64_t grow = std::max(margin, 0);
    const auto clampedTo = [](std::int64_t value, std::int64_t high) {
        return std::clamp<std::int64_t>(value, 0, std::max<std::int64_t>(high, 0));
    };
    // right() and bottom() are exclusive edges here, so the image's size is their limit: x 4,
    // width 90, margin 10 and image width 100 give 0 to 100.
    const std::int64_t left = clampedTo(std::int64_t(artwork->left()) - grow, image.width());
    const std::int64_t top = clampedTo(std::int64_t(artwork->top()) - grow, image.height());
    const std::int64_t right = clampedTo(std::int64_t(artwork->right()) + grow, image.width());
    const std::int64_t bottom = clampedTo(std::int64_t(artwork->bottom()) + grow, image.height());
    return QRectF(double(left), double(top), double(right - left), double(bottom - top));
}

std::optional<QRectF> keptRect(const Profile& profile, double tolerance, int margin)
{
    return keptRect(contentRect(profile, tolerance),
                    QSize(int(profile.width()), int(profile.height())), margin);
}

} // namespace CropEngine
