// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <QByteArray>
#include <QMutex>
#include <QWaitCondition>

// How many bytes of decoded pixels may be in memory at once, shared by every
// decode of one model or one trim run. A decode waits until its bytes fit
// beside what others hold; one that needs more than the whole budget still
// runs, alone, so no valid image is ever refused for memory that waiting
// would have given it. Thread-safe.
class MemoryBudget
{
public:
    explicit MemoryBudget(std::int64_t capacityBytes);

    // TRIMLET_MEMORY_MB when set, else a quarter of physical memory, at most
    // 2 GiB.
    static std::int64_t defaultCapacity();
    // For a run of the command line, which has the machine to itself more
    // than a window does: TRIMLET_MEMORY_MB when set, else what
    // capacityForAvailable makes of /proc/meminfo.
    static std::int64_t commandLineCapacity();
    // Half of the MemAvailable that the text of /proc/meminfo gives, and
    // never less than least (also when the text does not say).
    static std::int64_t capacityForAvailable(const QByteArray& meminfo, std::int64_t least);

    // Makes the C library hand freed image-sized blocks back to the system at
    // once. By default it keeps them, one heap per thread, so the resident
    // memory of a run grows past the budget though the pixels stay within
    // it. Call once at start, for the whole process.
    static void returnFreedMemoryPromptly();

    std::int64_t capacity() const { return m_capacity; }
    std::int64_t inUse() const;

    // Who waits: a decode the user is waiting for (a save) goes before every
    // background one that has not started yet.
    enum class Priority { Background, Foreground };

    // Blocks until bytes fit, or until no other decode holds any; false
    // when the budget was cancelled meanwhile (nothing is then held).
    bool acquire(std::int64_t bytes, Priority priority = Priority::Background);
    // The same without waiting: true when bytes fit beside everything held
    // now, decodes and caches alike, with reserve bytes still free after
    // them, and nobody waits ahead of it.
    bool tryAcquire(std::int64_t bytes, std::int64_t reserve = 0);
    void release(std::int64_t bytes);

    // Turns granted bytes (of an acquire or a try) into bytes, as a work
    // goes from one phase to the next: fewer at once; more once they fit
    // beside everything else held, or once every other grant waits to
    // grow too, when one of them goes on past the budget, so that grants
    // waiting for each other's memory never wait for ever. A grant waiting
    // to grow goes before every acquire and try not yet granted. False when
    // the budget was cancelled meanwhile: granted stays as it was.
    bool regrant(std::int64_t granted, std::int64_t bytes);

    // Bytes held without waiting, by what keeps decoded images (a cache):
    // they count against the decodes, but a decode never waits for them
    // alone. Negative to give back.
    void hold(std::int64_t bytes);

    // Wakes every waiting acquire with false, and makes later ones fail.
    void cancel();

    // Frees bytes and waiting decodes for the lifetime of the lease.
    class Lease
    {
    public:
        Lease(MemoryBudget& budget, std::int64_t bytes, Priority priority = Priority::Background)
            : m_budget(budget), m_bytes(bytes), m_held(budget.acquire(bytes, priority))
        {}
        ~Lease()
        {
            if (m_held)
                m_budget.release(m_bytes);
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        // False when the budget was cancelled before the bytes were granted.
        bool held() const { return m_held; }

    private:
        MemoryBudget& m_budget;
        std::int64_t m_bytes;
        bool m_held;
    };

private:
    const std::int64_t m_capacity;
    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    std::int64_t m_decoding = 0; // bytes granted to decodes
    std::int64_t m_held = 0;     // bytes held by caches
    int m_decodes = 0;
    int m_foregroundWaiting = 0;
    int m_growing = 0; // grants waiting in regrant
    bool m_cancelled = false;
};
