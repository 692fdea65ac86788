// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupedWrites.h"

#include "TestRunner.h"

#include <atomic>
#include <memory>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

QByteArray bytesFor(int index)
{
    return QByteArray::number(index).repeated(100 + index % 7);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits for the write without the event loop, as the command line does;
// false when it has not finished after a few seconds.
bool finishes(QFuture<WriteResult>& write)
{
    const QDeadlineTimer deadline(5000);
    while (!write.isFinished() && !deadline.hasExpired())
        QThread::msleep(1);
    return write.isFinished();
}

} // namespace

class GroupedWritesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // However many files a batch writes, in one group or several, each one
    // lands whole under its name, and a write that fails fails alone, with
    // its own reason, its bytes counted free like every other's.
    void everyWriteLandsWhole_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one") << 1;
        QTest::newRow("a group and one more") << int(GroupedWrites::kGroupFiles) + 1;
        QTest::newRow("several groups") << 300;
    }

    void everyWriteLandsWhole()
    {
        QFETCH(int, count);
        QTemporaryDir dir;
        QVERIFY(QFile(dir.filePath("taken")).open(QIODevice::WriteOnly));
        QList<QFuture<WriteResult>> writes;
        QList<QFuture<WriteResult>> failures;
        std::atomic<int> before = 0;
        std::atomic<int> written = 0;
        {
            GroupedWrites grouped(4);
            const auto write = [&](const QString& path, const QByteArray& bytes) {
                return grouped.write(
                    {path, bytes, WriteMode::CreateNew, std::nullopt, false},
                    [&before] { ++before; }, [&written] { ++written; });
            };
            for (int i = 0; i < count; ++i) {
                writes << write(dir.filePath(QStringLiteral("file-%1").arg(i)), bytesFor(i));
                if (i == count / 2) {
                    failures << write(dir.filePath("taken"), "not written");
                    failures << write(dir.filePath("no-folder/file"), "not written");
                }
            }
            grouped.drain();
        }
        for (int i = 0; i < count; ++i) {
            QVERIFY(writes[i].isFinished());
            QVERIFY(writes[i].result());
            QCOMPARE(readAll(dir.filePath(QStringLiteral("file-%1").arg(i))), bytesFor(i));
        }
        QCOMPARE(failures[0].result().error().kind(), Failure::Kind::AlreadyExists);
        QCOMPARE(failures[1].result().error().kind(), Failure::Kind::NotWritable);
        QCOMPARE(readAll(dir.filePath("taken")), QByteArray());
        QCOMPARE(before.load(), count + 2);
        QCOMPARE(written.load(), count + 2);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), count + 1);
    }

    // A write nothing follows is flushed all the same: once its group has
    // waited, and at once when no more are coming.
    void aLoneWriteFinishes_data()
    {
        QTest::addColumn<bool>("drained");
        QTest::newRow("waiting for more") << false;
        QTest::newRow("drained") << true;
    }

    void aLoneWriteFinishes()
    {
        QFETCH(bool, drained);
        QTemporaryDir dir;
        GroupedWrites grouped(2);
        QFuture<WriteResult> write = grouped.write(
            {dir.filePath("one"), "bytes", WriteMode::CreateNew, std::nullopt, false});
        if (drained)
            grouped.drain();
        QVERIFY(finishes(write));
        QVERIFY(write.result());
        QCOMPARE(readAll(dir.filePath("one")), QByteArray("bytes"));
    }
};

TRIMLET_TEST(GroupedWritesTest)
#include "GroupedWritesTest.moc"
