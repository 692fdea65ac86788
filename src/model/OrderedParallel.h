// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <QFuture>
#include <QList>
#include <QtConcurrent>
#include <QThreadPool>
#include <type_traits>

namespace OrderedParallel {

// Runs work on each input on up to maxParallel threads and hands the results
// to sink on the calling thread, in input order. At most maxParallel inputs
// are worked on at once and at most twice that many results wait for the
// sink, so memory stays bounded however long the list is. With maxParallel
// 1 everything runs on the calling thread, one input after another.
template <typename In, typename Work, typename Sink>
void map(const QList<In>& inputs, int maxParallel, Work work, Sink sink)
{
    if (maxParallel <= 1) {
        for (const In& input : inputs)
            sink(work(input));
        return;
    }
    using Result = std::invoke_result_t<Work, const In&>;
    QThreadPool pool;
    pool.setMaxThreadCount(maxParallel);
    std::deque<QFuture<Result>> pending;
    const std::size_t window = std::size_t(maxParallel) * 2;
    qsizetype next = 0;
    while (next < inputs.size() || !pending.empty()) {
        while (next < inputs.size() && pending.size() < window) {
            const In& input = inputs[next++];
            pending.push_back(QtConcurrent::run(&pool, [&work, &input] { return work(input); }));
        }
        sink(pending.front().takeResult());
        pending.pop_front();
    }
}

// Threads to use for decoding: one per core.
inline int coreCount()
{
    return std::max(1, QThread::idealThreadCount());
}

} // namespace OrderedParallel
