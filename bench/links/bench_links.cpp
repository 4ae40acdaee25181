// Times one exchange on each link against the simulated stand and reports
// what it costs beyond its built-in pauses (10 ms on USB between the two
// feature reports, the 30 ms reply window on serial), as a ratio to them.
//
//     bench_links [exchanges]     (default 100)

#include "../simusb.h"
#include "../timing.h"
#include "base/seams.h"
#include "link/uartprot.h"
#include "link/usbprot.h"
#include "serialpeer.h"
#include "simstand_api.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Stops at the first failed exchange and returns an empty Timing; the callers take its zero mean
// as that failure.
Timing timeExchanges(int count, const std::function<bool()>& exchange)
{
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!exchange())
            return {};
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return summarize(ms);
}

void report(const char* link, double pauseMs, const Timing& t)
{
    // The mean minus the pause is divided by the pause. For example, a mean of 10.4 ms on a 10 ms
    // pause gives 0.400 ms beyond it and a ratio of 0.0400.
    const double beyond = t.meanMs - pauseMs;
    std::printf("%-7s exchange: mean %.3f ms (min %.3f, max %.3f), pause %.0f ms, beyond the pause %.3f ms, ratio %.4f\n",
                link, t.meanMs, t.minMs, t.maxMs, pauseMs, beyond, beyond / pauseMs);
}

bool benchUsb(int count)
{
    SimUsbFolder folder;
    // The simulated device and the `UsbProt` below must use the same vendor and product ids, or
    // `open` finds nothing.
    if (!folder.plug(0x1251, 0x5201, "echo"))
        return false;
    UsbProt usb(nullptr, 0x1251, 0x5201);
    if (usb.open() != 0)
        return false;
    const QByteArray request(28, '\x21');
    const Timing t = timeExchanges(count, [&] {
        const uint8_t* data = nullptr;
        uint16_t length = 0;
        const int sent = usb.write(reinterpret_cast<const uint8_t*>(request.constData()), uint8_t(request.size()));
        usb.read(data, length);
        // `UsbProt::write` counts as sent when it returns 0. The echo must come back as a 256-byte
        // report with 'E' in its third byte.
        return sent == 0 && length == 256 && data[2] == 'E';
    });
    // A zero mean comes only from a failed exchange in timeExchanges.
    if (t.meanMs == 0)
        return false;
    report("USB", UsbProt::pauseMs, t);
    return true;
}

bool benchSerial(int count)
{
    sim::SerialPeer peer;
    // The peer provides the other end of a serial pair; the `UartProt` opens its slave path as if
    // it were a port.
    if (!peer.start())
        return false;
    UartProt uart;
    if (uart.open(QString::fromStdString(peer.slavePath())) != 0)
        return false;
    const QByteArray request(34, '\x42');
    const Timing t = timeExchanges(count, [&] {
        const uint8_t* data = nullptr;
        uint16_t length = 0;
        const int sent = uart.write(reinterpret_cast<const uint8_t*>(request.constData()), uint8_t(request.size()));
        uart.read(data, length);
        // Unlike USB, `UartProt::write` reports a count, here 4 more than the payload: 34 + 4 =
        // 38. The reply must be 27 bytes.
        return sent == request.size() + 4 && data && length == 27;
    });
    if (t.meanMs == 0)
        return false;
    report("serial", UartProt::replyWindowMs, t);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = countArgument(argc, argv, 1, 100);
    std::printf("%d exchanges per link against the simulated stand\n", count);
    // Serial runs even after USB failed, so both failures get reported; either one makes the exit
    // code 1.
    bool ok = benchUsb(count);
    if (!ok)
        std::printf("USB exchange could not run\n");
    if (!benchSerial(count)) {
        std::printf("serial exchange could not run\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
