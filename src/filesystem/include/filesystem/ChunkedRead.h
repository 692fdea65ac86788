// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>
#include <QByteArray>
#include <QByteArrayView>
#include <unistd.h>

// Reads the file open at fd from where it stands to its end, a megabyte at
// a time, handing each chunk to take. False on a read error, errno saying
// which; a whole file is never held at once.
template <typename Take> bool readChunks(int fd, Take take)
{
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::read(fd, chunk.data(), size_t(chunk.size()));
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0)
            return false;
        if (length == 0)
            return true;
        take(QByteArrayView(chunk.constData(), length));
    }
}
