// SPDX-License-Identifier: GPL-3.0-or-later
// The model delivers its results through the event loop, so the benchmarks
// run inside an application object; a widget one, offscreen unless told
// otherwise, since some paint text and widgets.

#include "model/MemoryBudget.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    // As the program does, so that peak memory is measured as it would be.
    MemoryBudget::returnFreedMemoryPromptly();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Saves over files keep their originals in a trash of the run's own,
    // never the user's.
    QByteArray dataHome = QDir::tempPath().toLocal8Bit() + "/trimlet-bench-data-XXXXXX";
    qputenv("XDG_DATA_HOME", ::mkdtemp(dataHome.data()) ? dataHome : QByteArray("/nonexistent"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir(QString::fromLocal8Bit(dataHome)).removeRecursively();
    return 0;
}
