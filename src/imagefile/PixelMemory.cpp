// SPDX-License-Identifier: GPL-3.0-or-later
#include "PixelMemory.h"

#include <limits>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Below this, malloc's own blocks serve as well.
constexpr std::int64_t kOwnMappingFrom = std::int64_t(8) << 20;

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
uchar* map(std::size_t bytes, Mapping& mapping)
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
    madvise(pixels, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);
#endif
    return pixels;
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
    uchar* pixels = map(std::size_t(*bytes), *mapping);
    if (!pixels) {
        delete mapping;
        return {};
    }
    const qsizetype bytesPerLine = qsizetype(*bytes / size.height());
    QImage image(pixels, size.width(), size.height(), bytesPerLine, format, unmap, mapping);
    if (image.isNull())
        unmap(mapping);
    return image;
}

} // namespace ImageFile::PixelMemory
