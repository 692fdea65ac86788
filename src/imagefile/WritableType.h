// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imagefile/FileType.h"

#include <QStringList>

namespace ImageFile {

// The type save() writes when asked for requested, given the identifiers of
// the types the encoders can write: requested itself when writable, else
// PNG.
FileType writableType(const FileType& requested, const QStringList& writableIdentifiers);

// Identifiers of the types QImageWriter can write, asked once a run.
QStringList writableIdentifiers();

} // namespace ImageFile
