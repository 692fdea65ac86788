// SPDX-License-Identifier: GPL-3.0-or-later
// Two thousand new 20 KB files into a fresh folder on every core, each made
// durable before it is reported: flushed in groups (GroupedWrites, as the
// command line writes a batch) against each written and flushed on its own
// (writeAtomically on a pool of as many threads), and against the same
// files written with no flush at all, the floor any durable write stays
// above. Each run's folder stays until every run is over, so deletions do
// not slow the next run's new files.

#include "filesystem/AtomicFile.h"
#include "GroupedWrites.h"
#include "model/CoreCount.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <QFile>
#include <QFuture>
#include <QList>
#include <QtConcurrent>
#include <QTemporaryDir>
#include <QThreadPool>
#include <vector>

namespace {

constexpr int kFiles = 2000;

const QByteArray& payload()
{
    static const QByteArray bytes(20 << 10, 'x');
    return bytes;
}

QString fileIn(const QTemporaryDir& dir, int i)
{
    return dir.filePath(QStringLiteral("icon-%1.png").arg(i));
}

template <typename Run> void intoFreshFolders(benchmark::State& state, Run run)
{
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    for (auto _ : state) {
        state.PauseTiming();
        folders.push_back(std::make_unique<QTemporaryDir>());
        state.ResumeTiming();
        if (!run(*folders.back()))
            state.SkipWithError("a write failed");
    }
}

void grouped(benchmark::State& state)
{
    intoFreshFolders(state, [](const QTemporaryDir& dir) {
        QList<QFuture<WriteResult>> writes;
        GroupedWrites grouped(coreCount());
        for (int i = 0; i < kFiles; ++i)
            writes << grouped.write(
                {fileIn(dir, i), payload(), WriteMode::CreateNew, std::nullopt, false});
        grouped.drain();
        bool written = true;
        for (QFuture<WriteResult>& write : writes)
            written = write.result() && written;
        return written;
    });
}

template <typename Write> bool onEveryCore(const QTemporaryDir& dir, Write write)
{
    QThreadPool pool;
    pool.setMaxThreadCount(coreCount());
    QList<int> indices;
    for (int i = 0; i < kFiles; ++i)
        indices << i;
    std::atomic<int> failures = 0;
    QtConcurrent::blockingMap(&pool, indices, [&](int i) {
        if (!write(fileIn(dir, i)))
            ++failures;
    });
    return failures == 0;
}

void oneByOne(benchmark::State& state)
{
    intoFreshFolders(state, [](const QTemporaryDir& dir) {
        return onEveryCore(dir, [](const QString& path) {
            return bool(writeAtomically(path, payload(), WriteMode::CreateNew));
        });
    });
}

void unflushed(benchmark::State& state)
{
    intoFreshFolders(state, [](const QTemporaryDir& dir) {
        return onEveryCore(dir, [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(payload()) == payload().size();
        });
    });
}

} // namespace

BENCHMARK(grouped)->Name("write/grouped2000")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(oneByOne)->Name("write/oneByOne2000")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(unflushed)->Name("write/unflushed2000")->Unit(benchmark::kMillisecond)->UseRealTime();
