// SPDX-License-Identifier: GPL-3.0-or-later
#include "PixelMemory.h"

#include "SpareCores.h"

#include <algorithm>
#include <limits>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Below this, malloc's own blocks serve as well.
constexpr std::int64_t kOwnMappingFrom = std::int64_t(8) << 20;
// From this size pixels get no huge pages: where the free memory is in
// small pieces the kernel compacts it on the decoding thread to make them,
// up to seconds for a 200-megapixel image (a 4 KiB page costs a steady
// half second of kernel time per 800 MB instead), and those pages are
// faulted in on the spare cores before the decode writes them.
constexpr std::int64_t kSmallPagesFrom = std::int64_t(256) << 20;
// The pages one part of the faulting touches.
constexpr std::size_t kFaultPart = std::size_t(16) << 20;
constexpr std::size_t kSmallPage = 4096;

using ImageFile::PixelMemory::Mapping;

void unmap(void* info)
{
    auto* mapping = static_cast<Mapping*>(info);
    ImageFile::PixelMemory::release(*mapping);
    delete mapping;
}

} // namespace

namespace ImageFile::PixelMemory {

// A mapping a huge page longer than asked, so that the pixels can start on
// a huge-page boundary, where the kernel can back them with whole pages.
uchar* map(std::size_t bytes, Mapping& mapping, Pages pages)
{
    mapping.length = bytes + kHugePage;
    mapping.base =
        mmap(nullptr, mapping.length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping.base == MAP_FAILED) {
        mapping.base = nullptr;
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapping.base);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t(kHugePage) - 1);
    auto* pixels = reinterpret_cast<uchar*>(aligned);
#ifdef MADV_HUGEPAGE
    if (pages == Pages::Huge)
        madvise(pixels, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);
#endif
    return pixels;
}

void faultIn(uchar* bytes, std::size_t size)
{
    const std::size_t parts = (size + kFaultPart - 1) / kFaultPart;
    SpareCores::run(int(parts), [&](int part) {
        const std::size_t end = std::min(size, (std::size_t(part) + 1) * kFaultPart);
        for (std::size_t at = std::size_t(part) * kFaultPart; at < end; at += kSmallPage)
            bytes[at] = 0;
    });
}

void release(const Mapping& mapping)
{
    if (mapping.base)
        munmap(mapping.base, mapping.length);
}

std::optional<std::int64_t> bytesFor(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return std::nullopt;
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    constexpr std::int64_t kMost = std::numeric_limits<qsizetype>::max() / 2;
    const std::int64_t bytesPerLine = ((std::int64_t(size.width()) * depth + 31) >> 5) << 2;
    if (bytesPerLine > kMost / size.height())
        return std::nullopt;
    return bytesPerLine * size.height();
}

QImage image(QSize size, QImage::Format format)
{
    const std::optional<std::int64_t> bytes = bytesFor(size, format);
    if (!bytes)
        return {};
    if (*bytes < kOwnMappingFrom)
        return QImage(size, format);
    auto* mapping = new Mapping{};
    const bool small = *bytes >= kSmallPagesFrom;
    uchar* pixels = map(std::size_t(*bytes), *mapping, small ? Pages::Small : Pages::Huge);
    if (!pixels) {
        delete mapping;
        return {};
    }
    if (small)
        faultIn(pixels, std::size_t(*bytes));
    const qsizetype bytesPerLine = qsizetype(*bytes / size.height());
    QImage image(pixels, size.width(), size.height(), bytesPerLine, format, unmap, mapping);
    if (image.isNull())
        unmap(mapping);
    return image;
}

} // namespace ImageFile::PixelMemory
