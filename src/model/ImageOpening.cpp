// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ImageOpening.h"

#include "filesystem/NativePath.h"
#include "model/FolderExpansion.h"
#include "ProfileSink.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace {

// Nothing at path, as a read of it would say (a broken link included).
bool isMissing(const QString& path)
{
    struct stat status;
    return ::stat(NativePath::toBytes(path).constData(), &status) != 0 && errno == ENOENT;
}

} // namespace

// An animation is trimmed to one rectangle for all its frames: read from
// each frame once here, so a change of tolerance stays a lookup.
std::optional<CropEngine::Profile> profileOf(const QImage& image, const QList<QImage>& frames,
                                             CropEngine::Background background)
{
    if (frames.isEmpty())
        return CropEngine::Profile::fromImage(image, background);
    std::vector<CropEngine::Profile> profiles;
    profiles.reserve(std::size_t(frames.size()));
    for (const QImage& frame : frames) {
        auto profile = CropEngine::Profile::fromImage(frame, background);
        if (!profile)
            return std::nullopt;
        profiles.push_back(std::move(*profile));
    }
    return CropEngine::Profile::united(profiles);
}

std::optional<CropEngine::LevelMap> levelMapOf(const QImage& image, const QList<QImage>& frames,
                                               CropEngine::Background background)
{
    if (frames.isEmpty())
        return CropEngine::LevelMap::fromImage(image, background);
    std::vector<CropEngine::LevelMap> maps;
    maps.reserve(std::size_t(frames.size()));
    for (const QImage& frame : frames) {
        auto map = CropEngine::LevelMap::fromImage(frame, background);
        if (!map)
            return std::nullopt;
        maps.push_back(std::move(*map));
    }
    return CropEngine::LevelMap::united(maps);
}

Result<ProfiledFile> openImage(const QString& path, const OpenOptions& options)
{
    using Kind = Failure::Kind;
    // A name mistyped is most often no image name either: it is missing.
    if (!FolderExpansion::hasAcceptedImageName(path))
        return ImageFile::loadFailure(isMissing(path) ? Kind::Missing : Kind::NotAnImage);
    ProfileSink strips(options.background);
    // The levels need the whole picture, so a JPEG whose blocks are kept
    // is then decoded whole rather than into the profile's strips.
    auto loaded = options.keepJpegBlocks ? ImageFile::load(path, ImageFile::Keep::JpegBlocks,
                                                           options.levelMap ? nullptr : &strips)
                                         : ImageFile::load(path);
    if (!loaded)
        return loaded.error();
    auto profile = loaded->image.isNull()
                       ? strips.profile()
                       : profileOf(loaded->image, loaded->frames, options.background);
    // The decode succeeded, so only a pixel count beyond what the scan can
    // address is left to refuse it.
    if (!profile)
        return ImageFile::loadFailure(Kind::TooLarge);
    std::optional<CropEngine::LevelMap> levels;
    if (options.levelMap) {
        levels = levelMapOf(loaded->image, loaded->frames, options.background);
        if (!levels)
            return ImageFile::loadFailure(Kind::TooLarge);
    }
    return ProfiledFile{std::move(*loaded), std::move(*profile), std::move(levels)};
}
