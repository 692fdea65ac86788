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

namespace {

bool isSrgb(const QImage& image)
{
    const QColorSpace space = image.colorSpace();
    return !space.isValid() || space == QColorSpace(QColorSpace::SRgb);
}

} // namespace

QImage converted(const QImage& image)
{
    const QImage inSrgb = isSrgb(image) ? image : image.convertedToColorSpace(QColorSpace::SRgb);
    return inSrgb.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

Layout layoutOf(const QImage& image)
{
    if (!isSrgb(image))
        return Layout::Other;
    switch (image.format()) {
    case QImage::Format_RGBA8888_Premultiplied:
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    case QImage::Format_ARGB32_Premultiplied: // bytes B, G, R, A
#endif
        return Layout::Premultiplied;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    case QImage::Format_RGB32: // bytes B, G, R and one the conversion sets to 255
        return Layout::Opaque;
#endif
    default:
        return Layout::Other;
    }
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
