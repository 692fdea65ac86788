#include "ItemReading.h"

#include "DecodeCost.h"
#include "FolderExpansion.h"
#include "ImageFile.h"

namespace ItemReading {

std::optional<Decoded> decode(const QString& path, MemoryBudget& budget)
{
    const MemoryBudget::Lease lease(budget, ImageFile::decodeCost(path));
    if (!lease.held())
        return std::nullopt;
    auto identity = FileIdentity::of(path);
    auto loaded = ImageFile::load(path);
    if (!loaded)
        return std::nullopt;
    return Decoded{std::move(loaded->image), loaded->type, identity};
}

std::optional<Read> read(const QString& path, MemoryBudget& budget, bool keepImage)
{
    if (!FolderExpansion::hasAcceptedImageName(path))
        return std::nullopt;
    // The lease covers the profile and the thumbnail too: both read the
    // decoded image, which is let go before the lease ends.
    const MemoryBudget::Lease lease(budget, ImageFile::decodeCost(path));
    if (!lease.held())
        return std::nullopt;
    auto identity = FileIdentity::of(path);
    auto loaded = ImageFile::load(path);
    if (!loaded)
        return std::nullopt;
    auto profile = CropEngine::Profile::fromImage(loaded->image);
    if (!profile)
        return std::nullopt;
    return Read{loaded->type, std::move(*profile), thumbnail(loaded->image), identity,
                keepImage ? std::move(loaded->image) : QImage()};
}

QImage thumbnail(const QImage& image)
{
    if (image.width() <= kThumbnailSide && image.height() <= kThumbnailSide)
        return image;
    // A quick nearest-pixel pass down to a few times the size first: smooth
    // scaling from a full 24-megapixel image alone costs more than the
    // profile does.
    QImage source = image;
    constexpr int kPrescale = kThumbnailSide * 4;
    if (image.width() > kPrescale * 2 || image.height() > kPrescale * 2)
        source = image.scaled(kPrescale, kPrescale, Qt::KeepAspectRatio, Qt::FastTransformation);
    return source.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio,
                         Qt::SmoothTransformation);
}

} // namespace ItemReading
