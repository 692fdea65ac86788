// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QThreadPool;

// A thread pool its owner never waits for. Destroying it drops the work not
// started and leaves the work under way to end on its own; the threads and
// the pool go once it has, at the latest when the application object goes,
// which waits for them. Work run here must hold by shared_ptr whatever it
// shares with its owner. A program that must not wait even then, the window
// that closes, ends with _exit once its saves are done.
class DetachedPool
{
public:
    DetachedPool();
    ~DetachedPool();
    DetachedPool(const DetachedPool&) = delete;
    DetachedPool& operator=(const DetachedPool&) = delete;

    // A higher priority starts first.
    void start(std::function<void()> work, int priority = 0);
    void setMaxThreadCount(int count);
    // Drops the work not started.
    void clear();

    // Waits until the work of every pool destroyed so far has ended.
    static void waitForDetached();

private:
    QThreadPool* m_pool;
};
