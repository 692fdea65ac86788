// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/PackedThumbnail.h"

#include <atomic>
#include <QBuffer>

namespace {

// High enough that a photo's thumbnail shows no blocks in the drawer or the
// grid, low enough to keep it a few kilobytes.
constexpr int kJpegQuality = 85;
// The strongest compression: a thumbnail is small, the time is nothing.
constexpr int kPngQuality = 0;

std::atomic<std::uint64_t> lastKey{0};

bool allOpaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

} // namespace

PackedThumbnail PackedThumbnail::pack(const QImage& image)
{
    if (image.isNull())
        return {};
    const bool opaque = allOpaque(image);
    QImage plain = image;
    if (opaque && image.hasAlphaChannel())
        plain = image.convertToFormat(QImage::Format_RGB32);
    // The colour space stays beside the bytes, not in them.
    plain.setColorSpace(QColorSpace());

    PackedThumbnail packed;
    QBuffer buffer(&packed.m_bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!plain.save(&buffer, opaque ? "JPEG" : "PNG", opaque ? kJpegQuality : kPngQuality) ||
        packed.m_bytes.isEmpty())
        return {};
    buffer.close();
    packed.m_bytes.squeeze();
    packed.m_size = image.size();
    packed.m_colorSpace = image.colorSpace();
    packed.m_alphaFormat = image.hasAlphaChannel();
    packed.m_png = !opaque;
    packed.m_key = ++lastKey;
    return packed;
}

QImage PackedThumbnail::unpack() const
{
    if (isNull())
        return {};
    QImage image = QImage::fromData(m_bytes, m_png ? "PNG" : "JPEG");
    if (image.isNull())
        return {};
    if (m_alphaFormat)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    else if (image.format() != QImage::Format_Grayscale8)
        image.convertTo(QImage::Format_RGB32);
    if (m_colorSpace.isValid())
        image.setColorSpace(m_colorSpace);
    return image;
}
