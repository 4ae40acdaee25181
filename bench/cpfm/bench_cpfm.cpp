// How much of the GUI thread the flow meter panel takes, against the
// simulated meter on USB:
//  1. one exchange tick (RxTxHandler), timed whole and set against its
//     pauses (20 ms before it, 10 ms inside the USB exchange);
//  2. the refresh alone with a full graph (101 points a curve): the labels,
//     the averages and the replot that every tick ends with;
//  3. the panel polling at its own 287 ms for a while: the share of wall time
//     the ticks block the thread, the CPU time used, and the longest stretch
//     the event loop was held.
//
//     bench_cpfm [ticks] [seconds]      (defaults 150 and 10)

#include "../polling.h"
#include "../simusb.h"
#include "../timing.h"
#include "cpfm/cpfm.h"
#include "link/usbprot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

constexpr double kPauseBeforeMs = 20;

template <class Step>
Timing timeRepeated(int times, Step step)
{
    std::vector<double> ms;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer clock;
        clock.start();
        step();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return summarize(ms);
}

bool benchUsb(int ticks, int seconds)
{
    SimUsbFolder folder;
    if (!folder.plug(CPFm::vendorId, CPFm::productId, "cpfm"))
        return false;
    bool ok = false;
    {
        CPFm meter;
        meter.exchangeTimer()->stop();
        meter.resize(1304, 613);
        meter.show();
        if (meter.isConnected()) {
            const Timing tick = timeRepeated(ticks, [&meter] {
                QMetaObject::invokeMethod(&meter, "RxTxHandler", Qt::DirectConnection);
            });
            const double pauses = kPauseBeforeMs + UsbProt::pauseMs;
            std::printf("USB tick: mean %.2f ms (min %.2f, max %.2f); pauses %.0f ms; beyond them %.2f ms\n",
                        tick.meanMs, tick.minMs, tick.maxMs, pauses, tick.meanMs - pauses);
            const Timing refresh = timeRepeated(ticks, [&meter] { meter.refreshView(true); });
            std::printf("refresh with %d points a curve: mean %.2f ms (min %.2f, max %.2f)\n",
                        int(meter.flowSeries().x1().size()), refresh.meanMs, refresh.minMs, refresh.maxMs);
            reportPolling(meter.exchangeTimer(), tick.meanMs, seconds);
            ok = true;
        }
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    prepareQuietBench();
    QApplication app(argc, argv);
    const int ticks = countArgument(argc, argv, 1, 150);
    const int seconds = countArgument(argc, argv, 2, 10);
    std::printf("flow meter panel against the simulated stand, %d timed ticks\n", ticks);
    if (!benchUsb(ticks, seconds)) {
        std::printf("USB polling could not run\n");
        return 1;
    }
    return 0;
}
