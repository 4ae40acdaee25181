// The test-plan run of the CP tester panel against its simulated board on
// USB (and serial, where the link makes a difference), with scripted boxes
// and the run's timers played tick by tick: a step's pace, labels,
// countdowns and the requests the board saw at each state; the plan's
// figures on the wire; the HP and LP checks and their error box, one
// verdict on either link; the step-end question;
// stops and plan changes while a box is open or a step runs; damaged and
// empty plans; Previous and Next; the print button; and a long plan run to
// its end.

#include "cptesterrig.h"
#include "reportchecks.h"
#include "runrig.h"
#include "testplan/chooserdriver.h"

#include "cptester/runtexts.h"
#include "link/deviceconfig.h"
#include "testplan/planfile.h"
#include "testplan/testplan.h"

#include <QCheckBox>
#include <QDir>
#include <QLCDNumber>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>

using namespace korvanetest;
using namespace cptestertest;
using namespace runrig;
using chooserdriver::child;

namespace {

const QString kPrintQuestion = QStringLiteral("Print result?");

// The CP tester panel on its board, the pump turning, and the run's clock;
// every wait lets the stand exchange as the polling would (at most 40 polls
// a wait: the averages then hold only the newest readings), the flow meter
// report the flows it reported last (a test sets them with set_fl1_flow and
// set_fl2_flow), and the bench report the speed it was given.
struct Stand {
    Rig rig;
    std::unique_ptr<RunClock> clock;

    explicit Stand(bool serial = false)
        : rig(serial)
    {
        rig.setInput("rpm", 1500);
        bind();
    }

    // A panel built anew, after the test has laid its plan files out.
    void rebuildPanel()
    {
        clock.reset();
        rig.makePanel();
        bind();
    }

    CPTester& panel() { return *rig.panel; }

    void exchanges(int count)
    {
        for (int i = 0; i < count; ++i)
            rig.exchange();
    }

    void standFor(int ms)
    {
        exchanges(std::clamp(ms / 100, 1, 40));
        partnersReport();
    }

    // The flow meter and the bench, as their polls tell the CP tester.
    void partnersReport()
    {
        meterReports();
        panel().setpoint_rpm(child<QSpinBox>(panel(), "rpm")->value());
    }

    void meterReports()
    {
        panel().set_fl1_flow(child<QLabel>(panel(), "fl1_flow_in")->text());
        panel().set_fl2_flow(child<QLabel>(panel(), "fl2_flow_in")->text());
    }

    QPushButton* button(const char* name) { return child<QPushButton>(panel(), name); }

    // The board's view: one more exchange, then the request it received.
    QByteArray requestNow()
    {
        rig.exchange();
        return rig.lastRequest();
    }

private:
    void bind()
    {
        clock = std::make_unique<RunClock>(panel());
        clock->standRuns = [this](int ms) { standFor(ms); };
    }
};

// Errors are answered `errorAnswer`, the report's question No; every other
// box gets its default (Ok).
void answerBoxes(int errorAnswer = QMessageBox::Cancel)
{
    boxes().decide = [errorAnswer](const ShownBox& box) -> std::optional<int> {
        if (box.request.title == QLatin1String("Error"))
            return errorAnswer;
        if (box.request.title == kPrintQuestion)
            return QMessageBox::No;
        return std::nullopt;
    };
}

// The stand at rest: no HP set point, no LP current or duty.
void verifyOutputsSafe(Stand& s)
{
    const QByteArray request = s.requestNow();
    QCOMPARE(request.mid(0, 2), QByteArray(2, '\0'));    // HP set point
    QCOMPARE(request.mid(10, 4), QByteArray(4, '\0'));   // LP1 duty, current
    QCOMPARE(request.mid(20, 4), QByteArray(4, '\0'));   // LP2 duty, current
}

void verifyRunOver(CPTester& p)
{
    QVERIFY(!p.isRunOn());
    QCOMPARE(p.runState(), 0);
    QVERIFY(!p.tpTimer().isActive());
    QVERIFY(!p.tpBackTimer().isActive());
    // The CP graph is held back for the measuring only while a run is on.
    QVERIFY(child<QPushButton>(p, "pushButton")->isEnabled());
}

// A plan of custom steps of `seconds` each.
TestPlanSteps customPlan(int steps, int seconds = 1, const runfixtures::Fields& more = runfixtures::Fields())
{
    TestPlanSteps plan;
    for (int i = 0; i < steps; ++i)
        plan << customStep(QStringLiteral("step %1").arg(i), i + 1, seconds, more);
    return plan;
}

// One row of the step's pace: the tick of `state`, then its wait.
struct PaceRow {
    int state;
    int next;
    int interval;
    int countdown;
    QString label;
    QStringList countdownTexts;   // shown during the wait
    Request request;              // what the board saw during the wait
};

QStringList seconds(int from)
{
    QStringList out;
    for (int n = from; n >= 1; --n)
        out << QStringLiteral("Time %1").arg(n);
    return out;
}

} // namespace

class TestPlanRun : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        sharedDeviceConfig() = DeviceConfig{};
        DevicePanel::setReconnectPauseMs(0);
        boxes().clear();
        openedFiles().clear();
    }

    // ---- one step, state by state ------------------------------------------

    void aStepsPaceLabelsCountdownsAndRequests()
    {
        Stand s;
        CPTester& p = s.panel();
        // Outputs released at the step's end; 1600 bar, LP1 1.25 A, LP2 0.8 A.
        p.takePlan({customStep("step A", 1, 2, {{110, "0"}})}, runfixtures::info());
        answerBoxes();
        QSignalSpy starts(&p, &CPTester::cpt_start);
        QSignalSpy speeds(&p, &CPTester::rpmChanged);
        QSignalSpy temperatures(&p, &CPTester::cpt_temperature);
        QSignalSpy directions(&p, &CPTester::cpt_dirction_rpm);
        QSignalSpy modules1(&p, &CPTester::set_t_press);
        QSignalSpy modules2(&p, &CPTester::set_t_press2);
        QSignalSpy resets1(&p, &CPTester::fl1_reset);
        QSignalSpy resets2(&p, &CPTester::fl2_reset);
        QLabel* label = child<QLabel>(p, "label_test_plan");

        s.button("pushButton_start_tp")->click();
        QCOMPARE(titles(), QStringList{"Test start"});
        QCOMPARE(boxes().shown.first().request.text, QStringLiteral("Test begin"));
        QCOMPARE(label->text(), QStringLiteral("test plan started"));
        QVERIFY(p.isRunOn());
        QCOMPARE(p.runState(), 0);
        QCOMPARE(p.tpTimer().interval(), 100);
        QCOMPARE(starts.size(), 0);

        const Request rest;
        Request lp = rest;
        lp.lp1Pwm = 1000;
        lp.lp1Current = 125;
        lp.lp2Pwm = 1000;
        lp.lp2Current = 80;
        Request hp = lp;
        hp.hp = 1600;
        const QList<PaceRow> rows{
            {0, 1, 2000, 2, "test plan started", seconds(2), rest},
            {1, 2, 5000, 5, "set RPM and 12-24 relay\nstart Inv\n wait 5 sec", seconds(5), rest},
            {2, 3, 3000, 3, "RPM set\n wait 3 sec", seconds(3), rest},
            {3, 4, 10000, 10, "set LP1 LP2 freq\n1000  0\n wait 10 sec", seconds(10), lp},
            {4, 5, 3000, 3, "wait for set LP1 LP2\n freq and current\n wait 3 sec", seconds(3), lp},
            {5, 6, 15000, 15, "Setting HP\n wait 15 sec", seconds(15), hp},
            {6, 7, 1000, 1, "Check for set HP\n wait 1 sec", seconds(1), hp},
            {7, 7, 100, 2, "Test plan begin,\n RPM and HP OK\n wait 2 sec", {}, hp},
        };
        QVERIFY(s.clock->next());   // the first tick, state 0
        for (const PaceRow& row : rows) {
            const QByteArray state = "state " + QByteArray::number(row.state);
            QVERIFY2(p.runState() == row.next, state.constData());
            QVERIFY2(p.tpTimer().isActive() && p.tpTimer().interval() == row.interval, state.constData());
            QVERIFY2(p.testRun().countdown == row.countdown, state.constData());
            QCOMPARE(label->text(), row.label);
            // The CP graph only while measuring.
            QVERIFY2(child<QPushButton>(p, "pushButton")->isEnabled() == (row.state == 7), state.constData());
            s.clock->countdownTexts.clear();
            s.rig.stand->clearLog(s.rig.board);
            if (row.state == 6) {
                p.set_fl1_flow(QStringLiteral("10.8"));
                p.set_fl2_flow(QStringLiteral("5.4"));
            }
            QVERIFY(s.clock->next());   // the wait, then the next tick
            QVERIFY2(s.clock->countdownTexts == row.countdownTexts, state.constData());
            const QList<QByteArray> seen = s.rig.requests();
            QVERIFY2(!seen.isEmpty(), state.constData());
            for (const QByteArray& request : seen)
                QVERIFY2(request.left(54) == requestBytes(row.request),
                         (state + " saw " + request.left(54).toHex()).constData());
            if (row.state == 0) {
                // The pressure modules: the plan's swap and reverse pressures.
                QCOMPARE(modules1.last().at(0).toInt(), 600);
                QCOMPARE(modules2.last().at(0).toInt(), 400);
            }
            if (row.state == 1) {
                QCOMPARE(starts.size(), 1);
                QCOMPARE(speeds.size(), 1);
                QCOMPARE(speeds.first().at(0).toInt(), 1500);
                QCOMPARE(temperatures.first().at(0).toDouble(), 40.0);
                QCOMPARE(directions.first().at(0).toBool(), false);
                QCOMPARE(child<QLabel>(p, "label_dir_2")->text(), QStringLiteral("R"));
            }
        }
        // State 6 restarted the flow meter's averages.
        QCOMPARE(resets1.size(), 1);
        QCOMPARE(resets2.size(), 1);

        // Measuring: every 100 ms for the step's 2 s, counted down.
        s.clock->countdownTexts.clear();
        int measuringTicks = 2;
        while (p.runState() == 7) {
            QCOMPARE(p.tpTimer().interval(), 100);
            QVERIFY(s.clock->next());
            ++measuringTicks;
        }
        QCOMPARE(measuringTicks, 21);
        QCOMPARE(s.clock->countdownTexts, (QStringList{"Time 2", "Time 1"}));
        QCOMPARE(p.runState(), 8);
        QVERIFY(s.clock->next());   // state 8: the end of the step and of the plan

        QCOMPARE(label->text(), QStringLiteral("Test plan info"));
        QCOMPARE(titles(), (QStringList{"Test start", "", "All steps completed", kPrintQuestion, "Printing cancel"}));
        const MessageRequest& stepEnd = boxes().shown.at(1).request;
        QCOMPARE(stepEnd.text, QStringLiteral("Test Plan end"));
        QCOMPARE(stepEnd.informativeText, QStringLiteral("End of current step, going to the next"));
        QCOMPARE(stepEnd.defaultButton, QMessageBox::Ok);
        verifyRunOver(p);
        QCOMPARE(s.requestNow().left(54), requestBytes(rest));
        QCOMPARE(speeds.last().at(0).toInt(), 0);
        QCOMPARE(starts.size(), 1);

        const StepResult result = p.testRun().results.at(0);
        QCOMPARE(result.hpResult, 1600.0);
        QCOMPARE(result.flow1Result, 10.8);
        QCOMPARE(result.flow2Result, 5.4);
        QVERIFY(result.flow1Checked && result.flow2Checked);
    }

    void countdownBlanksOnceRunOut()
    {
        Stand s;
        CPTester& p = s.panel();
        QLabel* countdown = child<QLabel>(p, "label_tp_back_time");
        p.tp_back_timeout();
        QCOMPARE(countdown->text(), QString());
    }

    // ---- the checks --------------------------------------------------------

    // 1000 bar set: the rail may miss it by 100 bar either way; a CR/CP2
    // pump's 230 bar by 115 bar, exactly.
    void hpCheckInRealArithmetic_data()
    {
        QTest::addColumn<QString>("mpa");
        QTest::addColumn<QString>("testType");
        QTest::addColumn<double>("shortfall");
        QTest::addColumn<QString>("error");
        QTest::newRow("1100 passes") << "100" << "CP1 R" << -100.0 << QString();
        QTest::newRow("1101 fails") << "100" << "CP1 R" << -101.0 << "Can't set HP pressuare, 1101, 1000";
        QTest::newRow("900 passes") << "100" << "CP1 R" << 100.0 << QString();
        QTest::newRow("899 fails") << "100" << "CP1 R" << 101.0 << "Can't set HP pressuare, 899, 1000";
        QTest::newRow("CR/CP2 115 of 230 passes") << "23" << "CR/CP2 R" << 115.0 << QString();
        QTest::newRow("CR/CP2 114 of 230 fails") << "23" << "CR/CP2 R" << 116.0 << "Can't set HP pressuare, 114, 230";
    }
    void hpCheckInRealArithmetic()
    {
        QFETCH(QString, mpa);
        QFETCH(QString, testType);
        QFETCH(double, shortfall);
        QFETCH(QString, error);
        Stand s;
        CPTester& p = s.panel();
        s.rig.setInput("railShortfall", shortfall);
        p.takePlan({customStep("step", 1, 1, {{48, mpa}})}, runfixtures::info(QStringLiteral("0445010001"), testType));
        answerBoxes(QMessageBox::Cancel);
        s.button("pushButton_start_tp")->click();
        QVERIFY(s.clock->runUntilState(7));
        QCOMPARE(textsOf("Error"), error.isEmpty() ? QStringList() : QStringList{error});
        // Cancel carries on as if the check had passed.
        QCOMPARE(p.tpTimer().interval(), 1000);
    }

    // LP2 is held to 0.1 A while measuring, to the run's 0.4 A while setting up.
    void lp2ToleranceWhileMeasuring_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("0.05 A off passes") << 0.05 << QStringList();
        QTest::newRow("0.15 A off fails measuring") << 0.15 << QStringList{"Can't set lp2"};
        QTest::newRow("0.5 A off fails both")
            << 0.5 << QStringList{"Can't set lp2, set 0.8, in 1.3", "Can't set lp2"};
    }
    void lp2ToleranceWhileMeasuring()
    {
        QFETCH(double, offset);
        QFETCH(QStringList, errors);
        Stand s;
        CPTester& p = s.panel();
        s.rig.setInput("lp2Offset", offset);
        p.takePlan({customStep("step", 1, 1)}, runfixtures::info());
        child<QCheckBox>(p, "checkBox_autotest")->setChecked(true);
        // The setup's error is passed over; the measuring's ends the run.
        boxes().decide = [](const ShownBox& box) -> std::optional<int> {
            if (box.request.title == QLatin1String("Print result?"))
                return QMessageBox::No;
            if (box.request.text.contains(QLatin1String(", in ")))
                return QMessageBox::Cancel;
            return std::nullopt;
        };
        s.button("pushButton_start_tp")->click();
        s.clock->runToEnd();
        QCOMPARE(textsOf("Error"), errors);
        verifyRunOver(p);
        QCOMPARE(titles().last(), QStringLiteral("Printing cancel"));
    }

    // The LP1 check while measuring holds the averaged current as the panel
    // shows it, at the board's hundredths: an average of 1.6551 A (17 of
    // the last 35 polls read 1.65 A, 18 read 1.66 A) shows "1.66" and
    // misses 1.25 A by more than 0.4 A; one of 1.6549 A shows "1.65", on
    // the limit, and passes.
    void lp1MeasuringHoldsTheCurrentShown_data()
    {
        QTest::addColumn<int>("pollsAt166");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("1.6549 shows 1.65 and passes") << 17 << "1.65" << QStringList();
        QTest::newRow("1.6551 shows 1.66 and fails") << 18 << "1.66" << QStringList{"Can't set lp1"};
    }
    void lp1MeasuringHoldsTheCurrentShown()
    {
        QFETCH(int, pollsAt166);
        QFETCH(QString, shown);
        QFETCH(QStringList, errors);
        Stand s;
        CPTester& p = s.panel();
        s.rig.setInput("lp1Offset", 0.40);
        p.takePlan({customStep("step", 1, 1)}, runfixtures::info());
        answerBoxes(QMessageBox::Ok);
        s.clock->standRuns = [&](int ms) {
            s.standFor(ms);
            if (p.runState() != 7 || p.testRun().measuringStarted)
                return;
            // The last polls before measuring read 0.01 A more.
            s.rig.setInput("lp1Offset", 0.41);
            s.exchanges(pollsAt166);
            s.rig.setInput("lp1Offset", 0.40);
        };
        s.button("pushButton_start_tp")->click();
        QVERIFY(s.clock->runUntilState(7));
        QVERIFY(textsOf("Error").isEmpty());   // the setup's check read 1.65 A
        QString shownAtTheCheck;
        boxes().onShow = [&](const ShownBox& box) {
            if (box.request.title == QLatin1String("Error"))
                shownAtTheCheck = child<QLabel>(p, "lp1_current_in")->text();
        };
        QVERIFY(s.clock->next());
        QCOMPARE(child<QLabel>(p, "lp1_current_in")->text(), shown);
        const double mean = ((35 - pollsAt166) * 1.65 + pollsAt166 * 1.66) / 35;
        QVERIFY(std::abs(p.lp1CurrentAmps() - mean) < 1e-9);
        QCOMPARE(textsOf("Error"), errors);
        if (!errors.isEmpty()) {
            QCOMPARE(shownAtTheCheck, shown);
            verifyRunOver(p);
        }
    }

    // One reading, one verdict, on either link: a board that gives LP1 0.85 A
    // for a set point of 1.25 A lies on the limit of the run's 0.4 A and
    // passes, whether the panel averages its last 7 polls (serial) or its
    // last 35 (USB); 0.84 A fails on both.
    void oneReadingOneVerdictOnEitherLink_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::addColumn<double>("offset");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("serial, 0.85 A") << true << -0.40 << QStringList();
        QTest::newRow("USB, 0.85 A") << false << -0.40 << QStringList();
        QTest::newRow("serial, 0.84 A") << true << -0.41 << QStringList{"Can't set lp1, set 1.3,  in 0.84"};
        QTest::newRow("USB, 0.84 A") << false << -0.41 << QStringList{"Can't set lp1, set 1.3,  in 0.84"};
    }
    void oneReadingOneVerdictOnEitherLink()
    {
        QFETCH(bool, serial);
        QFETCH(double, offset);
        QFETCH(QStringList, errors);
        Stand s(serial);
        CPTester& p = s.panel();
        QCOMPARE(p.connection()->interfaceType(), serial ? 1 : 0);
        s.rig.setInput("lp1Offset", offset);
        p.takePlan({customStep("step", 1, 1)}, runfixtures::info());
        child<QCheckBox>(p, "checkBox_autotest")->setChecked(true);
        answerBoxes(QMessageBox::Ok);
        s.button("pushButton_start_tp")->click();
        s.clock->runToEnd();
        QCOMPARE(textsOf("Error"), errors);
        verifyRunOver(p);
    }

    // What the plan gives goes out, and the boxes show it: LP1 at 0.29 A
    // and 65000 Hz, LP2 at 0.57 A (in binary arithmetic 0.29 * 100 and
    // 0.57 * 100 cut to 28 and 56).
    void whatThePlanGivesGoesOut()
    {
        Stand s;
        CPTester& p = s.panel();
        p.takePlan({customStep("step", 1, 1, {{102, "65000"}, {104, "0.29"}, {15, "0.57"}})}, runfixtures::info());
        answerBoxes();
        s.button("pushButton_start_tp")->click();
        QVERIFY(s.clock->runUntilState(4));
        Request expected;
        expected.lp1Pwm = 65000;
        expected.lp1Current = 29;
        expected.lp2Pwm = 1000;
        expected.lp2Current = 57;
        QCOMPARE(s.requestNow().left(54).toHex(' '), requestBytes(expected).toHex(' '));
        QCOMPARE(child<QSpinBox>(p, "edit_freq")->value(), 65000);
        QCOMPARE(child<QSlider>(p, "lp1_current_out")->value(), 29);
        QCOMPARE(child<QSlider>(p, "lp2_current_out")->value(), 57);
        QCOMPARE(child<QLCDNumber>(p, "lp1_currentLcdNum")->value(), 0.29);
        QCOMPARE(child<QLCDNumber>(p, "lp2_currentLcdNum")->value(), 0.57);
        QCOMPARE(child<QLabel>(p, "label_test_plan")->text(), QStringLiteral("set LP1 LP2 freq\n65000  0\n wait 10 sec"));
    }

    // Cancel at state 4 lets the LP2 check run in the same tick and moves
    // on to state 5; Ok ends the run there and goes to the report. The run
    // stands still while the box is open; only the countdown goes on.
    void errorBoxAtStateFour_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Cancel") << int(QMessageBox::Cancel);
        QTest::newRow("Ok") << int(QMessageBox::Ok);
    }
    void errorBoxAtStateFour()
    {
        QFETCH(int, answer);
        Stand s;
        CPTester& p = s.panel();
        s.rig.setInput("lp1Offset", 0.5);
        s.rig.setInput("lp2Offset", 0.5);
        p.takePlan({customStep("step", 1, 1, {{104, "1.3"}})}, runfixtures::info());
        answerBoxes(answer);
        s.button("pushButton_start_tp")->click();
        QVERIFY(s.clock->runUntilState(4));
        bool held = false;
        boxes().onShow = [&](const ShownBox& box) {
            if (box.request.title != QLatin1String("Error") || held)
                return;
            held = true;
            QVERIFY(!p.tpTimer().isActive());
            QVERIFY(p.tpBackTimer().isActive());
            // A tick that came now would change nothing and show nothing.
            const int shown = boxes().shown.size();
            p.tp_timeout();
            QCOMPARE(boxes().shown.size(), shown);
            QCOMPARE(p.runState(), 4);
        };
        QVERIFY(s.clock->next());
        QVERIFY(held);
        if (answer == QMessageBox::Cancel) {
            QCOMPARE(textsOf("Error"),
                     (QStringList{"Can't set lp1, set 1.3,  in 1.8", "Can't set lp2, set 0.8, in 1.3"}));
            QCOMPARE(p.runState(), 5);
            QVERIFY(p.tpTimer().isActive());
            QCOMPARE(p.tpTimer().interval(), 3000);
            QVERIFY(p.tpBackTimer().isActive());
            return;
        }
        QCOMPARE(textsOf("Error"), QStringList{"Can't set lp1, set 1.3,  in 1.8"});
        QCOMPARE(titles().mid(2), (QStringList{kPrintQuestion, "Printing cancel"}));
        verifyRunOver(p);
        verifyOutputsSafe(s);
        QCOMPARE(child<QLabel>(p, "label_test_plan")->text(), QStringLiteral("Test plan info"));
    }

    // A check that fails at every tick of the measuring, passed over with
    // Cancel each time after the moment an operator takes to read the box,
    // still lets the step's time run out: its countdown goes on while the
    // boxes are open, so the step ends and the run reaches its report.
    // The measuring runs on the program's own timers here.
    void stepTimeRunsOutUnderCancelledErrors()
    {
        Stand s;
        CPTester& p = s.panel();
        s.rig.setInput("lp1Offset", 1.0);
        p.takePlan({customStep("step", 1, 2)}, runfixtures::info());
        child<QCheckBox>(p, "checkBox_autotest")->setChecked(true);
        answerBoxes(QMessageBox::Cancel);
        s.button("pushButton_start_tp")->click();
        QVERIFY(s.clock->runUntilState(7));
        int measuringErrors = 0;
        boxes().onShow = [&measuringErrors, &s](const ShownBox& box) {
            if (box.request.text != QLatin1String("Can't set lp1"))
                return;
            ++measuringErrors;
            QTest::qWait(150);
            // The boards answer meanwhile, as their polls would.
            s.standFor(100);
        };
        QTRY_VERIFY_WITH_TIMEOUT(!p.isRunOn(), 15000);
        QVERIFY(measuringErrors >= 2);
        QVERIFY(titles().contains(QStringLiteral("All steps completed")));
        QCOMPARE(titles().last(), QStringLiteral("Printing cancel"));
        verifyRunOver(p);
    }

    // ---- the step's end ----------------------------------------------------

    void autotestAsksNoStepEndQuestion_data()
    {
        QTest::addColumn<bool>("autotest");
        QTest::newRow("asked at each step's end") << false;
        QTest::newRow("autotest") << true;
    }
    void autotestAsksNoStepEndQuestion()
    {
        QFETCH(bool, autotest);
        Stand s;
        CPTester& p = s.panel();
        p.takePlan(customPlan(2), runfixtures::info());
        child<QCheckBox>(p, "checkBox_autotest")->setChecked(autotest);
        answerBoxes();
        QSignalSpy starts(&p, &CPTester::cpt_start);
        s.button("pushButton_start_tp")->click();
        s.clock->runToEnd();
        QStringList expected{"Test start"};
        if (!autotest)
            expected << "" << "";
        expected << "All steps completed" << kPrintQuestion << "Printing cancel";
        QCOMPARE(titles(), expected);
        QCOMPARE(starts.size(), 2);
        QCOMPARE(p.testRun().results.at(1).hpResult, 1600.0);
    }

    // A language code without texts still asks, ends with the all-steps box
    // and goes to the report, in English.
    void unknownLanguageCodeRunsInEnglish()
    {
        Stand s;
        CPTester& p = s.panel();
        p.setLanguage(7);
        p.takePlan(customPlan(1), runfixtures::info());
        answerBoxes();
        s.button("pushButton_start_tp")->click();
        s.clock->runToEnd();
        QCOMPARE(titles(), (QStringList{"Test start", "", "All steps completed", kPrintQuestion, "Printing cancel"}));
        QCOMPARE(boxes().shown.at(1).request.text, QStringLiteral("Test Plan end"));
        QCOMPARE(boxes().shown.at(2).request.text, QStringLiteral("All steps completed"));
    }

    void cancelAtAStepsEndEndsTheRunWithoutReport()
    {
        Stand s;
        CPTester& p = s.panel();
        p.takePlan(customPlan(2), runfixtures::info());
        boxes().decide = [](const ShownBox& box) -> std::optional<int> {
            if (box.request.text == QLatin1String("Test Plan end"))
                return QMessageBox::Cancel;
            return std::nullopt;
        };
        QSignalSpy starts(&p, &CPTester::cpt_start);
        s.button("pushButton_start_tp")->click();
        s.clock->runToEnd();
        QCOMPARE(titles(), (QStringList{"Test start", ""}));
        QCOMPARE(starts.size(), 1);
        verifyRunOver(p);
        verifyOutputsSafe(s);
    }

    // ---- stops ---------------------------------------------------------------

    // A stop while one of the run's boxes is open ends the run for good:
    // whatever the answer, no state moves on, no box follows, the motor is
    // not started again and the outputs are at rest.
    void stopWhileABoxIsOpen_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("startsBefore");
        QTest::newRow("start question, Ok") << "Test start" << int(QMessageBox::Ok) << 0;
        QTest::newRow("error, Cancel") << "Error" << int(QMessageBox::Cancel) << 1;
        QTest::newRow("error, Ok") << "Error" << int(QMessageBox::Ok) << 1;
        QTest::newRow("step end, Ok") << "" << int(QMessageBox::Ok) << 1;
    }
    void stopWhileABoxIsOpen()
    {
        QFETCH(QString, box);
        QFETCH(int, answer);
        QFETCH(int, startsBefore);
        Stand s;
        CPTester& p = s.panel();
        s.rig.setInput("lp1Offset", box == QLatin1String("Error") ? 0.5 : 0.0);
        p.takePlan(customPlan(2), runfixtures::info());
        QSignalSpy starts(&p, &CPTester::cpt_start);
        QSignalSpy stops(&p, &CPTester::cpt_stop);
        int stopsAtTheBox = -1;
        boxes().decide = [&](const ShownBox& shown) -> std::optional<int> {
            if (shown.request.title != box || stopsAtTheBox >= 0)
                return std::nullopt;
            // The bench's stop input, as the bench panel's poll reports it
            // while the box is open.
            p.inv_stop(true);
            stopsAtTheBox = stops.size();
            return answer;
        };
        s.button("pushButton_start_tp")->click();
        s.clock->runToEnd();

        QVERIFY(stopsAtTheBox > 0);
        QCOMPARE(titles().last(), box);
        QCOMPARE(starts.size(), startsBefore);
        verifyRunOver(p);
        verifyOutputsSafe(s);
        p.tp_timeout();
        QCOMPARE(titles().last(), box);
        QCOMPARE(p.runState(), 0);
    }

    void stopsDuringMeasuring_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Stop test button") << "pushButton_stop_tp";
        QTest::newRow("Stop tool button, F1") << "onStopClicked";
        QTest::newRow("the bench's stop input") << "inv_stop";
    }
    void stopsDuringMeasuring()
    {
        QFETCH(QString, how);
        Stand s;
        CPTester& p = s.panel();
        p.takePlan(customPlan(1, 5), runfixtures::info());
        answerBoxes();
        s.button("pushButton_start_tp")->click();
        QVERIFY(s.clock->runUntilState(7));
        QVERIFY(s.clock->next() && s.clock->next());
        QSignalSpy stops(&p, &CPTester::cpt_stop);
        QSignalSpy speeds(&p, &CPTester::rpmChanged);
        if (how == QLatin1String("inv_stop"))
            p.inv_stop(true);
        else if (how == QLatin1String("onStopClicked"))
            p.onStopClicked();
        else
            s.button(qPrintable(how))->click();
        QVERIFY(!stops.isEmpty());
        QCOMPARE(speeds.last().at(0).toInt(), 0);
        QCOMPARE(titles(), QStringList{"Test start"});   // no report
        QCOMPARE(child<QLabel>(p, "label_test_plan")->text(), QStringLiteral("Test plan info"));
        verifyRunOver(p);
        verifyOutputsSafe(s);
    }

    // ---- the plan during a run -------------------------------------------------

    void closingThePlanDuringARun()
    {
        Stand s;
        CPTester& p = s.panel();
        p.takePlan(customPlan(2), runfixtures::info());
        answerBoxes();
        s.button("pushButton_start_tp")->click();
        QVERIFY(s.clock->runUntilState(6));
        QSignalSpy stops(&p, &CPTester::cpt_stop);
        s.button("pushButton_close_tp")->click();
        QCOMPARE(titles(), (QStringList{"Test start", "Test plan"}));
        QCOMPARE(boxes().shown.last().request.text,
                 QStringLiteral("The test was stopped: its test plan was closed."));
        QVERIFY(!stops.isEmpty());
        verifyRunOver(p);
        verifyOutputsSafe(s);
        QCOMPARE(p.testRun().stepCount(), 0);
        QCOMPARE(child<QTableWidget>(p, "tableWidget_tp_steps")->rowCount(), 0);
        QVERIFY(!s.clock->next());
        // Closed again with no run on: no box.
        s.button("pushButton_close_tp")->click();
        QCOMPARE(boxes().shown.size(), 2);
    }

    // Opening a plan ends the run before the chooser comes up; the new plan
    // then runs with its own set points.
    void openingAPlanDuringARun()
    {
        Stand s;
        TestPlanSteps other{customStep("other 1", 1, 1, {{7, "900"}, {117, "OTHER"}, {118, "R"}})};
        s.rig.dir.write("custom_tp/siemens_usr/OTHER.csv", PlanFile::serialize(other));
        s.rebuildPanel();
        CPTester& p = s.panel();
        p.takePlan(customPlan(2), runfixtures::info());
        answerBoxes();
        s.button("pushButton_start_tp")->click();
        QVERIFY(s.clock->runUntilState(4));

        bool runWasOver = false;
        const ModalHook hook = whenModal<TestPlan>([&](TestPlan* chooser) {
            runWasOver = !p.isRunOn() && !p.tpTimer().isActive();
            chooserdriver::showPage(*chooser, 1, 1);
            child<QTableWidget>(*chooser, "tableWidget_custom_tp_2")->setCurrentCell(0, 0);
            chooserdriver::clickOk(*chooser);
        });
        s.button("pushButton_open_tp")->click();
        QVERIFY(runWasOver);
        QCOMPARE(boxes().shown.last().request.text,
                 QStringLiteral("The test was stopped: another test plan is being opened."));
        verifyRunOver(p);
        QCOMPARE(p.testRun().stepCount(), 1);
        QCOMPARE(child<QTableWidget>(p, "tableWidget_tp_steps")->item(0, 0)->text(), QStringLiteral("other 1"));

        QSignalSpy speeds(&p, &CPTester::rpmChanged);
        s.button("pushButton_start_tp")->click();
        QVERIFY(s.clock->runUntilState(2));
        QCOMPARE(speeds.last().at(0).toInt(), 900);
    }

    // ---- damaged and empty plans ---------------------------------------------------

    // A step that cannot run ends the run with a clear box and the stand at
    // rest; it never runs on the step before it's set points.
    void stepsThatCannotRun_data()
    {
        QTest::addColumn<TestPlanSteps>("steps");
        QTest::addColumn<TestPlanInfo>("info");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("starts");
        const TestPlanStep shortStep = runfixtures::step({{2, "2"}, {3, "short"}}, 100);
        QTest::newRow("first step short")
            << TestPlanSteps{shortStep} << runfixtures::info()
            << "Step 1 (short) cannot run: it has 100 fields, a step needs 120." << 0;
        QTest::newRow("second step short")
            << TestPlanSteps{customStep("good", 1, 1), shortStep} << runfixtures::info()
            << "Step 2 (short) cannot run: it has 100 fields, a step needs 120." << 1;
        QTest::newRow("summary without the test type")
            << customPlan(1) << TestPlanInfo{"\nPart number", "X", "\nTest type"}
            << "Step 1 (step 0) cannot run: the test plan's summary has no test type." << 0;
        // Set points the stand cannot take: the step is refused before
        // anything of it is driven, rather than run at what a box holds.
        QTest::newRow("first step at 9000 rev/min")
            << TestPlanSteps{customStep("fast", 1, 1, {{7, "9000"}})} << runfixtures::info()
            << "Step 1 (fast) cannot run as planned: its speed of 9000 rev/min lies outside what the stand takes "
               "(0 to 8000 rev/min)." << 0;
        QTest::newRow("LP1 at -1000 Hz")
            << TestPlanSteps{customStep("odd", 1, 1, {{102, "-1000"}})} << runfixtures::info()
            << "Step 1 (odd) cannot run as planned: its LP1 PWM frequency of -1000 Hz lies outside what the stand "
               "takes (0 to 65000 Hz)." << 0;
        QTest::newRow("second step's LP1 at 70000 Hz")
            << TestPlanSteps{customStep("good", 1, 1), customStep("odd", 2, 1, {{102, "70000"}})}
            << runfixtures::info()
            << "Step 2 (odd) cannot run as planned: its LP1 PWM frequency of 70000 Hz lies outside what the stand "
               "takes (0 to 65000 Hz)." << 1;
        TestPlanInfo swap9000 = runfixtures::info();
        swap9000[7] = QStringLiteral("9000");
        QTest::newRow("swap pressure 9000 kPa")
            << customPlan(1) << swap9000
            << "Step 1 (step 0) cannot run as planned: its swap pressure of 9000 kPa lies outside what the stand "
               "takes (0 to 1000 kPa)." << 0;
    }
    void stepsThatCannotRun()
    {
        QFETCH(TestPlanSteps, steps);
        QFETCH(TestPlanInfo, info);
        QFETCH(QString, text);
        QFETCH(int, starts);
        Stand s;
        CPTester& p = s.panel();
        p.takePlan(steps, info);
        child<QCheckBox>(p, "checkBox_autotest")->setChecked(true);
        answerBoxes();
        QSignalSpy started(&p, &CPTester::cpt_start);
        QSignalSpy speeds(&p, &CPTester::rpmChanged);
        s.button("pushButton_start_tp")->click();
        s.clock->runToEnd();
        QCOMPARE(textsOf("Error"), QStringList{text});
        QCOMPARE(titles().last(), QStringLiteral("Error"));
        QCOMPARE(started.size(), starts);
        QCOMPARE(speeds.last().at(0).toInt(), 0);
        verifyRunOver(p);
        verifyOutputsSafe(s);
        // Nothing of the refused step went out: only the good step's speed
        // and LP1 frequency, or none.
        for (const QList<QVariant>& speed : speeds)
            QVERIFY2(speed.at(0).toInt() == 0 || speed.at(0).toInt() == 1500, qPrintable(speed.at(0).toString()));
        for (const QByteArray& request : s.rig.requests()) {
            const int lp1Pwm = longAt(request, 6);
            QVERIFY2(lp1Pwm == 0 || lp1Pwm == 1000, qPrintable(QString::number(lp1Pwm)));
        }
        // The frequency box shows the frequency the board has: the good
        // step's, which a run's stop keeps, or none.
        QCOMPARE(child<QSpinBox>(p, "edit_freq")->value(), starts == 0 ? 0 : 1000);
    }

    // The run refused the short second step; the report from the print
    // button prints that step's block with no set points (not the first
    // step's) and no readings, the first step as measured.
    void aRefusedStepPrintsNoSetPoints()
    {
        Stand s;
        CPTester& p = s.panel();
        QDir(s.rig.dir.path()).mkdir("testplan_result");
        p.takePlan({customStep("good", 1, 1, {{7, "2990"}}), runfixtures::step({{2, "2"}, {3, "short"}}, 100)},
                   runfixtures::info());
        child<QCheckBox>(p, "checkBox_autotest")->setChecked(true);
        answerBoxes();
        s.button("pushButton_start_tp")->click();
        s.clock->runToEnd();
        QCOMPARE(textsOf("Error").size(), 1);
        verifyRunOver(p);

        boxes().decide = [](const ShownBox& box) -> std::optional<int> {
            if (box.request.title == kPrintQuestion)
                return QMessageBox::Yes;
            return std::nullopt;
        };
        s.button("pushButton_prot_tp")->click();
        QCOMPARE(openedFiles().size(), 1);
        const QString text = reportchecks::layoutText(openedFiles().first());
        QVERIFY2(reportchecks::hasTextInOrder(text, {"Speed 2990 RPM;", "good", "HP 1600", "Not measured", "short"}),
                 qPrintable(text));
        QCOMPARE(reportchecks::timesIn(text, "Speed"), 1);
        QCOMPARE(reportchecks::timesIn(text, "Flow1 Max"), 1);
        QCOMPARE(reportchecks::timesIn(text, "HP"), 1);
    }

    void startingWithoutAPlan()
    {
        Stand s;
        CPTester& p = s.panel();
        QSignalSpy stops(&p, &CPTester::cpt_stop);
        s.button("pushButton_start_tp")->click();
        QCOMPARE(titles(), QStringList{"Test plan"});
        QCOMPARE(boxes().shown.first().request.text,
                 QStringLiteral("There is no test plan step to run: open a test plan first."));
        QVERIFY(!stops.isEmpty());
        verifyRunOver(p);
    }

    // Fields that are no numbers count as 0: the step runs with no speed, no
    // pressure and no LP current to check.
    void fieldsThatAreNoNumbersRunAsZero()
    {
        Stand s;
        CPTester& p = s.panel();
        p.takePlan({customStep("odd", 1, 1, {{7, "fast"}, {48, "16O"}, {104, "x"}, {15, "?"}, {116, "1s"}})},
                   runfixtures::info());
        child<QCheckBox>(p, "checkBox_autotest")->setChecked(true);
        answerBoxes();
        QSignalSpy speeds(&p, &CPTester::rpmChanged);
        s.button("pushButton_start_tp")->click();
        s.clock->runToEnd();
        QVERIFY(textsOf("Error").isEmpty());
        QCOMPARE(speeds.first().at(0).toInt(), 0);
        QCOMPARE(titles().mid(1, 2), (QStringList{"All steps completed", kPrintQuestion}));
    }

    // A damaged plan file may give a step a negative time: the step measures
    // once and ends, as with no time at all, instead of measuring for ever.
    void aNegativeStepTimeMeasuresOnce()
    {
        Stand s;
        CPTester& p = s.panel();
        p.takePlan({customStep("first", 1, 1, {{116, "-5"}}), customStep("second", 2, 1, {{116, "-1"}})},
                   runfixtures::info());
        child<QCheckBox>(p, "checkBox_autotest")->setChecked(true);
        answerBoxes();
        s.button("pushButton_start_tp")->click();
        s.clock->runToEnd();
        QVERIFY(!p.isRunOn());
        QCOMPARE(titles().mid(1, 2), (QStringList{"All steps completed", kPrintQuestion}));
    }

    // The step-time box shows the first step's time as soon as a run
    // starts, from the start button or from Next, as it does for each later
    // step.
    void theFirstStepsTimeShowsFromTheStart_data()
    {
        QTest::addColumn<bool>("fromNext");
        QTest::addColumn<int>("seconds");
        QTest::newRow("the start button") << false << 7;
        QTest::newRow("Next") << true << 3;
    }
    void theFirstStepsTimeShowsFromTheStart()
    {
        QFETCH(bool, fromNext);
        QFETCH(int, seconds);
        Stand s;
        CPTester& p = s.panel();
        p.takePlan({customStep("first", 1, 7), customStep("second", 2, 3)}, runfixtures::info());
        auto* stepTime = child<QSpinBox>(p, "spinBox_tp_timer");
        stepTime->setValue(99);
        answerBoxes();
        s.button(fromNext ? "pushButton_tp_next" : "pushButton_start_tp")->click();
        QVERIFY(p.isRunOn());
        QCOMPARE(stepTime->value(), seconds);
        QCOMPARE(p.testRun().step.stepTime, seconds);
    }

    // A plan that checks the 24 V button itself, as it is opened or as its
    // run starts, sends 24 V: the request's supply bit follows the button as
    // after a click. A plain plan opened afterwards goes back to 12 V.
    void theSupplySentIsTheSupplyShown_data()
    {
        QTest::addColumn<QStringList>("testTypes");
        QTest::addColumn<bool>("twelveClicked");
        QTest::addColumn<bool>("volts24");
        QTest::newRow("CR/CP2") << QStringList{"CR/CP2 R"} << false << true;
        QTest::newRow("CR/CP2 with 12 V clicked before the start") << QStringList{"CR/CP2 R"} << true << true;
        QTest::newRow("a plain plan after a CR/CP2 one") << QStringList{"CR/CP2 R", "CP1 R"} << false << false;
    }
    void theSupplySentIsTheSupplyShown()
    {
        QFETCH(QStringList, testTypes);
        QFETCH(bool, twelveClicked);
        QFETCH(bool, volts24);
        Stand s;
        CPTester& p = s.panel();
        for (const QString& type : testTypes)
            p.takePlan({customStep("step", 1, 1)}, runfixtures::info("0445010001", type));
        if (twelveClicked) {
            child<QRadioButton>(p, "rb_12")->click();
            QCOMPARE(s.requestNow().at(26) & 0x01, 0);
        } else {
            QCOMPARE(bool(s.requestNow().at(26) & 0x01), volts24);
        }
        answerBoxes();
        s.button("pushButton_start_tp")->click();
        QVERIFY(s.clock->runUntilState(4));
        QCOMPARE(child<QRadioButton>(p, "rb_24")->isChecked(), volts24);
        QCOMPARE(bool(s.requestNow().at(26) & 0x01), volts24);
        p.onStopClicked();
    }

    // ---- moving between steps ----------------------------------------------------------

    void previousAndNext()
    {
        Stand s;
        CPTester& p = s.panel();
        p.takePlan(customPlan(3), runfixtures::info());
        answerBoxes();
        auto* table = child<QTableWidget>(p, "tableWidget_tp_steps");
        LogCapture log;
        s.button("pushButton_tp_prev")->click();
        QVERIFY(!p.isRunOn());
        QVERIFY(boxes().shown.isEmpty());

        s.button("pushButton_tp_next")->click();
        QCOMPARE(table->currentRow(), 1);
        QVERIFY(p.isRunOn());
        QVERIFY(boxes().shown.isEmpty());   // no question
        QVERIFY(log.contains("--------------  NO PUMP STOP HERE  -----------"));
        QCOMPARE(p.testRun().runRow, 1);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(table->item(row, 0)->font().underline(), row == 1);
        QVERIFY(s.clock->runUntilState(3));

        table->setCurrentCell(2, 0);
        s.button("pushButton_tp_next")->click();   // the last row: nothing
        QCOMPARE(p.runState(), 3);
        s.button("pushButton_tp_prev")->click();
        QCOMPARE(table->currentRow(), 1);
        QCOMPARE(p.runState(), 0);
        QCOMPARE(p.testRun().runRow, 1);
        QVERIFY(p.isRunOn());
    }

    // ---- the print button ------------------------------------------------------------------

    void printButtonWaitsForTheRun()
    {
        Stand s;
        CPTester& p = s.panel();
        p.takePlan(customPlan(1), runfixtures::info());
        answerBoxes();
        s.button("pushButton_start_tp")->click();
        // Before the first state 0 the state is 0, but the run is on.
        QCOMPARE(p.runState(), 0);
        s.button("pushButton_prot_tp")->click();
        QCOMPARE(titles().last(), QStringLiteral("Result didn't printed"));
        QVERIFY(s.clock->runUntilState(3));
        s.button("pushButton_prot_tp")->click();
        QCOMPARE(titles().last(), QStringLiteral("Result didn't printed"));
        QCOMPARE(p.runState(), 3);

        s.button("pushButton_stop_tp")->click();
        s.button("pushButton_prot_tp")->click();
        QCOMPARE(titles().mid(titles().size() - 2), (QStringList{kPrintQuestion, "Printing cancel"}));
    }

    // The print button with no run on: the report of the plan shown, with
    // the client's text and, when ticked, the curve; a damaged curve file is
    // told and the rest printed; a missing report folder is told and nothing
    // opened.
    void printButtonWritesTheReport_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("damaged curve file")
            << true << QStringList{kPrintQuestion, "Error file graph", "Results were printed"};
        QTest::newRow("no report folder") << false << QStringList{kPrintQuestion, "Printer errror"};
    }
    void printButtonWritesTheReport()
    {
        QFETCH(bool, folder);
        QFETCH(QStringList, shown);
        Stand s;
        CPTester& p = s.panel();
        if (folder)
            QDir(s.rig.dir.path()).mkdir("testplan_result");
        s.rig.dir.write("CP_GRAPH.csv", "1,  1\nend\n2,  2\nend\n3,  3\nend\n4,  4\nend\n5,  5\nend\n"
                                        "0,  1200\n4.32,  1250\ngarbage\n");
        p.takePlan(customPlan(2), runfixtures::info());
        s.button("pushButton_data_client")->click();
        child<QCheckBox>(p, "checkBox_print_graph")->setChecked(true);
        child<QPlainTextEdit>(p, "plainTextEdit_client")->setPlainText("Client Ivanov");
        auto* notes = child<QPlainTextEdit>(p, "plainTextEdit_prot_tp");
        const QString notesBefore = notes->toPlainText();
        boxes().decide = [](const ShownBox& box) -> std::optional<int> {
            if (box.request.title == kPrintQuestion)
                return QMessageBox::Yes;
            return std::nullopt;
        };
        s.button("pushButton_prot_tp")->click();
        QCOMPARE(titles(), shown);
        if (!folder) {
            QVERIFY(openedFiles().isEmpty());
            QCOMPARE(notes->toPlainText(), notesBefore);
            return;
        }
        QCOMPARE(openedFiles().size(), 1);
        const QString text = reportchecks::layoutText(openedFiles().first());
        for (const char* words : {"Part number: 0445010001", "Client Ivanov", "---", "step 0", "step 1", "1080"})
            QVERIFY2(reportchecks::hasText(text, words), words);
        QVERIFY(notes->toPlainText().startsWith(notesBefore));
        QVERIFY(notes->toPlainText().size() > notesBefore.size());
    }

    // ---- a long plan -------------------------------------------------------------------------

    // More steps than the hundred the result arrays once held: each is run,
    // measured and kept, and the run ends with the report's question.
    void aPlanOfOneHundredFiftyStepsRunsToItsEnd()
    {
        // The CP tester answers once before each measuring tick and is not
        // polled otherwise, for speed: its link-check period outlasts the
        // run. The flow meter and the bench report at every tick.
        sharedDeviceConfig().connectCheckTimeout = 60000;
        Stand s;
        CPTester& p = s.panel();
        s.exchanges(1);
        s.clock->standRuns = [&s, &p](int) {
            if (p.runState() == TestRun::Measuring)
                s.exchanges(1);
            s.partnersReport();
        };
        p.takePlan(customPlan(150, 0, {{48, "0"}, {104, "0"}, {15, "0"}}), runfixtures::info());
        child<QCheckBox>(p, "checkBox_autotest")->setChecked(true);
        p.set_fl1_flow(QStringLiteral("10.8"));
        answerBoxes();
        s.button("pushButton_start_tp")->click();
        // Each step of no time measures at its first tick and at the next,
        // which finds the statuses its boards sent while it measured.
        const int ticks = s.clock->runToEnd();
        QCOMPARE(ticks, 150 * 10);
        QCOMPARE(titles(), (QStringList{"Test start", "All steps completed", kPrintQuestion, "Printing cancel"}));
        QVERIFY(p.testRun().results.size() >= 150);
        for (int row : {0, 99, 100, 149}) {
            QCOMPARE(p.testRun().results.at(row).flow1Result, 10.8);
            QVERIFY(p.testRun().results.at(row).flow1Checked);
        }
        verifyRunOver(p);
    }

    // ---- opening a plan ---------------------------------------------------------------------

    // Through the chooser with a real plan file: the steps in step-number
    // order, the summary, the plan's test modes, the client text cleared.
    void openingAPlanThroughTheChooser_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("testType");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("hp0Ticked");
        QTest::addColumn<bool>("dutyModes");
        QTest::newRow("plain") << "PLAN1" << "R" << 0 << false << false;
        // The HP0 bit and the duty modes wait for the start: a summary of
        // four entries or more clears them again unless it is CR/CP2.
        QTest::newRow("HP0") << "HP0-1" << "R" << 0 << true << false;
        // With the 24 V supply it shows.
        QTest::newRow("CR/CP2") << "PLAN2" << "CR/CP2 L" << 0x7 << false << true;
    }
    void openingAPlanThroughTheChooser()
    {
        QFETCH(QString, name);
        QFETCH(QString, testType);
        QFETCH(int, flags);
        QFETCH(bool, hp0Ticked);
        QFETCH(bool, dutyModes);
        Stand s;
        TestPlanSteps plan;
        const QList<QPair<int, QString>> numbered{{3, "third"}, {1, "first"}, {10, "tenth"}};
        for (const auto& [number, stepName] : numbered)
            plan << customStep(stepName, number, 1, {{50, "450"}, {117, name}, {118, testType}});
        s.rig.dir.write("custom_tp/siemens_usr/" + name + ".csv", PlanFile::serialize(plan));
        s.rebuildPanel();
        CPTester& p = s.panel();
        const ModalHook hook = whenModal<TestPlan>([](TestPlan* chooser) {
            chooserdriver::showPage(*chooser, 1, 1);
            child<QTableWidget>(*chooser, "tableWidget_custom_tp_2")->setCurrentCell(0, 0);
            chooserdriver::clickOk(*chooser);
        });
        s.button("pushButton_open_tp")->click();

        auto* table = child<QTableWidget>(p, "tableWidget_tp_steps");
        QCOMPARE(table->columnCount(), 1);
        QStringList names;
        for (int row = 0; row < table->rowCount(); ++row)
            names << table->item(row, 0)->text();
        QCOMPARE(names, (QStringList{"first", "third", "tenth"}));
        QCOMPARE(table->currentRow(), 0);
        const QStringList summary = child<QPlainTextEdit>(p, "plainTextEdit")->toPlainText().split('\n');
        QCOMPARE(summary.size(), 4);
        QVERIFY2(summary.at(0).contains("Part number") && summary.at(0).endsWith(name), qPrintable(summary.at(0)));
        QVERIFY(summary.at(1).contains("Test type") && summary.at(1).endsWith(testType));
        QVERIFY(summary.at(2).endsWith("3"));
        QVERIFY(summary.at(3).contains("Swap pressuare, kPa") && summary.at(3).endsWith("450"));
        QVERIFY(child<QPlainTextEdit>(p, "plainTextEdit_client")->toPlainText().isEmpty());
        QCOMPARE(int(p.request().flags), flags);
        QCOMPARE(child<QCheckBox>(p, "checkBox_hp0")->isChecked(), hp0Ticked);
        QCOMPARE(child<QRadioButton>(p, "lp1_skvaj_radioButt")->isChecked(), dutyModes);
        QCOMPARE(child<QRadioButton>(p, "lp2_skvaj_radioButt")->isChecked(), dutyModes);
        QCOMPARE(child<QRadioButton>(p, "rb_24")->isChecked(), dutyModes);
        QCOMPARE(child<QRadioButton>(p, "rb_12")->isChecked(), !dutyModes);
        QVERIFY(boxes().shown.isEmpty());
    }
};

KORVANE_TEST_MAIN(TestPlanRun)
#include "tst_testrun.moc"
