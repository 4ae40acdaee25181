// The link's pauses, measured with generous tolerances, and the hidapi load
// counter of a fresh process. A process of its own: the counter starts here.

#include "panels/standinpanel.h"
#include "support/simstand.h"
#include "support/stdoutcapture.h"
#include "support/testsupport.h"

#include "link/usbprot.h"

#include <QElapsedTimer>
#include <algorithm>
#include <limits>

using korvanetest::LogCapture;
using korvanetest::SimStand;
using korvanetest::StdoutCapture;
using korvanetest::TempAppDir;

namespace {

// A stand-in panel whose reconnect the test may run.
class ReconnectingPanel : public StandInPanel {
public:
    ReconnectingPanel() : StandInPanel(StandInPanel::flowMeter()) {}
    using DevicePanel::reconnectAfterFailedExchange;
};

} // namespace

class TestLinkTiming : public QObject {
    Q_OBJECT

    std::unique_ptr<TempAppDir> dir;
    std::unique_ptr<SimStand> stand;
    int board = -1;

private slots:
    // Before anything else in this process: the first library found counts 1.
    void initTestCase()
    {
        dir = std::make_unique<TempAppDir>();
        stand = std::make_unique<SimStand>(*dir);
        QVERIFY2(stand->isValid(), qPrintable(stand->errorString()));
        board = stand->plug(0x1251, 0x5201, "echo");
        QCOMPARE(HidApi::loadCounter, 0);
        LogCapture log;
        StdoutCapture quiet;
        UsbProt usb(nullptr, 0x1251, 0x5201);
        QCOMPARE(usb.open(), 0);
        QVERIFY2(log.contains("hid_counter = 1"), qPrintable(log.lines().join('|')));
    }

    void cleanupTestCase()
    {
        stand.reset();
        dir.reset();
    }

    // One exchange holds 10 ms between the report out and the report in.
    void theUsbExchangePauses10Ms()
    {
        StdoutCapture quiet;
        UsbProt usb(nullptr, 0x1251, 0x5201);
        QCOMPARE(usb.open(), 0);
        QCOMPARE(UsbProt::pauseMs, 10);
        // A loaded machine may stretch any one exchange; a pause too long
        // stretches every one, so the shortest is held to the limit.
        qint64 shortest = std::numeric_limits<qint64>::max();
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer took;
            took.start();
            QCOMPARE(usb.write(reinterpret_cast<const uint8_t*>("abc"), 3), 0);
            const qint64 ms = took.elapsed();
            QVERIFY2(ms >= 10, qPrintable(QString::number(ms)));
            shortest = std::min(shortest, ms);
        }
        QVERIFY2(shortest < 10 + 250, qPrintable(QString::number(shortest)));
    }

    // After a failed USB exchange the link is closed and reopened after a
    // short pause: 200 ms unless a test says otherwise.
    void theReconnectPausesAbout200Ms()
    {
        QCOMPARE(DevicePanel::reconnectPauseMs(), 200);
        StdoutCapture quiet;
        ReconnectingPanel panel;
        QVERIFY(panel.isConnected());
        // The shortest of a few is held to the limit, as above.
        qint64 shortest = std::numeric_limits<qint64>::max();
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer took;
            took.start();
            panel.reconnectAfterFailedExchange();
            const qint64 ms = took.elapsed();
            QVERIFY2(ms >= 200, qPrintable(QString::number(ms)));
            shortest = std::min(shortest, ms);
            QVERIFY(panel.isConnected());
            QCOMPARE(stand->openHandles(board), 1);
        }
        QVERIFY2(shortest < 200 + 1000, qPrintable(QString::number(shortest)));
    }
};

KORVANE_TEST_MAIN(TestLinkTiming)
#include "tst_linktiming.moc"
