// SPDX-License-Identifier: GPL-3.0-or-later
// The model delivers its results through the event loop, so the benchmarks
// run inside an application object; a widget one, offscreen unless told
// otherwise, since some paint text and widgets.

#include "model/MemoryBudget.h"

#include <benchmark/benchmark.h>
#include <QApplication>

int main(int argc, char** argv)
{
    // As the program does, so that peak memory is measured as it would be.
    MemoryBudget::returnFreedMemoryPromptly();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
