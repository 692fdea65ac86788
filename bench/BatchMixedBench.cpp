// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's pipeline over a hundred mixed files (PNG, JPEG, WebP,
// TIFF, GIF, small and large), all cores, written to a folder. batch/mixed
// has the three slowest files, large PNG photos, first; batch/mixed-sorted
// the same files with them last. The report goes in input order, so the
// slow head must not stop the files behind it from being worked on and
// written meanwhile: batch/mixed should take no longer than the other.
// Counters as for the other batches: the cores kept busy, which fall when
// the run ends on one core, and the peak memory beside the budget.

#include "BenchSupport.h"
#include "cli/TrimCommand.h"
#include "imagefile/ImageFile.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <QPainter>
#include <QtConcurrent>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// content on a flat margin a twentieth of its height wide, as a trim finds it.
QImage withMargin(const QImage& content)
{
    const int margin = content.height() / 20;
    QImage image(content.size() + QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
    image.fill(QColor(250, 250, 250));
    QPainter(&image).drawImage(margin, margin, content);
    return image;
}

struct Kind
{
    const char* name;
    FileType type;
    QSize size;
    int count;
    bool photo;
};

// Written once per process; removed with it.
struct Fixtures
{
    QTemporaryDir folder;
    QStringList slowestFirst;
};

// Made on every core: the set takes a while to encode.
void write(Fixtures& fixtures)
{
    const Kind kinds[] = {
        {"large", FileType::png(), QSize(4000, 3000), 3, true},
        {"photo", FileType::jpeg(), QSize(3000, 2000), 30, true},
        {"web", FileType::webp(), QSize(2000, 1333), 12, true},
        {"scan", FileType::tiff(), QSize(2400, 1600), 15, false},
        {"anim", FileType::gif(), QSize(1600, 1000), 12, false},
        {"shot", FileType::png(), QSize(2560, 1600), 28, false},
    };
    struct File
    {
        const Kind* kind;
        std::uint32_t seed;
        QString path;
    };
    QList<File> files;
    for (const Kind& kind : kinds) {
        for (int i = 0; i < kind.count; ++i) {
            const auto seed = std::uint32_t(files.size() + 1);
            files.append({&kind, seed,
                          fixtures.folder.filePath(QStringLiteral("%1-%2.%3")
                                                       .arg(QLatin1String(kind.name))
                                                       .arg(i)
                                                       .arg(kind.type.preferredExtension()))});
        }
    }
    std::atomic<bool> failed = false;
    QtConcurrent::blockingMap(files, [&failed](const File& file) {
        ImageFile::SourceTraits lossy;
        lossy.lossy = true;
        const QSize size = file.kind->size;
        const QImage content = file.kind->photo ? BenchSupport::photo(size, file.seed)
                                                : BenchSupport::screenshot(size, file.seed);
        if (!ImageFile::save(withMargin(content), file.path, file.kind->type, lossy))
            failed = true;
    });
    if (failed)
        return;
    for (const File& file : files)
        fixtures.slowestFirst << file.path;
}

const Fixtures& fixtures()
{
    static Fixtures fixtures;
    static const bool written = (write(fixtures), true);
    Q_UNUSED(written);
    return fixtures;
}

void trimAll(benchmark::State& state, bool slowestFirst)
{
    QStringList paths = fixtures().slowestFirst;
    if (paths.size() != 100) {
        state.SkipWithError("fixtures not written");
        return;
    }
    if (!slowestFirst)
        std::rotate(paths.begin(), paths.begin() + 3, paths.end());
    TrimOptions options;
    options.destination = TrimOptions::Destination::Folder;
    options.paths = paths;
    BenchSupport::timeIntoFreshFolders(state, [&](const QTemporaryDir& output) {
        options.outputFolder = output.path();
        QString report;
        QString errors;
        QTextStream out(&report);
        QTextStream err(&errors);
        if (runTrim(options, out, err) != 0)
            state.SkipWithError(qPrintable(errors));
    });
    state.counters["files"] = double(paths.size());
}

} // namespace

BENCHMARK_CAPTURE(trimAll, slowestFirst, true)
    ->Name("batch/mixed")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(trimAll, slowestLast, false)
    ->Name("batch/mixed-sorted")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
