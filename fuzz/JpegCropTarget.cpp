// SPDX-License-Identifier: GPL-3.0-or-later
// Crops the input as a JPEG in the DCT domain, to the picture less a few
// pixels at its edges: the header, every segment copied, and every
// coefficient of a file from outside go through the transcoder.
#include "imagefile/JpegCrop.h"

#include <cstddef>
#include <cstdint>
#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace {

// The coefficients of a larger picture add time, not paths; the decode
// limit keeps such files from the crop in the program itself.
constexpr qint64 kLargestPixels = 1 << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(true);
    const QSize picture = reader.size();
    if (picture.isEmpty() || qint64(picture.width()) * picture.height() > kLargestPixels)
        return 0;
    const QRect whole(QPoint(0, 0), picture);
    static_cast<void>(ImageFile::JpegCrop::keptRect(bytes, whole));
    const QRect inner =
        picture.width() > 18 && picture.height() > 18 ? whole.adjusted(9, 9, -3, -3) : whole;
    static_cast<void>(ImageFile::JpegCrop::crop(bytes, inner));
    return 0;
}
