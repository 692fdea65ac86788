// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imagefile/FileType.h"

#include <QString>

// What a trimmed copy's name adds to its source's base name: "-cropped".
QString savedNameSuffix();

// The name "Save as New…" suggests for a file: its base name, then
// savedNameSuffix() and ".", then its own extension (case kept), or the type's preferred
// one when it has none. photo.final.png gives
// photo.final-cropped.png.
QString suggestedSaveName(const QString& path, const FileType& type);
// That name beside the file, in the file's folder as path spells it.
QString suggestedSavePath(const QString& path, const FileType& type);
