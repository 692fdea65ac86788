#include "ImageOpening.h"

#include "FolderExpansion.h"
#include "ImageFile.h"

std::optional<OpenedImage> openImage(const QString& path)
{
    if (!FolderExpansion::hasAcceptedImageName(path))
        return std::nullopt;
    auto loaded = ImageFile::load(path);
    if (!loaded)
        return std::nullopt;
    auto buffer = CropEngine::Buffer::fromImage(loaded->image);
    if (!buffer)
        return std::nullopt;
    return OpenedImage{loaded->type, std::move(*buffer), std::move(loaded->source)};
}
