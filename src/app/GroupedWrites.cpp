// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupedWrites.h"

#include "imagefile/TrashKeeper.h"

#include <latch>
#include <utility>

// Writes files in two stages, so that the commits, which wait on the disk, run side by side in
// groups. A pool task opens and fills each file, then queues it with its promise; the flusher
// thread takes the whole queue once it is due and commits it on a second pool. The stages exclude
// each other: m_flushing holds back new files and m_making counts those under way, both guarded by
// m_mutex. A future finishes after its file's commit, or early if opening failed.
GroupedWrites::GroupedWrites(int threads) : m_flusher([this] { flushGroups(); })
{
    m_makePool.setMaxThreadCount(threads);
    m_flushPool.setMaxThreadCount(threads * 4); // waiting on the disk
}

GroupedWrites::~GroupedWrites()
{
    drain();
    // Makers must be done before m_closing is set: the flusher returns once it finds the queue
    // empty, and a file queued later would never be committed.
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
                      bytesWritten = std::move(bytesWritten),
                      promise] { make(write, before, bytesWritten, promise); });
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
    Made made;
    if (write.keepReplaced)
        made.keeper = std::make_unique<TrashKeeper>();
    made.file = std::make_unique<AtomicFile>(write.path, write.mode);
    if (write.expected)
        made.file->expect(*write.expected);
    made.file->keepReplacedWith(made.keeper.get());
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

// Needs m_mutex held. While draining, 3 queued files are due at once if none is being made,
// however young they are.
bool GroupedWrites::groupIsDue(std::chrono::steady_clock::time_point now) const
{
    return !m_made.empty() &&
           (m_made.size() >= kGroupFiles || now >= m_made.front().at + kGroupWait ||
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
        // Makers now stop at their wait on m_flushing, so m_making can only fall, and files
        // already under way join this group.
        m_changed.wait(lock, [this] { return m_making == 0; });
        std::vector<Made> group = std::move(m_made);
        m_made.clear();
        lock.unlock();

        std::latch committed(std::ptrdiff_t(group.size()));
        for (Made& made : group) {
            m_flushPool.start([&made, &committed] {
                made.promise->addResult(made.file->commit());
                // Destroyed before the promise finishes, so whoever waits on the future finds the
                // AtomicFile gone.
                made.file.reset();
                made.promise->finish();
                committed.count_down();
            });
        }
        // The tasks hold references into group, so it must stay whole until the last count_down.
        committed.wait();
        group.clear();

        lock.lock();
        m_flushing = false;
        m_changed.notify_all();
    }
}
