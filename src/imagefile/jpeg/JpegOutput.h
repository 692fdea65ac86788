// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <QByteArray>

namespace ImageFile::JpegOutput {

// A compressor's output, growing in a QByteArray of its own: what is
// written is handed over without a copy. Outgrowing the room doubles it; a
// failure to grow is libjpeg's out-of-memory error, as nothing may throw
// through libjpeg's C.
struct Output
{
    jpeg_destination_mgr manager{};
    QByteArray room;

    // Room for capacity bytes (at least 4096) to start with, made info's
    // destination; false when there is no memory for it.
    bool attach(jpeg_compress_struct& info, std::size_t capacity);
    // Doubles the room, keeping what was written; false when there is no
    // memory for it.
    bool grow();
    std::size_t size() const { return std::size_t(room.size()) - manager.free_in_buffer; }
    // What was written; the output is empty after.
    QByteArray take();
};

} // namespace ImageFile::JpegOutput
