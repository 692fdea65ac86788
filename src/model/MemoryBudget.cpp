// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MemoryBudget.h"

#include <algorithm>
#include <optional>
#include <QFile>
#include <QList>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr std::int64_t kMiB = 1024 * 1024;
constexpr std::int64_t kMaxDefault = 2048 * kMiB;
// Beyond any machine's memory, and far from overflowing.
constexpr qint64 kMostMegabytes = qint64(1) << 30;

std::int64_t physicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 for a value it cannot tell; the 0 sends defaultCapacity to kMaxDefault.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return std::int64_t(pages) * pageSize;
}

// TRIMLET_MEMORY_MB in bytes; none when it is not set to a number of
// megabytes.
std::optional<std::int64_t> fromEnvironment()
{
    bool ok = false;
    const qint64 megabytes = qEnvironmentVariable("TRIMLET_MEMORY_MB").toLongLong(&ok);
    if (!ok || megabytes <= 0)
        return std::nullopt;
    return std::min(megabytes, kMostMegabytes) * kMiB;
}

std::int64_t machineDefault()
{
    const std::int64_t quarter = physicalMemory() / 4;
    return quarter > 0 ? std::min(quarter, kMaxDefault) : kMaxDefault;
}

} // namespace

MemoryBudget::MemoryBudget(std::int64_t capacityBytes)
    : m_capacity(std::max<std::int64_t>(capacityBytes, 1))
{}

std::int64_t MemoryBudget::defaultCapacity()
{
    return fromEnvironment().value_or(machineDefault());
}

std::int64_t MemoryBudget::commandLineCapacity()
{
    if (const auto set = fromEnvironment())
        return *set;
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    // The kernel makes the file as it is read: its size says nothing.
    const QByteArray text =
        meminfo.open(QIODevice::ReadOnly) ? meminfo.read(64 * 1024) : QByteArray();
    return capacityForAvailable(text, machineDefault());
}

std::int64_t MemoryBudget::capacityForAvailable(const QByteArray& meminfo, std::int64_t least)
{
    static const QByteArray kField("MemAvailable:");
    for (const QByteArray& line : meminfo.split('\n')) {
        if (!line.startsWith(kField))
            continue;
        const QList<QByteArray> words = line.mid(kField.size()).simplified().split(' ');
        bool ok = false;
        const qint64 kibibytes = words.value(0).toLongLong(&ok);
        if (!ok || kibibytes <= 0 || words.value(1) != "kB")
            return least;
        const std::int64_t half = std::min(kibibytes, kMostMegabytes * 1024) * 1024 / 2;
        return std::max(half, least);
    }
    return least;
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
        if (m_growing > 0 || (!foreground && m_foregroundWaiting > 0))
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

bool MemoryBudget::tryAcquire(std::int64_t bytes, std::int64_t reserve)
{
    bytes = std::max<std::int64_t>(bytes, 0);
    reserve = std::max<std::int64_t>(reserve, 0);
    const QMutexLocker lock(&m_mutex);
    if (m_cancelled || m_foregroundWaiting > 0 || m_growing > 0 ||
        m_decoding + m_held + bytes + reserve > m_capacity)
        return false;
    m_decoding += bytes;
    ++m_decodes;
    return true;
}

void MemoryBudget::release(std::int64_t bytes)
{
    {
        const QMutexLocker lock(&m_mutex);
        // Clamped as in acquire, so the same argument takes off what was added.
        m_decoding -= std::max<std::int64_t>(bytes, 0);
        --m_decodes;
    }
    m_changed.wakeAll();
}

bool MemoryBudget::regrant(std::int64_t granted, std::int64_t bytes)
{
    granted = std::max<std::int64_t>(granted, 0);
    bytes = std::max<std::int64_t>(bytes, 0);
    QMutexLocker lock(&m_mutex);
    if (bytes <= granted) {
        m_decoding -= granted - bytes;
        lock.unlock();
        m_changed.wakeAll();
        return true;
    }
    ++m_growing;
    // Every grant waiting here, this one too, holds what the others wait
    // for: only one going on past the budget ends the wait.
    const auto mayGrow = [&] {
        return m_decoding + m_held + bytes - granted <= m_capacity || m_growing == m_decodes;
    };
    while (!m_cancelled && !mayGrow())
        m_changed.wait(&m_mutex);
    --m_growing;
    if (!m_cancelled)
        m_decoding += bytes - granted;
    // Acquires and tries wait while a grant grows, and the other growing
    // ones count on this one having stopped waiting.
    m_changed.wakeAll();
    return !m_cancelled;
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
