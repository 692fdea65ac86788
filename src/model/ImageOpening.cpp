// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageOpening.h"

#include "FolderExpansion.h"

std::variant<OpenedImage, ImageFile::LoadFailure> openImageWithReason(const QString& path)
{
    using Kind = ImageFile::LoadFailure::Kind;
    if (!FolderExpansion::hasAcceptedImageName(path))
        return ImageFile::LoadFailure{Kind::NotAnImage};
    auto loaded = ImageFile::loadWithReason(path);
    if (auto* failure = std::get_if<ImageFile::LoadFailure>(&loaded))
        return *failure;
    auto& image = std::get<ImageFile::Loaded>(loaded);
    auto profile = CropEngine::Profile::fromImage(image.image);
    // The decode succeeded, so only a pixel count beyond what the scan can
    // address is left to refuse it.
    if (!profile)
        return ImageFile::LoadFailure{Kind::TooLarge};
    return OpenedImage{image.type, std::move(image.image), std::move(*profile),
                       std::move(image.source)};
}

std::optional<OpenedImage> openImage(const QString& path)
{
    auto opened = openImageWithReason(path);
    if (auto* image = std::get_if<OpenedImage>(&opened))
        return std::move(*image);
    return std::nullopt;
}
