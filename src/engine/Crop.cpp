// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CropEngine.h"

#include <cmath>
#include <cstring>
#include <QColor>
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

// What copy() carries over besides the pixels, and a view must too.
void copyDescription(const QImage& from, QImage& to)
{
    to.setColorSpace(from.colorSpace());
    to.setDotsPerMeterX(from.dotsPerMeterX());
    to.setDotsPerMeterY(from.dotsPerMeterY());
    to.setOffset(from.offset());
    for (const QString& key : from.textKeys())
        to.setText(key, from.text(key));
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
    view.setColorTable(image.colorTable());
    copyDescription(image, view);
    return view;
}

// The cut in a format whose pixels can be the colour exactly and be copied
// byte by byte: its own, unless it is indexed, narrower than a byte, or
// grey and the colour is not.
QImage holdingColour(const QImage& part, QRgb colour)
{
    const bool grey = qRed(colour) == qGreen(colour) && qGreen(colour) == qBlue(colour);
    switch (part.format()) {
    case QImage::Format_Grayscale8:
        return grey ? part : part.convertToFormat(QImage::Format_RGB32);
    case QImage::Format_Grayscale16:
        return grey ? part : part.convertToFormat(QImage::Format_RGBX64);
    default:
        break;
    }
    if (part.depth() >= 8 && part.format() != QImage::Format_Indexed8)
        return part;
    return part.convertToFormat(part.hasAlphaChannel() ? QImage::Format_ARGB32
                                                       : QImage::Format_RGB32);
}

// part on a new image of canvas's size, the rest padColour. Every byte is
// written once: the padding from one row filled in the format, the cut's
// rows copied beside it.
std::optional<QImage> placed(const QImage& part, const Canvas& canvas)
{
    const QImage cut = holdingColour(part, padColour(part, canvas.fill));
    if (cut.isNull())
        return std::nullopt;
    QImage result(canvas.size, cut.format());
    QImage padRow(canvas.size.width(), 1, cut.format());
    if (result.isNull() || padRow.isNull())
        return std::nullopt;
    copyDescription(cut, result);
    padRow.fill(QColor::fromRgba(padColour(cut, canvas.fill)));
    const uchar* pad = padRow.constScanLine(0);
    const std::size_t pixelBytes = std::size_t(cut.depth() / 8);
    const std::size_t canvasRow = std::size_t(canvas.size.width()) * pixelBytes;
    const std::size_t left = std::size_t(canvas.at.x()) * pixelBytes;
    const std::size_t cutRow = std::size_t(cut.width()) * pixelBytes;
    const std::size_t right = canvasRow - left - cutRow;
    for (int y = 0; y < canvas.size.height(); ++y) {
        uchar* row = result.scanLine(y);
        const int cutY = y - canvas.at.y();
        if (cutY < 0 || cutY >= cut.height()) {
            std::memcpy(row, pad, canvasRow);
            continue;
        }
        std::memcpy(row, pad, left);
        std::memcpy(row + left, cut.constScanLine(cutY), cutRow);
        std::memcpy(row + left + cutRow, pad, right);
    }
    return result;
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

QRgb padColour(const QImage& image, QRgb fill)
{
    return image.hasAlphaChannel() ? QRgb(0) : (fill | 0xFF000000u);
}

std::optional<QList<QImage>> cropFrames(const QImage& image, const QList<QImage>& frames,
                                        const QRect& rect, const Canvas& canvas)
{
    if (canvas.size == rect.size() && canvas.at.isNull())
        return cropFrames(image, frames, QRectF(rect));
    if (!QRect(QPoint(), canvas.size).contains(QRect(canvas.at, rect.size())))
        return std::nullopt;
    QList<QImage> padded;
    for (const QImage& frame : frames.isEmpty() ? QList<QImage>{image} : frames) {
        const auto part = crop(frame, QRectF(rect));
        if (!part)
            return std::nullopt;
        auto onCanvas = placed(*part, canvas);
        if (!onCanvas)
            return std::nullopt;
        padded << std::move(*onCanvas);
    }
    return padded;
}

} // namespace CropEngine
