// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupedWrites.h"

#include "filesystem/TrashKeeper.h"

#include <algorithm>
#include <latch>
#include <sys/resource.h>
#include <utility>

namespace {

// Each file of a group holds two descriptors until it is flushed. The soft
// limit on them, 1,024 on most desktops, is raised toward the hard one as a
// program that keeps many files open is meant to, and a group stays well
// inside what it leaves.
std::size_t largestGroup()
{
    static const std::size_t files = [] {
        constexpr rlim_t kWanted = 4096;
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return std::size_t(16);
        if (limit.rlim_cur < kWanted && limit.rlim_cur < limit.rlim_max) {
            rlimit raised = limit;
            raised.rlim_cur = std::min(kWanted, limit.rlim_max);
            if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
                limit = raised;
        }
        const rlim_t spare = limit.rlim_cur > 256 ? limit.rlim_cur - 256 : 0;
        return std::clamp<std::size_t>(std::size_t(spare / 4), 16, GroupedWrites::kGroupFiles);
    }();
    return files;
}

} // namespace

GroupedWrites::GroupedWrites(int threads)
    : m_groupFiles(largestGroup()), m_flusher([this] { flushGroups(); })
{
    m_makePool.setMaxThreadCount(threads);
    m_flushPool.setMaxThreadCount(threads * 4); // waiting on the disk
}

GroupedWrites::~GroupedWrites()
{
    drain();
    m_makePool.waitForDone();
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    m_flusher.join();
}

QFuture<WriteResult> GroupedWrites::write(Write write, Step before, Step bytesWritten)
{
    // Shared, since the pool's tasks are copied.
    auto promise = std::make_shared<QPromise<WriteResult>>();
    QFuture<WriteResult> future = promise->future();
    promise->start();
    m_makePool.start([this, write = std::move(write), before = std::move(before),
                      bytesWritten = std::move(bytesWritten), promise]() mutable {
        // Moved on, so that the bytes go once they are in the file.
        make(std::move(write), before, bytesWritten, promise);
    });
    return future;
}

void GroupedWrites::drain()
{
    {
        const std::lock_guard lock(m_mutex);
        m_draining = true;
    }
    m_changed.notify_all();
}

GroupedWrites::Made GroupedWrites::prepared(const Write& write)
{
    Made made;
    if (write.keepReplaced)
        made.keeper = std::make_unique<TrashKeeper>();
    made.file = std::make_unique<AtomicFile>(write.path, write.mode);
    if (write.expected)
        made.file->expect(*write.expected);
    made.file->keepReplacedWith(made.keeper.get());
    return made;
}

WriteResult GroupedWrites::check(const Write& write)
{
    return prepared(write).file->check();
}

void GroupedWrites::make(Write write, const Step& before, const Step& bytesWritten,
                         std::shared_ptr<QPromise<WriteResult>> promise)
{
    if (before)
        before();
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_flushing; });
        ++m_making;
    }
    Made made = prepared(write);
    const WriteResult opened = made.file->open();
    if (opened)
        made.file->write(write.bytes);
    write.bytes = {};
    if (bytesWritten)
        bytesWritten();

    const std::lock_guard lock(m_mutex);
    --m_making;
    if (opened) {
        made.promise = std::move(promise);
        made.at = std::chrono::steady_clock::now();
        m_made.push_back(std::move(made));
    } else {
        promise->addResult(opened);
        promise->finish();
    }
    m_changed.notify_all();
}

bool GroupedWrites::groupIsDue(std::chrono::steady_clock::time_point now) const
{
    return !m_made.empty() &&
           (m_made.size() >= m_groupFiles || now >= m_made.front().at + kGroupWait ||
            (m_draining && m_making == 0));
}

void GroupedWrites::flushGroups()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_made.empty()) {
            if (m_closing)
                return;
            m_changed.wait(lock);
            continue;
        }
        if (!groupIsDue(std::chrono::steady_clock::now())) {
            m_changed.wait_until(lock, m_made.front().at + kGroupWait);
            continue;
        }
        // No new file from here until the group is on the disk.
        m_flushing = true;
        m_changed.wait(lock, [this] { return m_making == 0; });
        std::vector<Made> group = std::move(m_made);
        m_made.clear();
        lock.unlock();

        // Every file's bytes on their way first, then each file's flush,
        // which then finds little left to wait for.
        for (Made& made : group)
            made.file->startWriteback();
        std::latch committed(std::ptrdiff_t(group.size()));
        for (Made& made : group) {
            m_flushPool.start([&made, &committed] {
                made.promise->addResult(made.file->commit());
                made.file.reset();
                made.promise->finish();
                committed.count_down();
            });
        }
        committed.wait();
        group.clear();

        lock.lock();
        m_flushing = false;
        m_changed.notify_all();
    }
}
