// The link state the panels share: who connects or disconnects on which
// code, the partner buttons and their echo, the first ten refreshes, the
// timers, and how a connect attempt that fails always ends. The test bench
// is the real panel; the flow meter and the CP tester are stand-ins on the
// same shared code. All three reach boards on the simulated stand.

#include "panelchecks.h"
#include "standinpanel.h"
#include "support/simstand.h"
#include "support/testsupport.h"

#include "link/connection.h"
#include "link/deviceconfig.h"
#include "tnvd/tnvd.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <memory>

using namespace korvanetest;
using namespace panelcheck;

namespace {




} // namespace


class TestLinkState : public QObject {
    Q_OBJECT

    std::unique_ptr<TempAppDir> dir;
    std::unique_ptr<SimStand> stand;
    int benchBoard = -1;
    int fmBoard = -1;
    int cptBoard = -1;
    std::unique_ptr<Tnvd> bench;
    std::unique_ptr<StandInPanel> fm;
    std::unique_ptr<StandInPanel> cpt;

    void makePanels()
    {
        bench = std::make_unique<Tnvd>();
        fm = std::make_unique<StandInPanel>(StandInPanel::flowMeter());
        cpt = std::make_unique<StandInPanel>(StandInPanel::cpTester());
    }

    DevicePanel* panel(const QString& name)
    {
        if (name == "bench")
            return bench.get();
        return name == "fm" ? static_cast<DevicePanel*>(fm.get()) : cpt.get();
    }

    // The partner button on `receiver` that shows `sender`.
    QAbstractButton* buttonFor(DevicePanel* receiver, DevicePanel* sender)
    {
        const bool shownOnButton2 = receiver == bench.get() ? sender == fm.get() : sender == bench.get();
        return shownOnButton2 ? receiver->partnerButton2() : receiver->partnerButton3();
    }

    // The main window's wiring of one sender's con_state(int).
    void wire(DevicePanel* sender)
    {
        if (sender == bench.get()) {
            connect(bench.get(), &DevicePanel::con_state, fm.get(), &StandInPanel::partner2_con_state);
            connect(bench.get(), &DevicePanel::con_state, cpt.get(), &StandInPanel::partner2_con_state);
        } else if (sender == fm.get()) {
            connect(fm.get(), &DevicePanel::con_state, bench.get(), &Tnvd::cpfm_con_state);
            connect(fm.get(), &DevicePanel::con_state, cpt.get(), &StandInPanel::partner3_con_state);
        } else {
            connect(cpt.get(), &DevicePanel::con_state, bench.get(), &Tnvd::cptester_con_state);
            connect(cpt.get(), &DevicePanel::con_state, fm.get(), &StandInPanel::partner3_con_state);
        }
    }

    void wireAll()
    {
        for (DevicePanel* p : {static_cast<DevicePanel*>(bench.get()), static_cast<DevicePanel*>(fm.get()),
                               static_cast<DevicePanel*>(cpt.get())})
            wire(p);
    }



private slots:
    void init()
    {
        sharedDeviceConfig() = DeviceConfig{};
        // No tick runs but those a test asks for.
        sharedDeviceConfig().sendTimeout = 60000;
        DevicePanel::setReconnectPauseMs(0);
        dir = std::make_unique<TempAppDir>();
        stand = std::make_unique<SimStand>(*dir);
        QVERIFY2(stand->isValid(), qPrintable(stand->errorString()));
        benchBoard = stand->plug(Tnvd::vendorId, Tnvd::productId);
        fmBoard = stand->plug(0x1251, 0x5201, "echo");
        cptBoard = stand->plug(0x5631, 0x5346, "echo");
        QVERIFY(benchBoard > 0 && fmBoard > 0 && cptBoard > 0);
    }

    void cleanup()
    {
        bench.reset();
        fm.reset();
        cpt.reset();
        stand.reset();
        dir.reset();
    }

    void senderAndCode_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("partnerShownOn");
        // The codes each other panel sends in answer, "" for none.
        QTest::addColumn<QString>("answers");

        struct Row {
            const char* sender;
            int code;
            bool shownOn;
            const char* answers;
        };
        const Row rows[] = {
            {"fm", 1, false, "bench:5 cpt:7"},
            {"fm", 1, true, ""},
            {"fm", 3, true, "bench:6 cpt:8"},
            {"fm", 3, false, ""},
            {"fm", 5, false, "bench:1"},
            {"fm", 6, false, "bench:0"},
            {"fm", 7, false, "cpt:1"},
            {"fm", 8, false, "cpt:0"},
            {"fm", 0, false, ""},
            {"fm", 4, false, ""},
            {"cpt", 1, false, "bench:7 fm:7"},
            {"cpt", 3, true, "bench:8 fm:8"},
            {"cpt", 5, false, "bench:1"},
            {"cpt", 6, false, "bench:0"},
            {"cpt", 7, false, "fm:1"},
            {"cpt", 8, false, "fm:0"},
            {"cpt", 2, true, ""},
            {"bench", 1, false, "fm:5 cpt:5"},
            {"bench", 3, true, "fm:6 cpt:6"},
            {"bench", 5, false, "fm:1"},
            {"bench", 6, false, "fm:0"},
            {"bench", 7, false, "cpt:1"},
            {"bench", 8, false, "cpt:0"},
            {"bench", 9, false, ""},
        };
        for (const Row& r : rows)
            QTest::addRow("%s sends %d%s", r.sender, r.code, r.shownOn ? ", shown on" : "")
                << QString::fromLatin1(r.sender) << r.code << r.shownOn << QString::fromLatin1(r.answers);
    }
    // One code from one sender: who connects or disconnects, which partner
    // button changes (and so sends its own code). Only the sender is wired,
    // so the answers go nowhere and each row shows one round.
    void senderAndCode()
    {
        QFETCH(QString, sender);
        QFETCH(int, code);
        QFETCH(bool, partnerShownOn);
        QFETCH(QString, answers);
        makePanels();
        DevicePanel* from = panel(sender);
        const QStringList names = {"bench", "fm", "cpt"};
        for (const QString& name : names)
            if (name != sender)
                buttonFor(panel(name), from)->setChecked(partnerShownOn);
        wire(from);
        QMap<QString, std::shared_ptr<QSignalSpy>> spies;
        for (const QString& name : names)
            spies[name] = std::make_shared<QSignalSpy>(panel(name), &DevicePanel::con_state);

        emit from->con_state(code);

        QStringList seen;
        for (const QString& name : names) {
            if (name == sender)
                continue;
            DevicePanel* receiver = panel(name);
            const QList<int> sent = codes(*spies[name]);
            for (int c : sent)
                seen << name + ':' + QString::number(c);
            if (sent.contains(LinkCode::Connected))
                VERIFY_CONNECTED(receiver);
            if (sent.contains(LinkCode::Disconnecting))
                VERIFY_DISCONNECTED(receiver, -1);
            if (code == LinkCode::Connected || code == LinkCode::NotConnected) {
                QAbstractButton* shown = buttonFor(receiver, from);
                const bool on = code == LinkCode::Connected;
                QCOMPARE(shown->isChecked(), on);
                QVERIFY(showsIcon(shown, on ? DevicePanel::powerOnIcon : DevicePanel::powerOffIcon));
            }
        }
        QCOMPARE(seen.join(' '), answers);
    }

    // The first 1 of the bench makes both partners ask it to connect once
    // more; it reopens its link inside its own refresh, reports 1 again, and
    // there it ends.
    void echoOfTheFirstCodeOneEndsAfterOneRound()
    {
        makePanels();
        wireAll();
        QSignalSpy benchCodes(bench.get(), &DevicePanel::con_state);
        QSignalSpy fmCodes(fm.get(), &DevicePanel::con_state);
        QSignalSpy cptCodes(cpt.get(), &DevicePanel::con_state);
        LogCapture log;

        bench->RxTxHandler();

        QCOMPARE(codes(benchCodes), (QList<int>{1, 1, 1}));
        QCOMPARE(codes(fmCodes), QList<int>{5});
        QCOMPARE(codes(cptCodes), QList<int>{5});
        QVERIFY(fm->partnerButton2()->isChecked());
        QVERIFY(cpt->partnerButton2()->isChecked());
        QCOMPARE(log.count("USB: CLOSED"), 2);
        VERIFY_CONNECTED(bench.get());
        QCOMPARE(stand->openHandles(benchBoard), 1);
        QVERIFY(bench->dataValid);

        benchCodes.clear();
        fmCodes.clear();
        cptCodes.clear();
        bench->RxTxHandler();
        QCOMPARE(codes(benchCodes), QList<int>{1});
        QVERIFY(fmCodes.isEmpty());
        QVERIFY(cptCodes.isEmpty());
    }

    void exactlyTenCodesOneFromRefreshes()
    {
        bench = std::make_unique<Tnvd>();
        QSignalSpy sent(bench.get(), &DevicePanel::con_state);
        for (int tick = 0; tick < 13; ++tick)
            bench->RxTxHandler();
        QCOMPARE(stand->reports(benchBoard).size(), 13);
        QCOMPARE(codes(sent), QVector<int>(10, 1).toList());
        QCOMPARE(bench->refreshCount(), 10);

        // After that only a connect tells the partners.
        sent.clear();
        bench->connectionToggled(true);
        bench->RxTxHandler();
        QCOMPARE(codes(sent), QList<int>{1});
    }

    void constructorStartsNoTimer_data()
    {
        QTest::addColumn<bool>("boardPlugged");
        QTest::newRow("connects") << true;
        QTest::newRow("cannot connect") << false;
    }
    // The constructor's attempt starts neither the link-check nor the
    // disconnect timer, and checks no button; a link that opens polls.
    void constructorStartsNoTimer()
    {
        QFETCH(bool, boardPlugged);
        if (!boardPlugged)
            stand->unplug(benchBoard);
        LogCapture log;
        bench = std::make_unique<Tnvd>();
        QCOMPARE(bench->isConnected(), boardPlugged);
        QCOMPARE(bench->exchangeTimer()->isActive(), boardPlugged);
        QVERIFY(!bench->linkCheckTimer()->isActive());
        QVERIFY(!bench->disconnectTimer()->isActive());
        QVERIFY(!bench->linkButton()->isChecked());
        QVERIFY(!bench->partnerButton2()->isChecked());
        QVERIFY(!bench->partnerButton3()->isChecked());
        QVERIFY(showsIcon(bench->linkButton(), boardPlugged ? DevicePanel::powerOnIcon : DevicePanel::powerOffIcon));
        QCOMPARE(log.contains("[Ok] Connect device"), boardPlugged);
        QCOMPARE(log.contains("Tnvd[WARN]: _connect() fail."), !boardPlugged);
        QCOMPARE(bench->exchangeTimer()->interval(), 60000);
        QCOMPARE(bench->linkCheckTimer()->interval(), 5000);
        QCOMPARE(bench->disconnectTimer()->interval(), 3000);
    }

    void failedOperatorConnectLeavesTheButtonOffAndTheDisconnectTimerRunning()
    {
        stand->unplug(benchBoard);
        bench = std::make_unique<Tnvd>();
        auto* speed = bench->findChild<QSpinBox*>("spinBox_Rpm");
        QVERIFY(speed);
        speed->setValue(700);
        QSignalSpy sent(bench.get(), &DevicePanel::con_state);

        bench->linkButton()->click();

        QCOMPARE(codes(sent), QList<int>{0});
        VERIFY_DISCONNECTED(bench.get(), 3000);
        QVERIFY(bench->linkCheckTimer()->isActive());
        QVERIFY(showsIcon(bench->linkButton(), DevicePanel::powerOffIcon));
        // Every expiry repeats code 3 and takes the speed set point back to 0.
        QTRY_VERIFY_WITH_TIMEOUT(codes(sent).count(3) >= 2, 20000);
        QCOMPARE(speed->value(), 0);
        QCOMPARE(bench->request().rpm, uint16_t(0));
        QVERIFY(!codes(sent).contains(1));
    }

    void operatorSwitchesTheLinkOffAndOn()
    {
        bench = std::make_unique<Tnvd>();
        QSignalSpy sent(bench.get(), &DevicePanel::con_state);
        bench->linkButton()->click();   // on: reopens the open link
        VERIFY_CONNECTED(bench.get());
        QVERIFY(bench->linkButton()->isChecked());
        bench->linkButton()->click();   // off
        VERIFY_DISCONNECTED(bench.get(), 3000);
        QCOMPARE(stand->openHandles(benchBoard), 0);
        QCOMPARE(codes(sent), (QList<int>{1, 0}));
    }

    void aPartnersConnectCodeThatFailsLeavesThePanelDisconnected_data()
    {
        QTest::addColumn<bool>("connectedBefore");
        QTest::newRow("was connected") << true;
        QTest::newRow("never connected") << false;
    }
    // openLink() closes the open link before it fails; the panel must not
    // go on ticking on the closed link, and its partners must hear 3.
    void aPartnersConnectCodeThatFailsLeavesThePanelDisconnected()
    {
        QFETCH(bool, connectedBefore);
        if (!connectedBefore)
            stand->unplug(benchBoard);
        makePanels();
        if (connectedBefore)
            stand->unplug(benchBoard);
        wire(fm.get());
        QSignalSpy sent(bench.get(), &DevicePanel::con_state);

        emit fm->con_state(LinkCode::Partner2On);

        VERIFY_DISCONNECTED(bench.get(), 3000);
        QVERIFY(bench->linkCheckTimer()->isActive());
        QCOMPARE(codes(sent), QList<int>{0});
        QTRY_VERIFY_WITH_TIMEOUT(codes(sent).contains(3), 20000);
    }

    void aReconnectThatFailsAfterAFailedExchangeLeavesThePanelDisconnected()
    {
        bench = std::make_unique<Tnvd>();
        QSignalSpy sent(bench.get(), &DevicePanel::con_state);
        stand->unplug(benchBoard);
        LogCapture log;

        bench->RxTxHandler();

        QVERIFY(log.inOrder({"TNVD old crc8 ERROR", "Tnvd[ERR] R_CONNECT!!", "USB: CLOSED", "Try to open usb",
                             "Tnvd[WARN]: _connect() fail."}));
        VERIFY_DISCONNECTED(bench.get(), 3000);
        QVERIFY(!codes(sent).contains(1));
        QVERIFY(codes(sent).contains(0));
    }

    void aReopenThatFailsInsideTheEchoLeavesThePanelDisconnected_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("operator's link button") << true;
        QTest::newRow("partner's connect code") << false;
    }
    // The code 1 of a connect makes a partner ask for a connect once more:
    // the link is closed and reopened inside the first connect. When that
    // reopen fails, the panel must not show itself connected.
    void aReopenThatFailsInsideTheEchoLeavesThePanelDisconnected()
    {
        QFETCH(bool, byButton);
        makePanels();
        // The board drops off the bus as the bench reports its link.
        connect(bench.get(), &DevicePanel::con_state, this, [this](int code) {
            if (code == LinkCode::Connected)
                stand->unplug(benchBoard);
        });
        wire(bench.get());
        wire(fm.get());
        QSignalSpy sent(bench.get(), &DevicePanel::con_state);
        LogCapture log;

        if (byButton)
            bench->linkButton()->click();
        else
            emit fm->con_state(LinkCode::Partner2On);

        VERIFY_DISCONNECTED(bench.get(), 3000);
        QVERIFY(showsIcon(bench->linkButton(), DevicePanel::powerOffIcon));
        QVERIFY(!log.contains("[Ok] Connect device"));
        QVERIFY(log.contains("Tnvd[WARN]: _connect() fail."));
        QCOMPARE(codes(sent).last(), LinkCode::Disconnecting);
        QCOMPARE(stand->openHandles(benchBoard), 0);
    }

    void partnerButtonsShowAndHide()
    {
        bench = std::make_unique<Tnvd>();
        bench->show();
        bench->setCpFmButtonVisible(false);
        QVERIFY(!bench->partnerButton2()->isVisible());
        QVERIFY(bench->partnerButton3()->isVisible());
        bench->setCpTesterButtonVisible(false);
        QVERIFY(!bench->partnerButton3()->isVisible());
        bench->setCpFmButtonVisible(true);
        bench->setCpTesterButtonVisible(true);
        QVERIFY(bench->partnerButton2()->isVisible());
        QVERIFY(bench->partnerButton3()->isVisible());
    }

    void linkCheckClearsDataValid()
    {
        bench = std::make_unique<Tnvd>();
        bench->RxTxHandler();
        QVERIFY(bench->dataValid);
        bench->linkCheckTimer()->start(10);
        QTRY_VERIFY(!bench->dataValid);
    }
};

KORVANE_TEST_MAIN(TestLinkState)
#include "tst_linkstate.moc"
