// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpareCores.h"

#include "imagefile/CodecThreads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <QThread>
#include <QThreadPool>

namespace {

std::atomic<int> busyCores{0};
thread_local int busyDepth = 0;

// The cores a run may code on: each core, or what --jobs narrowed it to.
int cores()
{
    return ImageFile::codecThreads();
}

// Up to wanted cores nobody is busy on, counted busy until given back.
int claim(int wanted)
{
    int busy = busyCores.load();
    for (;;) {
        const int taken = std::clamp(cores() - busy, 0, wanted);
        if (taken == 0 || busyCores.compare_exchange_weak(busy, busy + taken))
            return taken;
    }
}

// The helpers' threads: never more than the cores, since no more can be
// claimed.
QThreadPool& helpers()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool; // left to the process's end: helpers may outlive statics
        made->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        return made;
    }();
    return *pool;
}

// What the caller and its helpers share: the next part, and how many
// helpers are still at work.
struct Parts
{
    explicit Parts(int count, const std::function<void(int)>& part) : count(count), part(part) {}

    void work()
    {
        for (int i = next++; i < count; i = next++)
            part(i);
    }

    const int count;
    const std::function<void(int)>& part;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    int helping = 0;
};

} // namespace

namespace ImageFile::SpareCores {

Busy::Busy()
{
    if (busyDepth++ == 0)
        ++busyCores;
}

Busy::~Busy()
{
    if (--busyDepth == 0)
        --busyCores;
}

void run(int count, const std::function<void(int)>& part)
{
    if (count <= 0)
        return;
    const Busy caller;
    const int claimed = count > 1 ? claim(count - 1) : 0;
    Parts parts(count, part);
    parts.helping = claimed;
    for (int i = 0; i < claimed; ++i) {
        helpers().start([&parts] {
            parts.work();
            --busyCores;
            const std::lock_guard lock(parts.mutex);
            if (--parts.helping == 0)
                parts.finished.notify_all();
        });
    }
    parts.work();
    std::unique_lock lock(parts.mutex);
    parts.finished.wait(lock, [&parts] { return parts.helping == 0; });
}

} // namespace ImageFile::SpareCores
