// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imagefile/ImageFile.h"

#include <memory>
#include <optional>
#include <QFile>
#include <QString>

// What every use of a Qt image reader or writer here does first.
namespace ImageFile {

// Qt makes a compiled-in plugin's instance the first time a reader or writer
// asks for it, without a lock: threads asking at once each make one, and all
// but one are lost. This asks for every plugin once; other callers wait
// until that is done.
void createPluginsOnce();

// Why a reader must not open path at all, when it must not: it is neither
// a regular file nor a folder (opening a pipe waits for a writer that may
// never come, a device may never end). Folders, missing files and broken
// links are left to the reader, which fails on them.
std::optional<Failure> refusalBeforeReading(const QString& path);

// The file at path open for reading, named by its bytes (see NativePath):
// Qt, given the name itself, would open the file named with U+FFFD. Not
// open when it cannot be opened.
std::unique_ptr<QFile> openForReading(const QString& path);

} // namespace ImageFile
