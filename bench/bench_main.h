#pragma once

// What the benchmark programs do around their benchmarks.
#include "ui/kit/app_fonts.h"

#include <QApplication>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <ctime>

// The hall's time zone, named as the tests run: without TZ the C library reads
// the zone file again on every local-time conversion.
inline void useHallTimeZone()
{
    if (qEnvironmentVariableIsEmpty("TZ")) {
        qputenv("TZ", "Asia/Tehran");
        tzset();
    }
}

// Screens render offscreen unless a platform is named.
inline void useOffscreenScreens()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// After the application exists: right to left, with the embedded fonts.
inline void setUpScreens()
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppFonts::ensureLoaded();
}

// Runs the benchmarks the command line names; 1 for an argument it does not know.
inline int runBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
