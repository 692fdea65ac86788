// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a 4 MB file over an existing one: our atomic writer (unnamed
// temporary file, kept owner and mode, fsync before the rename) against
// QSaveFile, which the program used before and which does not fsync. The
// difference is what a file's durability costs per save.

#include "filesystem/AtomicFile.h"

#include <benchmark/benchmark.h>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

const QByteArray& payload()
{
    static const QByteArray bytes(4 << 20, 'x');
    return bytes;
}

QString target()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("photo.png"));
        QFile file(p);
        file.open(QIODevice::WriteOnly);
        file.write(payload());
        return p;
    }();
    return path;
}

void atomicFile(benchmark::State& state)
{
    const QString path = target();
    for (auto _ : state) {
        if (!writeAtomically(path, payload(), WriteMode::OverExisting))
            state.SkipWithError("write failed");
    }
}

void saveFile(benchmark::State& state)
{
    const QString path = target();
    for (auto _ : state) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(payload()) != payload().size() ||
            !file.commit())
            state.SkipWithError("write failed");
    }
}

} // namespace

BENCHMARK(atomicFile)->Name("write/atomic4mb")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(saveFile)->Name("write/reference4mb")->Unit(benchmark::kMillisecond)->UseRealTime();
