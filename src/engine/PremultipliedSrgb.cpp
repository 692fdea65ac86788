// SPDX-License-Identifier: GPL-3.0-or-later
#include "PremultipliedSrgb.h"

#include <algorithm>
#include <limits>
#include <QColorSpace>

namespace CropEngine::PremultipliedSrgb {

bool fits(const QImage& image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return false;
    constexpr std::int64_t kMaxBytes = std::numeric_limits<qsizetype>::max() / 4;
    return std::int64_t(image.width()) <= kMaxBytes / image.height();
}

namespace {

bool isSrgb(const QImage& image)
{
    const QColorSpace space = image.colorSpace();
    return !space.isValid() || space == QColorSpace(QColorSpace::SRgb);
}

// Qt 6.4 transforms these two premultiplied formats through tables indexed
// by colour ÷ alpha, and reads past them where a colour exceeds its alpha,
// as a file with associated alpha may hold. Such a pixel has no meaning;
// the nearest valid one has colour at most alpha.
void clampColourToAlpha(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        if (image.format() == QImage::Format_ARGB32_Premultiplied) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int a = qAlpha(line[x]);
                line[x] = qRgba(std::min(qRed(line[x]), a), std::min(qGreen(line[x]), a),
                                std::min(qBlue(line[x]), a), a);
            }
        } else {
            auto* line = reinterpret_cast<QRgba64*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const quint16 a = line[x].alpha();
                line[x] = qRgba64(std::min(line[x].red(), a), std::min(line[x].green(), a),
                                  std::min(line[x].blue(), a), a);
            }
        }
    }
}

QImage toSrgb(const QImage& image)
{
    if (isSrgb(image))
        return image;
    const QImage::Format format = image.format();
    if (format != QImage::Format_ARGB32_Premultiplied &&
        format != QImage::Format_RGBA64_Premultiplied)
        return image.convertedToColorSpace(QColorSpace::SRgb);
    QImage copy = image.copy();
    if (copy.isNull())
        return copy;
    clampColourToAlpha(copy);
    copy.convertToColorSpace(QColorSpace::SRgb);
    return copy;
}

} // namespace

QImage converted(const QImage& image)
{
    return toSrgb(image).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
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

bool colourBytesReversed(const QImage& image)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    return image.format() == QImage::Format_ARGB32_Premultiplied ||
           image.format() == QImage::Format_RGB32;
#else
    Q_UNUSED(image);
    return false;
#endif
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
