// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/FileDialogs.h"

#include <cstdint>
#include <QImage>
#include <QSize>
#include <QString>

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

// open() never asks the dialogs; the model only needs something to hold.
class NoDialogs : public FileDialogs
{
public:
    std::optional<QStringList> chooseFilesToOpen(const QList<FileType>&) override
    {
        return std::nullopt;
    }
    std::optional<QString> chooseSaveLocation(const QString&, const FileType&) override
    {
        return std::nullopt;
    }
    bool confirmReplaceWithoutTrash(const QString&, const QString&) override { return false; }
    std::optional<QString> chooseFolderToOpen() override { return std::nullopt; }
};

// open() publishes through the event loop; this waits for it.
void openAndWait(CropModel& model, const QStringList& paths);

// The process's peak resident memory since the last reset, in MiB.
double peakResidentMiB();
// Starts the peak afresh, so that one benchmark's figure is its own.
void resetPeakResident();

} // namespace BenchSupport
