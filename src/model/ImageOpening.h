#pragma once

#include "CropEngine.h"
#include "FileType.h"

#include <optional>
#include <QString>

// One path on its way into the queue (or through the command line): the
// name test, the decode and the analysable buffer. Safe on any thread.
struct OpenedImage
{
    FileType type;
    CropEngine::Buffer buffer;
};

// None when the name is no accepted image or one Qt cannot name (see
// NativePath), the path is no regular file (a folder, a pipe, a broken
// link), the file does not decode, or the image yields no buffer; the
// caller counts it as skipped.
std::optional<OpenedImage> openImage(const QString& path);
