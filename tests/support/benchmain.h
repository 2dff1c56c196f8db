#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

// The main() of a window benchmark: offscreen unless a platform is chosen,
// with an application object for the windows, then every benchmark.
inline int runBenchmarks(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
