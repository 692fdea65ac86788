#include "PremultipliedSrgb.h"

#include <limits>
#include <QColorSpace>

namespace CropEngine::PremultipliedSrgb {

bool fits(const QImage& image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return false;
    constexpr std::int64_t maxBytes = std::numeric_limits<qsizetype>::max() / 4;
    return std::int64_t(image.width()) <= maxBytes / image.height();
}

QImage converted(const QImage& image)
{
    const QColorSpace space = image.colorSpace();
    const bool srgb = !space.isValid() || space == QColorSpace(QColorSpace::SRgb);
    const QImage inSrgb = srgb ? image : image.convertedToColorSpace(QColorSpace::SRgb);
    return inSrgb.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

QImage rowsOf(const QImage& image, int top, int rows)
{
    QImage part(image.constScanLine(top), image.width(), rows, image.bytesPerLine(),
                image.format());
    part.setColorTable(image.colorTable());
    part.setColorSpace(image.colorSpace());
    return part;
}

} // namespace CropEngine::PremultipliedSrgb
