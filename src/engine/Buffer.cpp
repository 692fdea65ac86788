// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CropEngine.h"
#include "PremultipliedSrgb.h"

namespace CropEngine {

Buffer::Buffer(QImage image, QImage rgba)
    : m_image(std::move(image)), m_rgba(std::move(rgba)), m_width(m_image.width()),
      m_height(m_image.height())
{}

std::optional<Buffer> Buffer::fromImage(const QImage& image)
{
    if (!PremultipliedSrgb::fits(image))
        return std::nullopt;

    QImage rgba = PremultipliedSrgb::converted(image);
    // An image over foreign memory keeps its row stride through a conversion
    // to its own format; a copy packs the rows.
    const qsizetype packedRow = qsizetype(image.width()) * 4;
    if (!rgba.isNull() && rgba.bytesPerLine() != packedRow)
        rgba = rgba.copy();
    if (rgba.isNull() || rgba.bytesPerLine() != packedRow)
        return std::nullopt;
    return Buffer(image, std::move(rgba));
}

std::span<const std::uint8_t> Buffer::pixels() const
{
    return {m_rgba.constBits(), std::size_t(m_rgba.sizeInBytes())};
}

} // namespace CropEngine
