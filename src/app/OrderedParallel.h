// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MemoryBudget.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <QList>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>
#include <type_traits>

namespace OrderedParallel {

// Runs work on each input on up to maxParallel threads and hands the results
// to sink on the calling thread, in input order.
//
// Inputs start in order, each as soon as a thread is free and cost(input)
// bytes fit the budget beside what it holds; the bytes are held while the
// work runs. A result waiting for the sink holds no thread, so a slow input
// delays the output behind it, never the work. Work that keeps memory for
// the sink should hold it on the budget (MemoryBudget::hold) and the sink
// give it back: waiting results then make later inputs wait for memory, and
// memory stays bounded however long the list is and however far the output
// lags.
//
// The first input not yet sunk always starts, even when it needs more than
// the whole budget: nothing else of the run is in flight then, so it runs
// alone, and the run never waits for memory only the sink could free. With
// maxParallel 1 everything runs on the calling thread, one input after
// another.
template <typename In, typename Cost, typename Work, typename Sink>
void map(const QList<In>& inputs, int maxParallel, MemoryBudget& budget, Cost cost, Work work,
         Sink sink)
{
    using Result = std::invoke_result_t<Work, const In&>;
    if (maxParallel <= 1) {
        for (const In& input : inputs) {
            std::optional<Result> result;
            {
                const MemoryBudget::Lease lease(budget, cost(input));
                result.emplace(work(input));
            }
            sink(std::move(*result));
        }
        return;
    }

    // Declared before the pool, so the pool's threads are gone before these.
    QMutex mutex;
    QWaitCondition finished;
    std::map<qsizetype, Result> done; // by input index, until sunk
    int running = 0;
    std::uint64_t finishes = 0; // tells a wake-up missed while unlocked
    QThreadPool pool;
    pool.setMaxThreadCount(maxParallel);

    const auto launch = [&](qsizetype index, std::int64_t bytes, bool held) {
        ++running;
        pool.start([&, index, bytes, held] {
            Result result = work(inputs[index]);
            if (held)
                budget.release(bytes);
            const QMutexLocker lock(&mutex);
            done.emplace(index, std::move(result));
            --running;
            ++finishes;
            finished.wakeOne();
        });
    };

    qsizetype sunk = 0;
    qsizetype next = 0;
    std::int64_t nextCost = 0;
    bool nextCostKnown = false; // asked once, however often it must wait
    bool waitingForMemory = false;
    QMutexLocker lock(&mutex);
    while (sunk < inputs.size()) {
        if (!done.empty() && done.begin()->first == sunk) {
            Result result = std::move(done.begin()->second);
            done.erase(done.begin());
            ++sunk;
            lock.unlock();
            sink(std::move(result));
            lock.relock();
            waitingForMemory = false; // the sink may have given memory back
            continue;
        }
        if (next < inputs.size() && running < maxParallel && !waitingForMemory) {
            const std::uint64_t finishesBefore = finishes;
            // Only the first input not yet sunk may wait for the budget: it
            // runs alone, so nothing of ours can be what it waits for.
            const bool alone = next == sunk;
            lock.unlock();
            if (!nextCostKnown)
                nextCost = cost(inputs[next]);
            nextCostKnown = true;
            const bool held = alone ? budget.acquire(nextCost) : budget.tryAcquire(nextCost);
            lock.relock();
            if (alone || held) {
                launch(next++, nextCost, held);
                nextCostKnown = false;
            } else {
                waitingForMemory = finishes == finishesBefore;
            }
            continue;
        }
        finished.wait(&mutex);
        waitingForMemory = false; // a finished work gave its memory back
    }
}

} // namespace OrderedParallel
