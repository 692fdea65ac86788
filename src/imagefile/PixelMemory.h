// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <QImage>
#include <QSize>

// Memory for decoded pixels. A photo's pixels are a fresh mapping of a
// hundred megabytes; faulted in a 4 KiB page at a time that is tens of
// thousands of page faults per image, which contend for the process's
// memory map when every core decodes. Large images get a mapping of their
// own backed by transparent huge pages where the kernel allows them; very
// large ones (a 200-megapixel decode) small pages, faulted in on the spare
// cores, since making huge pages can cost the kernel seconds.
namespace ImageFile::PixelMemory {

// The bytes an image of size and format holds (rows padded as QImage pads
// them); none when the size is empty or the count overflows.
std::optional<std::int64_t> bytesFor(QSize size, QImage::Format format);

// Memory of its own for bytes, zeroed, starting on a huge-page boundary so
// the kernel can back it with whole pages (asked for with Huge; Small
// leaves them to the system's default, which never stalls the caller to
// compact memory); null when there is none. The mapping is given back by
// release.
struct Mapping
{
    void* base = nullptr;
    std::size_t length = 0;
};
enum class Pages { Huge, Small };
uchar* map(std::size_t bytes, Mapping& mapping, Pages pages = Pages::Huge);
void release(const Mapping& mapping);

// Every page of bytes written once, on the calling thread and the spare
// cores (see SpareCores), so that whoever writes them next faults none.
void faultIn(uchar* bytes, std::size_t size);

// An uninitialised image of size and format; null when there is no memory
// for it. Released when its last copy goes, like any QImage.
QImage image(QSize size, QImage::Format format);

} // namespace ImageFile::PixelMemory
