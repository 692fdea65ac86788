// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "imagefile/FileType.h"

#include <QString>

// What a trimmed copy's name adds to its source's base name: "-cropped".
QString savedNameSuffix();

// The name "Save as New…" suggests for a file: its base name, then
// suffix (savedNameSuffix() unless the command line was given another) and
// ".", then its own extension (case kept), or the type's preferred
// one when it has none. photo.final.png gives
// photo.final-cropped.png.
QString suggestedSaveName(const QString& path, const FileType& type,
                          const QString& suffix = savedNameSuffix());
// That name beside the file, in the file's folder as path spells it.
QString suggestedSavePath(const QString& path, const FileType& type,
                          const QString& suffix = savedNameSuffix());

// Where a Save as New… writes, and as what.
struct SaveTarget
{
    QString path;
    FileType type;
};

// chosen, a name given for a save of the file at sourcePath, of type
// source, as its target is named: as it is when it has an extension, else
// with the source's (its file's own extension when that names its type,
// else the type's preferred one).
QString withExtension(const QString& chosen, const QString& sourcePath, const FileType& source);

// The target of chosen, the name given in the dialog for a save of the file
// at sourcePath, of type source: named withExtension, of the type its
// extension names, or the source's when it was added. Refused with
// the sentence the dialog shows again for an extension no save writes, and
// for a name that, with the extension added, stands for a file the dialog
// never asked about replacing.
Result<SaveTarget> saveTarget(const QString& chosen, const QString& sourcePath,
                              const FileType& source);
