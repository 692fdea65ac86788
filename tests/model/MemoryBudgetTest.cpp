// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MemoryBudget.h"

#include "TestRunner.h"

#include <atomic>
#include <QTest>
#include <QThread>

class MemoryBudgetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aDecodeLargerThanTheBudgetRunsAlone()
    {
        MemoryBudget budget(100);
        QVERIFY(budget.acquire(500));
        std::atomic<bool> granted = false;
        QThread* second = QThread::create([&] {
            granted = budget.acquire(10);
            budget.release(10);
        });
        second->start();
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
        MemoryBudget budget(100);
        QVERIFY(!budget.tryAcquire(101));
        budget.hold(50);
        QVERIFY(!budget.tryAcquire(60));
        QVERIFY(budget.tryAcquire(50));
        QCOMPARE(budget.inUse(), 100);
        QVERIFY(!budget.tryAcquire(1));
        budget.release(50);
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
        budget.cancel();
        for (QThread* thread : threads) {
            QVERIFY(thread->wait(5000));
            delete thread;
        }
        QCOMPARE(refused.load(), 3);
        QVERIFY(!budget.acquire(1));
    }

    void theDefaultFollowsTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<qint64>("expected"); // -1: the machine's default
        QTest::newRow("megabytes") << QByteArray("1024") << qint64(1024) * 1024 * 1024;
        QTest::newRow("not a number") << QByteArray("lots") << qint64(-1);
        QTest::newRow("zero") << QByteArray("0") << qint64(-1);
        QTest::newRow("more than any machine has")
            << QByteArray("9000000000000000") << (qint64(1) << 50);
    }

    void theDefaultFollowsTheEnvironment()
    {
        QFETCH(QByteArray, setting);
        QFETCH(qint64, expected);
        qunsetenv("TRIMLET_MEMORY_MB");
        const std::int64_t machine = MemoryBudget::defaultCapacity();
        QVERIFY(machine > 0 && machine <= std::int64_t(2048) * 1024 * 1024);
        qputenv("TRIMLET_MEMORY_MB", setting);
        QCOMPARE(MemoryBudget::defaultCapacity(), expected < 0 ? machine : expected);
        qunsetenv("TRIMLET_MEMORY_MB");
    }
};

TRIMLET_TEST(MemoryBudgetTest)
#include "MemoryBudgetTest.moc"
