// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "engine/CropEngine.h"
#include "imagefile/FileType.h"
#include "imagefile/ImageFile.h"

#include <memory>
#include <optional>
#include <QImage>
#include <QList>
#include <QString>

// One path on its way into the queue or through the command line: the name
// test, the decode and the artwork profile. Safe on any thread.
struct OpenedImage
{
    FileType type;
    // Null for a JPEG decoded from its kept blocks (see Opening).
    QImage image;
    // For an animation, the union of its frames' profiles.
    CropEngine::Profile profile;
    ImageFile::SourceTraits source;
    // An animation's every frame, image first; empty for a still image.
    QList<QImage> frames;
    // A JPEG's coefficients, when asked for (see Opening).
    std::shared_ptr<ImageFile::JpegCrop::Decoded> jpegBlocks;

    // The upright image's, also without the image.
    QSize size() const { return QSize(int(profile.width()), int(profile.height())); }
};

// How a path is opened: what counts as empty around the artwork, and
// whether a JPEG's coefficients are kept for a lossless crop. Those are
// kept in place of its pixels: a JPEG decoded from them is read into the
// profile a strip at a time and gives no image (only its size), so a crop
// of its blocks never holds the whole picture.
struct Opening
{
    CropEngine::Background background;
    bool keepJpegBlocks = false;
};

// The profile a queued image is trimmed by, for that background: an
// animation's is its frames' (image first) united. None where
// CropEngine::Profile::fromImage gives none.
std::optional<CropEngine::Profile> profileOf(const QImage& image, const QList<QImage>& frames,
                                             CropEngine::Background background);

// Fails when the name is no accepted image (NotAnImage), the file does not
// decode (see ImageFile::load), or the image yields no profile (TooLarge);
// the caller counts it as skipped.
Result<OpenedImage> openImage(const QString& path, const Opening& opening = {});
