// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JpegErrors.h"

// The whole-image coefficient arrays libjpeg keeps for a transcode, each in
// a mapping of its own backed by huge pages (see PixelMemory), where its
// own manager takes them from malloc: for a photo that is tens of
// thousands of fresh 4 KiB pages, a page fault each, contending for the
// process's memory map when every core crops.
namespace ImageFile {

class JpegBlockArrays
{
public:
    JpegBlockArrays() = default;
    ~JpegBlockArrays();
    JpegBlockArrays(const JpegBlockArrays&) = delete;
    JpegBlockArrays& operator=(const JpegBlockArrays&) = delete;

    // Takes over the block arrays source's memory manager hands out, and
    // lets target read them; both must be created, and this must outlive
    // them.
    void install(jpeg_decompress_struct& source, jpeg_compress_struct& target);

private:
    struct Array;
    friend struct JpegBlockArraysAccess;

    Array* m_arrays = nullptr; // a C list: libjpeg adds to it, and nothing may throw there
    void (*m_realize)(j_common_ptr) = nullptr;
    JBLOCKARRAY(*m_access)
    (j_common_ptr, jvirt_barray_ptr, JDIMENSION, JDIMENSION, boolean) = nullptr;
};

} // namespace ImageFile
