// How much of the GUI thread polling the CP tester takes, against the
// simulated stand:
//  1. one exchange tick (RxTxHandler) on USB and on serial, timed whole and
//     set against the pauses it is made of (20 ms before it, then 10 ms
//     inside a USB exchange or the 30 ms serial reply window), as a ratio;
//  2. the panel polling on its exchange timer at its 100 ms for a while: the
//     share of wall time the ticks block the thread, the CPU time the process
//     used, and the longest stretch the event loop was held.
//
//     bench_cptester [ticks] [seconds]      (defaults 50 and 10)

#include "../panelbench.h"
#include "boards/cptesterboard.h"
#include "cptester/cptester.h"
#include "link/uartprot.h"
#include "link/usbprot.h"
#include "serialpeer.h"

#include <QApplication>
#include <QSettings>

namespace {

constexpr double kPauseBeforeMs = 20;

void reportTick(const char* link, double pausesMs, const Timing& t)
{
    std::printf("%-6s tick: mean %.2f ms (min %.2f, max %.2f); pauses %.0f ms; beyond them %.2f ms; ratio %.4f\n",
                link, t.meanMs, t.minMs, t.maxMs, pausesMs, t.meanMs - pausesMs, t.meanMs / pausesMs);
}

// The plan chooser the panel builds wants its database; without one it
// would stop on a box.
void placePlanDatabase(const QString& folder)
{
    QFile file(folder + QStringLiteral("/injectors_bosch.csv"));
    file.open(QIODevice::WriteOnly);
}

bool benchUsb(int ticks, int seconds)
{
    SimUsbFolder folder;
    if (!folder.plug(CPTester::vendorId, CPTester::productId, "cptester"))
        return false;
    placePlanDatabase(folder.path());
    bool ok = false;
    {
        CPTester panel;
        panel.exchangeTimer()->stop();
        if (panel.isConnected()) {
            const Timing t = timeCalls(ticks, [&panel] { panel.RxTxHandler(); });
            reportTick("USB", kPauseBeforeMs + UsbProt::pauseMs, t);
            reportPolling(panel.exchangeTimer(), t.meanMs, seconds);
            ok = true;
        }
    }
    setAppDir(QString());
    return ok;
}

bool benchSerial(int ticks)
{
    sim::SerialPeer peer(std::make_unique<sim::CPTesterBoard>());
    if (!peer.start())
        return false;
    QTemporaryDir dir;
    setAppDir(dir.path());
    placePlanDatabase(dir.path());
    {
        QSettings ini(dir.filePath(QStringLiteral("config.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("TNVD/CHECKBOX_USB_OR_COM_3"), true);
        ini.setValue(QStringLiteral("TNVD/CHECKBOX_COM_CPTESTER"), QString::fromStdString(peer.slavePath()));
    }
    bool ok = false;
    {
        CPTester panel;
        panel.exchangeTimer()->stop();
        if (panel.isConnected()) {
            const Timing t = timeCalls(ticks, [&panel] { panel.RxTxHandler(); });
            reportTick("serial", kPauseBeforeMs + UartProt::replyWindowMs, t);
            ok = panel.lastAnswerPoll() == panel.pollCount();
            if (!ok)
                std::printf("serial: the last tick was not answered\n");
        }
    }
    setAppDir(QString());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    return runPanelBench(argc, argv, "CP tester", benchUsb, benchSerial);
}
