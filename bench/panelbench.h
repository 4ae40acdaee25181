#pragma once
// What the panel benchmarks share: a simulated stand in a temporary
// application folder, timing a panel's exchange tick, and watching the
// GUI thread while a panel polls on its own exchange timer.

#include "timing.h"

#include "base/seams.h"
#include "simstand_api.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

// The simulated libhidapi.so in `dir`, made the application folder, with one
// board plugged; false when the stand could not be set up.
inline bool plugSimulatedBoard(const QTemporaryDir& dir, unsigned short vendorId, unsigned short productId,
                               const char* kind)
{
    if (!QFile::copy(QStringLiteral(KORVANE_SIM_HIDAPI_PATH), dir.filePath(QStringLiteral("libhidapi.so"))))
        return false;
    setAppDir(dir.path());
    QLibrary stand(dir.filePath(QStringLiteral("hidapi")));
    auto plug = reinterpret_cast<decltype(&simstand_plug)>(stand.resolve("simstand_plug"));
    return plug && plug(vendorId, productId, kind) >= 0;
}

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

inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Lets the panel poll on `exchangeTimer` for `seconds` and reports the share
// of wall time its ticks (of `tickMs` each) hold the GUI thread, the CPU the
// process used, and the longest the event loop was kept from a 5 ms timer.
inline void reportPolling(QTimer* exchangeTimer, double tickMs, int seconds)
{
    int ticks = 0;
    QObject::connect(exchangeTimer, &QTimer::timeout, [&ticks] { ++ticks; });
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

// The whole benchmark program: offscreen, the panel's log lines silenced,
// then `usb(ticks, seconds)` and `serial(ticks)`, each true when it could
// run. Arguments: [ticks] [seconds], defaults 50 and 10.
inline int runPanelBench(int& argc, char** argv, const char* panel, const std::function<bool(int, int)>& usb,
                         const std::function<bool(int)>& serial)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    const int ticks = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 50;
    const int seconds = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 10;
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
