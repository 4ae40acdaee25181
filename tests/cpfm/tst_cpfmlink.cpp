// The flow meter's link where it meets the bench: a partner's echo that
// reopens its link inside its own refresh while every timer runs (this runs
// under AddressSanitizer: a block read from a freed link buffer ends it), and
// the log line of a link that hands out bytes without a buffer.

#include "panels/panelchecks.h"
#include "support/simstand.h"
#include "support/testsupport.h"

#include "cpfm/cpfm.h"
#include "link/connection.h"
#include "link/deviceconfig.h"
#include "tnvd/tnvd.h"

#include <QAbstractButton>
#include <QSignalBlocker>
#include <QTimer>
#include <memory>

using namespace korvanetest;

class TestCPFmLink : public QObject {
    Q_OBJECT

    std::unique_ptr<TempAppDir> dir;
    std::unique_ptr<SimStand> stand;
    int fmBoard = -1;
    int benchBoard = -1;

private slots:
    void init()
    {
        sharedDeviceConfig() = DeviceConfig{};
        DevicePanel::setReconnectPauseMs(0);
        dir = std::make_unique<TempAppDir>();
        stand = std::make_unique<SimStand>(*dir);
        QVERIFY2(stand->isValid(), qPrintable(stand->errorString()));
        fmBoard = stand->plug(CPFm::vendorId, CPFm::productId);
        benchBoard = stand->plug(Tnvd::vendorId, Tnvd::productId);
        QVERIFY(fmBoard > 0 && benchBoard > 0);
    }

    void cleanup()
    {
        stand.reset();
        dir.reset();
    }

    // Each code 1 of a refresh reaches the bench, whose button for the flow
    // meter changes and asks it to connect once more: the flow meter closes
    // and reopens its link inside its own refresh, and the bench does the
    // same inside its own. Both keep polling on their timers throughout.
    void echoesReopenTheLinkInsideTheRefreshWithTimersRunning()
    {
        sharedDeviceConfig().sendTimeout = 23;
        sharedDeviceConfig().connectCheckTimeout = 70;
        auto bench = std::make_unique<Tnvd>();
        auto fm = std::make_unique<CPFm>();
        fm->exchangeTimer()->setInterval(17);
        connect(bench.get(), &DevicePanel::con_state, fm.get(), &CPFm::tnvd_con_state);
        connect(fm.get(), &DevicePanel::con_state, bench.get(), &Tnvd::cpfm_con_state);
        // The buttons forget their partner now and then, so the next code 1
        // echoes again.
        QTimer forget;
        connect(&forget, &QTimer::timeout, this, [&] {
            for (QAbstractButton* button : {bench->partnerButton2(), fm->partnerButton2()}) {
                const QSignalBlocker quiet(button);
                button->setChecked(false);
            }
        });
        forget.start(11);
        LogCapture log;

        QVERIFY(QTest::qWaitFor([&] { return fm->refreshCount() == 10 && bench->refreshCount() == 10; }, 30000));
        QTest::qWait(300);
        forget.stop();

        QVERIFY2(log.count("USB: CLOSED") >= 10, qPrintable(QString::number(log.count("USB: CLOSED"))));
        QVERIFY(!log.contains("CPFm[ERR] R_CONNECT!!"));
        QVERIFY(!log.contains("Tnvd[ERR] R_CONNECT!!"));
        VERIFY_CONNECTED(fm.get());
        VERIFY_CONNECTED(bench.get());
        QCOMPARE(stand->openHandles(fmBoard), 1);
        QCOMPARE(stand->openHandles(benchBoard), 1);
        const double exchanges = stand->value(fmBoard, "exchanges").value_or(0);
        QTRY_VERIFY(stand->value(fmBoard, "exchanges").value_or(0) > exchanges);
    }

    // A link that announces bytes but hands out no buffer: -1 with its own
    // log line (two blanks), and the held status stays.
    void bytesWithoutABuffer()
    {
        auto fm = std::make_unique<CPFm>();
        fm->exchangeTimer()->setInterval(600000);
        QVERIFY(QMetaObject::invokeMethod(fm.get(), "RxTxHandler", Qt::DirectConnection));
        QVERIFY(fm->dataValid);
        const CPFmStatus before = fm->status();
        LogCapture log;
        QCOMPARE(fm->takeStatus(nullptr, 48), -1);
        QCOMPARE(log.lines(), QStringList{"CPFm[ERR] data  read"});
        QCOMPARE(fm->status().flow2, before.flow2);
        QCOMPARE(fm->status().checkByte, before.checkByte);
    }
};

KORVANE_TEST_MAIN(TestCPFmLink)
#include "tst_cpfmlink.moc"
