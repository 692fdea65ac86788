#include "ImageOpening.h"

#include "FolderExpansion.h"
#include "ImageFile.h"
#include "NativePath.h"

#include <QFileInfo>

std::optional<OpenedImage> openImage(const QString& path)
{
    // Before anything touches the disk: Qt would open the file named with
    // U+FFFD in place of the bytes Qt cannot name, another file.
    if (!NativePath::isNameable(path) || !FolderExpansion::hasAcceptedImageName(path))
        return std::nullopt;
    // Regular files only, links followed: opening a pipe for reading waits
    // for a writer that may never come.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    auto loaded = ImageFile::load(path);
    if (!loaded)
        return std::nullopt;
    auto buffer = CropEngine::Buffer::fromImage(loaded->image);
    if (!buffer)
        return std::nullopt;
    return OpenedImage{loaded->type, std::move(*buffer)};
}
