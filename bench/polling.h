#pragma once
// How a panel polling on its exchange timer leaves the GUI thread: the share
// of wall time its ticks block it, the CPU time the process uses, and the
// longest the event loop was held (a 5 ms probe timer beside the panel's).

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for `seconds` with `exchangeTimer` started; `tickMs`
// is the measured length of one tick.
inline void reportPolling(QTimer* exchangeTimer, double tickMs, int seconds)
{
    int ticks = 0;
    QObject::connect(exchangeTimer, &QTimer::timeout, [&ticks] { ++ticks; });
    // The longest gap between two firings of the probe is the longest the
    // window could not answer.
    double worstGapMs = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceLast;
    sinceLast.start();
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worstGapMs = std::max(worstGapMs, double(sinceLast.nsecsElapsed()) / 1e6);
        sinceLast.restart();
    });
    probe.start(5);
    exchangeTimer->start();

    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, qApp, &QCoreApplication::quit);
    qApp->exec();
    const double wallS = double(wall.nsecsElapsed()) / 1e9;
    const double cpuS = cpuSeconds() - cpuBefore;
    exchangeTimer->stop();
    probe.stop();

    const double blockedS = ticks * tickMs / 1000;
    std::printf("polling every %d ms for %.1f s: %d ticks; GUI thread blocked %.1f%% of the time, free %.1f%%;\n"
                "  CPU used %.2f s (%.1f%% of one core); longest the loop was held %.1f ms\n",
                exchangeTimer->interval(), wallS, ticks, 100 * blockedS / wallS, 100 - 100 * blockedS / wallS, cpuS,
                100 * cpuS / wallS, worstGapMs);
}
