// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imagefile/SourceTraits.h"

#include <QByteArray>
#include <QSize>
#include <QString>

// Carries Exif and XMP from a source file into a freshly encoded one through
// exiv2. Every function fails soft: metadata that cannot be read or written
// is left out, and nothing is thrown or printed.
namespace ImageFile::Metadata {

// The most metadata of one file that is read: a larger block is left out
// (or, where its decoder cannot be kept from holding it, the file refused).
inline constexpr qsizetype kMaxMetadataBytes = qsizetype(16) << 20;

// The Exif and XMP of the JPEG, PNG, TIFF or WebP file at path; empty for
// any other file or when it holds none.
EmbeddedMetadata read(const QString& path);

// The Exif orientation (1 to 8) that exif records as a SHORT; 1 when none,
// invalid or of another type. Every format's orientation is read here.
int orientation(const QByteArray& exif);

// The metadata as it belongs with upright pixels of the given size: the
// orientation set to 1 (in XMP too when the Exif orientation turned the
// pixels; an XMP orientation alone, which no reader applies, is kept with
// the pixels as they are), the pixel dimensions (the Exif directory's, and
// IFD0's where it states them) updated, and the thumbnail and
// the tags that describe the old file's pixel layout or colour profile
// (the encoder writes its own) dropped.
EmbeddedMetadata upright(const EmbeddedMetadata& metadata, QSize size);

// The same for pixels cropped but not turned: the orientation, in Exif and
// XMP, kept, since it still applies; storedSize is the size as stored.
EmbeddedMetadata cropped(const EmbeddedMetadata& metadata, QSize storedSize);

// encoded, a complete JPEG, PNG, TIFF or WebP file, with metadata in it:
// added to what a TIFF's encoder wrote (its layout and size stay its own),
// in place of any Exif another file holds. encoded unchanged when metadata
// is empty or exiv2 cannot insert it.
QByteArray insert(const QByteArray& encoded, const EmbeddedMetadata& metadata);

} // namespace ImageFile::Metadata
