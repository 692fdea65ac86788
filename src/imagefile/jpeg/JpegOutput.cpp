// SPDX-License-Identifier: GPL-3.0-or-later
#include "JpegOutput.h"

#include <algorithm>
#include <new>
#include <utility>
// After jpeglib.h (through JpegOutput.h), which it needs.
#include <jerror.h>

namespace {

using ImageFile::JpegOutput::Output;

// Run by jpeg_start_compress: all of the room becomes free, so size() counts from 0 only from here
// on.
extern "C" void startOutput(j_compress_ptr info)
{
    auto* output = reinterpret_cast<Output*>(info->dest);
    output->manager.next_output_byte = reinterpret_cast<JOCTET*>(output->room.data());
    output->manager.free_in_buffer = std::size_t(output->room.size());
}

extern "C" boolean growOutput(j_compress_ptr info)
{
    // ERREXIT1 does not return, so TRUE is reached only with fresh room in place.
    if (!reinterpret_cast<Output*>(info->dest)->grow())
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    return TRUE;
}

// Nothing to flush: free_in_buffer already tells take() where the data ends.
extern "C" void finishOutput(j_compress_ptr) {}

} // namespace

namespace ImageFile::JpegOutput {

bool Output::attach(jpeg_compress_struct& info, std::size_t capacity)
{
    // The manager is the struct's first member: libjpeg's pointer to it is
    // the Output's.
    static_assert(offsetof(Output, manager) == 0);
    try {
        // The floor also keeps the room from being empty, which doubling could never enlarge.
        room = QByteArray(qsizetype(std::max<std::size_t>(capacity, 4096)), Qt::Uninitialized);
    } catch (const std::bad_alloc&) {
        return false;
    }
    manager.init_destination = startOutput;
    manager.empty_output_buffer = growOutput;
    manager.term_destination = finishOutput;
    info.dest = &manager;
    return true;
}

bool Output::grow()
{
    // libjpeg asks only when the buffer is full, so the whole room counts as written: 4096 bytes
    // become 8192, with 4096 free.
    const qsizetype used = room.size();
    try {
        room.resize(used * 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Resizing may move the bytes, so the write position is worked out afresh.
    manager.next_output_byte = reinterpret_cast<JOCTET*>(room.data()) + used;
    manager.free_in_buffer = std::size_t(room.size() - used);
    return true;
}

QByteArray Output::take()
{
    room.truncate(qsizetype(size()));
    // Cleared only after size() has used it; left as it was, size() would wrap below 0 on the
    // emptied room.
    manager.free_in_buffer = 0;
    return std::exchange(room, QByteArray());
}

} // namespace ImageFile::JpegOutput
