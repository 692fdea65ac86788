// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodecAccess.h"

#include "filesystem/NativePath.h"

#include <cerrno>
#include <fcntl.h>
#include <QFile>
#include <QImageWriter>
#include <sys/stat.h>
#include <unistd.h>

namespace ImageFile {

// Prepares files and plugins for Qt's image readers and writers: plugins are created once, special
// files refused, paths opened by their bytes.
void createPluginsOnce()
{
    // Initialising a local static makes concurrent callers wait for the first.
    static const bool once = [] {
        QImageWriter::supportedImageFormats();
        return true;
    }();
    Q_UNUSED(once);
}

std::optional<Failure> refusalBeforeReading(const QString& path)
{
    struct stat status;
    // stat follows links, so a link to a pipe is refused too.
    if (::stat(NativePath::toBytes(path).constData(), &status) == 0 && !S_ISREG(status.st_mode) &&
        !S_ISDIR(status.st_mode))
        return loadFailure(Failure::Kind::NotAnImage);
    return std::nullopt;
}

std::unique_ptr<QFile> openForReading(const QString& path)
{
    auto file = std::make_unique<QFile>();
    const int fd = ::open(NativePath::toBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    // The QFile owns fd only once this succeeds; otherwise it is closed here.
    if (fd >= 0 && !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        ::close(fd);
    return file;
}

} // namespace ImageFile
