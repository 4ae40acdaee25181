// The CP tester's exchange against the simulated stand, on USB and on a
// serial link over a pseudo-terminal: the bytes of the request and of the
// curve page requests, what each kind of reply amounts to, the HP interlock,
// the count of unanswered polls, the curve pages while the CP graph dialog
// is open, the check-sweep override, a silent board with and without
// partners, and an exception inside the tick.

#include "cptesterrig.h"
#include "panels/panelchecks.h"
#include "panels/throwingpanel.h"

#include "app/mainwindow.h"
#include "cpfm/cpfm.h"
#include "link/deviceconfig.h"
#include "testplan/cpgraph.h"
#include "tnvd/tnvd.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <stdexcept>

using namespace korvanetest;
using namespace cptestertest;
using namespace panelcheck;

namespace {

QStringList panelLines(const LogCapture& log)
{
    QStringList out;
    for (const QString& line : log.lines())
        if (line.startsWith(QStringLiteral("CPTester[")))
            out << line;
    return out;
}

QString shownSpeed(CPTester& p)
{
    return p.findChild<QLabel*>("label_rp2")->text();
}

// Runs `ticks` inside the CP graph dialog opened as the operator opens it,
// then closes it.
void withGraphDialog(CPTester& p, const std::function<void()>& ticks)
{
    bool ran = false;
    const ModalHook hook = whenModal<CPGraph>([&](CPGraph* dialog) {
        ticks();
        ran = true;
        dialog->reject();
    });
    QVERIFY(QMetaObject::invokeMethod(&p, "on_pushButton_clicked", Qt::DirectConnection));
    QVERIFY(ran);
}

using ThrowingCPTester = ThrowingPanel<CPTester>;

} // namespace

class TestCPTesterExchange : public QObject {
    Q_OBJECT

    QStringList fatalLines;

private slots:
    void init()
    {
        sharedDeviceConfig() = DeviceConfig{};
        DevicePanel::setReconnectPauseMs(0);
        boxes().clear();
        fatalLines.clear();
        DevicePanel::setFatalHandler([this](const QString& line) { fatalLines << line; });
    }

    void cleanup()
    {
        DevicePanel::setFatalHandler(nullptr);
    }

    void links_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::newRow("USB") << false;
        QTest::newRow("COM") << true;
    }

    // ---- what goes out -------------------------------------------------------

    void requestAfterASeriesOfSetPoints_data() { links_data(); }
    void requestAfterASeriesOfSetPoints()
    {
        QFETCH(bool, serial);
        Rig rig(serial);
        QVERIFY(rig.panel && rig.panel->isConnected());
        CPTester& p = *rig.panel;
        // A turning pump with some rail pressure lets the HP set point through.
        rig.setInput("rpm", 1000);
        rig.setInput("baseline", 100);
        QCOMPARE(rig.exchange(), 1);
        QVERIFY(p.measuredHp() >= 1);

        CPTesterRequest& r = p.request();
        r.hpPressure = 1350;
        r.lp1Pwm = 2000;
        r.lp2Pwm = 2000;
        r.lp1Duty = 37;
        r.lp1Current = 125;
        r.lp1Mode = 1;
        r.lp2Duty = 40;
        r.lp2Current = 250;
        r.lp2Mode = 0;
        r.flags = 0x0003;
        r.calibrationWrite = 1;
        for (int word = 0; word < 12; ++word)
            r.calibration[size_t(word)] = uint16_t((0xA0 + word) << 8 | (word + 1));
        QCOMPARE(rig.exchange(), 1);

        const QByteArray golden = QByteArray::fromHex("4605"           // HP 1350 bar
                                                      "00000000"       // HP PWM
                                                      "d0070000"       // LP1 PWM 2000 Hz
                                                      "2500 7d00 0100" // LP1 duty 37, 1.25 A, current
                                                      "d0070000"       // LP2 PWM 2000 Hz
                                                      "2800 fa00 0000" // LP2 duty 40, 2.5 A, duty
                                                      "0300 0100"      // 12 V with HP0 and CR/CP2, write
                                                      "01a0 02a1 03a2 04a3 05a4 06a5 07a6 08a7"
                                                      "09a8 0aa9 0baa 0cab");
        const QByteArray sent = rig.requests().last();
        QCOMPARE(sent.left(54).toHex(' '), golden.toHex(' '));
        if (serial)
            QCOMPARE(sent.size(), 54);
        else
            QCOMPARE(sent.mid(54), QByteArray(253 - 54, '\0'));
        // The board reads the same from its own block table.
        QCOMPARE(*rig.value("hpPressure"), 1350.0);
        QCOMPARE(*rig.value("lp2Pwm"), 2000.0);
        QCOMPARE(*rig.value("lp2Current"), 250.0);
        QCOMPARE(*rig.value("flags"), 3.0);
        QCOMPARE(*rig.value("stored11"), double(0xAB0C));
    }

    // While the averaged rail pressure reads 0 bar every request carries HP 0,
    // whatever the set point box shows, and it stays 0 until written again.
    void hpInterlock()
    {
        Rig rig(false);
        QVERIFY(rig.panel && rig.panel->isConnected());
        CPTester& p = *rig.panel;
        p.findChild<QSpinBox*>("hp_pressure_out")->setValue(1200);
        p.request().hpPressure = 1200;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rig.exchange(), 1);
            QCOMPARE(p.measuredHp(), 0);
            QCOMPARE(rig.lastRequest().left(2), QByteArray::fromHex("0000"));
        }
        QCOMPARE(p.request().hpPressure, uint16_t(0));

        rig.setInput("rpm", 1000);
        rig.setInput("baseline", 100);
        QCOMPARE(rig.exchange(), 1);
        QCOMPARE(p.measuredHp(), 2);   // 100 / 35
        QCOMPARE(rig.exchange(), 1);
        QCOMPARE(rig.lastRequest().left(2), QByteArray::fromHex("0000"));

        p.request().hpPressure = 1200;
        QCOMPARE(rig.exchange(), 1);
        QCOMPARE(rig.lastRequest().left(2), QByteArray::fromHex("b004"));
        QCOMPARE(*rig.value("hpPressure"), 1200.0);
    }

    // A running LP1 sweep whose last duty is 12.9 sends duty 12 in duty mode;
    // the LP2 fields stay as they were.
    void sweepOverridesTheDuty()
    {
        Rig rig(false);
        QVERIFY(rig.panel && rig.panel->isConnected());
        CPTester& p = *rig.panel;
        p.request().lp2Duty = 33;
        // A sweep whose one step took it to 12.9 %.
        LpSweep sweep(12.9);
        sweep.start();
        uint16_t duty = 0;
        uint16_t mode = 0;
        sweep.refresh(0, 0, duty, mode);
        QCOMPARE(sweep.duty().back(), 12.9);
        p.lp1Sweep() = sweep;
        QCOMPARE(rig.exchange(), 1);
        QCOMPARE(*rig.value("lp1Duty"), 12.0);
        QCOMPARE(*rig.value("lp1Mode"), 0.0);
        QCOMPARE(*rig.value("lp2Duty"), 33.0);
        QCOMPARE(*rig.value("lp2Mode"), 1.0);
        p.lp1Sweep().stop();
        p.request().lp1Duty = 5;
        QCOMPARE(rig.exchange(), 1);
        QCOMPARE(*rig.value("lp1Duty"), 5.0);
    }

    // ---- what comes back -------------------------------------------------------

    void readResults_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("line");
        QTest::newRow("USB good") << false << "" << 1 << "";
        QTest::newRow("USB bad CRC-8") << false << "badCrc8" << -3 << "CPTester[ERR] USB packet CRC";
        QTest::newRow("USB all-zero report") << false << "zeroed report" << -3 << "CPTester[ERR] USB packet CRC";
        QTest::newRow("USB short read") << false << "short read" << -3 << "CPTester[ERR] USB packet CRC";
        QTest::newRow("USB read fails") << false << "failed read" << -3 << "CPTester[ERR] USB packet CRC";
        QTest::newRow("USB board silent") << false << "silent" << -3 << "CPTester[ERR] USB packet CRC";
        QTest::newRow("serial 45 bytes") << true << "" << 1 << "";
        QTest::newRow("serial 45 bytes, CRC-8 not checked") << true << "badCrc8" << 1 << "";
        QTest::newRow("serial 44 bytes") << true << "statusBytes" << -2 << "CPTester[ERR] indata len";
        QTest::newRow("serial oversized") << true << "oversized" << 1 << "";
        QTest::newRow("serial empty reply") << true << "silent" << -3 << "";
        QTest::newRow("serial bad CRC-16") << true << "bad CRC-16" << -3 << "";
    }
    void readResults()
    {
        QFETCH(bool, serial);
        QFETCH(QString, fault);
        QFETCH(int, result);
        QFETCH(QString, line);
        Rig rig(serial);
        QVERIFY(rig.panel && rig.panel->isConnected());
        rig.setInput("rpm", 1500);
        if (fault == "badCrc8" || fault == "silent")
            QVERIFY(rig.setInput(fault.toLatin1().constData(), 1));
        else if (fault == "statusBytes")
            QVERIFY(rig.setInput("statusBytes", 40));
        else if (fault == "zeroed report")
            QVERIFY(rig.stand->fault(rig.board, SIMSTAND_FAULT_ZEROED));
        else if (fault == "short read")
            QVERIFY(rig.stand->fault(rig.board, SIMSTAND_FAULT_SHORT));
        else if (fault == "failed read")
            QVERIFY(rig.stand->fault(rig.board, SIMSTAND_FAULT_SILENCE));
        else if (fault == "oversized")
            rig.queueStatus(statusOf(1500) + QByteArray(150, '\x55'));
        else if (fault == "bad CRC-16")
            rig.peer->setReply(sim::SerialPeer::Reply::BadCrcLow);

        LogCapture log;
        QCOMPARE(rig.exchange(), result);
        QCOMPARE(panelLines(log), line.isEmpty() ? QStringList() : QStringList{line});
        QCOMPARE(shownSpeed(*rig.panel), result == 1 ? QStringLiteral("1500") : QStringLiteral("--"));
        QCOMPARE(rig.panel->dataValid, result == 1);
        QCOMPARE(rig.panel->status().pumpRpm, uint16_t(result == 1 ? 1500 : 0));
    }

    static QByteArray statusOf(int rpm)
    {
        QByteArray s = handMadeStatus(0);
        putWord(s, 0, rpm);
        sealStatus(s);
        return s;
    }

    // Nothing received at all (the link closed under the read): -3 and no
    // line of the panel's own.
    void nothingReceived()
    {
        Rig rig(false, false);
        QVERIFY(!rig.panel->connection()->isLinkOpen());
        LogCapture log;
        QCOMPARE(rig.panel->readStatus(), -3);
        QCOMPARE(panelLines(log), QStringList());
    }

    // A failed tick: on USB the data-valid flag goes, on serial nothing
    // more happens; neither refreshes nor counts the poll as answered.
    void failedTick_data() { links_data(); }
    void failedTick()
    {
        QFETCH(bool, serial);
        Rig rig(serial);
        QVERIFY(rig.panel && rig.panel->isConnected());
        CPTester& p = *rig.panel;
        rig.setInput("rpm", 1500);
        QVERIFY(rig.tickUntilAnswered());
        const uint32_t answered = p.lastAnswerPoll();
        QCOMPARE(p.pollCount(), answered);
        QVERIFY(p.dataValid);
        rig.setInput("rpm", 700);
        rig.setInput(serial ? "statusBytes" : "badCrc8", serial ? 40 : 1);
        QSignalSpy sent(&p, &DevicePanel::con_state);
        rig.tick();
        QCOMPARE(p.pollCount(), answered + 1);
        QCOMPARE(p.lastAnswerPoll(), answered);
        QCOMPARE(p.dataValid, serial);
        QCOMPARE(shownSpeed(p), QStringLiteral("1500"));
        QVERIFY(sent.isEmpty());
        VERIFY_CONNECTED(&p);
    }

    // A serial reply in two pieces, or one that comes late: the read takes
    // what is there, finds no whole frame and reads nothing from it; the
    // link settles again once the stray bytes are gone.
    void serialReplyInPiecesOrLate_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("split after 20 bytes") << int(sim::SerialPeer::Reply::Split);
        QTest::newRow("late") << int(sim::SerialPeer::Reply::Late);
    }
    void serialReplyInPiecesOrLate()
    {
        QFETCH(int, mode);
        Rig rig(true);
        QVERIFY(rig.panel && rig.panel->isConnected());
        rig.setInput("rpm", 1500);
        rig.peer->setReply(sim::SerialPeer::Reply(mode), 1, 20);
        LogCapture log;
        QCOMPARE(rig.exchange(), -3);
        QCOMPARE(shownSpeed(*rig.panel), QStringLiteral("--"));
        rig.peer->releaseHeld();
        QTRY_VERIFY(!rig.peer->holding());
        // The stray bytes and the next reply arrive together: no frame either.
        QCOMPARE(rig.exchange(), -3);
        QCOMPARE(rig.exchange(), 1);
        QCOMPARE(shownSpeed(*rig.panel), QStringLiteral("1500"));
        QCOMPARE(panelLines(log), QStringList());
    }

    // A USB exchange that fails to reach the board (its cable pulled out, a
    // request that does not go out, a read that fails) is no status: the
    // link is lost at once, as a serial port that went away is (one log
    // line, the link down with its button off, code 0 to the partners, the
    // readings not current), instead of polling a handle that reaches
    // nothing, also once the board is back. What a failed send would read
    // answers the request before and is not taken. Switched on again, the
    // link opens anew and the board answers.
    void aFailedTransferLosesTheLink_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cable pulled out") << "pulled out";
        QTest::newRow("send refused") << "send fails";
        QTest::newRow("read fails") << "read fails";
    }
    void aFailedTransferLosesTheLink()
    {
        QFETCH(QString, how);
        Rig rig(false);
        QVERIFY(rig.panel && rig.panel->isConnected());
        CPTester& p = *rig.panel;
        rig.setInput("rpm", 1500);
        rig.tick();
        QCOMPARE(p.lastAnswerPoll(), 1u);
        QCOMPARE(shownSpeed(p), QStringLiteral("1500"));
        if (how == "pulled out")
            QVERIFY(rig.stand->pullOut(rig.board, true));
        else
            QVERIFY(rig.stand->fault(rig.board, how == "send fails" ? SIMSTAND_FAULT_SEND_FAILS : SIMSTAND_FAULT_SILENCE));
        LogCapture log;
        QSignalSpy sent(&p, &DevicePanel::con_state);
        rig.tick();
        QCOMPARE(p.lastAnswerPoll(), 1u);
        QVERIFY(!p.dataValid);
        QCOMPARE(log.count("CPTester[ERR] USB link lost"), 1);
        QCOMPARE(codes(sent), QList<int>{0});
        VERIFY_DISCONNECTED(&p, CPTester::disconnectPeriodMs);
        QVERIFY(showsIcon(p.linkButton(), DevicePanel::powerOffIcon));
        QCOMPARE(shownSpeed(p), CPTester::noReadingText);

        if (how == "pulled out")
            QVERIFY(rig.stand->pullOut(rig.board, false));
        p.connectionToggled(true);
        VERIFY_CONNECTED(&p);
        rig.tick();
        QCOMPARE(p.pollCount(), 1u);
        QCOMPARE(p.lastAnswerPoll(), 1u);
        QVERIFY(p.dataValid);
        QCOMPARE(shownSpeed(p), QStringLiteral("1500"));
    }

    // ---- a board that stops answering ---------------------------------------------

    // Ticks 1 to 50 after the last accepted block log nothing of the kind;
    // 51 is the first "USB CON REFUSED". The link stays open and polling
    // goes on; an answer stops the lines, the link button stays off.
    void silentBoardWithoutPartners()
    {
        Rig rig(false);
        QVERIFY(rig.panel && rig.panel->isConnected());
        CPTester& p = *rig.panel;
        rig.setInput("silent", 1);
        QSignalSpy sent(&p, &DevicePanel::con_state);
        LogCapture log;
        rig.tick(50);
        QCOMPARE(log.count("USB CON REFUSED"), 0);
        QVERIFY(sent.isEmpty());
        QVERIFY(p.isConnected());

        rig.tick();
        QCOMPARE(log.count("USB CON REFUSED"), 1);
        QCOMPARE(codes(sent), QList<int>{3});
        QVERIFY(!p.isConnected());
        QVERIFY(showsIcon(p.linkButton(), DevicePanel::powerOffIcon));
        QVERIFY(p.connection()->isLinkOpen());
        QVERIFY(p.exchangeTimer()->isActive());

        rig.tick(9);
        QCOMPARE(log.count("USB CON REFUSED"), 10);
        QCOMPARE(codes(sent), QVector<int>(10, 3).toList());
        QCOMPARE(p.pollCount(), 60u);

        rig.setInput("silent", 0);
        rig.tick();
        QCOMPARE(p.lastAnswerPoll(), 61u);
        rig.tick(5);
        QCOMPARE(log.count("USB CON REFUSED"), 11);   // the answered tick still counted the one before
        QVERIFY(!p.isConnected());
        QVERIFY(p.connection()->isLinkOpen());

        // Switching the link on starts the count anew.
        p.connectionToggled(true);
        QCOMPARE(p.pollCount(), 0u);
        QCOMPARE(p.lastAnswerPoll(), 0u);
        QVERIFY(p.isConnected());
    }

    // With both partners showing the CP tester as connected, the first code
    // 3 makes each ask it to disconnect: it ends disconnected, once, and
    // stays so; no reopening, no boxes.
    void silentBoardWithPartners()
    {
        TempAppDir dir;
        dir.write("style.css", "");
        dir.addStandFiles();
        SimStand stand(dir);
        QVERIFY(stand.plug(Tnvd::vendorId, Tnvd::productId) > 0);
        QVERIFY(stand.plug(CPFm::vendorId, CPFm::productId) > 0);
        const int board = stand.plug(CPTester::vendorId, CPTester::productId);
        MainWindow w;
        CPTester& p = *w.cptesterPanel();
        for (DevicePanel* panel : std::initializer_list<DevicePanel*>{w.tnvdPanel(), w.cpfmPanel(), &p})
            panel->exchangeTimer()->setInterval(kNoTicks);
        QVERIFY(p.isConnected());

        // The first refresh tells the partners; they ask the CP tester to
        // connect once more.
        p.RxTxHandler();
        QVERIFY(w.tnvdPanel()->partnerButton3()->isChecked());
        QVERIFY(w.cpfmPanel()->partnerButton3()->isChecked());
        QVERIFY(p.isConnected());
        QCOMPARE(p.pollCount(), 0u);

        stand.setInput(board, "silent", 1);
        QSignalSpy sent(&p, &DevicePanel::con_state);
        LogCapture log;
        for (int i = 0; i < 50; ++i)
            p.RxTxHandler();
        QVERIFY(sent.isEmpty());
        p.RxTxHandler();
        QCOMPARE(log.count("USB CON REFUSED"), 1);
        // The partners heard 3 first and answered inside its emit; this spy,
        // connected after them, hears it last.
        QCOMPARE(codes(sent), (QList<int>{0, 0, 3}));
        QCOMPARE(log.count("USB: CLOSED"), 1);
        VERIFY_DISCONNECTED(&p, 1500);
        QVERIFY(!w.tnvdPanel()->partnerButton3()->isChecked());
        QVERIFY(!w.cpfmPanel()->partnerButton3()->isChecked());

        // The disconnect timer repeats code 3; nobody asks for anything more.
        for (int i = 0; i < 5; ++i)
            p.disconnect_timeout();
        QCOMPARE(codes(sent), (QList<int>{0, 0, 3, 3, 3, 3, 3, 3}));
        QCOMPARE(log.count("Try to open usb"), 0);
        QCOMPARE(log.count("USB: CLOSED"), 1);
        VERIFY_DISCONNECTED(&p, 1500);
        QVERIFY(boxes().shown.isEmpty());
        for (DevicePanel* panel : std::initializer_list<DevicePanel*>{w.tnvdPanel(), w.cpfmPanel()})
            panel->exchangeTimer()->stop();
    }

    // ---- the curve pages ---------------------------------------------------------

    void closingTheGraphWithinFiveTicksSendsNoPage()
    {
        Rig rig(false);
        QVERIFY(rig.panel && rig.panel->isConnected());
        CPTester& p = *rig.panel;
        int modeInside = -1;
        withGraphDialog(p, [&] {
            rig.tick(5);
            modeInside = p.graphMode();
        });
        QCOMPARE(modeInside, 6);
        QCOMPARE(p.graphMode(), 0);
        QCOMPARE(*rig.value("graphRequests"), 0.0);
        QCOMPARE(*rig.value("exchanges"), 5.0);
        for (const QByteArray& request : rig.requests())
            QVERIFY(!request.startsWith(QByteArray::fromHex("ff02")));
    }

    // Nine normal exchanges, then the two pages of one curve for the bench's
    // speed: FF 02 05 DC 00 and FF 02 05 DC 01.
    void oneCurve_data() { links_data(); }
    void oneCurve()
    {
        QFETCH(bool, serial);
        Rig rig(serial);
        QVERIFY(rig.panel && rig.panel->isConnected());
        CPTester& p = *rig.panel;
        rig.setInput("ramp", 1);
        p.setpoint_rpm(1500);
        LogCapture log;
        QVector<double> firstPage;
        int modeAfterFirst = -1;
        withGraphDialog(p, [&] {
            rig.tick(9);
            QCOMPARE(p.graphMode(), 10);
            p.noConnection();
            rig.tick();
            modeAfterFirst = p.graphMode();
            firstPage = p.graphDialog()->values();
            QVERIFY(p.dataValid);
            rig.tick();
        });
        QCOMPARE(modeAfterFirst, 11);
        QCOMPARE(firstPage.size(), 125);
        for (int k = 0; k < 125; ++k)
            QCOMPARE(firstPage.at(k), double(k));
        QCOMPARE(p.graphDialog()->values().size(), 250);
        QCOMPARE(p.pollCount(), 11u);
        QCOMPARE(p.graphMode(), 0);
        QCOMPARE(log.count("graph"), 2);
        QCOMPARE(log.count("graph_error  BBBBBB"), 0);

        const QList<QByteArray> sent = rig.requests();
        QCOMPARE(sent.size(), 11);
        const QByteArray page0 = QByteArray::fromHex("ff0205dc00");
        const QByteArray page1 = QByteArray::fromHex("ff0205dc01");
        QCOMPARE(sent.at(9).left(5).toHex(' '), page0.toHex(' '));
        QCOMPARE(sent.at(10).left(5).toHex(' '), page1.toHex(' '));
        if (serial) {
            QCOMPARE(sent.at(9).size(), 5);
            QCOMPARE(sent.at(10).size(), 5);
        } else {
            QCOMPARE(sent.at(10).mid(5), QByteArray(248, '\0'));
        }
        QCOMPARE(*rig.value("graphRequests"), 2.0);
        QCOMPARE(*rig.value("exchanges"), 9.0);
    }

    // The CP tester pulled out while the CP graph dialog collects a curve:
    // the failed read of its second page brings no page, so no curve (half
    // of it zeros) is drawn or written to CP_GRAPH.csv; the link is lost, so
    // no later curve of zeros follows.
    void aFailedReadIsNoPage()
    {
        Rig rig(false);
        QVERIFY(rig.panel && rig.panel->isConnected());
        CPTester& p = *rig.panel;
        p.setpoint_rpm(1500);
        LogCapture log;
        withGraphDialog(p, [&] {
            rig.tick(10);
            QCOMPARE(p.graphMode(), 11);
            QCOMPARE(p.graphDialog()->values().size(), 125);
            QVERIFY(rig.stand->pullOut(rig.board, true));
            p.noConnection();
            rig.tick();
            QVERIFY(!p.exchangeTimer()->isActive());
        });
        QCOMPARE(log.count("graph_error  BBBBBB"), 1);
        QVERIFY(!p.dataValid);
        QVERIFY(!p.connection()->isLinkOpen());
        const QByteArray written = rig.dir.read("CP_GRAPH.csv");
        QVERIFY2(!written.contains("end"), written.constData());
    }

    // Which bytes of a serial page become samples: never the frame's CRC-16;
    // a page of fewer than 250 bytes adds what came but is no proof the
    // board is there.
    void serialPages_data()
    {
        QTest::addColumn<int>("frameBytes");   // 0: no reply at all
        QTest::addColumn<int>("samples");
        QTest::addColumn<bool>("complete");
        QTest::newRow("257: a whole page") << 257 << 125 << true;
        QTest::newRow("254: bytes 5 to 250") << 254 << 123 << true;
        QTest::newRow("252: the CRC is no sample") << 252 << 122 << true;
        QTest::newRow("250") << 250 << 121 << true;
        QTest::newRow("127: short") << 127 << 60 << false;
        QTest::newRow("no reply") << 0 << 0 << false;
    }
    void serialPages()
    {
        QFETCH(int, frameBytes);
        QFETCH(int, samples);
        QFETCH(bool, complete);
        Rig rig(true);
        QVERIFY(rig.panel && rig.panel->isConnected());
        CPTester& p = *rig.panel;
        LogCapture log;
        QVector<double> page;
        withGraphDialog(p, [&] {
            rig.tick(9);
            // The payload: 02, page, count, then sample words 0x1000 + k.
            QByteArray payload(frameBytes - 4, '\0');
            payload[0] = 0x02;
            for (int at = 3, k = 0; at + 1 < payload.size(); at += 2, ++k)
                putWord(payload, at, 0x1000 + k);
            if (frameBytes == 0)
                rig.peer->setReply(sim::SerialPeer::Reply::Silent);
            else
                rig.peer->queueRaw(fromQ(serialFrame(payload)));
            p.noConnection();
            log.clear();
            rig.tick();
            page = p.graphDialog()->values();
            QCOMPARE(p.graphMode(), 11);
        });
        QCOMPARE(page.size(), samples);
        for (int k = 0; k < page.size(); ++k)
            QCOMPARE(page.at(k), double(0x1000 + k));
        QCOMPARE(p.dataValid, complete);
        QCOMPARE(log.count("graph_error  BBBBBB"), complete ? 0 : 1);
        QCOMPARE(log.count("graph"), 1);
    }

    // ---- an exception inside the tick -----------------------------------------------

    void exceptionEndsTheProgram_data()
    {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("line");
        QTest::newRow("standard exception") << true << "Error 1";
        QTest::newRow("anything else") << false << "Error 2";
    }
    void exceptionEndsTheProgram()
    {
        QFETCH(bool, standard);
        QFETCH(QString, line);
        TempAppDir dir;
        dir.write("injectors_bosch.csv", "");
        SimStand stand(dir);
        stand.plug(CPTester::vendorId, CPTester::productId);
        ThrowingCPTester p(standard);
        p.exchangeTimer()->setInterval(kNoTicks);
        QVERIFY(p.isConnected());
        p.RxTxHandler();
        QCOMPARE(fatalLines, QStringList{line});
        QVERIFY(!p.dataValid);
    }
};

KORVANE_TEST_MAIN(TestCPTesterExchange)
#include "tst_cptesterexchange.moc"
