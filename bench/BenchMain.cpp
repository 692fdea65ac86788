// The model delivers its results through the event loop, so the benchmarks
// run inside an application object; a GUI one, offscreen unless told
// otherwise, since some paint text.

#include "MemoryBudget.h"

#include <benchmark/benchmark.h>
#include <QGuiApplication>

int main(int argc, char** argv)
{
    // As the program does, so that peak memory is measured as it would be.
    MemoryBudget::returnFreedMemoryPromptly();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
