// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodecAccess.h"

#include "NativePath.h"

#include <cerrno>
#include <QFile>
#include <QImageWriter>
#include <sys/stat.h>

namespace ImageFile {

void createPluginsOnce()
{
    static const bool once = [] {
        QImageWriter::supportedImageFormats();
        return true;
    }();
    Q_UNUSED(once);
}

std::optional<LoadFailure> refusalBeforeReading(const QString& path)
{
    if (!NativePath::isNameable(path))
        return LoadFailure{LoadFailure::Kind::Unreadable, EILSEQ};
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode) &&
        !S_ISDIR(status.st_mode))
        return LoadFailure{LoadFailure::Kind::NotAnImage};
    return std::nullopt;
}

} // namespace ImageFile
