// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/ImageFile.h"
#include "TestRunner.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <sched.h>

namespace {

// A photograph-like HEIC, noise on white, whose encode lasts long enough
// for its threads to be seen.
bool writeNoisyHeic(const QString& path)
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QRandomGenerator random(7);
    for (int y = 100; y < 1100; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 100; x < 1500; ++x)
            row[x] = 0xff000000 | (random.generate() & 0xffffff);
    }
    return ImageFile::save(image, path, FileType::heic()).has_value();
}

// The calling thread's CPUs, put back when it ends.
class AffinityGuard
{
public:
    AffinityGuard() { sched_getaffinity(0, sizeof(m_saved), &m_saved); }
    ~AffinityGuard() { sched_setaffinity(0, sizeof(m_saved), &m_saved); }
    const cpu_set_t& saved() const { return m_saved; }

private:
    cpu_set_t m_saved;
};

bool within(const cpu_set_t& inner, const cpu_set_t& outer)
{
    cpu_set_t both;
    CPU_AND(&both, &inner, &outer);
    return CPU_EQUAL(&both, &inner);
}

} // namespace

class TrimThreadsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Started on fewer CPUs than the machine has, as taskset starts it,
    // every thread of the run, the HEVC encoder's too, stays on them.
    void threadsStayOnTheCpusGiven()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.heic"));
        QVERIFY(writeNoisyHeic(path));

        AffinityGuard guard;
        const int available = CPU_COUNT(&guard.saved());
        if (available < 2)
            QSKIP("needs at least two CPUs to give the run fewer");
        cpu_set_t given;
        CPU_ZERO(&given);
        for (int cpu = 0, chosen = 0; cpu < CPU_SETSIZE && chosen < std::min(2, available - 1);
             ++cpu) {
            if (CPU_ISSET(cpu, &guard.saved())) {
                CPU_SET(cpu, &given);
                ++chosen;
            }
        }
        QCOMPARE(sched_setaffinity(0, sizeof(given), &given), 0);

        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(TRIMLET_EXE), {QStringLiteral("--trim"), path});
        QVERIFY(process.waitForStarted());
        const QString tasks = QStringLiteral("/proc/%1/task").arg(process.processId());
        QSet<QString> seen;
        QSet<QString> outside;
        while (!process.waitForFinished(1)) {
            for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                cpu_set_t allowed;
                if (sched_getaffinity(task.toInt(), sizeof(allowed), &allowed) != 0)
                    continue;
                seen.insert(task);
                if (!within(allowed, given))
                    outside.insert(task);
            }
        }
        QCOMPARE(process.exitCode(), 0);
        // The encoder's own threads were among those seen.
        QVERIFY2(seen.size() > 3, qPrintable(QString::number(seen.size())));
        QVERIFY2(outside.isEmpty(),
                 qPrintable(QStringList(outside.begin(), outside.end()).join(' ')));
    }
};

TRIMLET_TEST(TrimThreadsTest)
#include "TrimThreadsTest.moc"
