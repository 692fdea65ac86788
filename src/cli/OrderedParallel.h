// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MemoryBudget.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <QList>
#include <QMutex>
#include <QtConcurrent>
#include <QThreadPool>
#include <QWaitCondition>
#include <set>
#include <type_traits>
#include <vector>

namespace OrderedParallel {

// The bytes an input holds in each of its two phases.
struct Phases
{
    std::int64_t first = 0;
    std::int64_t second = 0;
};

// Called by a work to go on to its second phase, once; it returns when
// the second phase's bytes are held.
using Advance = std::function<void()>;

template <typename Cost, typename In>
inline constexpr bool kPhased = std::is_same_v<std::invoke_result_t<Cost&, const In&>, Phases>;

template <typename Cost, typename In> Phases phasesOf(Cost& cost, const In& input)
{
    if constexpr (kPhased<Cost, In>) {
        return cost(input);
    } else {
        const std::int64_t bytes = cost(input);
        return {bytes, bytes};
    }
}

// What a work gives back, called as its cost says.
template <typename Cost, typename Work, typename In> struct WorkOf
{
    using Result = typename std::conditional_t<kPhased<Cost, In>,
                                               std::invoke_result<Work&, const In&, const Advance&>,
                                               std::invoke_result<Work&, const In&>>::type;
};

template <typename Cost, typename Work, typename In>
auto callWork(Work& work, const In& input, const Advance& advance)
{
    if constexpr (kPhased<Cost, In>)
        return work(input, advance);
    else
        return work(input);
}

// An input's hold on the budget, moved from its first phase's bytes to its
// second's once; what it holds is given back when it ends.
class PhasedGrant
{
public:
    PhasedGrant(MemoryBudget& budget, Phases phases, bool held)
        : m_budget(budget), m_phases(phases), m_held(held)
    {}
    ~PhasedGrant()
    {
        if (m_held)
            m_budget.release(m_advanced ? m_phases.second : m_phases.first);
    }
    PhasedGrant(const PhasedGrant&) = delete;
    PhasedGrant& operator=(const PhasedGrant&) = delete;

    // False when it had advanced already.
    bool advance()
    {
        if (m_advanced)
            return false;
        // Cancelled meanwhile: the first phase's bytes are still held.
        m_advanced = !m_held || m_budget.regrant(m_phases.first, m_phases.second);
        return true;
    }

private:
    MemoryBudget& m_budget;
    const Phases m_phases;
    const bool m_held;
    bool m_advanced = false;
};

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
//
// A sink that returns bool ends the run when it returns false: no input
// starts after that, the work under way finishes, and its results are
// dropped unsunk.
//
// A cost may be Phases instead, for work that holds less at first than
// later on (a file decoded, then encoded) or the other way round: the work
// is then called with an Advance as well, and holds the first phase's
// bytes from its start until it calls the Advance, the second's from then
// on. An input starts only when the growth to its second phase, and that
// of every input still in its first, fits beside it once the inputs in
// their second phase have ended, so the inputs that have not advanced yet
// can always advance one after another, and the run never waits on
// itself; beside others still in their first phase, only when its own
// growth fits now. That counts on a result keeping no more of the budget than its
// work's first phase held (as an encoded file is smaller than the decoded
// one). A work need not advance (a file with nothing to encode): it ends
// with its first phase.
template <typename In, typename Cost, typename Work, typename Sink>
void map(const QList<In>& inputs, int maxParallel, MemoryBudget& budget, Cost cost, Work work,
         Sink sink);

// One map on more than one thread: what the calling thread and the pool's
// threads share, and the steps each takes. map is the way in.
// Hands result to sink; false when the sink asks for the run to end.
template <typename Sink, typename Result> bool sinkGoesOn(Sink& sink, Result&& result)
{
    if constexpr (std::is_same_v<std::invoke_result_t<Sink&, Result&&>, bool>) {
        return sink(std::forward<Result>(result));
    } else {
        sink(std::forward<Result>(result));
        return true;
    }
}

template <typename In, typename Cost, typename Work, typename Sink> class Run
{
public:
    using Result = typename WorkOf<Cost, Work, In>::Result;

    Run(const QList<In>& inputs, int maxParallel, MemoryBudget& budget, Cost& cost, Work& work,
        Sink& sink)
        : m_inputs(inputs), m_maxParallel(maxParallel), m_budget(budget), m_cost(cost),
          m_work(work), m_sink(sink), m_costs(std::size_t(inputs.size())),
          m_started(std::size_t(inputs.size()), false), m_longestFirst(std::size_t(inputs.size()))
    {
        m_pool.setMaxThreadCount(maxParallel);
    }

    void run()
    {
        askCosts();
        orderLongestFirst();
        m_next = m_longestFirst.cbegin();
        QMutexLocker lock(&m_mutex);
        while (m_sunk < m_inputs.size()) {
            if (!m_done.empty() && m_done.begin()->first == m_sunk) {
                if (!sinkFirst(lock))
                    break;
                continue;
            }
            const std::optional<qsizetype> startable = candidate();
            if (startable && m_running < m_maxParallel && !m_waitingForMemory) {
                tryStart(*startable, lock);
                continue;
            }
            m_finished.wait(&m_mutex);
            m_waitingForMemory = false; // a finished work gave its memory back
        }
        // Ended early: what runs still uses this run.
        while (m_running > 0)
            m_finished.wait(&m_mutex);
    }

private:
    void askCosts()
    {
        std::iota(m_longestFirst.begin(), m_longestFirst.end(), qsizetype(0));
        QtConcurrent::blockingMap(&m_pool, m_longestFirst, [this](qsizetype index) {
            m_costs[std::size_t(index)] = phasesOf(m_cost, m_inputs[index]);
        });
    }

    // Longest first by how often the cheapest cost doubles below an input's
    // (1 to 2 times it, 2 to 4 times, ...), in input order within that:
    // inputs of about one size then finish about in input order, so their
    // results are sunk as they come instead of waiting for an input that
    // started late only for being a little smaller.
    // Counted from the cheapest input that costs anything, so that a file
    // that will not open does not move the steps.
    void orderLongestFirst()
    {
        std::vector<std::int64_t> sizes(m_costs.size());
        std::transform(m_costs.cbegin(), m_costs.cend(), sizes.begin(),
                       [](Phases phases) { return std::max(phases.first, phases.second); });
        std::int64_t cheapest = 0;
        for (const std::int64_t size : sizes) {
            if (size > 0 && (cheapest == 0 || size < cheapest))
                cheapest = size;
        }
        cheapest = std::max<std::int64_t>(cheapest, 1);
        std::vector<int> doublings(sizes.size(), 0);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            for (std::int64_t reached = cheapest; reached <= sizes[i] / 2; reached *= 2)
                ++doublings[i];
        }
        std::stable_sort(m_longestFirst.begin(), m_longestFirst.end(),
                         [&](qsizetype a, qsizetype b) {
                             return doublings[std::size_t(a)] > doublings[std::size_t(b)];
                         });
    }

    // The input to start next: the first not yet sunk, else the longest not
    // yet started; none once every input has started. Called locked.
    std::optional<qsizetype> candidate()
    {
        if (m_stopped)
            return std::nullopt;
        while (m_next != m_longestFirst.cend() && m_started[std::size_t(*m_next)])
            ++m_next;
        if (m_sunk < m_inputs.size() && !m_started[std::size_t(m_sunk)])
            return m_sunk;
        if (m_next != m_longestFirst.cend())
            return *m_next;
        return std::nullopt;
    }

    // Hands the first result not yet sunk to the sink, unlocked meanwhile;
    // false when the sink ended the run.
    bool sinkFirst(QMutexLocker<QMutex>& lock)
    {
        Result result = std::move(m_done.begin()->second);
        m_done.erase(m_done.begin());
        ++m_sunk;
        lock.unlock();
        const bool goesOn = sinkGoesOn(m_sink, std::move(result));
        lock.relock();
        m_stopped = !goesOn;
        m_waitingForMemory = false; // the sink may have given memory back
        return goesOn;
    }

    // Starts index on a thread if its cost fits the budget; called locked,
    // and unlocked while it waits for the budget.
    void tryStart(qsizetype index, QMutexLocker<QMutex>& lock)
    {
        const std::int64_t bytes = m_costs[std::size_t(index)].first;
        // Only the first input not yet sunk, and only with nothing else
        // running, may wait for the budget: nothing of ours can be what
        // it waits for then.
        if (index != m_sunk || m_running > 0) {
            // Asked locked, so that the growths reserved are those of now.
            if (m_budget.tryAcquire(bytes, reserveWith(index)))
                launch(index, true);
            else
                m_waitingForMemory = true;
            return;
        }
        lock.unlock();
        const bool held = m_budget.acquire(bytes);
        lock.relock();
        if (m_started[std::size_t(index)]) {
            // A thread took it meanwhile.
            if (held)
                m_budget.release(bytes);
        } else {
            launch(index, held);
        }
    }

    // How much an input grows when it advances.
    std::int64_t growthOf(qsizetype index) const
    {
        const Phases phases = m_costs[std::size_t(index)];
        return std::max<std::int64_t>(phases.second - phases.first, 0);
    }

    // The room to keep free beside index as it starts: enough for the
    // largest growth of it and of every input that has not advanced yet,
    // less what the inputs that have advanced will give back beyond their
    // first phase's bytes (what their results may keep) once they end. And
    // beside others that have not advanced, room for its own growth now:
    // inputs decoded ahead that wait to grow would hold the room an
    // encoder could have had. Called locked.
    std::int64_t reserveWith(qsizetype index) const
    {
        const std::int64_t own = growthOf(index);
        if (m_growths.empty())
            return std::max<std::int64_t>(own - m_advancedGrowth, 0);
        const std::int64_t largest = std::max(own, *m_growths.crbegin());
        return std::max(own, largest - m_advancedGrowth);
    }

    // Called locked.
    void launch(qsizetype index, bool held)
    {
        ++m_running;
        markStarted(index);
        m_pool.start([this, index, held] { workFrom(index, held); });
    }

    // Called locked.
    void markStarted(qsizetype index)
    {
        m_started[std::size_t(index)] = true;
        m_growths.insert(growthOf(index));
    }

    // Called locked, once an input has advanced or ended.
    void forgetGrowth(qsizetype index) { m_growths.erase(m_growths.find(growthOf(index))); }

    Result runOne(qsizetype index, bool held)
    {
        PhasedGrant grant(m_budget, m_costs[std::size_t(index)], held);
        bool growthKept = true;
        const Advance advance = [&] {
            if (!grant.advance())
                return;
            const QMutexLocker lock(&m_mutex);
            forgetGrowth(index);
            m_advancedGrowth += growthOf(index);
            growthKept = false;
            // Less room is kept for growths now: another input may fit.
            m_finished.wakeOne();
        };
        Result result = callWork<Cost, Work, In>(m_work, m_inputs[index], advance);
        const QMutexLocker lock(&m_mutex);
        if (growthKept)
            forgetGrowth(index);
        else
            m_advancedGrowth -= growthOf(index);
        return result;
    }

    // A thread runs its input and then, while one fits the budget, the next:
    // waiting for the calling thread to hand it one would leave it idle
    // whenever that thread waits for a core.
    void workFrom(qsizetype index, bool held)
    {
        for (;;) {
            Result result = runOne(index, held);
            const QMutexLocker lock(&m_mutex);
            m_done.emplace(index, std::move(result));
            m_finished.wakeOne();
            const std::optional<qsizetype> following = candidate();
            if (!following || !m_budget.tryAcquire(m_costs[std::size_t(*following)].first,
                                                   reserveWith(*following))) {
                --m_running;
                return;
            }
            index = *following;
            held = true;
            markStarted(index);
        }
    }

    const QList<In>& m_inputs;
    const int m_maxParallel;
    MemoryBudget& m_budget;
    Cost& m_cost;
    Work& m_work;
    Sink& m_sink;
    QMutex m_mutex;
    QWaitCondition m_finished;
    std::map<qsizetype, Result> m_done; // by input index, until sunk
    int m_running = 0;
    std::vector<Phases> m_costs;
    // The growths of the inputs running that have not advanced yet, and
    // the sum of those that have.
    std::multiset<std::int64_t> m_growths;
    std::int64_t m_advancedGrowth = 0;
    std::vector<bool> m_started;
    std::vector<qsizetype> m_longestFirst;
    qsizetype m_sunk = 0;
    // The longest not yet started is at or after it.
    typename std::vector<qsizetype>::const_iterator m_next;
    bool m_waitingForMemory = false; // the calling thread's own
    bool m_stopped = false;          // the sink ended the run
    // Last, so that the pool's threads are gone before what they use.
    QThreadPool m_pool;
};

template <typename In, typename Cost, typename Work, typename Sink>
void map(const QList<In>& inputs, int maxParallel, MemoryBudget& budget, Cost cost, Work work,
         Sink sink)
{
    using Result = typename WorkOf<Cost, Work, In>::Result;
    if (maxParallel <= 1) {
        for (const In& input : inputs) {
            std::optional<Result> result;
            {
                const Phases phases = phasesOf(cost, input);
                PhasedGrant grant(budget, phases, budget.acquire(phases.first));
                const Advance advance = [&grant] { grant.advance(); };
                result.emplace(callWork<Cost, Work, In>(work, input, advance));
            }
            if (!sinkGoesOn(sink, std::move(*result)))
                return;
        }
        return;
    }
    Run<In, Cost, Work, Sink>(inputs, maxParallel, budget, cost, work, sink).run();
}

} // namespace OrderedParallel
