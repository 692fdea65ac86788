// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"

#include <QString>

// Whether a TIFF is whole, every page of it: Qt's reader decodes only the
// first page and a save copies the others as they are, so a page cut short
// or corrupt would otherwise be written again as if it were whole.
namespace ImageFile::TiffCheck {

// Damaged when a directory of the TIFF at path cannot be read (the chain of
// pages leads past its end, or libtiff fails on it), when a strip or tile
// lies past the end of the file, or when a later page's coded data does not
// decode. The first page's pixels are left to the reader, which decodes
// them anyway. The later pages are decoded in turn while together they
// decode to no more than decodeLimitBytes, which bounds the time a file of
// many small pages each claiming a large image can take; a page past that,
// one of tiles over 64 MB each, or one whose codec libtiff lacks is checked
// only for where its data lies.
// Nothing is kept of the pixels decoded: a scanline or a tile at a time.
Result<void> wholePages(const QString& path, qint64 decodeLimitBytes);

} // namespace ImageFile::TiffCheck
