// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/FileDialogs.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <QElapsedTimer>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <vector>

class CropModel;

// What several benchmarks need: photos, the model's dialogs and its event
// loop, and the process's memory.
namespace BenchSupport {

// Diagonal colour bands under per-pixel noise from a small xorshift, a
// different seed per photo: JPEG gets detail everywhere, as in a photo.
QImage photo(QSize size, std::uint32_t seed);

// A desktop window as a screen grab shows it: flat panels, lines of
// antialiased text, rounded buttons, a gradient bar and a photo thumbnail,
// laid out differently per seed. What PNG holds most in practice.
QImage screenshot(QSize size, std::uint32_t seed);

// Writes photo(size, seed) as a JPEG at quality 90; false when that fails.
bool writeJpeg(const QString& path, QSize size, std::uint32_t seed);

// A product shot on a white sweep: soft shading and a framed object, so its
// JPEG at quality 90 is a small file that still decodes every block. Many
// copies of it fit on a disk where many photos would not.
QImage productShot(QSize size, std::uint32_t seed);
// Writes productShot(size, seed) as a JPEG at quality 90, then copies of it
// under each of names (separate files, each its own item in a queue).
bool writeJpegCopies(const QString& path, QSize size, std::uint32_t seed, const QStringList& names);

// open() never asks the dialogs; the model only needs something to hold.
class NoDialogs : public FileDialogs
{
public:
    std::optional<QStringList> chooseFilesToOpen(const QList<FileType>&) override
    {
        return std::nullopt;
    }
    std::optional<QString> chooseSaveLocation(const QString&, const FileType&,
                                              const QString&) override
    {
        return std::nullopt;
    }
    bool confirmReplaceWithoutTrash(const QString&, const QString&) override { return false; }
    std::optional<QString> chooseFolderToOpen() override { return std::nullopt; }
    std::optional<NewFilesPlace> chooseNewFilesPlace(const QString&) override
    {
        return std::nullopt;
    }
};

// open() publishes through the event loop; this waits for it.
void openAndWait(CropModel& model, const QStringList& paths);

// The process's peak resident memory since the last reset, in MiB.
double peakResidentMiB();
// Starts the peak afresh, so that one benchmark's figure is its own.
void resetPeakResident();
// The process's minor page faults, and its CPU time in seconds, so far.
long minorFaults();
double cpuSeconds();
// The process's CPU time in the kernel so far, in seconds: fresh pages
// being zeroed and huge pages being made show up there.
double systemSeconds();
// Sets the counters a batch reports: its minor page faults per run, the
// cores it kept busy on average, its peak resident memory and the decode
// budget that memory must stay within.
void setBatchCounters(benchmark::State& state, long faults, double cpu, double wall);

// Times run(folder) once per iteration, each into a fresh output folder made
// outside the timing, and sets the batch counters. The folders go only once
// every iteration has run: ext4 without a journal passes over inodes freed
// in the last minute when it makes a file, so files deleted between runs
// would slow the next run's every new file, the floor's and ours unevenly.
template <typename Run> void timeIntoFreshFolders(benchmark::State& state, Run run)
{
    long faults = 0;
    double cpu = 0;
    double wall = 0;
    resetPeakResident();
    std::vector<std::unique_ptr<QTemporaryDir>> outputs;
    for (auto _ : state) {
        state.PauseTiming();
        outputs.push_back(std::make_unique<QTemporaryDir>());
        state.ResumeTiming();

        const long before = minorFaults();
        const double cpuBefore = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        run(*outputs.back());
        wall += double(timer.nsecsElapsed()) / 1e9;
        cpu += cpuSeconds() - cpuBefore;
        faults += minorFaults() - before;
    }
    setBatchCounters(state, faults, cpu, wall);
}

} // namespace BenchSupport
