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
    const QImage& image = std::get<ImageFile::Loaded>(loaded).image;
    auto buffer = CropEngine::Buffer::fromImage(image);
    // The decode succeeded, so only a pixel count beyond what a buffer can
    // address is left to refuse it.
    if (!buffer)
        return ImageFile::LoadFailure{Kind::TooLarge};
    return OpenedImage{std::get<ImageFile::Loaded>(loaded).type, std::move(*buffer)};
}

std::optional<OpenedImage> openImage(const QString& path)
{
    auto opened = openImageWithReason(path);
    if (auto* image = std::get_if<OpenedImage>(&opened))
        return std::move(*image);
    return std::nullopt;
}
