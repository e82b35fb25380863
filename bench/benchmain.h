#pragma once

#include "core/logging.h"

#include <benchmark/benchmark.h>

// Runs the registered benchmarks with the program's traces set as a user's run has them
// (warnings only): a per-packet debug line written to a terminal or a pipe would be timed
// with the program. Call it with the application object in place.
inline int runBenchmarks(int& argc, char** argv)
{
    Logging::start(false, QString(), nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
