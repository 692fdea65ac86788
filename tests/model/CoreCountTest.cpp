// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/CoreCount.h"

#include "TestRunner.h"

#include <QTest>
#include <sched.h>
#include <thread>

// Narrows a thread to one or two of the CPUs it may already use and expects coreCount, called on
// that thread, to return that number.
class CoreCountTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The count follows the CPUs the thread may run on (taskset, a job
    // scheduler's affinity), not the machine's.
    void followsTheAffinity_data()
    {
        QTest::addColumn<int>("cpus");
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
    }

    void followsTheAffinity()
    {
        QFETCH(int, cpus);
        cpu_set_t all;
        QCOMPARE(sched_getaffinity(0, sizeof(all), &all), 0);
        if (CPU_COUNT(&all) < cpus)
            QSKIP("fewer CPUs than the row asks for");
        cpu_set_t given;
        CPU_ZERO(&given);
        // Picks the first allowed CPUs, whatever their numbers: with 4 to 7 allowed and two
        // wanted, it takes 4 and 5.
        for (int cpu = 0, chosen = 0; cpu < CPU_SETSIZE && chosen < cpus; ++cpu) {
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &given);
                ++chosen;
            }
        }
        int counted = 0;
        // Affinity belongs to the thread, so the test's own keeps its CPUs. If narrowing fails,
        // counted stays 0 and the comparison fails.
        std::thread([&] {
            if (sched_setaffinity(0, sizeof(given), &given) == 0)
                counted = coreCount();
        }).join();
        QCOMPARE(counted, cpus);
    }
};

TRIMLET_TEST(CoreCountTest)
#include "CoreCountTest.moc"
