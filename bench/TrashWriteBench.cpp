// SPDX-License-Identifier: GPL-3.0-or-later
// Writing over a file as a save does, expecting the file read, with and
// without keeping the replaced one in the trash first. The difference is
// what the way back costs per save: a hard link, the info file, and the
// bytes read once more, since the link moves the file's status change time
// and only the bytes then tell that nothing else changed it.

#include "filesystem/AtomicFile.h"
#include "filesystem/FileIdentity.h"
#include "filesystem/TrashKeeper.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray payload(qsizetype megabytes)
{
    return QByteArray(megabytes << 20, 'x');
}

void overFile(benchmark::State& state, bool keep)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    const QByteArray bytes = payload(state.range(0));
    const QString trash = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Trash";
    for (auto _ : state) {
        state.PauseTiming();
        QDir(trash).removeRecursively();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            state.SkipWithError("could not write the original");
            return;
        }
        file.close();
        const auto expected = FileIdentity::withDigest(path);
        state.ResumeTiming();

        TrashKeeper keeper;
        const WriteResult result = writeAtomically(path, bytes, WriteMode::OverExisting, expected,
                                                   keep ? &keeper : nullptr);
        if (!result || keep != keeper.entry().has_value())
            state.SkipWithError("write failed");
    }
}

void plain(benchmark::State& state)
{
    overFile(state, false);
}

void keepingTheOriginal(benchmark::State& state)
{
    overFile(state, true);
}

} // namespace

BENCHMARK(plain)
    ->Name("write/overFile")
    ->Arg(8)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(keepingTheOriginal)
    ->Name("write/overFileKeepingOriginal")
    ->Arg(8)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
