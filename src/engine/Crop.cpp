// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CropEngine.h"

#include <cmath>
#include <QColorSpace>

namespace CropEngine {

namespace {

// The cleanup of a view: drops the reference that kept the source's pixels.
void releaseSource(void* source)
{
    delete static_cast<QImage*>(source);
}

// Qt 6.4 converts these to their alpha twins (same layout) copying whole
// source rows into the narrower rows of the result: from a view, that
// writes past the end of the converted image.
bool convertsPastTheRowEnd(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGBX8888:
    case QImage::Format_BGR30:
    case QImage::Format_RGB30:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBX32FPx4:
        return true;
    default:
        return false;
    }
}

// area of image over the image's own pixels, nothing copied: the encoders
// read rows through bytesPerLine, so the source's stride serves them. The
// view holds a reference to the source, so it outlives whoever dropped the
// source. A pixel that does not start on a byte (mono formats) gets a copy,
// and so does a format that Qt cannot convert safely from a view.
QImage viewOf(const QImage& image, const QRect& area)
{
    const int depth = image.depth();
    if (depth < 8 || convertsPastTheRowEnd(image.format()))
        return image.copy(area);
    const uchar* first =
        image.constScanLine(area.y()) + std::ptrdiff_t(area.x()) * std::ptrdiff_t(depth / 8);
    auto* source = new QImage(image);
    QImage view(first, area.width(), area.height(), image.bytesPerLine(), image.format(),
                releaseSource, source);
    if (view.isNull()) {
        delete source;
        return image.copy(area);
    }
    // What copy() carries over besides the pixels.
    view.setColorTable(image.colorTable());
    view.setColorSpace(image.colorSpace());
    view.setDotsPerMeterX(image.dotsPerMeterX());
    view.setDotsPerMeterY(image.dotsPerMeterY());
    view.setOffset(image.offset());
    for (const QString& key : image.textKeys())
        view.setText(key, image.text(key));
    return view;
}

} // namespace

std::optional<QImage> crop(const QImage& image, const QRectF& rect)
{
    // No conversion to an integer before the value is known to fit: out of
    // range (or NaN) it would be undefined.
    constexpr double kLimit = 9.0e18;
    if (image.isNull())
        return std::nullopt;
    if (!(std::abs(rect.width()) < kLimit && std::abs(rect.height()) < kLimit))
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
    QImage part = viewOf(image, area);
    if (part.isNull())
        return std::nullopt;
    return part;
}

std::optional<QImage> crop(const Buffer& buffer, const QRectF& rect)
{
    return crop(buffer.image(), rect);
}

std::optional<QList<QImage>> cropFrames(const QImage& image, const QList<QImage>& frames,
                                        const QRectF& rect)
{
    QList<QImage> cropped;
    for (const QImage& frame : frames.isEmpty() ? QList<QImage>{image} : frames) {
        auto part = crop(frame, rect);
        if (!part)
            return std::nullopt;
        cropped << std::move(*part);
    }
    return cropped;
}

} // namespace CropEngine
