// SPDX-License-Identifier: GPL-3.0-or-later
#include "ItemReading.h"

#include "DecodeCost.h"
#include "FolderExpansion.h"
#include "ImageFile.h"
#include "ImageOpening.h"

namespace ItemReading {

namespace {

// Runs read(identity) while the budget holds the bytes decoding path needs,
// with the file's identity taken just before (with the digest of its bytes
// when asked); none when the budget was cancelled.
template <typename Read>
auto leased(const QString& path, MemoryBudget& budget, MemoryBudget::Priority priority, bool digest,
            Read read) -> decltype(read({}))
{
    const MemoryBudget::Lease lease(budget, ImageFile::decodeCost(path), priority);
    if (!lease.held())
        return std::nullopt;
    return read(digest ? FileIdentity::withDigest(path) : FileIdentity::of(path));
}

} // namespace

std::optional<Decoded> decode(const QString& path, MemoryBudget& budget,
                              MemoryBudget::Priority priority)
{
    return leased(path, budget, priority, false,
                  [&](std::optional<FileIdentity> identity) -> std::optional<Decoded> {
                      auto loaded = ImageFile::load(path);
                      if (!loaded)
                          return std::nullopt;
                      return Decoded{std::move(loaded->image), loaded->type, identity,
                                     std::move(loaded->frames)};
                  });
}

std::optional<Read> read(const QString& path, MemoryBudget& budget, bool keepImage,
                         MemoryBudget::Priority priority)
{
    // Before the header is read: most names that fail this are no images.
    if (!FolderExpansion::hasAcceptedImageName(path))
        return std::nullopt;
    // The lease covers the thumbnail too, which reads the decoded image.
    // The digest lets a later save tell a change of mode from an edit.
    return leased(path, budget, priority, true,
                  [&](std::optional<FileIdentity> identity) -> std::optional<Read> {
                      auto opened = openImage(path);
                      if (!opened)
                          return std::nullopt;
                      return Read{opened->type,
                                  std::move(opened->profile),
                                  thumbnail(opened->image),
                                  identity,
                                  keepImage ? std::move(opened->image) : QImage(),
                                  std::move(opened->source),
                                  keepImage ? std::move(opened->frames) : QList<QImage>()};
                  });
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
