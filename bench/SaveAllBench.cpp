// SPDX-License-Identifier: GPL-3.0-or-later
// File ▸ Save All Over Originals on 100 trimmed 24-megapixel JPEGs, against
// `trimlet --trim --in-place --trash` run as a process on fresh copies of
// the same files, in the same iteration. Both write with the same settings:
// the window's Keep JPEG Quality is off unless the user turns it on, which
// is the command line without --lossless, and both keep each original in a
// trash under an XDG_DATA_HOME of the iteration's own, on the files'
// filesystem. The time is the Save All's, from the call to its end
// sentence, the open before it left out; the counters are the command
// line's time and the ratio of the two (1.2 at most).

#include "BenchSupport.h"
#include "model/CropModel.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFiles = 100;
constexpr QSize kPhotoSize{6000, 4000};

// The originals, written once per process: copies of one product shot on a
// white sweep, highly compressible so that a hundred of them and their
// copies stay small on the disk, each still decoded and encoded whole.
QString originals()
{
    static QTemporaryDir dir;
    static const bool written = [] {
        QStringList copies;
        for (int i = 0; i < kFiles; ++i)
            copies << dir.filePath(QStringLiteral("shot%1.jpg").arg(i + 1));
        return BenchSupport::writeJpegCopies(dir.filePath(QStringLiteral("shot.jpg.source")),
                                             kPhotoSize, 3, copies);
    }();
    return written ? dir.path() : QString();
}

// A fresh folder of copies of the originals, with a data folder of its own
// for the trash beside them, kept until the benchmark ends: ext4 passes
// over inodes freed in the last minute when it makes a file, so removing
// them between iterations would slow the next one's writes.
struct Copies
{
    QTemporaryDir folder;
    QTemporaryDir dataHome;
    QStringList paths;
};

std::unique_ptr<Copies> copies()
{
    auto made = std::make_unique<Copies>();
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("shot%1.jpg").arg(i + 1);
        const QString path = made->folder.filePath(name);
        if (!QFile::copy(originals() + QLatin1Char('/') + name, path))
            return nullptr;
        made->paths << path;
    }
    return made;
}

// The Save All alone, from the call to its end; false when it did not save
// every file.
bool saveAll(CropModel& model, double& seconds)
{
    QEventLoop loop;
    const auto done = [&] { return !model.saveAllProgress() && !model.saving(); };
    QObject::connect(&model, &CropModel::saveAllProgressChanged, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&model, &CropModel::savingChanged, &loop, [&] {
        if (done())
            loop.quit();
    });
    const auto start = Clock::now();
    model.saveAllOverOriginals();
    if (!done())
        loop.exec();
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return model.notice() == QStringLiteral("Saved %1 images.").arg(kFiles);
}

// The command line over the same kind of copies; false when it failed.
bool commandLine(const Copies& files, double& seconds)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), files.dataHome.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    const auto start = Clock::now();
    process.start(QStringLiteral(TRIMLET_EXECUTABLE),
                  QStringList{QStringLiteral("--trim"), QStringLiteral("--in-place"),
                              QStringLiteral("--trash")} +
                      files.paths);
    const bool finished = process.waitForFinished(-1);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Whether every file was trimmed: the product shot keeps less than its
// whole width.
bool trimmed(const Copies& files)
{
    for (const QString& path : files.paths) {
        if (QImage(path).width() >= kPhotoSize.width())
            return false;
    }
    return true;
}

void saveAllAgainstCommandLine(benchmark::State& state)
{
    if (originals().isEmpty()) {
        state.SkipWithError("could not make the photos");
        return;
    }
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    BenchSupport::NoDialogs dialogs;
    std::vector<std::unique_ptr<Copies>> kept;
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        auto forModel = copies();
        auto forCommand = copies();
        if (!forModel || !forCommand) {
            state.SkipWithError("could not copy the photos");
            break;
        }
        qputenv("XDG_DATA_HOME", forModel->dataHome.path().toLocal8Bit());
        double modelSeconds = 0;
        double commandSeconds = 0;
        {
            CropModel model(&dialogs);
            BenchSupport::openAndWait(model, forModel->paths);
            if (model.items().size() != kFiles) {
                state.SkipWithError("the open did not queue every photo");
                break;
            }
            if (!saveAll(model, modelSeconds)) {
                state.SkipWithError("the Save All did not save every photo");
                break;
            }
        }
        if (!commandLine(*forCommand, commandSeconds)) {
            state.SkipWithError("the command line failed");
            break;
        }
        state.SetIterationTime(modelSeconds);
        ours += modelSeconds;
        theirs += commandSeconds;

        state.PauseTiming();
        if (!trimmed(*forModel) || !trimmed(*forCommand))
            state.SkipWithError("a photo was not trimmed");
        kept.push_back(std::move(forModel));
        kept.push_back(std::move(forCommand));
        state.ResumeTiming();
    }
    qputenv("XDG_DATA_HOME", dataHome);
    state.counters["cli_ms"] =
        benchmark::Counter(theirs * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

} // namespace

BENCHMARK(saveAllAgainstCommandLine)
    ->Name("save/all100x24mp")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
