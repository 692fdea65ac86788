// The model delivers its results through the event loop, so the benchmarks
// run inside an application object.

#include "MemoryBudget.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>

int main(int argc, char** argv)
{
    // As the program does, so that peak memory is measured as it would be.
    MemoryBudget::returnFreedMemoryPromptly();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
