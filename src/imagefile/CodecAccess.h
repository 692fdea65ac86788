// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ImageFile.h"

#include <optional>
#include <QString>

// What every use of a Qt image reader or writer here does first.
namespace ImageFile {

// Qt makes a compiled-in plugin's instance the first time a reader or writer
// asks for it, without a lock: threads asking at once each make one, and all
// but one are lost. This asks for every plugin once; other callers wait
// until that is done.
void createPluginsOnce();

// Why a reader must not open path at all, when it must not: Qt cannot name
// it (see NativePath; it would open another file), or it is neither a
// regular file nor a folder (opening a pipe waits for a writer that may
// never come, a device may never end). Folders, missing files and broken
// links are left to the reader, which fails on them.
std::optional<LoadFailure> refusalBeforeReading(const QString& path);

} // namespace ImageFile
