#pragma once

#include "FileType.h"
#include "SourceTraits.h"

#include <optional>
#include <QImage>
#include <QList>
#include <QString>

// Reading and writing image files. Every codec sits behind QImageReader and
// QImageWriter; HEIC/HEIF and GIF writing come from handlers compiled in here.
namespace ImageFile {

struct Loaded
{
    QImage image;
    FileType type;
    // What else the file held; pass it to save() to keep it.
    SourceTraits source;
};

// The accepted types in the order open dialogs list them.
const QList<FileType>& acceptedTypes();

// Decodes the first frame of the file at path, upright. The type is what the
// content says, else what the lower-cased extension says, else PNG. None when
// the file is missing, is no image, or is larger than the decode limit.
std::optional<Loaded> load(const QString& path);

// Writes image to path as the writable type closest to type (see
// writableType). Atomic: on false the file that was at path is untouched.
// An existing file keeps its permissions; a symbolic link keeps pointing at
// the file it names, which receives the new content. Keeps what source
// says the image's file held wherever the written format can hold it:
// losslessness, and Exif and XMP (set upright for image's size). Metadata
// that cannot be carried over is left out; it never fails the save.
bool save(const QImage& image, const QString& path, const FileType& type,
          const SourceTraits& source = {});

} // namespace ImageFile
