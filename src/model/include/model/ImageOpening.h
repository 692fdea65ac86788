// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CropEngine.h"
#include "imagefile/FileType.h"
#include "imagefile/ImageFile.h"

#include <optional>
#include <QImage>
#include <QList>
#include <QString>
#include <variant>

// One path on its way into the queue or through the command line: the name
// test, the decode and the artwork profile. Safe on any thread.
struct OpenedImage
{
    FileType type;
    QImage image;
    // For an animation, the union of its frames' profiles.
    CropEngine::Profile profile;
    ImageFile::SourceTraits source;
    // An animation's every frame, image first; empty for a still image.
    QList<QImage> frames;
};

// None when the name is no accepted image, the file does not decode, or the
// image yields no profile; the caller counts it as skipped.
std::optional<OpenedImage> openImage(const QString& path);
// The same, saying why there is no image.
std::variant<OpenedImage, Failure> openImageWithReason(const QString& path);
