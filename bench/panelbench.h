#pragma once
// What the panel benchmarks share beyond the simulated stand's folder and
// the polling report: timing a panel's exchange tick, and the whole program
// around a panel's USB and serial runs.

#include "polling.h"
#include "simusb.h"
#include "timing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>
#include <vector>

// Mean, fastest and slowest of `count` calls.
inline Timing timeCalls(int count, const std::function<void()>& call)
{
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        call();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return summarize(ms);
}

// The whole benchmark program: offscreen, the panel's log lines silenced,
// then `usb(ticks, seconds)` and `serial(ticks)`, each true when it could
// run. Arguments: [ticks] [seconds], defaults 50 and 10.
inline int runPanelBench(int& argc, char** argv, const char* panel, const std::function<bool(int, int)>& usb,
                         const std::function<bool(int)>& serial)
{
    prepareQuietBench();
    QApplication app(argc, argv);
    const int ticks = countArgument(argc, argv, 1, 50);
    const int seconds = countArgument(argc, argv, 2, 10);
    std::printf("%s panel against the simulated stand, %d timed ticks per link\n", panel, ticks);
    bool ok = usb(ticks, seconds);
    if (!ok)
        std::printf("USB polling could not run\n");
    if (!serial(ticks)) {
        std::printf("serial polling could not run\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
