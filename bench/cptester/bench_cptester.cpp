// How much of the GUI thread polling the CP tester takes, against the
// simulated stand:
//  1. one exchange tick (RxTxHandler) on USB and on serial, timed whole and
//     set against the pauses it is made of (20 ms before it, then 10 ms
//     inside a USB exchange or the 30 ms serial reply window), as a ratio;
//  2. the panel polling on its exchange timer at its 100 ms for a while: the
//     share of wall time the ticks block the thread, the CPU time the process
//     used, and the longest stretch the event loop was held;
//  3. a refresh of the panel, shown, without check sweeps and with both
//     sweeps drawing their curves at the point limit: what the sweeps add to
//     every tick.
//
//     bench_cptester [ticks] [seconds]      (defaults 50 and 10)

#include "../panelbench.h"
#include "boards/cptesterboard.h"
#include "cptester/cptester.h"
#include "link/uartprot.h"
#include "link/usbprot.h"
#include "serialpeer.h"

#include <QApplication>
#include <QPushButton>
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

void reportSweeps(CPTester& panel, int refreshes)
{
    panel.resize(1276, 1008);
    panel.show();
    const Timing plain = timeCalls(refreshes, [&panel] { panel.refreshView(true); });
    // A slow climb, so neither sweep ends at full duty before the limit.
    panel.lp1Sweep() = LpSweep(0.04);
    panel.lp2Sweep() = LpSweep(0.04);
    for (const char* check : {"pushButton_check_lp1", "pushButton_check_lp2"})
        panel.findChild<QPushButton*>(QLatin1String(check))->click();
    for (int i = 0; i < LpSweep::kPointLimit - refreshes; ++i)
        panel.refreshView(true);
    const Timing swept = timeCalls(refreshes, [&panel] { panel.refreshView(true); });
    std::printf("refresh: mean %.3f ms without sweeps; %.2f ms (max %.2f) with both sweeps at %zu points, "
                "%.1f %% of the %d ms tick\n",
                plain.meanMs, swept.meanMs, swept.maxMs, panel.lp1Sweep().current().size(),
                100 * swept.meanMs / CPTester::exchangePeriodMs, CPTester::exchangePeriodMs);
    panel.hide();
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
            reportSweeps(panel, ticks);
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
