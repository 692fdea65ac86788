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
    auto profile = CropEngine::Profile::fromImage(loaded->image);
    if (!profile)
        return std::nullopt;
    return OpenedImage{loaded->type, std::move(loaded->image), std::move(*profile),
                       std::move(loaded->source)};
}
