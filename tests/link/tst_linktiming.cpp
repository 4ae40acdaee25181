// The link's pauses, measured with generous tolerances, and the hidapi load
// counter of a fresh process. A process of its own: the counter starts here.
// Where a pause sits is read off the simulated board's clock: when each
// report arrived and when each read was asked for. Each pause is a least
// time, asserted as it stands; the most a loaded machine may add is wide.

#include "panels/standinpanel.h"
#include "support/simstand.h"
#include "support/stdoutcapture.h"
#include "support/testsupport.h"

#include "cpfm/cpfm.h"
#include "link/deviceconfig.h"
#include "link/usbprot.h"

#include <QElapsedTimer>
#include <algorithm>
#include <limits>

using korvanetest::LogCapture;

namespace {
// What a loaded machine may add to a pause.
constexpr double kSlackSeconds = 0.5;
// The clocks' own rounding.
constexpr double kClockSeconds = 0.0001;
}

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

    // The 10 ms lie between the report out and the report in: the board is
    // asked for its answer no sooner than 10 ms after it got the request.
    void theUsbPauseLiesBetweenTheSendAndTheReceive()
    {
        StdoutCapture quiet;
        UsbProt usb(nullptr, 0x1251, 0x5201);
        QCOMPARE(usb.open(), 0);
        stand->clearLog(board);
        for (int round = 0; round < 3; ++round)
            QCOMPARE(usb.write(reinterpret_cast<const uint8_t*>("abc"), 3), 0);
        const QList<double> sent = stand->reportTimes(board);
        const QList<double> read = stand->readTimes(board);
        QCOMPARE(sent.size(), 3);
        QCOMPARE(read.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const double gap = read[i] - sent[i];
            QVERIFY2(gap >= 0.010 - kClockSeconds && gap < 0.010 + kSlackSeconds, qPrintable(QString::number(gap)));
        }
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

    // Every tick of the flow meter waits 20 ms before its request goes out.
    void theFlowMeterPauses20MsBeforeEachExchange()
    {
        sharedDeviceConfig() = DeviceConfig{};
        dir->addStandFiles();
        StdoutCapture quiet;
        // The flow meter's own board in place of the echo board with its IDs.
        stand->unplug(board);
        const int meter = stand->plug(CPFm::vendorId, CPFm::productId);
        CPFm fm;
        fm.exchangeTimer()->setInterval(600000);
        QVERIFY(fm.isConnected());
        stand->clearLog(meter);
        for (int round = 0; round < 3; ++round) {
            const double tickStart = SimStand::now();
            QVERIFY(QMetaObject::invokeMethod(&fm, "RxTxHandler", Qt::DirectConnection));
            const QList<double> sent = stand->reportTimes(meter);
            QCOMPARE(sent.size(), round + 1);
            const double wait = sent.last() - tickStart;
            QVERIFY2(wait >= 0.020 - kClockSeconds && wait < 0.020 + kSlackSeconds, qPrintable(QString::number(wait)));
        }
    }
};

KORVANE_TEST_MAIN(TestLinkTiming)
#include "tst_linktiming.moc"
