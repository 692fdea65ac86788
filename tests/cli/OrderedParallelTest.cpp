// SPDX-License-Identifier: GPL-3.0-or-later
#include "OrderedParallel.h"

#include "TestRunner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

namespace {

QList<int> range(int count)
{
    QList<int> values;
    for (int i = 0; i < count; ++i)
        values << i;
    return values;
}

// Raises peak to value if value is higher.
void raise(std::atomic<std::int64_t>& peak, std::int64_t value)
{
    std::int64_t seen = peak.load();
    while (value > seen && !peak.compare_exchange_weak(seen, value)) {
    }
}

// Blocks until count reaches target, or gives up after a while.
void waitUntil(const std::atomic<int>& count, int target)
{
    QElapsedTimer waited;
    waited.start();
    while (count < target && waited.elapsed() < 5000)
        QThread::msleep(1);
}

// One run on the calling thread, one on four.
void addThreadRows()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("on the calling thread") << 1;
    QTest::newRow("four threads") << 4;
}

} // namespace

class OrderedParallelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resultsArriveInInputOrder_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<qint64>("capacity");
        QTest::newRow("on the calling thread") << 1 << qint64(1000);
        QTest::newRow("four threads") << 4 << qint64(1000);
        QTest::newRow("more threads than inputs fit") << 16 << qint64(35);
    }

    // A sink that says no more ends the run: nothing starts after it, and
    // only what was running then finishes, unsunk. Every input but the
    // first waits for the sink, so that all threads are busy when it is
    // called and none could have gone ahead.
    void sinkEndsTheRun_data() { addThreadRows(); }

    void sinkEndsTheRun()
    {
        QFETCH(int, threads);
        const QList<int> inputs = range(200);
        MemoryBudget budget(1000);
        std::atomic<int> worked = 0;
        std::atomic<int> sinks = 0;
        QList<int> sunk;
        OrderedParallel::map(
            inputs, threads, budget, [](int) { return std::int64_t(10); },
            [&](int input) {
                ++worked;
                if (input > 0) {
                    waitUntil(sinks, 1);
                    // Long enough for the run to hear the sink's answer.
                    QThread::msleep(20);
                }
                return input;
            },
            [&](int result) {
                sunk << result;
                ++sinks;
                return false;
            });
        QCOMPARE(sunk, QList<int>{0});
        QVERIFY2(worked <= 1 + threads, qPrintable(QString::number(worked)));
        QCOMPARE(budget.inUse(), 0);
    }

    // Random delays make the works finish in any order.
    void resultsArriveInInputOrder()
    {
        QFETCH(int, threads);
        QFETCH(qint64, capacity);
        const QList<int> inputs = range(120);
        QList<int> delays;
        for (int i = 0; i < inputs.size(); ++i)
            delays << QRandomGenerator::global()->bounded(3000);
        MemoryBudget budget(capacity);
        QList<int> sunk;
        OrderedParallel::map(
            inputs, threads, budget, [](int) { return std::int64_t(10); },
            [&](int input) {
                QThread::usleep(delays[input]);
                return input * 3;
            },
            [&](int result) { sunk << result; });
        QCOMPARE(sunk.size(), inputs.size());
        for (int i = 0; i < inputs.size(); ++i)
            QCOMPARE(sunk[i], i * 3);
        QCOMPARE(budget.inUse(), 0);
    }

    // The first input blocks until every other one has finished, or gives
    // up after a while: its result waits in front of all the others, and
    // the threads must go on to new inputs meanwhile.
    void aSlowFirstInputDoesNotHoldUpTheOthers()
    {
        constexpr int kThreads = 4;
        const QList<int> inputs = range(60);
        std::atomic<int> finishedOthers = 0;
        int finishedBeforeTheFirstWasSunk = -1;
        MemoryBudget budget(1 << 20);
        QList<int> sunk;
        OrderedParallel::map(
            inputs, kThreads, budget, [](int) { return std::int64_t(1000); },
            [&](int input) {
                if (input == 0) {
                    waitUntil(finishedOthers, int(inputs.size()) - 1);
                } else {
                    QThread::usleep(200);
                    ++finishedOthers;
                }
                return input;
            },
            [&](int result) {
                if (result == 0)
                    finishedBeforeTheFirstWasSunk = finishedOthers;
                sunk << result;
            });
        QCOMPARE(finishedBeforeTheFirstWasSunk, inputs.size() - 1);
        QCOMPARE(sunk, inputs);
    }

    // The sink of the first result blocks the calling thread until every
    // other input has been worked on, or gives up after a while: the
    // threads must take their next inputs without it, as they do when it
    // waits for a core or a slow terminal.
    void aSlowSinkDoesNotHoldUpTheWork()
    {
        constexpr int kThreads = 3;
        const QList<int> inputs = range(40);
        std::atomic<int> worked = 0;
        int workedWhileTheFirstWasSunk = -1;
        MemoryBudget budget(1 << 20);
        QList<int> sunk;
        OrderedParallel::map(
            inputs, kThreads, budget, [](int) { return std::int64_t(1000); },
            [&](int input) {
                QThread::usleep(200);
                ++worked;
                return input;
            },
            [&](int result) {
                if (result == 0) {
                    waitUntil(worked, int(inputs.size()));
                    workedWhileTheFirstWasSunk = worked;
                }
                sunk << result;
            });
        QCOMPARE(workedWhileTheFirstWasSunk, inputs.size());
        QCOMPARE(sunk, inputs);
        QCOMPARE(budget.inUse(), 0);
    }

    // The first input holds one of two threads until every other one has
    // finished, so the others run one at a time on the other thread, in the
    // order they are started: longest first, whatever their input order.
    // By how often the cheapest cost doubles below theirs: costs alike keep
    // their order, so their results can be handed on as they come.
    void theLongestStartFirst_data()
    {
        QTest::addColumn<QList<std::int64_t>>("costs");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("far apart")
            << QList<std::int64_t>{1, 4, 64, 8, 32, 16} << QList<int>{2, 4, 5, 3, 1};
        QTest::newRow("alike") << QList<std::int64_t>{10, 12, 19, 11, 15, 13}
                               << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("some alike")
            << QList<std::int64_t>{10, 12, 45, 11, 40, 13} << QList<int>{2, 4, 1, 3, 5};
        // A file that will not open costs nothing, and counts for nothing.
        QTest::newRow("alike, and one at no cost")
            << QList<std::int64_t>{10, 0, 12, 11, 19, 13} << QList<int>{1, 2, 3, 4, 5};
    }

    void theLongestStartFirst()
    {
        QFETCH(QList<std::int64_t>, costs);
        QFETCH(QList<int>, order);
        const QList<int> inputs = range(6);
        QMutex mutex;
        QList<int> startedOthers;
        std::atomic<int> finishedOthers = 0;
        MemoryBudget budget(1000);
        QList<int> sunk;
        OrderedParallel::map(
            inputs, 2, budget, [&](int input) { return costs[input]; },
            [&](int input) {
                if (input == 0) {
                    waitUntil(finishedOthers, int(inputs.size()) - 1);
                } else {
                    {
                        const QMutexLocker lock(&mutex);
                        startedOthers << input;
                    }
                    QThread::msleep(2);
                    ++finishedOthers;
                }
                return input;
            },
            [&](int result) { sunk << result; });
        QCOMPARE(startedOthers, order);
        QCOMPARE(sunk, inputs);
        QCOMPARE(budget.inUse(), 0);
    }

    void theFirstInputIsNotLeftForLast_data()
    {
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<qint64>("firstCost");
        QTest::newRow("the cheapest first") << qint64(100) << qint64(1);
        QTest::newRow("a first that needs more than the budget") << qint64(100) << qint64(500);
    }

    // The results behind the first input wait for it with their bytes held
    // and fill the budget; the first must still start, or the run stops.
    void theFirstInputIsNotLeftForLast()
    {
        QFETCH(qint64, capacity);
        QFETCH(qint64, firstCost);
        const QList<int> inputs = range(30);
        MemoryBudget budget(capacity);
        std::atomic<int> finishedBeforeTheFirstStarted = -1;
        std::atomic<int> finishedOthers = 0;
        QList<int> sunk;
        OrderedParallel::map(
            inputs, 4, budget, [&](int input) { return input == 0 ? firstCost : qint64(30); },
            [&](int input) {
                if (input == 0) {
                    finishedBeforeTheFirstStarted = finishedOthers.load();
                    QThread::msleep(20);
                    return input;
                }
                QThread::msleep(1);
                budget.hold(30);
                ++finishedOthers;
                return input;
            },
            [&](int result) {
                if (result != 0)
                    budget.hold(-30);
                sunk << result;
            });
        QCOMPARE(sunk, inputs);
        QCOMPARE(budget.inUse(), 0);
        // Started with the first ones, not once the budget was full of
        // results waiting for it.
        QVERIFY2(finishedBeforeTheFirstStarted < capacity / 30,
                 qPrintable(QString::number(finishedBeforeTheFirstStarted.load())));
    }

    void memoryStaysWithinTheBudget_data()
    {
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<qint64>("cost");
        QTest::addColumn<qint64>("waitingBytes");
        QTest::addColumn<int>("mostAtOnce");
        QTest::newRow("two fit at once") << qint64(100) << qint64(40) << qint64(0) << 2;
        QTest::newRow("waiting results take room") << qint64(100) << qint64(40) << qint64(20) << 2;
        QTest::newRow("waiting results fill the budget")
            << qint64(100) << qint64(40) << qint64(40) << 2;
        QTest::newRow("each needs more than the budget")
            << qint64(10) << qint64(40) << qint64(5) << 1;
    }

    // A slow first input makes results pile up behind it; their bytes
    // count against the budget until sunk, so later inputs wait for memory,
    // and the run still finishes.
    void memoryStaysWithinTheBudget()
    {
        QFETCH(qint64, capacity);
        QFETCH(qint64, cost);
        QFETCH(qint64, waitingBytes);
        QFETCH(int, mostAtOnce);
        QVERIFY(waitingBytes <= cost); // as an encoder's output is within its work's bytes
        const QList<int> inputs = range(40);
        MemoryBudget budget(capacity);
        std::atomic<int> atOnce = 0;
        std::atomic<std::int64_t> peakAtOnce = 0;
        std::atomic<std::int64_t> peakInUse = 0;
        QList<int> sunk;
        OrderedParallel::map(
            inputs, 8, budget, [&](int) { return std::int64_t(cost); },
            [&](int input) {
                raise(peakAtOnce, ++atOnce);
                raise(peakInUse, budget.inUse());
                QThread::msleep(input % 10 == 0 ? 20 : 1);
                --atOnce;
                budget.hold(waitingBytes);
                return input;
            },
            [&](int result) {
                raise(peakInUse, budget.inUse());
                budget.hold(-waitingBytes);
                sunk << result;
            });
        QCOMPARE(sunk, inputs);
        QCOMPARE(budget.inUse(), 0);
        QCOMPARE(peakAtOnce.load(), std::int64_t(mostAtOnce));
        // Whatever started beside another one fitted; what ran alone holds
        // its own bytes, and its result, on top of nothing else. Each work
        // that ends holds its result's bytes a moment before its own are
        // given back, and the budget may be looked at in that moment, also
        // while every other work running ends too.
        const std::int64_t alone = cost + waitingBytes;
        const std::int64_t ending = mostAtOnce * waitingBytes;
        QVERIFY2(peakInUse <= std::max<std::int64_t>(capacity, alone) + ending,
                 qPrintable(QString::number(peakInUse.load())));
    }

    void phasesStayWithinTheBudget_data()
    {
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("second");
        QTest::addColumn<qint64>("waitingBytes");
        QTest::addColumn<int>("mostFirstAtOnce");
        // Held whole for its whole work, 60 would let one run at a time.
        QTest::newRow("several decode beside one encode")
            << qint64(100) << qint64(20) << qint64(60) << qint64(0) << 3;
        QTest::newRow("waiting results take room")
            << qint64(100) << qint64(20) << qint64(60) << qint64(10) << 3;
        QTest::newRow("the budget fits one encode")
            << qint64(60) << qint64(20) << qint64(60) << qint64(0) << 1;
        QTest::newRow("the budget fits one encode, results waiting")
            << qint64(60) << qint64(20) << qint64(60) << qint64(20) << 1;
        QTest::newRow("the second is smaller")
            << qint64(100) << qint64(40) << qint64(10) << qint64(10) << 2;
        QTest::newRow("an encode needs more than the budget")
            << qint64(50) << qint64(20) << qint64(80) << qint64(5) << 1;
    }

    // Every work advances once its first phase is over, and a slow first
    // input makes results pile up behind it. Each phase's bytes are held
    // while it runs; the first phases of several inputs run at once as far
    // as their growths still fit, and the run finishes.
    void phasesStayWithinTheBudget()
    {
        QFETCH(qint64, capacity);
        QFETCH(qint64, first);
        QFETCH(qint64, second);
        QFETCH(qint64, waitingBytes);
        QFETCH(int, mostFirstAtOnce);
        QVERIFY(waitingBytes <= std::min(first, second));
        const QList<int> inputs = range(40);
        MemoryBudget budget(capacity);
        std::atomic<int> firstAtOnce = 0;
        std::atomic<std::int64_t> peakFirstAtOnce = 0;
        std::atomic<std::int64_t> peakInUse = 0;
        QList<int> sunk;
        OrderedParallel::map(
            inputs, 8, budget,
            [&](int) {
                return OrderedParallel::Phases{first, second};
            },
            [&](int input, const OrderedParallel::Advance& advance) {
                raise(peakFirstAtOnce, ++firstAtOnce);
                raise(peakInUse, budget.inUse());
                // Until as many as fit have been in their first phase at
                // once, which the first ones wait for.
                QElapsedTimer waited;
                waited.start();
                while (peakFirstAtOnce < mostFirstAtOnce && waited.elapsed() < 5000)
                    QThread::msleep(1);
                QThread::msleep(input % 10 == 0 ? 20 : 1);
                --firstAtOnce;
                advance();
                raise(peakInUse, budget.inUse());
                QThread::msleep(1);
                budget.hold(waitingBytes);
                return input;
            },
            [&](int result) {
                raise(peakInUse, budget.inUse());
                budget.hold(-waitingBytes);
                sunk << result;
            });
        QCOMPARE(sunk, inputs);
        QCOMPARE(budget.inUse(), 0);
        QCOMPARE(peakFirstAtOnce.load(), std::int64_t(mostFirstAtOnce));
        // As for a single phase: what ran alone holds its own bytes and its
        // result on top of nothing else, and a work ending holds its result
        // a moment before its bytes are given back.
        const std::int64_t alone = std::max(first, second) + waitingBytes;
        const std::int64_t ending = 8 * waitingBytes;
        QVERIFY2(peakInUse <= std::max<std::int64_t>(capacity, alone) + ending,
                 qPrintable(QString::number(peakInUse.load())));
    }

    // A work that has nothing for its second phase ends without advancing,
    // and gives its first phase's bytes back.
    void aWorkNeedNotAdvance_data() { addThreadRows(); }

    void aWorkNeedNotAdvance()
    {
        QFETCH(int, threads);
        const QList<int> inputs = range(30);
        MemoryBudget budget(100);
        QList<int> sunk;
        OrderedParallel::map(
            inputs, threads, budget,
            [](int) {
                return OrderedParallel::Phases{30, 70};
            },
            [&](int input, const OrderedParallel::Advance& advance) {
                if (input % 2 == 0)
                    advance();
                QThread::usleep(300);
                return input;
            },
            [&](int result) { sunk << result; });
        QCOMPARE(sunk, inputs);
        QCOMPARE(budget.inUse(), 0);
    }
};

TRIMLET_TEST(OrderedParallelTest)
#include "OrderedParallelTest.moc"
