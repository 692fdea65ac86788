// SPDX-License-Identifier: GPL-3.0-or-later
#include "JpegOutput.h"

#include <algorithm>
#include <cstdlib>
// After jpeglib.h (through JpegOutput.h), which it needs.
#include <jerror.h>

namespace {

using ImageFile::JpegOutput::Output;

extern "C" void startOutput(j_compress_ptr info)
{
    auto* output = reinterpret_cast<Output*>(info->dest);
    output->manager.next_output_byte = output->data;
    output->manager.free_in_buffer = output->capacity;
}

// Doubles the room, keeping what was written.
extern "C" boolean growOutput(j_compress_ptr info)
{
    auto* output = reinterpret_cast<Output*>(info->dest);
    const std::size_t used = output->capacity;
    const std::size_t capacity = used * 2;
    auto* data = static_cast<JOCTET*>(std::realloc(output->data, capacity));
    if (!data)
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    output->data = data;
    output->capacity = capacity;
    output->manager.next_output_byte = data + used;
    output->manager.free_in_buffer = capacity - used;
    return TRUE;
}

extern "C" void finishOutput(j_compress_ptr) {}

} // namespace

namespace ImageFile::JpegOutput {

Output::~Output()
{
    std::free(data);
}

bool Output::attach(jpeg_compress_struct& info, std::size_t room)
{
    // The manager is the struct's first member: libjpeg's pointer to it is
    // the Output's.
    static_assert(offsetof(Output, manager) == 0);
    capacity = std::max<std::size_t>(room, 4096);
    data = static_cast<JOCTET*>(std::realloc(data, capacity));
    if (!data) {
        capacity = 0;
        return false;
    }
    manager.init_destination = startOutput;
    manager.empty_output_buffer = growOutput;
    manager.term_destination = finishOutput;
    info.dest = &manager;
    return true;
}

QByteArray Output::bytes() const
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size()));
}

} // namespace ImageFile::JpegOutput
