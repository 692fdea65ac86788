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

// How a path is opened: what counts as empty around the artwork, and
// whether a JPEG's coefficients are kept for a lossless crop. Those are
// kept in place of its pixels: a JPEG decoded from them is read into the
// profile a strip at a time and gives no image (only its size), so a crop
// of its blocks never holds the whole picture.
struct OpenOptions
{
    CropEngine::Background background;
    bool keepJpegBlocks = false;
    // Also the per-pixel levels, for a trim that ignores specks; a JPEG
    // whose blocks are kept is then decoded whole as well.
    bool levelMap = false;
};

// A path on its way into the queue or through the command line: the file
// decoded (its image null for a JPEG decoded from its kept blocks, see
// OpenOptions) and its artwork profile; for an animation, the union of its
// frames' profiles. Safe on any thread.
struct ProfiledFile : ImageFile::DecodedFile
{
    CropEngine::Profile profile;
    // Where OpenOptions asked for them, made like the profile.
    std::optional<CropEngine::LevelMap> levels;

    // The upright image's, also without the image.
    QSize size() const { return QSize(int(profile.width()), int(profile.height())); }
};

// The profile a queued image is trimmed by, for that background: an
// animation's is its frames' (image first) united. None where
// CropEngine::Profile::fromImage gives none.
std::optional<CropEngine::Profile> profileOf(const QImage& image, const QList<QImage>& frames,
                                             CropEngine::Background background);

// The same for the per-pixel levels (see CropEngine::LevelMap).
std::optional<CropEngine::LevelMap> levelMapOf(const QImage& image, const QList<QImage>& frames,
                                               CropEngine::Background background);

// Fails when the name is no accepted image (NotAnImage), the file does not
// decode (see ImageFile::load), or the image yields no profile (TooLarge);
// the caller counts it as skipped.
Result<ProfiledFile> openImage(const QString& path, const OpenOptions& options = {});
