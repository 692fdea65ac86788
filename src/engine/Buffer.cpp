#include "CropEngine.h"

#include <limits>
#include <QColorSpace>

namespace CropEngine {

namespace {

bool byteCountFits(std::int64_t width, std::int64_t height)
{
    constexpr std::int64_t maxBytes = std::numeric_limits<qsizetype>::max() / 4;
    return width <= maxBytes / height;
}

QImage toSrgb(const QImage& image)
{
    const QColorSpace space = image.colorSpace();
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb))
        return image;
    return image.convertedToColorSpace(QColorSpace::SRgb);
}

} // namespace

Buffer::Buffer(QImage image, QImage rgba)
    : m_image(std::move(image)), m_rgba(std::move(rgba)), m_width(m_image.width()),
      m_height(m_image.height())
{}

std::optional<Buffer> Buffer::fromImage(const QImage& image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    if (!byteCountFits(image.width(), image.height()))
        return std::nullopt;

    QImage rgba = toSrgb(image).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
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
