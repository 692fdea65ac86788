// SPDX-License-Identifier: GPL-3.0-or-later
#include "PathList.h"

#include "filesystem/AtomicFile.h"
#include "filesystem/ChunkedRead.h"
#include "filesystem/NativePath.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <QByteArray>
#include <unistd.h>

namespace PathList {

// Reads a whole list of paths, then splits it into names. Both steps work on raw bytes, which
// NativePath turns into paths name by name. readAll leaves the descriptor open; read closes it,
// unless it is standard input.
std::optional<QByteArray> readAll(int fd)
{
    QByteArray bytes;
    if (!readChunks(fd, [&bytes](QByteArrayView chunk) { bytes += chunk; }))
        return std::nullopt;
    return bytes;
}

Result<QStringList> read(const QString& path, bool nulSeparated)
{
    const bool standardInput = path == QStringLiteral("-");
    // By its bytes, so a list whose name is not UTF-8 is the one read.
    const int fd = standardInput
                       ? STDIN_FILENO
                       : ::open(NativePath::toBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Failure(Failure::Kind::Unreadable, systemErrorText(errno), errno);
    const std::optional<QByteArray> bytes = readAll(fd);
    // Kept before close, which may set errno itself; it has a meaning only when bytes is empty.
    const int error = errno;
    if (!standardInput)
        ::close(fd);
    if (!bytes)
        return Failure(Failure::Kind::Unreadable, systemErrorText(error), error);

    QStringList paths;
    const char separator = nulSeparated ? '\0' : '\n';
    // "a\n\nb\n" splits into "a", "", "b" and ""; the test below drops the empty pieces.
    for (const QByteArray& name : bytes->split(separator))
        if (!name.isEmpty())
            paths << NativePath::fromBytes(name);
    return paths;
}

} // namespace PathList
