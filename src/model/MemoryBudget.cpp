// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MemoryBudget.h"

#include <algorithm>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr std::int64_t kMiB = 1024 * 1024;
constexpr std::int64_t kMaxDefault = 2048 * kMiB;

std::int64_t physicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return std::int64_t(pages) * pageSize;
}

} // namespace

MemoryBudget::MemoryBudget(std::int64_t capacityBytes)
    : m_capacity(std::max<std::int64_t>(capacityBytes, 1))
{}

std::int64_t MemoryBudget::defaultCapacity()
{
    bool ok = false;
    const qint64 megabytes = qEnvironmentVariable("TRIMLET_MEMORY_MB").toLongLong(&ok);
    // Beyond any machine's memory, and far from overflowing.
    constexpr qint64 kMostMegabytes = qint64(1) << 30;
    if (ok && megabytes > 0)
        return std::min(megabytes, kMostMegabytes) * kMiB;
    const std::int64_t quarter = physicalMemory() / 4;
    return quarter > 0 ? std::min(quarter, kMaxDefault) : kMaxDefault;
}

void MemoryBudget::returnFreedMemoryPromptly()
{
#if defined(__GLIBC__)
    // Blocks from a megabyte up get a mapping of their own, released when
    // freed; setting it also stops the threshold from rising with use.
    constexpr int kOwnMappingFrom = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
    // Which also stops the free space a heap keeps at its top from rising
    // with it, as the C library would otherwise raise it (to twice the
    // threshold): at its default of 128 KiB every small image freed went
    // back to the system, and the next one was faulted in again page by
    // page, on every thread at once.
    mallopt(M_TRIM_THRESHOLD, 2 * kOwnMappingFrom);
#endif
}

std::int64_t MemoryBudget::inUse() const
{
    const QMutexLocker lock(&m_mutex);
    return m_decoding + m_held;
}

bool MemoryBudget::acquire(std::int64_t bytes, Priority priority)
{
    bytes = std::max<std::int64_t>(bytes, 0);
    QMutexLocker lock(&m_mutex);
    const bool foreground = priority == Priority::Foreground;
    if (foreground)
        ++m_foregroundWaiting;
    const auto mayStart = [&] {
        if (!foreground && m_foregroundWaiting > 0)
            return false;
        return m_decodes == 0 || m_decoding + m_held + bytes <= m_capacity;
    };
    while (!m_cancelled && !mayStart())
        m_changed.wait(&m_mutex);
    if (foreground)
        --m_foregroundWaiting;
    if (m_cancelled) {
        m_changed.wakeAll(); // background ones may have waited for this one
        return false;
    }
    m_decoding += bytes;
    ++m_decodes;
    if (foreground)
        m_changed.wakeAll();
    return true;
}

bool MemoryBudget::tryAcquire(std::int64_t bytes)
{
    bytes = std::max<std::int64_t>(bytes, 0);
    const QMutexLocker lock(&m_mutex);
    if (m_cancelled || m_foregroundWaiting > 0 || m_decoding + m_held + bytes > m_capacity)
        return false;
    m_decoding += bytes;
    ++m_decodes;
    return true;
}

void MemoryBudget::release(std::int64_t bytes)
{
    {
        const QMutexLocker lock(&m_mutex);
        m_decoding -= std::max<std::int64_t>(bytes, 0);
        --m_decodes;
    }
    m_changed.wakeAll();
}

void MemoryBudget::hold(std::int64_t bytes)
{
    {
        const QMutexLocker lock(&m_mutex);
        m_held += bytes;
    }
    if (bytes < 0)
        m_changed.wakeAll();
}

void MemoryBudget::cancel()
{
    {
        const QMutexLocker lock(&m_mutex);
        m_cancelled = true;
    }
    m_changed.wakeAll();
}
