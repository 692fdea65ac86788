// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "engine/CropEngine.h"
#include "filesystem/FileIdentity.h"
#include "imagefile/FileType.h"
#include "imagefile/ImageFile.h"
#include "imagefile/PackedThumbnail.h"
#include "imagefile/SourceTraits.h"
#include "model/MemoryBudget.h"

#include <optional>
#include <QImage>
#include <QList>
#include <QString>

// Reading one file for the queue, on any thread: what an item keeps of it
// (profile, thumbnail, the file's identity) and, when asked, the full image.
// Every decode waits for its bytes in the budget.
namespace ItemReading {

// Longest side of a thumbnail: sharp in the drawer on a 2× screen.
constexpr int kThumbnailSide = 128;

// A file's full pixels, for the cache, and the file as it was just before
// they were read.
struct FullImage
{
    QImage image;
    // An animation's every frame, image first; empty for a still image.
    QList<QImage> frames;
    std::optional<FileIdentity> identity;
};

// What a queued item holds of the file at path, and its full pixels when
// they were kept.
struct ItemFile
{
    QString path;
    FileType type;
    CropEngine::Profile profile;
    PackedThumbnail thumbnail; // of thumbnail(image)
    // The file as it was just before it was read; a save checks it.
    std::optional<FileIdentity> identity;
    ImageFile::SourceTraits source;
    QImage image;         // null unless keepImage
    QList<QImage> frames; // as FullImage's, and empty unless keepImage
};

// Why there is none when the file does not decode (see ImageFile::load);
// a budget cancelled first gives "unreadable: operation canceled". A decode
// the user waits for (a save, on the main thread) asks with
// Priority::Foreground.
Result<FullImage> decode(const QString& path, MemoryBudget& budget,
                         MemoryBudget::Priority priority = MemoryBudget::Priority::Background);

// The same for a caller whose lease in the budget covers the decode
// already: asking again while holding it could wait for itself.
Result<FullImage> decodeHeld(const QString& path);

// The item's reading of the file at path, or why there is none: the name is
// no accepted image, the file does not decode, or the image yields no
// profile (the caller counts it as skipped). A budget cancelled before the
// file was read gives "unreadable: operation canceled".
Result<ItemFile> read(const QString& path, MemoryBudget& budget, bool keepImage,
                      MemoryBudget::Priority priority = MemoryBudget::Priority::Background);

// What an item holds of the file at path, of type, made from pixels it was
// given rather than read: the profile (for white, as read makes it) and the
// thumbnail of image and, for an animation, its frames (image first); none
// where the image yields no profile. The identity and the source are the
// caller's to fill; the image is not kept.
std::optional<ItemFile> fromPixels(const QString& path, const FileType& type, const QImage& image,
                                   const QList<QImage>& frames);

// image scaled to fit kThumbnailSide, in a format that the drawer's smooth
// scaling blends.
QImage thumbnail(const QImage& image);

} // namespace ItemReading
