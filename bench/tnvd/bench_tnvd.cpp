// How much of the GUI thread polling the test bench takes, against the
// simulated stand:
//  1. one exchange tick (RxTxHandler) on USB and on serial, timed whole and
//     set against the pauses it is made of (20 ms before it, then 10 ms
//     inside a USB exchange or the 30 ms serial reply window);
//  2. the panel polling on its exchange timer at the default 150 ms for a
//     while: the share of wall time the ticks block the thread, the CPU time
//     the process used, and the longest stretch the event loop was held.
//
//     bench_tnvd [ticks] [seconds]      (defaults 50 and 10)

#include "../panelbench.h"
#include "base/seams.h"
#include "boards/tnvdboard.h"
#include "link/deviceconfig.h"
#include "link/uartprot.h"
#include "link/usbprot.h"
#include "serialpeer.h"
#include "tnvd/tnvd.h"

#include <QSettings>

namespace {

constexpr double kPauseBeforeMs = 20;

Timing timeTicks(Tnvd& bench, int ticks)
{
    return timeCalls(ticks, [&bench] { bench.RxTxHandler(); });
}

void reportTick(const char* link, double pausesMs, const Timing& t)
{
    std::printf("%-6s tick: mean %.2f ms (min %.2f, max %.2f); pauses %.0f ms; beyond them %.2f ms\n", link,
                t.meanMs, t.minMs, t.maxMs, pausesMs, t.meanMs - pausesMs);
}

bool benchUsb(int ticks, int seconds)
{
    SimUsbFolder folder;
    // The bench panel reads its settings from here; without the file it
    // would stop for a box.
    QSettings(folder.path() + QStringLiteral("/config.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("TNVD/SEND_TIMEOUT"), 150);
    if (!folder.plug(Tnvd::vendorId, Tnvd::productId, "tnvd"))
        return false;
    bool ok = false;
    {
        Tnvd bench;
        bench.exchangeTimer()->stop();
        if (bench.isConnected()) {
            const Timing t = timeTicks(bench, ticks);
            reportTick("USB", kPauseBeforeMs + UsbProt::pauseMs, t);
            reportPolling(bench.exchangeTimer(), t.meanMs, seconds);
            ok = true;
        }
    }
    return ok;
}

bool benchSerial(int ticks)
{
    sim::SerialPeer peer(std::make_unique<sim::TnvdBoard>());
    if (!peer.start())
        return false;
    QTemporaryDir dir;
    setAppDir(dir.path());
    {
        QSettings ini(dir.filePath(QStringLiteral("config.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("TNVD/CHECKBOX_USB_OR_COM_1"), true);
        ini.setValue(QStringLiteral("TNVD/CHECKBOX_COM_TNVD"), QString::fromStdString(peer.slavePath()));
    }
    bool ok = false;
    {
        Tnvd bench;
        bench.exchangeTimer()->stop();
        if (bench.isConnected()) {
            reportTick("serial", kPauseBeforeMs + UartProt::replyWindowMs, timeTicks(bench, ticks));
            ok = true;
        }
    }
    setAppDir(QString());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    return runPanelBench(argc, argv, "test bench", benchUsb, benchSerial);
}
