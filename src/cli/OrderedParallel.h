// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MemoryBudget.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>
#include <QList>
#include <QMutex>
#include <QtConcurrent>
#include <QThreadPool>
#include <QWaitCondition>
#include <type_traits>
#include <vector>

namespace OrderedParallel {

// Runs work on each input on up to maxParallel threads and hands the results
// to sink on the calling thread, in input order.
//
// The costs of all inputs are asked first, on the threads that run the work,
// so that a slow cost (a file's header) is paid in parallel too. Inputs then
// start longest first, by how many times the cheapest cost doubles below
// theirs and in input order among equals, so that the run does not end on
// one long input with the other threads idle, while inputs of about one size
// still finish about in input order; each starts as soon as a thread is free
// and cost(input) bytes fit the budget beside what it holds, and the bytes
// are held while the work runs. The first input not yet sunk goes before
// every other: the results behind it cannot be sunk before it, so it is
// never left for last. A result waiting for the sink holds no thread, so a
// slow input delays the output behind it, never the work. Work that keeps
// memory for the sink should hold it on the budget (MemoryBudget::hold) and
// the sink give it back: waiting results then make later inputs wait for
// memory, and memory stays bounded however long the list is and however far
// the output lags.
//
// The first input not yet sunk always starts once nothing else runs, even
// when it needs more than the whole budget: it then runs alone, and the run
// never waits for memory only the sink could free. With maxParallel 1
// everything runs on the calling thread, one input after another, in order.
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
    std::vector<std::int64_t> costs(std::size_t(inputs.size()));
    std::vector<bool> started(std::size_t(inputs.size()), false);
    std::vector<qsizetype> longestFirst(std::size_t(inputs.size()));
    QThreadPool pool;
    pool.setMaxThreadCount(maxParallel);

    std::iota(longestFirst.begin(), longestFirst.end(), qsizetype(0));
    QtConcurrent::blockingMap(&pool, longestFirst, [&](qsizetype index) {
        costs[std::size_t(index)] = cost(inputs[index]);
    });
    // Longest first by how often the cheapest cost doubles below an input's
    // (1 to 2 times it, 2 to 4 times, ...), in input order within that:
    // inputs of about one size then finish about in input order, so their
    // results are sunk as they come instead of waiting for an input that
    // started late only for being a little smaller.
    // Counted from the cheapest input that costs anything, so that a file
    // that will not open does not move the steps.
    std::int64_t cheapest = 0;
    for (const std::int64_t cost : costs) {
        if (cost > 0 && (cheapest == 0 || cost < cheapest))
            cheapest = cost;
    }
    cheapest = std::max<std::int64_t>(cheapest, 1);
    std::vector<int> doublings(costs.size(), 0);
    for (std::size_t i = 0; i < costs.size(); ++i) {
        for (std::int64_t reached = cheapest; reached <= costs[i] / 2; reached *= 2)
            ++doublings[i];
    }
    std::stable_sort(longestFirst.begin(), longestFirst.end(), [&](qsizetype a, qsizetype b) {
        return doublings[std::size_t(a)] > doublings[std::size_t(b)];
    });

    qsizetype sunk = 0;
    auto next = longestFirst.cbegin(); // the longest not yet started is at or after it
    // The input to start next: the first not yet sunk, else the longest not
    // yet started; none once every input has started. Called locked.
    const auto candidate = [&]() -> std::optional<qsizetype> {
        while (next != longestFirst.cend() && started[std::size_t(*next)])
            ++next;
        if (sunk < inputs.size() && !started[std::size_t(sunk)])
            return sunk;
        if (next != longestFirst.cend())
            return *next;
        return std::nullopt;
    };
    // A thread runs its input and then, while one fits the budget, the next:
    // waiting for the calling thread to hand it one would leave it idle
    // whenever that thread waits for a core.
    const auto launch = [&](qsizetype index, bool held) {
        ++running;
        started[std::size_t(index)] = true;
        pool.start([&, index, held]() mutable {
            for (;;) {
                Result result = work(inputs[index]);
                if (held)
                    budget.release(costs[std::size_t(index)]);
                const QMutexLocker lock(&mutex);
                done.emplace(index, std::move(result));
                ++finishes;
                finished.wakeOne();
                const std::optional<qsizetype> following = candidate();
                if (!following || !budget.tryAcquire(costs[std::size_t(*following)])) {
                    --running;
                    return;
                }
                index = *following;
                held = true;
                started[std::size_t(index)] = true;
            }
        });
    };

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
        const std::optional<qsizetype> startable = candidate();
        if (startable && running < maxParallel && !waitingForMemory) {
            const qsizetype index = *startable;
            const bool headWaits = index == sunk;
            const std::int64_t bytes = costs[std::size_t(index)];
            // Only the first input not yet sunk, and only with nothing else
            // running, may wait for the budget: nothing of ours can be what
            // it waits for then.
            const bool alone = headWaits && running == 0;
            const std::uint64_t finishesBefore = finishes;
            lock.unlock();
            const bool held = alone ? budget.acquire(bytes) : budget.tryAcquire(bytes);
            lock.relock();
            if (started[std::size_t(index)]) {
                // A thread took it meanwhile.
                if (held)
                    budget.release(bytes);
            } else if (alone || held) {
                launch(index, held);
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
