// SPDX-License-Identifier: GPL-3.0-or-later
#include "JpegBlockArrays.h"

#include "PixelMemory.h"

#include <cstdlib>
// After jpeglib.h (through JpegErrors.h), which it needs.
#include <jerror.h>

namespace ImageFile {

// Serves libjpeg's requests for coefficient arrays from separate memory mappings. install swaps
// the entry points in the codecs' memory managers. A request then only records the dimensions in a
// linked list, realize maps the blocks and builds their row pointers, and access returns pointers
// into them. The list owns the arrays until the destructor releases them.
struct JpegBlockArrays::Array
{
    JDIMENSION blocksPerRow = 0;
    JDIMENSION rows = 0;
    JBLOCKARRAY rowPointers = nullptr; // in the mapping, after the blocks
    PixelMemory::Mapping mapping;
    Array* next = nullptr;
};

// The manager's entry points, C calls that find this by the codec's
// client_data.
struct JpegBlockArraysAccess
{
    using Array = JpegBlockArrays::Array;

    static JpegBlockArrays& of(j_common_ptr info)
    {
        return *static_cast<JpegBlockArrays*>(info->client_data);
    }

    // The handle given to libjpeg is the list node's own address, which access later compares by
    // identity.
    static jvirt_barray_ptr request(j_common_ptr info, int, boolean, JDIMENSION blocksPerRow,
                                    JDIMENSION rows, JDIMENSION)
    {
        // Zeroed memory leaves rowPointers null, which marks the array as not yet mapped for
        // realize and access.
        auto* array = static_cast<Array*>(std::calloc(1, sizeof(Array)));
        if (!array)
            ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
        JpegBlockArrays& arrays = of(info);
        array->blocksPerRow = blocksPerRow;
        array->rows = rows;
        array->next = arrays.m_arrays;
        // Linked before anything is mapped, so the destructor frees the node even if realize jumps
        // out on an error.
        arrays.m_arrays = array;
        return reinterpret_cast<jvirt_barray_ptr>(array);
    }

    // Zeroed, as fresh mappings are, which progressive decoding needs.
    static void realize(j_common_ptr info)
    {
        JpegBlockArrays& arrays = of(info);
        for (Array* array = arrays.m_arrays; array; array = array->next) {
            // Mapped by an earlier call; mapping it again would lose its blocks.
            if (array->rowPointers)
                continue;
            // Widened before multiplying. With 128-byte blocks, 500 per row and 375 rows give
            // 64,000 bytes a row and 24,000,000 in all, where the row pointers begin.
            const std::size_t rowBytes = std::size_t(array->blocksPerRow) * sizeof(JBLOCK);
            const std::size_t blockBytes = rowBytes * array->rows;
            uchar* memory =
                PixelMemory::map(blockBytes + sizeof(JBLOCKROW) * array->rows, array->mapping);
            if (!memory)
                ERREXIT1(info, JERR_OUT_OF_MEMORY, 1);
            array->rowPointers = reinterpret_cast<JBLOCKARRAY>(memory + blockBytes);
            for (JDIMENSION row = 0; row < array->rows; ++row)
                array->rowPointers[row] = reinterpret_cast<JBLOCKROW>(memory + rowBytes * row);
        }
        // The sample arrays, if any were asked for, stay the manager's own.
        arrays.m_realize(info);
    }

    static JBLOCKARRAY access(j_common_ptr info, jvirt_barray_ptr pointer, JDIMENSION start,
                              JDIMENSION count, boolean writable)
    {
        JpegBlockArrays& arrays = of(info);
        for (Array* array = arrays.m_arrays; array; array = array->next) {
            if (reinterpret_cast<jvirt_barray_ptr>(array) != pointer)
                continue;
            if (!array->rowPointers || start + count > array->rows)
                ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
            // All rows stay mapped, so nothing is swapped and pointers from earlier calls remain
            // valid.
            return array->rowPointers + start;
        }
        return arrays.m_access(info, pointer, start, count, writable);
    }
};

JpegBlockArrays::~JpegBlockArrays()
{
    while (Array* array = m_arrays) {
        // The head moves on before its node is freed.
        m_arrays = array->next;
        PixelMemory::release(array->mapping);
        std::free(array);
    }
}

void JpegBlockArrays::install(jpeg_decompress_struct& source, jpeg_compress_struct& target)
{
    source.client_data = this;
    target.client_data = this;
    // Saved before being replaced, since realize and access forward to them.
    m_realize = source.mem->realize_virt_arrays;
    m_access = source.mem->access_virt_barray;
    source.mem->request_virt_barray = JpegBlockArraysAccess::request;
    source.mem->realize_virt_arrays = JpegBlockArraysAccess::realize;
    source.mem->access_virt_barray = JpegBlockArraysAccess::access;
    // The target reads arrays requested through the source, so only its access changes.
    target.mem->access_virt_barray = JpegBlockArraysAccess::access;
}

} // namespace ImageFile
