// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the input and writes it back in the type it was read as, with what
// its file held (losslessness, Exif, XMP, colour profile): once whole and
// once trimmed as the trim command trims it. This is the path a file from
// outside takes through every encoder.
#include "engine/CropEngine.h"
#include "FuzzInput.h"
#include "imagefile/ImageFile.h"

namespace {

// Encoding is slow next to decoding; a large decoded image adds time, not
// paths, and the load target takes those.
constexpr qint64 kLargestEncodedPixels = 1 << 20;
// The trim command's default tolerance.
constexpr double kTolerance = 25.0;

// The artwork's box, or the image less its outer pixels when the artwork
// fills it, so that a cut-out part is always encoded too.
QRectF trimmedRect(const ImageFile::DecodedFile& loaded)
{
    const QRectF whole(QPointF(0, 0), QSizeF(loaded.image.size()));
    const auto buffer = CropEngine::Buffer::fromImage(loaded.image);
    const auto rect = buffer ? CropEngine::contentRect(*buffer, kTolerance) : std::nullopt;
    if (rect && *rect != whole)
        return *rect;
    if (whole.width() > 2 && whole.height() > 2)
        return whole.adjusted(1, 1, -1, -1);
    return whole;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzInput::write(data, size);
    if (path.isEmpty())
        return 0;
    const auto loaded = ImageFile::load(path);
    if (!loaded || qint64(loaded->image.width()) * loaded->image.height() > kLargestEncodedPixels)
        return 0;
    static_cast<void>(ImageFile::encode(loaded->image, loaded->type, loaded->source));
    if (const auto part = CropEngine::crop(loaded->image, trimmedRect(*loaded)))
        static_cast<void>(ImageFile::encode(*part, loaded->type, loaded->source));
    return 0;
}
