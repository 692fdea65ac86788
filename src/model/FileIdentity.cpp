// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileIdentity.h"

#include "NativePath.h"

#include <sys/stat.h>

// One stat call fills every field, so two results compare equal only while device, inode, size and
// both times all match.
std::optional<FileIdentity> FileIdentity::of(const QString& path)
{
    struct stat status{};
    if (::stat(NativePath::toBytes(path).constData(), &status) != 0)
        return std::nullopt;
    const auto nanoseconds = [](const timespec& time) {
        // Widened before multiplying; 2 s and 5 ns give 2'000'000'005.
        return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return FileIdentity{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino),
                        std::int64_t(status.st_size), nanoseconds(status.st_mtim),
                        nanoseconds(status.st_ctim)};
}
