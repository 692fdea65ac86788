// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MemoryBudget.h"

#include "TestRunner.h"

#include <algorithm>
#include <atomic>
#include <QList>
#include <QTest>
#include <QThread>

// Drives a MemoryBudget from several threads and checks who is granted bytes, who waits and who is
// refused. Most tests fill the budget on the main thread, start workers that block in acquire or
// regrant, then release and see who went on. Grants must be given back in the amount last granted,
// and inUse returning to 0 shows that the books balance. The last tests check how the default
// capacities follow an environment variable and the text of meminfo.
class MemoryBudgetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The 500 bytes exceed the capacity of 100 but are granted because nothing else is in use. The
    // second decode then waits, however small it is.
    void aDecodeLargerThanTheBudgetRunsAlone()
    {
        MemoryBudget budget(100);
        QVERIFY(budget.acquire(500));
        std::atomic<bool> granted = false;
        // The worker uses the test's locals by reference, so it has to be waited for before they
        // go out of scope.
        QThread* second = QThread::create([&] {
            granted = budget.acquire(10);
            budget.release(10);
        });
        second->start();
        // Gives the worker time to reach acquire. Checked at once, the flag could be false just
        // because the thread had not run yet.
        QTest::qWait(50);
        QVERIFY(!granted); // waits while the large one runs
        budget.release(500);
        QVERIFY(second->wait(5000));
        QVERIFY(granted);
        delete second;
        QCOMPARE(budget.inUse(), 0);
    }

    void decodesShareTheBudget()
    {
        MemoryBudget budget(100);
        QVERIFY(budget.acquire(60));
        std::atomic<int> step = 0;
        QThread* waiting = QThread::create([&] {
            budget.acquire(60);
            step = 1;
            budget.release(60);
        });
        waiting->start();
        // 60 + 30 = 90 fits, while the worker's 60 would make 120. This call runs on the main
        // thread, which does the releasing, so if it had to wait the test would hang.
        QVERIFY(budget.acquire(30)); // fits beside the first
        QTest::qWait(50);
        QCOMPARE(step.load(), 0);
        budget.release(60);
        budget.release(30);
        QVERIFY(waiting->wait(5000));
        QCOMPARE(step.load(), 1);
        delete waiting;
    }

    // Unlike acquire, a try never runs alone past the budget: held bytes
    // and running decodes both keep it out.
    void aTryTakesOnlyWhatFits()
    {
        // One byte over the capacity is refused even with nothing in use.
        MemoryBudget budget(100);
        QVERIFY(!budget.tryAcquire(101));
        // Held bytes count like running ones: 50 + 60 = 110 is refused, while 50 + 50 = 100 fills
        // the budget exactly and is granted.
        budget.hold(50);
        QVERIFY(!budget.tryAcquire(60));
        QVERIFY(budget.tryAcquire(50));
        QCOMPARE(budget.inUse(), 100);
        QVERIFY(!budget.tryAcquire(1));
        budget.release(50);
        // A negative hold gives held bytes back, which leaves room for a try of the full 100.
        budget.hold(-50);
        QVERIFY(budget.tryAcquire(100));
        budget.release(100);
        QCOMPARE(budget.inUse(), 0);
    }

    void aDecodeTheUserWaitsForGoesFirst()
    {
        MemoryBudget budget(100);
        QVERIFY(budget.acquire(60));
        std::atomic<int> order = 0;
        std::atomic<int> backgroundAt = 0;
        std::atomic<int> foregroundAt = 0;
        QThread* background = QThread::create([&] {
            budget.acquire(60);
            backgroundAt = ++order;
            budget.release(60);
        });
        background->start();
        QTest::qWait(50); // the background decode waits first
        QThread* foreground = QThread::create([&] {
            budget.acquire(60, MemoryBudget::Priority::Foreground);
            // The counter is raised while the grant is still held. Two grants of 60 cannot run
            // together in 100, so the numbers follow the order of the grants.
            foregroundAt = ++order;
            QThread::msleep(50);
            budget.release(60);
        });
        foreground->start();
        QTest::qWait(50);
        budget.release(60);
        QVERIFY(background->wait(5000));
        QVERIFY(foreground->wait(5000));
        QCOMPARE(foregroundAt.load(), 1);
        QCOMPARE(backgroundAt.load(), 2);
        delete background;
        delete foreground;
    }

    // Held bytes are not a running decode: 90 + 50 = 140 passes the capacity, yet acquire grants
    // it, where tryAcquire would refuse.
    void heldBytesNeverStopTheOnlyDecode()
    {
        MemoryBudget budget(100);
        budget.hold(90);
        QVERIFY(budget.acquire(50)); // alone, so it runs
        QCOMPARE(budget.inUse(), 140);
        budget.release(50);
        budget.hold(-90);
        QCOMPARE(budget.inUse(), 0);
    }

    void cancelWakesEveryWaiter()
    {
        MemoryBudget budget(10);
        QVERIFY(budget.acquire(10));
        std::atomic<int> refused = 0;
        QList<QThread*> threads;
        for (int i = 0; i < 3; ++i) {
            threads << QThread::create([&] {
                if (!budget.acquire(5))
                    ++refused;
            });
            threads.last()->start();
        }
        QTest::qWait(50);
        // The first 10 bytes are not released, so it is the cancel alone that ends the three
        // waits. Their acquire returns false, and so does one made afterwards.
        budget.cancel();
        for (QThread* thread : threads) {
            QVERIFY(thread->wait(5000));
            delete thread;
        }
        QCOMPARE(refused.load(), 3);
        QVERIFY(!budget.acquire(1));
    }

    // Fewer bytes are given back at once, and wake a decode that waits for
    // them; more wait until they fit beside the others.
    void aGrantGrowsOnceItFits()
    {
        MemoryBudget budget(100);
        QVERIFY(budget.acquire(50));
        QVERIFY(budget.acquire(40));
        // The first argument is what the grant has now, the second what it wants: 50 + 40 becomes
        // 50 + 10 = 60.
        QVERIFY(budget.regrant(40, 10));
        QCOMPARE(budget.inUse(), 60);
        std::atomic<bool> grown = false;
        QThread* growing = QThread::create([&] { grown = budget.regrant(10, 80); });
        growing->start();
        QTest::qWait(50);
        QVERIFY(!grown); // 50 + 80 are more than the budget
        budget.release(50);
        QVERIFY(growing->wait(5000));
        QVERIFY(grown);
        QCOMPARE(budget.inUse(), 80);
        budget.release(80);
        QCOMPARE(budget.inUse(), 0);
        delete growing;
    }

    // A grant waiting to grow goes before a decode that has not started,
    // which would otherwise take the room it waits for, again and again.
    void aGrowingGrantGoesBeforeNewDecodes()
    {
        MemoryBudget budget(100);
        QVERIFY(budget.acquire(60));
        QVERIFY(budget.acquire(20));
        QThread* growing = QThread::create([&] {
            budget.regrant(20, 70);
            budget.release(70);
        });
        growing->start();
        QTest::qWait(50);
        // 60 + 20 + 10 = 90 is within the budget, so the refusal comes from the waiting growth to
        // 70 and not from a lack of room.
        QVERIFY(!budget.tryAcquire(10)); // would fit, but the growth waits
        budget.release(60);
        QVERIFY(growing->wait(5000));
        delete growing;
        QVERIFY(budget.tryAcquire(10));
        budget.release(10);
        QCOMPARE(budget.inUse(), 0);
    }

    // Every grant waits to grow, each for memory the others hold: one of
    // them goes on past the budget, then the next once it has ended.
    void grantsThatWaitForEachOtherGoOn()
    {
        // Three grants of 30 fit, but growing one to 90 beside the other two needs 150. Without a
        // way past the budget, all three would wait forever.
        MemoryBudget budget(100);
        std::atomic<int> grown = 0;
        std::atomic<int> mostAtOnce = 0;
        std::atomic<int> atOnce = 0;
        QList<QThread*> threads;
        for (int i = 0; i < 3; ++i)
            QVERIFY(budget.acquire(30));
        for (int i = 0; i < 3; ++i) {
            threads << QThread::create([&] {
                if (!budget.regrant(30, 90))
                    return;
                // Counts how many grown grants overlap, and the sleep widens the time in which a
                // second could show. The count drops before the release, so the next one to grow
                // is not taken for an overlap.
                const int now = ++atOnce;
                mostAtOnce = std::max(mostAtOnce.load(), now);
                QThread::msleep(10);
                --atOnce;
                ++grown;
                budget.release(90);
            });
            threads.last()->start();
        }
        for (QThread* thread : threads) {
            QVERIFY(thread->wait(5000));
            delete thread;
        }
        QCOMPARE(grown.load(), 3);
        QCOMPARE(mostAtOnce.load(), 1);
        QCOMPARE(budget.inUse(), 0);
    }

    // A tried decode leaves room for what others still have to grow by.
    void aTryLeavesTheReserveFree()
    {
        // The second argument must stay free on top of the request: 30 + 50 = 80 fits, another 30
        // would need 110, and 20 needs exactly 100. The reserve itself is not counted as in use.
        MemoryBudget budget(100);
        QVERIFY(budget.tryAcquire(30, 50));
        QVERIFY(!budget.tryAcquire(30, 50));
        QVERIFY(budget.tryAcquire(20, 50));
        budget.release(30);
        budget.release(20);
        QCOMPARE(budget.inUse(), 0);
    }

    void theDefaultFollowsTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<qint64>("expected"); // -1: the machine's default
        QTest::newRow("megabytes") << QByteArray("1024") << qint64(1024) * 1024 * 1024;
        QTest::newRow("not a number") << QByteArray("lots") << qint64(-1);
        QTest::newRow("zero") << QByteArray("0") << qint64(-1);
        // This many megabytes would overflow 64 bits once turned into bytes, so the result is
        // capped at 2^50.
        QTest::newRow("more than any machine has")
            << QByteArray("9000000000000000") << (qint64(1) << 50);
    }

    void theDefaultFollowsTheEnvironment()
    {
        QFETCH(QByteArray, setting);
        QFETCH(qint64, expected);
        // Cleared first, so that a value inherited from the shell is not taken for the machine's
        // default.
        qunsetenv("TRIMLET_MEMORY_MB");
        const std::int64_t machine = MemoryBudget::defaultCapacity();
        QVERIFY(machine > 0 && machine <= std::int64_t(2048) * 1024 * 1024);
        qputenv("TRIMLET_MEMORY_MB", setting);
        QCOMPARE(MemoryBudget::defaultCapacity(), expected < 0 ? machine : expected);
        // The command line's default is never below the window's, and the
        // setting overrides both.
        if (expected >= 0)
            QCOMPARE(MemoryBudget::commandLineCapacity(), expected);
        else
            QVERIFY(MemoryBudget::commandLineCapacity() >= machine);
        qunsetenv("TRIMLET_MEMORY_MB");
    }

    void theCommandLineTakesHalfOfWhatIsAvailable_data()
    {
        constexpr qint64 kLeast = qint64(2048) * 1024 * 1024;
        constexpr qint64 kKiB = 1024;
        QTest::addColumn<QByteArray>("meminfo");
        QTest::addColumn<qint64>("expected");
        const QByteArray before("MemTotal:       65843524 kB\nMemFree:         1234567 kB\n");
        const QByteArray after("Buffers:          345678 kB\nCached:         23456789 kB\n");
        // 33554432 kB are 32 GiB, so 16 GiB are expected.
        QTest::newRow("half of what is available")
            << before + "MemAvailable:   33554432 kB\n" + after << qint64(33554432) * kKiB / 2;
        // Half of 3000000 kB is 1536000000 bytes, less than the 2147483648 of kLeast, which
        // therefore wins.
        QTest::newRow("never below the window's")
            << before + "MemAvailable:    3000000 kB\n" + after << kLeast;
        QTest::newRow("the last line, without its end")
            << before + "MemAvailable:   16777216 kB" << qint64(16777216) * kKiB / 2;
        QTest::newRow("not said") << before + after << kLeast;
        QTest::newRow("no text") << QByteArray() << kLeast;
        QTest::newRow("not a number") << before + "MemAvailable:   lots kB\n" << kLeast;
        QTest::newRow("another unit") << before + "MemAvailable:   33554432 MB\n" << kLeast;
        QTest::newRow("a field whose name begins alike")
            << before + "MemAvailableLater: 33554432 kB\n"
            << kLeast;
        // The number fits in 64 bits, but not once multiplied by 1024. The expected 2^49 is half
        // of 2^50.
        QTest::newRow("more than any machine has")
            << QByteArray("MemAvailable: 9000000000000000000 kB\n") << (qint64(1) << 49);
    }

    void theCommandLineTakesHalfOfWhatIsAvailable()
    {
        QFETCH(QByteArray, meminfo);
        QFETCH(qint64, expected);
        // The text is passed in, so the rows do not depend on the memory of the machine that runs
        // them. The second argument equals kLeast, the floor in the rows.
        QCOMPARE(MemoryBudget::capacityForAvailable(meminfo, qint64(2048) * 1024 * 1024), expected);
    }
};

TRIMLET_TEST(MemoryBudgetTest)
#include "MemoryBudgetTest.moc"
