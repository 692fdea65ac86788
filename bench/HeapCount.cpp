// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeapCount.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" {
// The C library's own entry points. The definitions below must go through these, since calling
// malloc or free by name here would come back into this file.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

// Constant-initialised, so allocations made before main find these ready.
std::atomic<bool> counting{false};
std::atomic<std::int64_t> holding{0};
std::atomic<std::int64_t> most{0};

// Moves the running total and raises the peak if the new total passes it.
void add(std::int64_t bytes)
{
    const std::int64_t now = holding.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::int64_t seen = most.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once another thread has stored a higher
    // peak. With now at 150 and most at 120, 150 is stored; if a rival stores 180 first, nothing
    // is left to do.
    while (now > seen && !most.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

// Counts the usable size, not the size asked for, because given() can read back that same figure
// from the block alone.
void* taken(void* block)
{
    if (block && counting.load(std::memory_order_relaxed))
        add(std::int64_t(malloc_usable_size(block)));
    return block;
}

// Must run before the block is released, as its size can't be read afterwards.
void given(void* block)
{
    if (block && counting.load(std::memory_order_relaxed))
        add(-std::int64_t(malloc_usable_size(block)));
}

// The anonymous mappings made while counting, so that unmapping one of them
// is counted and unmapping anything else is not. A mutex, not a container:
// nothing here may allocate.
struct Mapping
{
    // A length of 0 marks a free slot.
    std::uintptr_t base;
    std::size_t length;
};
constexpr int kMappings = 4096;
Mapping mappings[kMappings];
std::mutex mappingsLock;

// With all slots in use the mapping goes uncounted, and unmapped() then finds no entry to
// subtract.
void mapped(void* base, std::size_t length)
{
    const std::lock_guard lock(mappingsLock);
    for (Mapping& slot : mappings) {
        if (slot.length == 0) {
            slot = {reinterpret_cast<std::uintptr_t>(base), length};
            add(std::int64_t(length));
            return;
        }
    }
}

// Matches on the start address. Unmapping the first 4096 bytes of an 8192-byte mapping moves its
// base up by 4096, leaves 4096 in the slot and lowers the total by 4096.
void unmapped(void* base, std::size_t length)
{
    const auto start = reinterpret_cast<std::uintptr_t>(base);
    const std::lock_guard lock(mappingsLock);
    for (Mapping& slot : mappings) {
        if (slot.length != 0 && slot.base == start) {
            // Caps the release at what the slot still holds.
            const std::size_t released = std::min(length, slot.length);
            slot.base += released;
            slot.length -= released;
            add(-std::int64_t(released));
            return;
        }
    }
}

} // namespace

namespace HeapCount {

void start()
{
    // Off while the table and totals are cleared, on again last.
    counting.store(false);
    {
        const std::lock_guard lock(mappingsLock);
        for (Mapping& slot : mappings)
            slot = {};
    }
    holding.store(0);
    most.store(0);
    counting.store(true);
}

std::int64_t peak()
{
    return most.load();
}

std::int64_t held()
{
    return holding.load();
}

} // namespace HeapCount

extern "C" {

void* malloc(std::size_t size) noexcept
{
    return taken(__libc_malloc(size));
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    return taken(__libc_calloc(count, size));
}

void* realloc(void* block, std::size_t size) noexcept
{
    // Taken off first, since the call may free the old block; on failure its size is added back.
    given(block);
    void* moved = __libc_realloc(block, size);
    // A failed realloc leaves the block as it was.
    return taken(moved || size == 0 ? moved : block);
}

void* reallocarray(void* block, std::size_t count, std::size_t size) noexcept
{
    std::size_t bytes = 0;
    // An overflowing product fails here with the block untouched.
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, bytes);
}

void free(void* block) noexcept
{
    given(block);
    __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    return taken(__libc_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    return taken(__libc_memalign(alignment, size));
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) noexcept
{
    // With 8-byte pointers, 24 passes the first test but 24 & 23 is 16, so it is refused; 16
    // passes both.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* aligned = taken(__libc_memalign(alignment, size));
    if (!aligned)
        return ENOMEM;
    *block = aligned;
    return 0;
}

void* valloc(std::size_t size) noexcept
{
    return taken(__libc_valloc(size));
}

void* pvalloc(std::size_t size) noexcept
{
    return taken(__libc_pvalloc(size));
}

void* mmap(void* address, std::size_t length, int protection, int flags, int fd,
           off_t offset) noexcept
{
    // A direct system call, as the name mmap now means this function.
    const long result = syscall(SYS_mmap, address, length, protection, flags, fd, offset);
    void* base = result == -1 ? MAP_FAILED : reinterpret_cast<void*>(result);
    if (base != MAP_FAILED && (flags & MAP_ANONYMOUS) && counting.load(std::memory_order_relaxed))
        mapped(base, length);
    return base;
}

void* mmap64(void* address, std::size_t length, int protection, int flags, int fd,
             off_t offset) noexcept
{
    // Goes through mmap, so the mapping is counted once.
    return mmap(address, length, protection, flags, fd, offset);
}

int munmap(void* address, std::size_t length) noexcept
{
    const int result = int(syscall(SYS_munmap, address, length));
    // A failed call leaves the mapping in place, so its count stays.
    if (result == 0)
        unmapped(address, length);
    return result;
}

} // extern "C"
