// SPDX-License-Identifier: GPL-3.0-or-later
#include "DetachedPool.h"

#include <memory>
#include <QCoreApplication>
#include <QMutex>
#include <QThreadPool>
#include <vector>

namespace {

// The pools whose owners went. Never destroyed itself: a static destructor
// would wait for the work, or tear down what it still uses.
struct Detached
{
    QMutex mutex;
    std::vector<std::unique_ptr<QThreadPool>> pools;
    bool waitsAtQuit = false;
};

Detached& detached()
{
    static auto* pools = new Detached;
    return *pools;
}

} // namespace

DetachedPool::DetachedPool() : m_pool(new QThreadPool) {}

DetachedPool::~DetachedPool()
{
    m_pool->clear();
    std::unique_ptr<QThreadPool> pool(m_pool);
    Detached& all = detached();
    const QMutexLocker lock(&all.mutex);
    all.pools.push_back(std::move(pool));
    // Those idle by now, this one too, are deleted at once: nothing to wait
    // for, and many models come and go in a test run.
    std::erase_if(all.pools, [](const auto& old) { return old->activeThreadCount() == 0; });
    if (!all.waitsAtQuit) {
        // Before the libraries' statics go, which the work may still use.
        qAddPostRoutine(&DetachedPool::waitForDetached);
        all.waitsAtQuit = true;
    }
}

void DetachedPool::start(std::function<void()> work, int priority)
{
    m_pool->start(std::move(work), priority);
}

void DetachedPool::setMaxThreadCount(int count)
{
    m_pool->setMaxThreadCount(count);
}

void DetachedPool::clear()
{
    m_pool->clear();
}

void DetachedPool::waitForDetached()
{
    std::vector<std::unique_ptr<QThreadPool>> pools;
    {
        Detached& all = detached();
        const QMutexLocker lock(&all.mutex);
        pools.swap(all.pools);
    }
    pools.clear(); // each waits for its work
}
