// The CP tester panel against the simulated stand: its construction and
// what it changes on its form, the readings it shows, what the partner
// panels tell it, the calibration command, the display settings, the link
// codes, the layout against the screen, its tab in the main window and the
// settings it saves when it goes.

#include "cptesterrig.h"
#include "panels/panelchecks.h"

#include "app/mainwindow.h"
#include "cpfm/cpfm.h"
#include "cptester/cptesterreadings.h"
#include "cptester/cptestersettings.h"
#include "link/deviceconfig.h"
#include "testplan/cpgraph.h"
#include "testplan/testplan.h"
#include "tnvd/tnvd.h"
#include "widgets/manometer.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>

using namespace korvanetest;
using namespace cptestertest;
using namespace panelcheck;

namespace {

// The tank label's style sheet while no level is known: the constructor sets it, and full_tank
// falls back to it for a level outside 0 to 2 (the rows "level 5" and "level -1" below).
const QString kTankGrey = QStringLiteral("QLabel#label_tank_empty{background-color: rgb(201, 201, 201);} ");

// A status with the given readings and the rest zero, sealed.
QByteArray statusWith(int rpm, int rail, int hpDuty = 0, int lp1Current = 0, int lp1Duty = 0, int lp2Current = 0,
                      int lp2Duty = 0, int ack = 0)
{
    // Readings take the first eight words, offsets 0 to 14; the twelve calibration words at 16 to
    // 39 stay zero, and byte 40 holds the CRC-8.
    QByteArray s(kStatusSize, '\0');
    putWord(s, 0, rpm);
    putWord(s, 2, rail);
    putWord(s, 4, hpDuty);
    putWord(s, 6, lp1Current);
    putWord(s, 8, lp1Duty);
    putWord(s, 10, lp2Current);
    putWord(s, 12, lp2Duty);
    putWord(s, 14, ack);
    // Sealed last, because the CRC-8 covers bytes 0 to 39: a putWord after this would leave a
    // block whose check no longer holds.
    sealStatus(s);
    return s;
}

// The "[CPTESTER]" section of a config.ini with all six display flags at `on`; a test writes it
// into the rig's folder and then builds a fresh panel, which reads the flags as it starts.
QByteArray allDisplayFlags(bool on)
{
    const QByteArray v = on ? "true" : "false";
    return "[CPTESTER]\nCHECKBOX_ANGL_ON=" + v + "\nCHECKBOX_RPMS_ON=" + v + "\nCHECKBOX_TEMP_ON=" + v
           + "\nCHECKBOX_TANK_ON=" + v + "\nCHECKBOX_LEVEL_ON=" + v + "\nCHECKBOX_LOWPRESSPUMP_ON=" + v + "\n";
}

// findChild searches every descendant of `root` by object name; a name that is not there, or a
// widget not of type T, gives null.
template <class T = QWidget>
T* find(QWidget* root, const char* name)
{
    return root->findChild<T*>(QLatin1String(name));
}

// The text of the QLabel named `name` under `root`.
QString text(QWidget* root, const char* name)
{
    return find<QLabel>(root, name)->text();
}

} // namespace

// Each slot builds its own Rig, with its own temporary folder and board, so only the shared device
// configuration, the reconnect pause and the recorded message boxes outlive a test; init resets
// those.
class TestCPTester : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before every test function.
    void init()
    {
        // Back to the defaults, so a timeout set by one test (construction sets 4321) does not
        // reach the next panel.
        sharedDeviceConfig() = DeviceConfig{};
        // A zero pause lets a reconnect attempt run at once instead of waiting.
        DevicePanel::setReconnectPauseMs(0);
        // Cleared so each test counts only the boxes its own panel shows.
        boxes().clear();
    }

    // ---- construction ------------------------------------------------------

    void construction_data()
    {
        // False runs the panel on USB through the simulated stand, true on serial through a
        // pseudo-terminal.
        QTest::addColumn<bool>("serial");
        QTest::newRow("USB") << false;
        QTest::newRow("COM") << true;
    }
    void construction()
    {
        QFETCH(bool, serial);
        // Set before the Rig builds the panel, so the panel's link-check timer takes 4321 ms
        // instead of the default.
        sharedDeviceConfig().connectCheckTimeout = 4321;
        LogCapture log;
        Rig rig(serial);
        QVERIFY(rig.panel);
        CPTester& p = *rig.panel;

        // The panel records the interface it chose in the shared configuration, under one of these
        // two names.
        const QString name = serial ? "COM" : "USB";
        QCOMPARE(sharedDeviceConfig().cptesterInterface, name);
        // The connection-type line must stand between two empty log lines; at > 0 makes sure a
        // line before it exists, and the second condition one after it.
        const int at = log.indexOf("cp tester connetion type = " + name);
        QVERIFY(at > 0 && at + 1 < log.lines().size());
        QCOMPARE(log.lines().at(at - 1), QString());
        QCOMPARE(log.lines().at(at + 1), QString());
        QVERIFY(log.contains("[Ok] Connect device"));
        QCOMPARE(p.connection()->isSerialLinkOpen(), serial);
        QCOMPARE(p.connection()->deviceIndex(), 3);
        QCOMPARE(p.deviceName(), QStringLiteral("CPTester"));

        // With a board plugged, the constructor connects at once and starts exchanging.
        QVERIFY(p.isConnected());
        QVERIFY(p.exchangeTimer()->isActive());
        QCOMPARE(p.linkCheckTimer()->interval(), 4321);
        QCOMPARE(p.disconnectTimer()->interval(), 1500);
        // The constructor's own attempt starts neither of the other timers.
        QVERIFY(!p.linkCheckTimer()->isActive());
        QVERIFY(!p.disconnectTimer()->isActive());
        QVERIFY(!p.linkButton()->isChecked());
        QVERIFY(showsIcon(p.linkButton(), DevicePanel::powerOnIcon));

        // All zero but the two regulation modes, taken from their radio buttons.
        QByteArray expected(54, '\0');
        // Bytes 14 and 24 are the low bytes of the LP1 and LP2 mode words; 1 is current
        // regulation, as the form's radio buttons start.
        expected[14] = 1;
        expected[24] = 1;
        // Compared as spaced hex so a differing byte shows by its position in the failure message.
        QCOMPARE(CPTesterRequest(p.request()).encode().toHex(' '), expected.toHex(' '));
        QCOMPARE(p.status().railPressure, uint16_t(0));
        QCOMPARE(p.status().calibration, CPTesterCalibration{});
        // No status has been read yet, so nothing counts as valid and both poll counters start at
        // zero.
        QVERIFY(!p.dataValid);
        QCOMPARE(p.pollCount(), 0u);
        QCOMPARE(p.lastAnswerPoll(), 0u);
        QCOMPARE(p.graphMode(), 0);
        QCOMPARE(p.measuredHp(), 0);
        QCOMPARE(p.hpEnableThreshold(), 1);
        QCOMPARE(p.graphRpm(), 0);
        QCOMPARE(p.languageCode(), 0);
        QVERIFY(!p.lp1Sweep().isActive());
        QVERIFY(!p.lp2Sweep().isActive());

        // The graph dialog is a top-level window owned by the panel, hidden until asked for.
        QVERIFY(p.graphDialog() && p.graphDialog()->parent() == &p);
        QVERIFY(p.graphDialog()->isWindow());
        QVERIFY(p.graphDialog()->isHidden());
        QCOMPARE(p.graphDialog()->size(), QSize(700, 600));
        QVERIFY(p.testPlan() && p.testPlan()->parent() == &p);
        QVERIFY(p.settingsDialog() && p.settingsDialog()->parent() == &p);
        QVERIFY(boxes().shown.isEmpty());
    }

    void exchangePeriod()
    {
        // The rig is here for its temporary folder; its own panel has the slowed timer.
        Rig rig(false);
        QVERIFY(rig.panel);
        // The rig slowed it down; the panel's own period is 100 ms.
        CPTester second;
        // A panel built outside the rig keeps its own 100 ms exchange period.
        QCOMPARE(second.exchangeTimer()->interval(), 100);
        // Stopped so the unslowed timer runs no exchange before this panel goes out of scope.
        second.exchangeTimer()->stop();
    }

    // What the constructor changes on its form: shortcuts, style sheets, the
    // gauge, the two text boxes, and which widgets it hides.
    void formAfterConstruction()
    {
        Rig rig(false);
        QVERIFY(rig.panel);
        CPTester* p = rig.panel.get();
        // Function keys F1 to F7 on the stop, start, direction, speed and high-pressure keys, in
        // that order.
        const std::pair<const char*, Qt::Key> keys[] = {
            {"toolButton_Stop", Qt::Key_F1}, {"toolButton_Start", Qt::Key_F2}, {"toolButton_Direct", Qt::Key_F3},
            {"toolButton_RpmInc", Qt::Key_F4}, {"toolButton_RpmDec", Qt::Key_F5}, {"toolButton_HP_Inc", Qt::Key_F6},
            {"toolButton_HP_Dec", Qt::Key_F7}};
        for (const auto& key : keys)
            QCOMPARE(find<QToolButton>(p, key.first)->shortcut(), QKeySequence(key.second));

        // Matched character for character, double spaces included.
        const QString spinArrows = "QSpinBox::up-arrow {  width: 15px;  height: 20px; }"
                                   "QSpinBox::down-arrow {  width: 15px;  height: 20px; }";
        const QString doubleArrows = "QDoubleSpinBox::up-arrow {  width: 15px;  height: 20px; }"
                                     "QDoubleSpinBox::down-arrow {  width: 15px;  height: 20px; }";
        for (const char* box : {"hp_pressure_out", "rpm", "spinBox_tp_timer"})
            QCOMPARE(find(p, box)->styleSheet(), spinArrows);
        for (const char* box : {"doubleSpinBox_temp_tnvd", "doubleSpinBox_t_temp1", "doubleSpinBox_t_temp2"})
            QCOMPARE(find(p, box)->styleSheet(), doubleArrows);
        // The tank label starts grey, as with no level known.
        QCOMPARE(find(p, "label_tank_empty")->styleSheet(), kTankGrey);

        // The gauge sits in frame_angle and reads bar in thousands: a mean rail pressure of 1000
        // shows 1.0 and 700 shows 0.7 in the tests below.
        ManoMeter* gauge = p->gauge();
        QCOMPARE(gauge->parentWidget(), find(p, "frame_angle"));
        QCOMPARE(gauge->geometry(), QRect(255, 5, 163, 163));
        QVERIFY(!gauge->isHidden());
        QCOMPARE(gauge->minimum(), 0.0);
        QCOMPARE(gauge->maximum(), 2.5);
        QCOMPARE(gauge->valueFont(), p->font());

        auto* client = find<QPlainTextEdit>(p, "plainTextEdit_client");
        auto* notes = find<QPlainTextEdit>(p, "plainTextEdit_prot_tp");
        // Both text boxes share one place and start hidden; pushButton_data_client brings the
        // client box up.
        for (QPlainTextEdit* box : {client, notes}) {
            QCOMPARE(box->geometry(), QRect(10, 100, 400, 500));
            QVERIFY(box->isHidden());
        }
        // A bold title, then the lines under it.
        QVERIFY(client->document()->toHtml().contains("font-weight:600;\">Client info</span>"));
        QVERIFY(client->document()->toHtml().contains("font-weight:600;\">Name</span>"));
        QVERIFY(client->document()->toHtml().contains("font-weight:600;\">Plate</span>"));
        QVERIFY(notes->document()->toHtml().contains("font-weight:600;\">Notes</span>"));
        QVERIFY(notes->toPlainText().contains("..."));
    }

    // Which widgets show once the panel is built, without "./config.ini" and
    // with every display group switched on there.
    void visibilityAfterConstruction_data()
    {
        // Each row names a widget, whether it is hidden with no config.ini, and whether it is
        // hidden once every display flag is on.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hiddenByDefault");
        QTest::addColumn<bool>("hiddenWithAllGroups");
        const auto row = [](const char* name, bool byDefault, bool withAll) {
            QTest::newRow(name) << name << byDefault << withAll;
        };
        // The display groups.
        for (const char* name : {"label_rp2", "label_12", "frame_rpm_2", "frame_temperature",
                                 "doubleSpinBox_temp_tnvd", "frame_rpm", "frame_tank", "label_tank_empty", "frame_t"})
            row(name, true, false);
        // Hidden whatever the settings say.
        for (const char* name : {"label_angl", "label_angl2", "butt_fuel", "label_heat", "label_cooling", "label_14",
                                 "checkBox_print_graph", "plot_lp1", "plot_lp2", "plainTextEdit_client",
                                 "plainTextEdit_prot_tp"})
            row(name, true, true);
        // Shown.
        for (const char* name : {"frame_buttons", "cp_tester_frame", "frame_f_buttons", "frame_tp", "buttConnect",
                                 "buttConnect_2", "buttConnect_3", "flow_frames", "frame_angle", "widget_2", "rpm",
                                 "label_tank_cold", "label_tank_heat", "pushButton_check_lp1", "edit_freq",
                                 "toolButton_Stop", "tableWidget_tp_steps", "plainTextEdit", "checkBox_hp0"})
            row(name, false, false);
    }
    void visibilityAfterConstruction()
    {
        QFETCH(QString, name);
        QFETCH(bool, hiddenByDefault);
        QFETCH(bool, hiddenWithAllGroups);
        {
            // No config.ini and no board plugged; the braces destroy this rig before the second
            // one is built.
            Rig rig(false, false);
            QVERIFY(rig.panel);
            QWidget* w = rig.panel->findChild<QWidget*>(name);
            QVERIFY(w);
            QCOMPARE(w->isHidden(), hiddenByDefault);
        }
        Rig rig(false, false);
        rig.dir.write("config.ini", allDisplayFlags(true));
        // make_unique builds the new panel before the assignment destroys the old one, so the new
        // panel reads the flags written just above before the old one saves its own flags as it
        // goes.
        rig.makePanel();
        QCOMPARE(rig.panel->findChild<QWidget*>(name)->isHidden(), hiddenWithAllGroups);
    }

    // ---- readings ----------------------------------------------------------

    void conversions_data()
    {
        // Amps with at most two decimals, trailing zeros dropped, never in exponent form: 1.257
        // rounds to "1.26", 0.354 to "0.35", and 100 stays "100".
        QTest::addColumn<double>("amps");
        QTest::addColumn<QString>("shown");
        QTest::newRow("12.4 A") << 12.4 << "12.4";
        QTest::newRow("100 A is no 1e+02") << 100.0 << "100";
        QTest::newRow("1.257 A") << 1.257 << "1.26";
        QTest::newRow("1.25 A") << 1.25 << "1.25";
        QTest::newRow("3 A") << 3.0 << "3";
        QTest::newRow("0.354 A") << 0.354 << "0.35";
        QTest::newRow("0 A") << 0.0 << "0";
        QTest::newRow("655.35 A") << 655.35 << "655.35";
    }
    void conversions()
    {
        QFETCH(double, amps);
        QFETCH(QString, shown);
        QCOMPARE(CPTesterReadings::lpCurrentText(amps), shown);
    }

    void wordConversions()
    {
        using namespace CPTesterReadings;
        // A standing pump, speed 0, shows dashes rather than 0.
        QCOMPARE(speedText(0), QStringLiteral("---"));
        QCOMPARE(speedText(1500), QStringLiteral("1500"));
        // HP duty comes in 1/180 %: 9000 / 180 = 50, and 179 / 180 truncates to 0.
        QCOMPARE(hpDutyText(9000), QStringLiteral("50"));
        QCOMPARE(hpDutyText(179), QStringLiteral("0"));
        // LP duty comes in 0.1 %, truncated: 455 gives 45 and 65535 gives 6553.
        QCOMPARE(lpDutyText(455), QStringLiteral("45"));
        QCOMPARE(lpDutyText(65535), QStringLiteral("6553"));
    }

    // One refresh from a status: which texts show what.
    void refresh_data()
    {
        // Each row: a status, the LP1 current and duty set points written into the request, and
        // the texts expected for speed, HP duty, LP1 current and LP1 duty.
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<int>("lp1SetCurrent");
        QTest::addColumn<int>("lp1SetDuty");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("hpDuty");
        QTest::addColumn<QString>("lp1Current");
        QTest::addColumn<QString>("lp1Duty");
        // The LP1 current is averaged and the duties are not: 1240 alone in the 35-slot USB ring
        // gives 1240 / 35 = 35, shown as "0.35" A, while the duty 455 shows at once as 45.
        QTest::newRow("standing") << statusWith(0, 0, 9000, 1240, 455) << 125 << 0 << "---" << "50"
                                  << "0.35" << "45";
        QTest::newRow("1500 rpm") << statusWith(1500, 0, 179, 1240, 455) << 0 << 30 << "1500" << "0"
                                  << "0.35" << "45";
        // With both LP1 set points 0 the LP1 readings show dashes whatever the board reports; the
        // other rows show that one non-zero set point, current or duty, is enough to show them.
        QTest::newRow("no LP1 set point") << statusWith(1500, 0, 0, 1240, 455) << 0 << 0 << "1500" << "0"
                                          << "---" << "---";
    }
    void refresh()
    {
        QFETCH(QByteArray, status);
        QFETCH(int, lp1SetCurrent);
        QFETCH(int, lp1SetDuty);
        QFETCH(QString, speed);
        QFETCH(QString, hpDuty);
        QFETCH(QString, lp1Current);
        QFETCH(QString, lp1Duty);
        Rig rig(false);
        QVERIFY(rig.panel);
        CPTester* p = rig.panel.get();
        // Written straight into the request the panel sends; here only whether each is zero
        // matters.
        p->request().lp1Current = uint16_t(lp1SetCurrent);
        p->request().lp1Duty = uint16_t(lp1SetDuty);
        rig.queueStatus(status);
        // One exchange, followed by the refresh that exchange() runs when the read succeeded.
        QCOMPARE(rig.exchange(), 1);
        QCOMPARE(text(p, "label_rp2"), speed);
        QCOMPARE(text(p, "hp_skvaj_in"), hpDuty);
        QCOMPARE(text(p, "lp1_current_in"), lp1Current);
        QCOMPARE(text(p, "lp1_skvaj_in"), lp1Duty);
        // LP2 has no set point at all.
        QCOMPARE(text(p, "lp2_current_in"), QStringLiteral("---"));
        QCOMPARE(text(p, "lp2_skvaj_in"), QStringLiteral("---"));
        QCOMPARE(p->lp2CurrentAmps(), 0.0);
    }

    // On USB the mean runs over 35 exchanges: a constant rail pressure of
    // 1000 bar reads 1000 from the 35th on, and so does a current of 12.4 A.
    void averagesOverThirtyFiveOnUsb()
    {
        Rig rig(false);
        QVERIFY(rig.panel);
        CPTester* p = rig.panel.get();
        // Non-zero set points so both LP channels show their readings.
        p->request().lp1Current = 1240;
        p->request().lp2Duty = 20;
        // Each exchange adds one sample to the ring of 35, whose empty slots count as 0 until
        // filled.
        for (int i = 1; i <= 35; ++i) {
            rig.queueStatus(statusWith(1000, 1000, 0, 1240, 0, 455, 200));
            QCOMPARE(rig.exchange(), 1);
            if (i == 1)
                QCOMPARE(p->measuredHp(), 28);   // 1000 / 35: the unfilled slots count as 0
        }
        // Thirty-five samples of 1000 fill the ring: 35000 / 35 = 1000.
        QCOMPARE(p->measuredHp(), 1000);
        QCOMPARE(text(p, "hp_pressure_in"), QStringLiteral("1000"));
        QCOMPARE(p->gauge()->value(), 1.0);
        // 1240 in 0.01 A is 12.4 A; LP2's 455 gives 4.55 A and its duty 200 in 0.1 % gives 20.
        QCOMPARE(text(p, "lp1_current_in"), QStringLiteral("12.4"));
        QVERIFY(std::abs(p->lp1CurrentAmps() - 12.4) < 1e-9);
        QCOMPARE(text(p, "lp2_current_in"), QStringLiteral("4.55"));
        QCOMPARE(text(p, "lp2_skvaj_in"), QStringLiteral("20"));
        // A 36th sample moves the window on.
        rig.queueStatus(statusWith(1000, 3000));
        QCOMPARE(rig.exchange(), 1);
        // The oldest 1000 leaves and 3000 enters: (34 × 1000 + 3000) / 35 = 37000 / 35, truncated
        // to 1057.
        QCOMPARE(p->measuredHp(), 1057);
    }

    void averagesOverSevenOnSerial()
    {
        // On serial the ring holds seven samples, so seven exchanges fill it.
        Rig rig(true);
        QVERIFY(rig.panel && rig.panel->isConnected());
        for (int i = 0; i < 7; ++i) {
            rig.queueStatus(statusWith(1000, 700));
            QCOMPARE(rig.exchange(), 1);
        }
        QCOMPARE(rig.panel->measuredHp(), 700);
        // 700 bar shows as 0.7 on the gauge.
        QCOMPARE(rig.panel->gauge()->value(), 0.7);
    }

    // The link turns from USB to serial when the bench announces the port:
    // every ring starts again at the serial window, with zeros, so seven
    // samples of 1000 read exactly 1000 (no stale slot, no slot past the
    // ring, no mean five times too large).
    void usbToSerialSwitch()
    {
        Rig rig(false);
        QVERIFY(rig.panel);
        CPTester* p = rig.panel.get();
        // A non-zero LP1 set point so the LP1 current shows.
        p->request().lp1Current = 100;
        for (int i = 0; i < 3; ++i) {
            rig.queueStatus(statusWith(1000, 1000, 0, 2000));
            QCOMPARE(rig.exchange(), 1);
            // Module pressure 1100 is 1000 above the module's zero of 100, fed after each exchange
            // into its own 25-slot USB ring.
            p->state_t_press1(1100);
        }
        QCOMPARE(text(p, "label_t_press1"), QStringLiteral("120"));   // 3 x 1000 / 25

        // A board of its own on a new pseudo-terminal; the rig's board stays on USB.
        auto model = std::make_unique<sim::CPTesterBoard>();
        model->setInput("lag", 0);
        sim::SerialPeer peer(std::move(model));
        QVERIFY(peer.start());
        // Announcing the port makes the panel leave USB and open this port as its serial link.
        p->changed_com_cp_tester_nums(QString::fromStdString(peer.slavePath()));
        QVERIFY(p->isConnected());
        QVERIFY(p->connection()->isSerialLinkOpen());
        QCOMPARE(p->connection()->interfaceName(), QStringLiteral("COM"));
        // Interface type 1 goes with COM.
        QCOMPARE(p->connection()->interfaceType(), 1);
        QCOMPARE(p->connection()->comPortCpTester(), QString::fromStdString(peer.slavePath()));

        // The rig was built for USB and has no serial peer, so Rig::exchange would not wait for
        // this one; the loop repeats its steps against the local peer.
        for (int i = 1; i <= 7; ++i) {
            peer.queueStatus(fromQ(statusWith(1000, 1000, 0, 2000)));
            const int before = peer.answered();
            QVERIFY(p->sendRequest() >= 0);
            // The reply must be in the port before readStatus opens its read window.
            QVERIFY(QTest::qWaitFor([&] { return peer.answered() > before; }, kWaitMs));
            QCOMPARE(p->readStatus(), 1);
            p->refreshView(true);
            p->state_t_press1(1100);
            if (i == 1)
                QCOMPARE(p->measuredHp(), 142);   // 1000 / 7
        }
        // Seven samples of 1000 fill the seven-slot ring exactly, with nothing left over from the
        // USB ring.
        QCOMPARE(p->measuredHp(), 1000);
        // 2000 in 0.01 A is 20 A, now a seven-sample mean.
        QCOMPARE(text(p, "lp1_current_in"), QStringLiteral("20"));
        // The module ring restarted at seven slots too: seven samples of 1000 give 1000, not 3000
        // / 25 plus more.
        QCOMPARE(text(p, "label_t_press1"), QStringLiteral("1000"));
    }

    // Each of the first ten refreshes after start tells the partners the
    // link is up; the eleventh tells nothing.
    void firstTenRefreshesReportTheLink()
    {
        Rig rig(false);
        QVERIFY(rig.panel);
        // con_state carries the link code the panel passes to its partner panels; 1 means its link
        // is up.
        QSignalSpy sent(rig.panel.get(), &DevicePanel::con_state);
        for (int i = 0; i < 10; ++i)
            rig.panel->refreshView(true);
        QCOMPARE(codes(sent), QVector<int>(10, 1).toList());
        // The eleventh refresh sends nothing, and neither does the refresh inside an exchange
        // after it.
        rig.panel->refreshView(true);
        QCOMPARE(sent.size(), 10);
        QCOMPARE(rig.exchange(), 1);
        QCOMPARE(sent.size(), 10);
    }

    // ---- what the partners tell -----------------------------------------------

    void flows_data()
    {
        // A flow text and the value the flow bar should take from it.
        QTest::addColumn<QString>("flow");
        QTest::addColumn<int>("bar");
        QTest::newRow("whole") << "57" << 57;
        // Only a whole number the bar can take moves it; a decimal part, a value beyond the bar or
        // no number at all leave it at 0.
        QTest::newRow("with a decimal part") << "123.4" << 0;
        QTest::newRow("beyond the bar") << "1234" << 0;
        QTest::newRow("no number") << "----" << 0;
    }
    void flows()
    {
        QFETCH(QString, flow);
        QFETCH(int, bar);
        Rig rig(false, false);
        CPTester* p = rig.panel.get();
        p->set_fl1_flow(flow);
        p->set_fl2_flow(flow);
        // The mean flow texts pass through unchanged; the suffixes tell the two labels apart.
        p->set_fl1_middleflow(flow + "m1");
        p->set_fl2_middleflow(flow + "m2");
        QCOMPARE(text(p, "fl1_flow_in"), flow);
        QCOMPARE(text(p, "fl2_flow_in"), flow);
        QCOMPARE(text(p, "fl1_middleflow_in"), flow + "m1");
        QCOMPARE(text(p, "fl2_middleflow_in"), flow + "m2");
        QCOMPARE(find<QProgressBar>(p, "progressBar_flow1")->value(), bar);
        QCOMPARE(find<QProgressBar>(p, "progressBar_flow2")->value(), bar);
    }

    void benchSpeed()
    {
        Rig rig(false, false);
        CPTester* p = rig.panel.get();
        // The bench's speed set point shows on the label and becomes the graph's speed.
        p->setpoint_rpm(1500);
        QCOMPARE(text(p, "label_rpms"), QStringLiteral("1500"));
        QCOMPARE(p->graphRpm(), 1500);
        // The direction key is off while the bench's set point is 1500 and on again at 1.
        QVERIFY(!find(p, "toolButton_Direct")->isEnabled());
        p->setpoint_rpm(1);
        QVERIFY(find(p, "toolButton_Direct")->isEnabled());
        QCOMPARE(p->graphRpm(), 1);
    }

    // The bench's set point goes into the box without an echo; the box takes
    // the bench's range only.
    void setRpm()
    {
        Rig rig(false, false);
        CPTester* p = rig.panel.get();
        auto* box = find<QSpinBox>(p, "rpm");
        // The box's valueChanged would otherwise send the speed straight back to the bench through
        // rpmChanged.
        QSignalSpy changes(box, QOverload<int>::of(&QSpinBox::valueChanged));
        QSignalSpy toBench(p, &CPTester::rpmChanged);
        LogCapture log;
        p->setRpm(1234);
        QCOMPARE(box->value(), 1234);
        QVERIFY(log.contains("SetRPM"));
        // The box is clamped to 0 to 8000: 9000 shows 8000 and -5 shows 0.
        p->setRpm(9000);
        QCOMPARE(box->value(), 8000);
        p->setRpm(-5);
        QCOMPARE(box->value(), 0);
        // Neither spy saw anything: the value went in without an echo.
        QVERIFY(changes.isEmpty());
        QVERIFY(toBench.isEmpty());
    }

    void temperatures()
    {
        Rig rig(false, false);
        CPTester* p = rig.panel.get();
        // cpt_temperature passes the temperature set point on to the bench.
        QSignalSpy toBench(p, &CPTester::cpt_temperature);
        p->setpoint_temp(55);
        QCOMPARE(find<QDoubleSpinBox>(p, "doubleSpinBox_temp_tnvd")->value(), 55.0);
        QCOMPARE(toBench.size(), 1);
        QCOMPARE(toBench.first().at(0).toDouble(), 55.0);
        p->setpoint_temp(55);   // no change, no signal
        QCOMPARE(toBench.size(), 1);
        p->real_temp(-7);
        // A negative temperature shows with its sign.
        QCOMPARE(text(p, "label_temperat_2"), QStringLiteral("-7"));
        // Tank temperatures come in tenths of a degree, truncated: 235 gives 23 and 9 gives 0.
        p->state_t_temp1(235);
        p->state_t_temp2(9);
        QCOMPARE(text(p, "label_t_temp1"), QStringLiteral("23"));
        QCOMPARE(text(p, "label_t_temp2"), QStringLiteral("0"));
    }

    void heaterAndCooler_data()
    {
        // Bit 0 of the state word shows the heater, bit 1 the cooler.
        QTest::addColumn<uint>("word");
        QTest::addColumn<bool>("heat");
        QTest::addColumn<bool>("cold");
        QTest::newRow("0") << 0u << false << false;
        QTest::newRow("heater") << 1u << true << false;
        QTest::newRow("cooler") << 2u << false << true;
        // Every bit set still shows just the two labels; the other bits are ignored.
        QTest::newRow("both and more") << 0xFFu << true << true;
    }
    void heaterAndCooler()
    {
        QFETCH(uint, word);
        QFETCH(bool, heat);
        QFETCH(bool, cold);
        Rig rig(false, false);
        CPTester* p = rig.panel.get();
        p->state_hot_cold(word);
        QCOMPARE(!find(p, "label_tank_heat")->isHidden(), heat);
        QCOMPARE(!find(p, "label_tank_cold")->isHidden(), cold);
    }

    // A module reports its pressure 100 above zero: below that the mean goes
    // negative, never round to a huge unsigned number.
    void modulePressures_data()
    {
        QTest::addColumn<uint>("value");
        QTest::addColumn<QString>("first");   // the first of 25 samples on USB
        // USB averages module pressures over 25 samples, so the first text is (value - 100) / 25:
        // (2600 - 100) / 25 = 100.
        QTest::newRow("above") << 2600u << "100";
        QTest::newRow("zero") << 100u << "0";
        // Below the zero the difference is negative: (50 - 100) / 25 = -2, and (0 - 100) / 25 =
        // -4.
        QTest::newRow("below") << 50u << "-2";
        QTest::newRow("nothing") << 0u << "-4";
        // The largest 32-bit value gives (4294967295 - 100) / 25 = 171798687 after truncation.
        QTest::newRow("huge") << 0xFFFFFFFFu << "171798687";
    }
    void modulePressures()
    {
        QFETCH(uint, value);
        QFETCH(QString, first);
        Rig rig(false, false);
        CPTester* p = rig.panel.get();
        p->state_t_press1(value);
        p->state_t_press2(value);
        QCOMPARE(text(p, "label_t_press1"), first);
        QCOMPARE(text(p, "label_t_press2"), first);
        // Twenty-four more samples on press1 fill its ring: 25 × (value - 100) / 25 = value - 100;
        // press2 keeps its single sample.
        for (int i = 1; i < 25; ++i)
            p->state_t_press1(value);
        // qint64 keeps value - 100 signed and exact for every row, 0xFFFFFFFF included.
        QCOMPARE(text(p, "label_t_press1"), QString::number(qint64(value) - 100));
    }

    void tankLevel_data()
    {
        // Language codes 0, 1 and 2 are English, Russian and Italian; levels 0, 1 and 2 are
        // minimum, normal and alarm.
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("text");
        const QString red = "QLabel#label_tank_empty{background-color: rgb(241, 0, 0);} ";
        const QString green = "QLabel#label_tank_empty{background-color: rgb(0, 241, 0);} ";
        const QString yellow = "QLabel#label_tank_empty{background-color: rgb(241, 241, 0);} ";
        const QString dashes = "<html><head/><body><p align=\"center\">---</p></body></html>";
        const auto row = [](const char* name, int language, int level, const QString& style, const char* text) {
            QTest::newRow(name) << language << level << style << QString::fromUtf8(text);
        };
        row("en 0", 0, 0, red, "Minimum\nlevel");
        row("en 1", 0, 1, green, "Normal\nlevel");
        row("en 2", 0, 2, yellow, "Alarm\nstop");
        row("ru 0", 1, 0, red, "Уровень\nминимум");
        row("ru 1", 1, 1, green, "Уровень\nнормальный");
        row("ru 2", 1, 2, yellow, "Авария\nостанов");
        row("it 0", 2, 0, red, "Levelo\n minimo");
        row("it 1", 2, 1, green, "Levelo\n normale");
        row("it 2", 2, 2, yellow, "Alarm\nstop");
        // A level outside 0 to 2 brings back the grey style and the dashes.
        QTest::newRow("level 5") << 1 << 5 << kTankGrey << dashes;
        QTest::newRow("level -1") << 0 << -1 << kTankGrey << dashes;
        // An unknown language still colours the label but leaves its dashes.
        QTest::newRow("language 3") << 3 << 2 << yellow << dashes;
    }
    void tankLevel()
    {
        QFETCH(int, language);
        QFETCH(int, level);
        QFETCH(QString, style);
        QFETCH(QString, text);
        Rig rig(false, false);
        CPTester* p = rig.panel.get();
        // The language is set before the level, since the label's text depends on both.
        p->setLanguage(language);
        const QString before = find<QLabel>(p, "label_tank_empty")->text();
        // Before any level the label shows dashes, as HTML.
        QCOMPARE(before, QStringLiteral("<html><head/><body><p align=\"center\">---</p></body></html>"));
        p->full_tank(level);
        QCOMPARE(find(p, "label_tank_empty")->styleSheet(), style);
        QCOMPARE(find<QLabel>(p, "label_tank_empty")->text(), text);
    }

    // The bench's stop input stops everything the panel drives.
    void benchStop()
    {
        Rig rig(false, false);
        CPTester* p = rig.panel.get();
        // The request and the form both hold non-zero set points, so the stop has something to
        // clear in each.
        p->request().hpPressure = 1200;
        p->request().lp1Duty = 30;
        p->request().lp2Duty = 40;
        p->request().lp1Current = 120;
        find<QSpinBox>(p, "hp_pressure_out")->setValue(1200);
        find<QSpinBox>(p, "rpm")->setValue(1500);
        find<QSlider>(p, "lp1_skvaj_out")->setValue(30);
        // Spies on each signal the stop sends towards the bench and the modules.
        QSignalSpy stops(p, &CPTester::cpt_stop);
        QSignalSpy speeds(p, &CPTester::rpmChanged);
        QSignalSpy press1(p, &CPTester::set_t_press);
        QSignalSpy press2(p, &CPTester::set_t_press2);
        QSignalSpy pump(p, &CPTester::cpt_pump_on);
        LogCapture log;
        p->inv_stop(false);
        // The log shows the order: the stop, then the reset of the form, then the speed set point.
        QVERIFY(log.inOrder({"Cp tester stop pressed", "cp tester reset form", "SetRPM"}));
        QVERIFY(stops.size() >= 1);
        // The speed goes to the bench exactly once, as 0.
        QCOMPARE(speeds.size(), 1);
        QCOMPARE(speeds.first().at(0).toInt(), 0);
        // Both module pressures end at 100, the module's zero as modulePressures shows.
        QVERIFY(!press1.isEmpty() && press1.last().at(0).toInt() == 100);
        QVERIFY(!press2.isEmpty() && press2.last().at(0).toInt() == 100);
        QCOMPARE(pump.size(), 1);
        QCOMPARE(p->request().hpPressure, uint16_t(0));
        QCOMPARE(p->request().lp1Duty, uint16_t(0));
        QCOMPARE(p->request().lp2Duty, uint16_t(0));
        QCOMPARE(p->request().lp1Current, uint16_t(0));
        // The form's set-point widgets follow the request back to 0.
        QCOMPARE(find<QSpinBox>(p, "hp_pressure_out")->value(), 0);
        QCOMPARE(find<QSpinBox>(p, "rpm")->value(), 0);
        QCOMPARE(find<QSlider>(p, "lp1_skvaj_out")->value(), 0);
        // The test-plan label is back to its starting text.
        QCOMPARE(text(p, "label_test_plan"), QStringLiteral("Test plan info"));
    }

    // ---- link codes ------------------------------------------------------------

    void partnerCodes_data()
    {
        // Which partner sends the codes: the test bench drives buttConnect_2, the flow meter
        // buttConnect_3.
        QTest::addColumn<bool>("fromBench");
        QTest::newRow("test bench, buttConnect_2") << true;
        QTest::newRow("flow meter, buttConnect_3") << false;
    }
    void partnerCodes()
    {
        QFETCH(bool, fromBench);
        Rig rig(false);
        QVERIFY(rig.panel);
        CPTester* p = rig.panel.get();
        QAbstractButton* button = fromBench ? p->partnerButton2() : p->partnerButton3();
        const auto receive = [&](int code) {
            if (fromBench)
                p->tnvd_con_state(code);
            else
                p->cpfm_con_state(code);
        };
        // The code the panel forwards when that partner comes up: 5 for the bench, 7 for the flow
        // meter; going down forwards one more.
        const int on = fromBench ? 5 : 7;
        QSignalSpy sent(p, &DevicePanel::con_state);

        // Code 1 from a partner checks its button, shows the power-on icon and is forwarded once.
        receive(1);
        QVERIFY(button->isChecked());
        QVERIFY(showsIcon(button, DevicePanel::powerOnIcon));
        QCOMPARE(codes(sent), QList<int>{on});
        // A second 1 while already up forwards nothing.
        receive(1);
        QCOMPARE(codes(sent), QList<int>{on});
        // Code 3 unchecks the button and forwards the down code.
        receive(3);
        QVERIFY(!button->isChecked());
        QVERIFY(showsIcon(button, DevicePanel::powerOffIcon));
        QCOMPARE(codes(sent), (QList<int>{on, on + 1}));

        sent.clear();
        // These codes change nothing and forward nothing, and the panel's own link stays up.
        for (int ignored : {0, 2, 4, 5, 6, 9})
            receive(ignored);
        QVERIFY(sent.isEmpty());
        VERIFY_CONNECTED(p);

        // 8 switches the link off the way the link button does...
        LogCapture log;
        receive(8);
        QCOMPARE(codes(sent), QList<int>{0});
        QVERIFY(log.contains("cp tester connection toggled"));
        VERIFY_DISCONNECTED(p, 1500);
        // ...and 7 on again: counters reset, link check running, the link
        // button left as it was.
        rig.tick(3);
        QVERIFY(p->pollCount() > 0);
        sent.clear();
        receive(7);
        QCOMPARE(codes(sent), QList<int>{1});
        QCOMPARE(p->pollCount(), 0u);
        QCOMPARE(p->lastAnswerPoll(), 0u);
        QVERIFY(p->linkCheckTimer()->isActive());
        QVERIFY(!p->linkButton()->isChecked());
        VERIFY_CONNECTED(p);
    }

    void partnerButtonsVisibility()
    {
        Rig rig(false, false);
        CPTester* p = rig.panel.get();
        // Each partner button hides and shows on its own.
        p->setTnvdButtonVisible(false);
        QVERIFY(p->partnerButton2()->isHidden());
        QVERIFY(!p->partnerButton3()->isHidden());
        p->setCpFmButtonVisible(false);
        QVERIFY(p->partnerButton3()->isHidden());
        p->setTnvdButtonVisible(true);
        QVERIFY(!p->partnerButton2()->isHidden());
    }

    void disconnectTimerRepeatsCodeThree()
    {
        Rig rig(false);
        QVERIFY(rig.panel);
        CPTester* p = rig.panel.get();
        // Checking and unchecking the link button switches the link off, as a click would.
        p->linkButton()->setChecked(true);
        p->linkButton()->setChecked(false);
        VERIFY_DISCONNECTED(p, 1500);
        QSignalSpy sent(p, &DevicePanel::con_state);
        LogCapture log;
        // While down, the disconnect timer's timeout reports code 3 to the partners.
        p->disconnect_timeout();
        QVERIFY(log.contains("cp tester disconnect timeout"));
        QCOMPARE(codes(sent).last(), 3);
    }

    // A port announced for the CP tester that cannot be opened leaves the
    // panel disconnected, not ticking on a closed link.
    void announcedPortThatFails()
    {
        Rig rig(false);
        QVERIFY(rig.panel && rig.panel->isConnected());
        CPTester* p = rig.panel.get();
        QSignalSpy sent(p, &DevicePanel::con_state);
        // A path in the temporary folder with no port behind it.
        p->changed_com_cp_tester_nums(rig.dir.filePath("no-such-port"));
        // The interface turns to COM even though the port did not open.
        QCOMPARE(p->connection()->interfaceName(), QStringLiteral("COM"));
        QCOMPARE(codes(sent), QList<int>{0});
        VERIFY_DISCONNECTED(p, 1500);
    }

    // ---- calibration -------------------------------------------------------------

    void calibrationRefusedWhileDown_data()
    {
        // The language code, then the title and text of the box it must bring.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("English") << 0 << "Calibrations" << "Can't read data, please plug in device";
        QTest::newRow("Russian") << 1 << QString::fromUtf8("Калибровки")
                                 << QString::fromUtf8("Устройство не подключено, не могу считать калибровки");
        QTest::newRow("Italian") << 2 << "Calibrazione"
                                 << "Non posso leggere i dati, per favore collegare dispositivo";
        // An unknown language code falls back to English.
        QTest::newRow("unknown code") << 7 << "Calibrations" << "Can't read data, please plug in device";
    }
    void calibrationRefusedWhileDown()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // No board is plugged, so the panel is not connected.
        Rig rig(false, false);
        CPTester* p = rig.panel.get();
        QVERIFY(!p->isConnected());
        p->setLanguage(language);
        // Taken first so the refusal can be seen to leave every byte of the request as it was.
        const QByteArray before = CPTesterRequest(p->request()).encode();
        p->openCalibrations(false);
        QCOMPARE(boxes().shown.size(), 1);
        // A box without a parent, with the information icon and only OK; the settings dialog never
        // opens.
        QCOMPARE(boxes().shown.first().parent, nullptr);
        QCOMPARE(boxes().shown.first().request.icon, QMessageBox::Information);
        QCOMPARE(boxes().shown.first().request.title, title);
        QCOMPARE(boxes().shown.first().request.text, text);
        QCOMPARE(boxes().shown.first().request.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(p->settingsDialog()->isHidden());
        QCOMPARE(CPTesterRequest(p->request()).encode(), before);
    }

    // Connected, but no status has passed its checks since this connect: the
    // words the panel holds are not the board's, so it answers as if down.
    void calibrationRefusedBeforeAFirstBlock()
    {
        Rig rig(false);
        QVERIFY(rig.panel && rig.panel->isConnected());
        CPTester* p = rig.panel.get();
        // Connected but with no status taken yet: refused, and no calibration write is requested.
        p->openCalibrations(false);
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(p->request().calibrationWrite, uint16_t(0));

        // A block arrives, then the link is opened anew: refused again.
        QCOMPARE(rig.exchange(), 1);
        // Opening the link again forgets the block taken before, so the words held are stale once
        // more.
        p->connectionToggled(true);
        // Cleared so only the second refusal is counted.
        boxes().clear();
        p->openCalibrations(false);
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(p->request().calibrationWrite, uint16_t(0));
    }

    // With the link up and a block taken: the dialog starts from the board's
    // words; when it closes, by whatever button, the request carries them
    // (the edited one too) with the write request 1 and the PWM fields 0.
    void calibrationRoundTrip_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("closed with OK") << true;
        QTest::newRow("closed otherwise") << false;
    }
    void calibrationRoundTrip()
    {
        QFETCH(bool, accept);
        Rig rig(false);
        QVERIFY(rig.panel && rig.panel->isConnected());
        CPTester* p = rig.panel.get();
        // A status whose twelve calibration words all differ (see handMadeCalibration), with
        // acknowledgement 0.
        rig.queueStatus(handMadeStatus(0));
        QCOMPARE(rig.exchange(), 1);
        // Non-zero PWM fields and frequency box, so their reset on closing shows.
        p->request().hpPwm = 11;
        p->request().lp1Pwm = 2000;
        p->request().lp2Pwm = 2000;
        find<QSpinBox>(p, "edit_freq")->setValue(2000);

        CPTesterCalibration shown{};
        // whenModal runs the lambda when the settings dialog opens modally; the lambda closes it,
        // so openCalibrations returns.
        const ModalHook hook = whenModal<CPTesterSettings>([&](CPTesterSettings* dialog) {
            // The words the dialog was filled with, read back from its settings record.
            for (int word = 0; word < 12; ++word)
                shown[size_t(word)] = uint16_t(dialog->settingsRecord()->calibrationWords()[size_t(word)]);
            // current_1_cal_dot_p2 edits calibration word 6, as the check below shows.
            auto* box = dialog->findChild<QSpinBox*>("current_1_cal_dot_p2");
            box->setValue(777);
            // QSpinBox::setValue does not emit editingFinished, so it is sent by hand for the
            // dialog to take the value.
            emit box->editingFinished();
            // A display flag changed inside the dialog, to show that display settings take effect
            // however the dialog closes.
            dialog->findChild<QCheckBox*>("checkBox_tank")->setChecked(true);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        p->openCalibrations(false);

        // With the link up and a block taken, no refusal box appears.
        QVERIFY(boxes().shown.isEmpty());
        for (int word = 0; word < 12; ++word)
            QCOMPARE(shown[size_t(word)], handMadeCalibration(word));
        const CPTesterRequest& r = p->request();
        // The write request is raised whichever button closed the dialog.
        QCOMPARE(r.calibrationWrite, uint16_t(1));
        for (int word = 0; word < 12; ++word)
            QCOMPARE(r.calibration[size_t(word)], word == 6 ? uint16_t(777) : handMadeCalibration(word));
        // All three PWM fields go to 0, and the frequency box with them.
        QCOMPARE(r.hpPwm, 0u);
        QCOMPARE(r.lp1Pwm, 0u);
        QCOMPARE(r.lp2Pwm, 0u);
        QCOMPARE(find<QSpinBox>(p, "edit_freq")->value(), 0);
        // The display settings took effect and went into "./config.ini".
        QVERIFY(!find(p, "frame_tank")->isHidden());
        // The dialog saved the changed flag under CPTESTER as the text "true".
        QSettings ini(rig.dir.filePath("config.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value("CPTESTER/CHECKBOX_TANK_ON").toString(), QStringLiteral("true"));

        // The next exchange writes the words; the board takes them and the
        // acknowledgement ends the write request.
        QCOMPARE(rig.exchange(), 1);
        // Bytes 28 and 29 are the calibration-write word, low byte first: 01 00 is 1.
        QCOMPARE(rig.lastRequest().mid(28, 2), QByteArray::fromHex("0100"));
        // The simulated board stored the edited word 6 and the untouched words alike.
        QCOMPARE(*rig.value("stored6"), 777.0);
        QCOMPARE(*rig.value("stored0"), double(handMadeCalibration(0)));
        // The acknowledgement in the board's reply ended the write request.
        QCOMPARE(p->request().calibrationWrite, uint16_t(0));
        QCOMPARE(rig.exchange(), 1);
        // The following request carries 0 in the write word.
        QCOMPARE(rig.lastRequest().mid(28, 2), QByteArray::fromHex("0000"));
    }

    // ---- display ------------------------------------------------------------------

    void clientInfoAlternates()
    {
        Rig rig(false, false);
        CPTester* p = rig.panel.get();
        // Each click on pushButton_data_client toggles the client text and the print-graph box
        // together.
        auto* button = find<QPushButton>(p, "pushButton_data_client");
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!find(p, "plainTextEdit_client")->isHidden());
        QVERIFY(!find(p, "checkBox_print_graph")->isHidden());
        QCOMPARE(find(p, "checkBox_print_graph")->pos(), QPoint(320, 150));
        // It lies within the client text: a click there must reach the box.
        QWidget* printGraph = find(p, "checkBox_print_graph");
        // The box at (320, 150) lies inside the client text's rectangle at (10, 100), 400 × 500;
        // childAt at its centre must find the box, so it sits above the text within frame_tp.
        QCOMPARE(find(p, "frame_tp")->childAt(printGraph->geometry().center()), printGraph);
        // The second click hides both and the third shows the text again.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(find(p, "plainTextEdit_client")->isHidden());
        QVERIFY(find(p, "checkBox_print_graph")->isHidden());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!find(p, "plainTextEdit_client")->isHidden());
    }

    // ---- layout on a screen -----------------------------------------------------

    void layoutAtFullHd()
    {
        Rig rig(false, false);
        // Every display group on, so frame_t and the gauge are in play.
        rig.dir.write("config.ini", allDisplayFlags(true));
        rig.makePanel();
        CPTester* p = rig.panel.get();
        // Twenty runs at the same size must give the same places each time.
        for (int run = 0; run < 20; ++run) {
            p->layoutForScreen(QSize(1920, 1080));
            QCOMPARE(find(p, "frame_tp")->pos(), QPoint(1459, 20));
            QCOMPARE(find(p, "cp_tester_frame")->pos(), QPoint(509, 10));
            QCOMPARE(find(p, "frame_t")->pos(), QPoint(509, 586));
            QCOMPARE(find(p, "frame_f_buttons")->geometry(), QRect(494, 782, 631, 81));
            QVERIFY(!p->gauge()->isHidden());
            QVERIFY(!find(p, "frame_t")->isHidden());
        }
    }

    // A low screen: no gauge, no fuel group, the keys right under the centre
    // column; more runs give the same, also on a screen where the shrunk
    // groups would fit the normal layout.
    void compactLayout_data()
    {
        // Screen sizes that take the compact layout; 1024 × 912 is the tallest of them that still
        // does.
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1280x900") << QSize(1280, 900);
        QTest::newRow("1024x912, the last compact height") << QSize(1024, 912);
    }
    void compactLayout()
    {
        QFETCH(QSize, screen);
        Rig rig(false, false);
        rig.dir.write("config.ini", allDisplayFlags(true));
        rig.makePanel();
        CPTester* p = rig.panel.get();
        p->layoutForScreen(screen);
        QVERIFY(p->gauge()->isHidden());
        QVERIFY(find(p, "frame_t")->isHidden());
        QWidget* centre = find(p, "cp_tester_frame");
        QWidget* keys = find(p, "frame_f_buttons");
        // The keys row sits 2 pixels below the centre column.
        QCOMPARE(keys->y(), centre->y() + centre->height() + 2);
        // The centre column is shrunk below 581 pixels, so the 81-pixel keys still end above the
        // screen's bottom.
        QVERIFY(centre->height() < 581);
        QCOMPARE(keys->height(), 81);
        QVERIFY(keys->geometry().bottom() < screen.height());
        QCOMPARE(find(p, "hp_pressure_out")->geometry().y(), 5);
        QCOMPARE(find(p, "hp_pressure_out")->height(), 60);
        QCOMPARE(find(p, "label_angle_36")->y(), 0);
        QCOMPARE(find(p, "label_angle_44")->y(), 0);
        QCOMPARE(find(p, "label_angle_9")->pos(), QPoint(10, 10));
        QCOMPARE(find(p, "frame_angle")->width(), find(p, "widget_2")->width());
        QWidget* frame = find(p, "frame");
        QCOMPARE(frame->width(), find(p, "frame_angle")->width());
        QCOMPARE(find(p, "widget_2")->pos(), QPoint(frame->x(), frame->y() + frame->height()));
        // Still centred between the left column and the test-plan column.
        const int gapMiddle = (160 + find(p, "frame_tp")->x()) / 2;
        QCOMPARE(centre->x(), gapMiddle - centre->width() / 2);

        // Groups whose geometry must not drift when the layout runs again.
        const char* const groups[] = {"frame_tp", "cp_tester_frame", "frame_f_buttons", "frame_buttons", "frame",
                                      "frame_angle", "widget_2", "label_angle_8", "pushButton", "hp_skvaj_in"};
        QList<QRect> once;
        for (const char* name : groups)
            once << find(p, name)->geometry();
        // Ten further runs must reproduce the first layout exactly, with the gauge and frame_t
        // still hidden.
        for (int run = 0; run < 10; ++run)
            p->layoutForScreen(screen);
        QList<QRect> again;
        for (const char* name : groups)
            again << find(p, name)->geometry();
        QCOMPARE(again, once);
        QVERIFY(p->gauge()->isHidden());
        QVERIFY(find(p, "frame_t")->isHidden());
    }

    // ---- in the main window --------------------------------------------------------

    void theMainWindowShowsTheCpTester()
    {
        TempAppDir dir;
        // A style sheet in the application folder; the main window applies it to the panel.
        dir.write("style.css", "QLabel { color: rgb(1, 2, 3); }");
        dir.addStandFiles();
        SimStand stand(dir);
        // The board is plugged before the window is built, so the panel connects as it starts.
        QVERIFY(stand.plug(CPTester::vendorId, CPTester::productId) > 0);
        MainWindow w;
        CPTester* p = w.cptesterPanel();
        QVERIFY(p);
        // Slowed after construction, as Rig::makePanel does.
        p->exchangeTimer()->setInterval(kNoTicks);
        QTabWidget* tabs = w.tabWidget();
        // Three tabs, the CP tester first and current.
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("CP TESTER"));
        QCOMPARE(tabs->widget(0), static_cast<QWidget*>(p));
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(p->styleSheet(), QStringLiteral("QLabel { color: rgb(1, 2, 3); }"));
        // The panel takes the window's language code.
        QCOMPARE(p->languageCode(), w.language());
        QVERIFY(p->isConnected());

        // Configuration > CP TESTER asks for the calibration; before a first
        // status the panel says it cannot read it.
        const QList<QAction*> config = w.menuBar()->actions().at(1)->menu()->actions();
        // The second menu of the bar, third action: Configuration > CP TESTER.
        config.at(2)->trigger();
        QCOMPARE(boxes().shown.size(), 1);
        // The Russian title is language 1's, so the window's language is 1 here.
        QCOMPARE(boxes().shown.first().request.title, QString::fromUtf8("Калибровки"));

        // The bench's measured speed reaches the panel.
        emit w.tnvdPanel()->rpm_setpoint(1500);
        QCOMPARE(p->graphRpm(), 1500);
        // The CP tester's link codes reach the bench once.
        w.tnvdPanel()->partnerButton3()->setChecked(true);
        QSignalSpy benchCodes(w.tnvdPanel(), &DevicePanel::con_state);
        // With the bench panel's partnerButton3 checked, the panel's code 0 comes back from the
        // bench once as 8, and 8, as partnerCodes shows, switches the panel's link off.
        emit p->con_state(LinkCode::NotConnected);
        QCOMPARE(codes(benchCodes), QList<int>{8});
        QVERIFY(!p->isConnected());
        // The partners' timers are stopped so none of their exchanges runs before the window goes.
        w.tnvdPanel()->exchangeTimer()->stop();
        w.cpfmPanel()->exchangeTimer()->stop();

        // Beneath the sheets lies the Fusion style set on the panel itself.
        w.centralWidget()->setStyleSheet(QString());
        p->setStyleSheet(QString());
        QVERIFY(p->style()->inherits("QFusionStyle"));
    }

    // The panel saves its display flags when it goes.
    void teardownSavesTheSettings()
    {
        Rig rig(false, false);
        // No config.ini in the fresh folder: nothing has been saved yet.
        QVERIFY(!rig.dir.exists("config.ini"));
        // One display flag changed in the settings dialog without opening it.
        find<QCheckBox>(rig.panel->settingsDialog(), "checkBox_temp")->setChecked(true);
        // Destroying the panel writes its six display flags into the CPTESTER group.
        rig.panel.reset();
        QSettings ini(rig.dir.filePath("config.ini"), QSettings::IniFormat);
        ini.beginGroup("CPTESTER");
        QCOMPARE(ini.childKeys().size(), 6);
        QCOMPARE(ini.value("CHECKBOX_TEMP_ON").toString(), QStringLiteral("true"));
        // Flags left alone are saved too, as false.
        QCOMPARE(ini.value("CHECKBOX_TANK_ON").toString(), QStringLiteral("false"));
    }
};

// The .moc include after this line is needed because TestCPTester, a Q_OBJECT class, is declared
// in a .cpp file rather than a header.
KORVANE_TEST_MAIN(TestCPTester)
#include "tst_cptester.moc"
