// SPDX-License-Identifier: GPL-3.0-or-later
#include "ItemReading.h"

#include "imagefile/DecodeCost.h"
#include "imagefile/ImageFile.h"
#include "model/FolderExpansion.h"
#include "model/ImageOpening.h"

#include <cerrno>

namespace ItemReading {

namespace {

// A budget cancelled before the file was read.
Failure cancelled()
{
    return ImageFile::loadFailure(Failure::Kind::Unreadable, ECANCELED);
}

} // namespace

Result<FullImage> decode(const QString& path, MemoryBudget& budget, MemoryBudget::Priority priority)
{
    const MemoryBudget::Lease lease(budget, ImageFile::decodeCost(path), priority);
    if (!lease.held())
        return cancelled();
    return decodeHeld(path);
}

Result<FullImage> decodeHeld(const QString& path)
{
    auto identity = FileIdentity::of(path);
    auto loaded = ImageFile::load(path);
    if (!loaded)
        return loaded.error();
    return FullImage{std::move(loaded->image), std::move(loaded->frames), std::move(identity)};
}

Result<ItemFile> read(const QString& path, MemoryBudget& budget, bool keepImage,
                      MemoryBudget::Priority priority)
{
    // Before the header is read: most names that fail this are no images.
    if (!FolderExpansion::hasAcceptedImageName(path))
        return ImageFile::loadFailure(Failure::Kind::NotAnImage);
    // The lease covers the thumbnail too, which reads the decoded image.
    const MemoryBudget::Lease lease(budget, ImageFile::decodeCost(path), priority);
    if (!lease.held())
        return cancelled();
    // The digest lets a later save tell a change of mode from an edit.
    auto identity = FileIdentity::withDigest(path);
    auto opened = openImage(path);
    if (!opened)
        return opened.error();
    auto& image = *opened;
    return ItemFile{path,
                    image.type,
                    std::move(image.profile),
                    PackedThumbnail::pack(thumbnail(image.image)),
                    std::move(identity),
                    std::move(image.source),
                    keepImage ? std::move(image.image) : QImage(),
                    keepImage ? std::move(image.frames) : QList<QImage>()};
}

std::optional<ItemFile> fromPixels(const QString& path, const FileType& type, const QImage& image,
                                   const QList<QImage>& frames)
{
    auto profile = profileOf(image, frames, CropEngine::Background());
    if (!profile)
        return std::nullopt;
    PackedThumbnail packed = PackedThumbnail::pack(thumbnail(image));
    return ItemFile{path, type, std::move(*profile), std::move(packed), std::nullopt, {}, {}, {}};
}

namespace {

// Qt scales an image of fewer than 8 bits a pixel in its own format, one
// bit, so a smooth scale of it picks pixels instead of blending them: the
// picture breaks up. Such an image is widened first; the others scale as
// they are.
QImage scalable(const QImage& image)
{
    if (image.depth() >= 8)
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

} // namespace

QImage thumbnail(const QImage& image)
{
    if (image.width() <= kThumbnailSide && image.height() <= kThumbnailSide)
        return scalable(image);
    // A quick nearest-pixel pass down to a few times the size first: smooth
    // scaling from a full 24-megapixel image alone costs more than the
    // profile does. It is widened only after, at the smaller size.
    QImage source = image;
    constexpr int kPrescale = kThumbnailSide * 4;
    if (image.width() > kPrescale * 2 || image.height() > kPrescale * 2)
        source = image.scaled(kPrescale, kPrescale, Qt::KeepAspectRatio, Qt::FastTransformation);
    return scalable(source).scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio,
                                   Qt::SmoothTransformation);
}

} // namespace ItemReading
