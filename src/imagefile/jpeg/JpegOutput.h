// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <QByteArray>

namespace ImageFile::JpegOutput {

// A compressor's output, growing in memory of its own, realloc'd in C:
// libjpeg calls in from C and nothing may throw through it. Outgrowing the
// room doubles it.
struct Output
{
    jpeg_destination_mgr manager{};
    JOCTET* data = nullptr;
    std::size_t capacity = 0;

    Output() = default;
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Room for capacity bytes (at least 4096) to start with, made info's
    // destination; false when there is no memory for it.
    bool attach(jpeg_compress_struct& info, std::size_t capacity);
    std::size_t size() const { return capacity - manager.free_in_buffer; }
    QByteArray bytes() const;
};

} // namespace ImageFile::JpegOutput
