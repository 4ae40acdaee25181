// A whole test plan run from the operator's side: the main window over the
// simulated stand with all three boards on USB, a real plan file opened
// through the chooser, the start and every step's end answered, the run's
// ticks played by the test instead of waited for, and the PDF report read
// back and held against what the boards produced. A worn pump that fails a
// check; a second pump's run whose report holds nothing of the first's; the
// bench's stop button pressed while a box is open; a panel switched off,
// the stop key and the stop button while the CP graph is up, and a board
// that falls silent, each in the middle of a step. The boards get the
// figures the report gives, and a step the stand cannot take drives
// nothing.

#include "runrig.h"
#include "reportchecks.h"
#include "support/simstand.h"
#include "support/testsupport.h"
#include "testplan/chooserdriver.h"

#include "app/mainwindow.h"
#include "app/settingsforall.h"
#include "base/seams.h"
#include "cpfm/cpfm.h"
#include "cptester/runtexts.h"
#include "link/connection.h"
#include "link/deviceconfig.h"
#include "testplan/cpgraph.h"
#include "testplan/planfile.h"
#include "testplan/testplan.h"
#include "tnvd/tnvd.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QDir>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>

using namespace korvanetest;
using namespace runrig;
using chooserdriver::child;

namespace {

// Long enough that no poll runs but those the test makes.
constexpr int kNoTicks = 600000;
const QDateTime kWhen(QDate(2020, 2, 11), QTime(14, 5, 9));

// What the flow meter measures while each step runs, in mL/min (0.06 L/h
// each), against limits 10 ± 2 and 5 ± 1 L/h.
struct StepFlows {
    int flow1;
    int flow2;
};
const QVector<StepFlows> kFlows{{180, 90}, {200, 70}, {210, 0}};

// The plan: three steps of 160, 100 and 50 MPa, LP1 at 1.25, 1 and 0.75 A.
TestPlanSteps pumpPlan()
{
    const runfixtures::Fields plan{{117, "PUMP3"}, {118, "R"}, {50, "450"}, {110, "0"}};
    return {customStep("idle", 1, 2, plan + runfixtures::Fields{{48, "160"}, {104, "1.25"}}),
            customStep("rated", 2, 1, plan + runfixtures::Fields{{48, "100"}, {104, "1"}}),
            customStep("max", 3, 1, plan + runfixtures::Fields{{48, "50"}, {104, "0.75"}})};
}

// The main window in an application folder with a stand's files, the plan
// file and the report folder, over a stand of the three boards.
struct Desk {
    TempAppDir dir;
    std::unique_ptr<SimStand> stand;
    int bench = -1;
    int meter = -1;
    int tester = -1;
    std::unique_ptr<MainWindow> window;
    CPTester* cp = nullptr;
    Tnvd* tnvd = nullptr;
    CPFm* cpfm = nullptr;
    std::unique_ptr<RunClock> clock;
    // The flows of the pump on the bench, step by step.
    QVector<StepFlows> flows = kFlows;

    // `config`: the config.ini the window starts with (an empty one if none).
    explicit Desk(const QByteArray& config = QByteArray())
    {
        if (!config.isEmpty())
            dir.write("config.ini", config);
        dir.addStandFiles();
        dir.write("style.css", "");
        dir.write("custom_tp/siemens_usr/PUMP3.csv", PlanFile::serialize(pumpPlan()));
        QDir(dir.path()).mkdir("testplan_result");
        stand = std::make_unique<SimStand>(dir);
        if (!stand->isValid())
            return;
        bench = stand->plug(Tnvd::vendorId, Tnvd::productId);
        meter = stand->plug(CPFm::vendorId, CPFm::productId);
        tester = stand->plug(CPTester::vendorId, CPTester::productId);
        // Every figure exact: the bench's speed, the rail and the currents
        // reach their set points at once, the flows hold still.
        stand->setInput(bench, "rpmRate", 1e9);
        stand->setInput(tester, "lag", 0);
        stand->setInput(tester, "ripple", 0);
        stand->setInput(meter, "noise", 0);

        window = std::make_unique<MainWindow>();
        cp = window->cptesterPanel();
        tnvd = window->tnvdPanel();
        cpfm = window->cpfmPanel();
        for (DevicePanel* panel : std::initializer_list<DevicePanel*>{cp, tnvd, cpfm})
            panel->exchangeTimer()->setInterval(kNoTicks);
        // The flow meter's readings and the averages' reset travel as the
        // panel assembly wires them.
        QObject::connect(cpfm, &CPFm::fl1_flow, cp, &CPTester::set_fl1_flow, Qt::UniqueConnection);
        QObject::connect(cpfm, &CPFm::fl2_flow, cp, &CPTester::set_fl2_flow, Qt::UniqueConnection);
        QObject::connect(cpfm, &CPFm::fl1_middleflow_in, cp, &CPTester::set_fl1_middleflow, Qt::UniqueConnection);
        QObject::connect(cpfm, &CPFm::fl2_middleflow_in, cp, &CPTester::set_fl2_middleflow, Qt::UniqueConnection);
        QObject::connect(cp, &CPTester::fl1_reset, cpfm, &CPFm::resetMiddleVal, Qt::UniqueConnection);
        QObject::connect(cp, &CPTester::fl2_reset, cpfm, &CPFm::resetMiddleVal, Qt::UniqueConnection);

        clock = std::make_unique<RunClock>(*cp);
        clock->standRuns = [this](int ms) { pass(ms); };
    }

    bool isValid() const { return cp && tester > 0 && meter > 0 && bench > 0; }

    // `ms` of the stand: the bench and the flow meter poll once, the pump
    // turns as the bench's motor does, the CP tester polls every 100 ms (at
    // most 40 times: its averages then hold only the newest readings). A
    // panel whose link is down does not poll, as its exchange timer stands.
    void pass(int ms)
    {
        if (whilePassing)
            whilePassing();
        const int row = std::clamp(cp->testRun().runRow, 0, 2);
        stand->setInput(meter, "flow1", flows[row].flow1);
        stand->setInput(meter, "flow2", flows[row].flow2);
        if (tnvd->exchangeTimer()->isActive())
            tnvd->RxTxHandler();
        stand->setInput(tester, "rpm", stand->value(bench, "rpm").value_or(0));
        if (cpfm->exchangeTimer()->isActive()) {
            cpfm->sendRequest();
            if (cpfm->readStatus() == 1)
                cpfm->refreshView(cpfm->dataValid);
        }
        for (int i = std::clamp(ms / 100, 1, 40); i > 0 && cp->exchangeTimer()->isActive(); --i)
            pollCpTester();
    }

    void pollCpTester()
    {
        if (cp->sendRequest() >= 0 && cp->readStatus() == 1)
            cp->refreshView(cp->dataValid);
    }

    std::function<void()> whilePassing;

    void click(const char* name) { child<QPushButton>(*cp, name)->click(); }

    // The payload of the last request a board received.
    QByteArray lastBenchRequest() { return stand->reports(bench).last().mid(3, 34); }
    QByteArray lastTesterRequest() { return stand->reports(tester).last().mid(3, 54); }

    // Opens the plan, starts it and plays it into the measuring of its
    // first step.
    bool runIntoMeasuring(const TestPlanSteps& plan)
    {
        cp->takePlan(plan, runfixtures::info());
        click("pushButton_start_tp");
        return clock->runUntilState(TestRun::Measuring) && clock->next() && clock->next()
            && cp->testRun().measuringStarted;
    }

    QString pick(const LanguageText& text) const { return text.pick(cp->languageCode()); }

    // Opens the plan file through the chooser: its Siemens user page, the
    // file, OK.
    bool openThePlanFile()
    {
        const ModalHook hook = whenModal<TestPlan>([](TestPlan* chooser) {
            chooserdriver::showPage(*chooser, 1, 1);
            child<QTableWidget>(*chooser, "tableWidget_custom_tp_2")->setCurrentCell(0, 0);
            chooserdriver::clickOk(*chooser);
        });
        click("pushButton_open_tp");
        return hook.hasActed() && cp->testRun().stepCount() == 3;
    }

    // The report's question "Print result?" answered with `answer`; every
    // other box as the script answers it (Ok: start, go on, end the run at
    // an error).
    void answerThePrintQuestion(int answer) const
    {
        const QString question = pick(RunTexts::printQuestion);
        boxes().decide = [question, answer](const ShownBox& box) -> std::optional<int> {
            if (box.request.title == question)
                return answer;
            return std::nullopt;
        };
    }
};

// The bench's motor: run (byte 0) and speed set point (bytes 2, 3).
QByteArray benchDrive(const QByteArray& request)
{
    return request.left(1) + request.mid(2, 2);
}

// The CP tester's outputs: HP set point and PWM (bytes 0 to 5), LP1 PWM,
// duty and current (6 to 13), LP2 PWM, duty and current (16 to 23).
QByteArray testerDrive(const QByteArray& request)
{
    return request.mid(0, 14) + request.mid(16, 8);
}

// The step the stand tests below run: 60 s at 160 MPa and 1500 rev/min,
// LP1 1.25 A, LP2 0.8 A, flows 10 ± 2 and 5 ± 1.
TestPlanSteps longStep()
{
    return {customStep("long", 1, 60, {{117, "PUMP3"}, {118, "R"}})};
}

// The boards driven as the step's measuring has them.
void verifyDriving(Desk& d)
{
    d.pass(100);
    QCOMPARE(d.stand->value(d.bench, "run").value_or(-1), 1.0);
    QCOMPARE(d.stand->value(d.bench, "rpmSetpoint").value_or(-1), 1500.0);
    QCOMPARE(d.stand->value(d.tester, "hpPressure").value_or(-1), 1600.0);
    QCOMPARE(d.stand->value(d.tester, "lp1Current").value_or(-1), 125.0);
}

// The stand as a run leaves it, in the last requests its boards received:
// the motor stopped with no speed set point, no HP set point, no LP current
// or duty; with `noFrequencies` no PWM frequency either.
void verifyRunLeftTheStand(const QByteArray& bench, const QByteArray& tester, bool noFrequencies)
{
    QCOMPARE(benchDrive(bench).toHex(' '), QByteArray(3, '\0').toHex(' '));
    if (noFrequencies) {
        QCOMPARE(testerDrive(tester).toHex(' '), QByteArray(22, '\0').toHex(' '));
        return;
    }
    QCOMPARE(tester.mid(0, 2), QByteArray(2, '\0'));
    QCOMPARE(tester.mid(10, 4), QByteArray(4, '\0'));
    QCOMPARE(tester.mid(20, 4), QByteArray(4, '\0'));
}

QAction* menuAction(MainWindow& window, int menu, int entry)
{
    return window.menuBar()->actions().at(menu)->menu()->actions().at(entry);
}

// While it lives, the boxes of Korvane are shown for real (as modal
// widgets); the scripted ones come back at its end.
struct RealBoxes {
    RealBoxes() { setMessageBoxes(nullptr); }
    ~RealBoxes() { setMessageBoxes(&boxes()); }
};

} // namespace

class TestRunOnTheStand : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        sharedDeviceConfig() = DeviceConfig{};
        DevicePanel::setReconnectPauseMs(0);
        boxes().clear();
        openedFiles().clear();
        setClock([] { return kWhen; });
    }
    void cleanup() { setClock(nullptr); }

    void aWholePlanFromTheOperatorsSide_data()
    {
        QTest::addColumn<bool>("wornPump");
        QTest::newRow("every step passes its checks") << false;
        QTest::newRow("a worn pump fails step 2") << true;
    }
    void aWholePlanFromTheOperatorsSide()
    {
        QFETCH(bool, wornPump);
        Desk desk;
        QVERIFY2(desk.isValid(), qPrintable(desk.stand->errorString()));
        CPTester& p = *desk.cp;

        QVERIFY(desk.openThePlanFile());

        // From step 2 on the rail stays 300 bar short of its set point.
        if (wornPump)
            desk.whilePassing = [&desk] {
                if (desk.cp->testRun().runRow == 1)
                    desk.stand->setInput(desk.tester, "railShortfall", 300);
            };
        desk.answerThePrintQuestion(QMessageBox::Yes);
        QSignalSpy benchStarts(&p, &CPTester::cpt_start);
        desk.click("pushButton_start_tp");
        desk.clock->runToEnd();
        const QString temperature = child<QLabel>(p, "label_temperat_2")->text();

        const QString errorText = desk.pick(RunTexts::errorPrefix) + QStringLiteral("HP pressuare, 700, 1000");
        QCOMPARE(benchStarts.size(), wornPump ? 2 : 3);
        QCOMPARE(boxes().shown.first().request.title, desk.pick(RunTexts::startTitle));
        QCOMPARE(boxes().shown.last().request.text,
                 desk.pick(RunTexts::createdText) + QStringLiteral("testplan_result_11_02_2020_14_05_09.pdf"));
        if (wornPump)
            QCOMPARE(boxes().shown.at(boxes().shown.size() - 3).request.text, errorText);
        QVERIFY(!p.isRunOn());
        // At rest: the motor stopped, no rail or LP set point.
        desk.pass(100);
        QCOMPARE(desk.stand->value(desk.bench, "run").value_or(-1), 0.0);
        QCOMPARE(desk.stand->value(desk.tester, "hpPressure").value_or(-1), 0.0);
        QCOMPARE(desk.stand->value(desk.tester, "lp1Current").value_or(-1), 0.0);

        const QString pdf = desk.dir.filePath("testplan_result/testplan_result_11_02_2020_14_05_09.pdf");
        QCOMPARE(openedFiles(), QStringList{pdf});
        QCOMPARE(reportchecks::pageCount(pdf), 2);
        const QString text = reportchecks::layoutText(pdf);
        const QString result = wornPump ? errorText : desk.pick(RunTexts::allStepsText);
        QVERIFY2(reportchecks::hasText(text, result), qPrintable(text));
        QVERIFY2(reportchecks::hasText(text, "Part number: PUMP3"), qPrintable(text));
        // What the boards gave: 10.8, 12 and 12.6 L/h, the upper limit
        // itself failing; 5.4, 4.2 and no flow 2; the rail at its set points.
        // Each block reads its flow 1 line, its name, flow 2, the rail; the
        // worn pump's run measured only its first step.
        const QStringList expected
            = wornPump ? QStringList{"Flow1 10.8 (OK)", "idle", "Flow2 5.4 (OK)", "HP 1600",
                                     desk.pick(RunTexts::notMeasured), "rated",
                                     desk.pick(RunTexts::notMeasured), "max"}
                       : QStringList{"Flow1 10.8 (OK)", "idle",  "Flow2 5.4 (OK)", "HP 1600",
                                     "Flow1 12 (X)",    "rated", "Flow2 4.2 (OK)", "HP 1000",
                                     "Flow1 12.6 (X)",  "max",   "No Flow2",       "HP 500"};
        QVERIFY2(reportchecks::hasTextInOrder(text, expected), qPrintable(text));

        // The bench's temperature went into the protocol text with the report.
        const QString notes = child<QPlainTextEdit>(p, "plainTextEdit_prot_tp")->toPlainText();
        QVERIFY2(!temperature.isEmpty() && notes.split(QLatin1Char('\n')).contains(temperature), qPrintable(notes));
    }

    // Pump 1 runs the whole plan; then pump 2 is run, and its run ends
    // early or starts further down (where the table stands after a run, or
    // at its first row). Pump 2's report holds what its own run measured and
    // nothing of pump 1's: every other step keeps its set points and limits
    // but reads "Not measured", with no reading and no mark. The same from
    // the print button after "Stop test".
    void aReportHoldsOnlyWhatItsRunMeasured_data()
    {
        QTest::addColumn<QString>("secondRun");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QStringList>("blocks");   // "-" for "Not measured"
        const QStringList firstStepOnly{"Flow1 9 (OK)", "idle", "Flow2 4.8 (OK)", "HP 1600", "-", "rated", "-", "max"};
        QTest::newRow("step 2 fails its HP check, OK in the error box") << "fails" << 0 << firstStepOnly;
        QTest::newRow("stopped in step 2, then Protocol") << "stopped" << 0 << firstStepOnly;
        QTest::newRow("started at step 3, where the first run ended")
            << "to the end" << -1
            << QStringList{"-", "idle", "-", "rated", "Flow1 10.2 (OK)", "max", "Flow2 5.7 (OK)", "HP 500"};
    }
    void aReportHoldsOnlyWhatItsRunMeasured()
    {
        QFETCH(QString, secondRun);
        QFETCH(int, startRow);
        QFETCH(QStringList, blocks);
        Desk desk;
        QVERIFY2(desk.isValid(), qPrintable(desk.stand->errorString()));
        CPTester& p = *desk.cp;
        QVERIFY(desk.openThePlanFile());
        const QString notMeasured = desk.pick(RunTexts::notMeasured);
        blocks.replaceInStrings(QRegularExpression("^-$"), notMeasured);

        // Pump 1: every step measured (10.8, 12 and 12.6 L/h), no report.
        desk.answerThePrintQuestion(QMessageBox::No);
        desk.click("pushButton_start_tp");
        desk.clock->runToEnd();
        QVERIFY(!p.isRunOn());
        for (int row = 0; row < 3; ++row)
            QVERIFY(p.testRun().results.at(row).measured);
        QVERIFY(openedFiles().isEmpty());

        // Pump 2: 9, 9.6 and 10.2 L/h; 4.8, 5.1 and 5.7 L/h.
        desk.flows = {{150, 80}, {160, 85}, {170, 95}};
        desk.answerThePrintQuestion(QMessageBox::Yes);
        if (secondRun == QLatin1String("fails")) {
            desk.whilePassing = [&desk] {
                if (desk.cp->testRun().runRow == 1)
                    desk.stand->setInput(desk.tester, "railShortfall", 300);
            };
        }
        auto* table = child<QTableWidget>(p, "tableWidget_tp_steps");
        QCOMPARE(table->currentRow(), 2);
        if (startRow >= 0)
            table->setCurrentCell(startRow, 0);
        desk.click("pushButton_start_tp");
        if (secondRun == QLatin1String("stopped")) {
            // Step 2 is setting its rail pressure when "Stop test" comes.
            const auto settingStep2Hp = [&p] { return p.testRun().runRow == 1 && p.runState() == TestRun::SetHp; };
            for (int tick = 0; tick < 10000 && !settingStep2Hp(); ++tick)
                QVERIFY(desk.clock->next());
            QVERIFY(settingStep2Hp());
            desk.click("pushButton_stop_tp");
            QVERIFY(!p.isRunOn());
            desk.click("pushButton_prot_tp");
        } else {
            desk.clock->runToEnd();
        }
        QVERIFY(!p.isRunOn());

        const QString pdf = desk.dir.filePath("testplan_result/testplan_result_11_02_2020_14_05_09.pdf");
        QCOMPARE(openedFiles(), QStringList{pdf});
        const QString text = reportchecks::layoutText(pdf);
        const QString result = secondRun == QLatin1String("fails")
            ? desk.pick(RunTexts::errorPrefix) + QStringLiteral("HP pressuare, 700, 1000")
            : secondRun == QLatin1String("stopped") ? QStringLiteral("---") : desk.pick(RunTexts::allStepsText);
        QVERIFY2(reportchecks::hasTextInOrder(text, QStringList{result} + blocks), qPrintable(text));
        QCOMPARE(reportchecks::timesIn(text, notMeasured), 2);
        // The set points and limits of every step stand.
        for (const QString& setPoints : QStringList{"Pressuare 160 MPa", "Pressuare 100 MPa", "Pressuare 50 MPa"})
            QVERIFY2(reportchecks::hasText(text, setPoints), qPrintable(setPoints));
        QCOMPARE(reportchecks::timesIn(text, "Flow1 Max"), 3);
        // Nothing of pump 1.
        for (const QString& pump1 : QStringList{"10.8", "5.4", "4.2", "12.6", "(X)", "HP 1000", "No Flow"})
            QVERIFY2(!reportchecks::hasText(text, pump1), qPrintable(pump1 + QStringLiteral(" in:\n") + text));
    }

    // What the boards get is what the plan, the boxes and the report give,
    // at the ends of what the stand takes: 8000 rev/min, 60 degC, swap and
    // reverse pressures of 1000 kPa (the modules' 1100), LP1 at 65000 Hz
    // and 0.29 A, LP2 at 0.57 A. A plan without a temperature runs at the
    // bench's lowest, 5 degC, and the report gives that.
    void theBoardsGetWhatTheReportGives_data()
    {
        QTest::addColumn<QString>("planned");     // temperature
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("lp1Planned");  // amperes
        QTest::addColumn<QString>("lp1Sent");     // hundredths
        QTest::newRow("60 degC") << "60" << "60" << "0.29" << "29";
        QTest::newRow("no temperature") << "0" << "5" << "0.29" << "29";
        QTest::newRow("LP1 current of three decimals") << "60" << "60" << "1.257" << "125";
    }
    void theBoardsGetWhatTheReportGives()
    {
        QFETCH(QString, planned);
        QFETCH(QString, sent);
        QFETCH(QString, lp1Planned);
        QFETCH(QString, lp1Sent);
        Desk desk;
        QVERIFY2(desk.isValid(), qPrintable(desk.stand->errorString()));
        CPTester& p = *desk.cp;
        TestPlanInfo info = runfixtures::info();
        info[7] = QStringLiteral("1000");
        info[9] = QStringLiteral("1000");
        p.takePlan({customStep("edge", 1, 1,
                               {{7, "8000"}, {115, planned}, {102, "65000"}, {104, lp1Planned}, {15, "0.57"}})},
                   info);
        child<QCheckBox>(p, "checkBox_autotest")->setChecked(true);
        desk.answerThePrintQuestion(QMessageBox::Yes);
        // What the boards had and the boxes showed once the step measured.
        QStringList measured;
        desk.clock->standRuns = [&](int ms) {
            desk.pass(ms);
            if (!measured.isEmpty() || !p.testRun().measuringStarted)
                return;
            const auto wire = [&](int board, const char* name) {
                return QString::number(desk.stand->value(board, name).value_or(-1));
            };
            const auto box = [&](const char* name) {
                if (const auto* whole = p.findChild<QSpinBox*>(QLatin1String(name)))
                    return QString::number(whole->value());
                return QString::number(child<QDoubleSpinBox>(p, name)->value());
            };
            measured << wire(desk.bench, "rpmSetpoint") << box("rpm") << wire(desk.bench, "temperatureSetpoint")
                     << box("doubleSpinBox_temp_tnvd") << wire(desk.bench, "pressure1") << box("doubleSpinBox_t_temp1")
                     << wire(desk.bench, "pressure2") << box("doubleSpinBox_t_temp2")
                     << wire(desk.tester, "lp1Pwm") << box("edit_freq") << wire(desk.tester, "lp1Current")
                     << wire(desk.tester, "lp2Current");
        };
        desk.click("pushButton_start_tp");
        desk.clock->runToEnd();
        QCOMPARE(measured, (QStringList{"8000", "8000", sent, sent, "1100", "1000", "1100", "1000", "65000", "65000",
                                        lp1Sent, "57"}));
        QVERIFY(!p.isRunOn());

        const QString pdf = desk.dir.filePath("testplan_result/testplan_result_11_02_2020_14_05_09.pdf");
        QCOMPARE(openedFiles(), QStringList{pdf});
        const QString text = reportchecks::layoutText(pdf);
        for (const QString& words : {QStringLiteral("Swap pressuare, kPa: 1000"),
                                     QStringLiteral("Reverse pressuare, kPa: 1000"), QStringLiteral("Speed 8000 RPM"),
                                     QStringLiteral("LP1 current %1;").arg(lp1Sent.toInt() / 100.0),
                                     QStringLiteral("LP2 current 0.57"),
                                     QStringLiteral("Temperature ") + sent})
            QVERIFY2(reportchecks::hasText(text, words), qPrintable(words + '\n' + text));
    }

    // A step the stand cannot take as planned is refused before anything of
    // it reaches a board: the bench is never given 9000 rev/min as 8000,
    // nor the pressure module 9000 kPa as 1000, nor the CP tester a
    // frequency its box cannot show.
    void aStepTheStandCannotTakeDrivesNothing_data()
    {
        QTest::addColumn<runfixtures::Fields>("fields");
        QTest::addColumn<QString>("swap");
        QTest::addColumn<int>("setPoint");
        QTest::addColumn<QStringList>("planAndStand");   // planned, lowest, highest
        QTest::newRow("9000 rev/min") << runfixtures::Fields{{7, "9000"}} << "500" << int(SetPoint::Speed)
                                      << QStringList{"9000", "0", "8000"};
        QTest::newRow("swap pressure 9000 kPa") << runfixtures::Fields() << "9000" << int(SetPoint::SwapPressure)
                                                << QStringList{"9000", "0", "1000"};
        QTest::newRow("LP1 at 70000 Hz") << runfixtures::Fields{{102, "70000"}} << "500"
                                         << int(SetPoint::Lp1Frequency) << QStringList{"70000", "0", "65000"};
    }
    void aStepTheStandCannotTakeDrivesNothing()
    {
        QFETCH(runfixtures::Fields, fields);
        QFETCH(QString, swap);
        QFETCH(int, setPoint);
        QFETCH(QStringList, planAndStand);
        Desk desk;
        QVERIFY2(desk.isValid(), qPrintable(desk.stand->errorString()));
        CPTester& p = *desk.cp;
        desk.pass(100);
        const double temperatureBefore = desk.stand->value(desk.bench, "temperatureSetpoint").value_or(-1);
        TestPlanInfo info = runfixtures::info();
        info[7] = swap;
        p.takePlan({customStep("odd", 1, 1, fields)}, info);
        child<QCheckBox>(p, "checkBox_autotest")->setChecked(true);
        desk.answerThePrintQuestion(QMessageBox::Yes);
        desk.stand->clearLog(desk.bench);
        desk.stand->clearLog(desk.tester);
        desk.click("pushButton_start_tp");
        desk.clock->runToEnd();
        desk.pass(100);

        const QStringList errors = textsOf(QStringLiteral("Error"));
        const SetPointBeyondStand refused{SetPoint(setPoint), planAndStand.at(0), planAndStand.at(1),
                                          planAndStand.at(2)};
        QCOMPARE(errors, QStringList{RunTexts::beyondStandStep(p.languageCode(), 1, "odd", refused)});
        QVERIFY(!p.isRunOn());
        QVERIFY(openedFiles().isEmpty());
        // Every request either board received since the start.
        for (const QByteArray& report : desk.stand->reports(desk.bench)) {
            const QByteArray request = report.mid(3, 34);
            QCOMPARE(benchDrive(request).toHex(' '), QByteArray(3, '\0').toHex(' '));
            QVERIFY2(request.mid(12, 4) == QByteArray::fromHex("64006400"), request.toHex(' ').constData());
        }
        for (const QByteArray& report : desk.stand->reports(desk.tester))
            QCOMPARE(testerDrive(report.mid(3, 54)).toHex(' '), QByteArray(22, '\0').toHex(' '));
        QCOMPARE(desk.stand->value(desk.bench, "temperatureSetpoint").value_or(-1), temperatureBefore);
        QCOMPARE(child<QSpinBox>(p, "edit_freq")->value(), 0);
    }

    // The bench's stop button, pressed while the step-end question is open,
    // reaches the run through the bench's poll: the run is over for good, the
    // answer starts nothing, no report is asked for.
    void theBenchsStopButtonDuringABox()
    {
        Desk desk;
        QVERIFY2(desk.isValid(), qPrintable(desk.stand->errorString()));
        CPTester& p = *desk.cp;
        p.takePlan(pumpPlan(), runfixtures::info());
        const QString stepEnd = desk.pick(RunTexts::stepEndText);
        bool stopped = false;
        boxes().decide = [&](const ShownBox& box) -> std::optional<int> {
            if (box.request.text == stepEnd && !stopped) {
                desk.stand->setInput(desk.bench, "stop", 1);
                desk.tnvd->RxTxHandler();
                stopped = !p.isRunOn();
            }
            return std::nullopt;
        };
        QSignalSpy benchStarts(&p, &CPTester::cpt_start);
        desk.click("pushButton_start_tp");
        desk.clock->runToEnd();
        QVERIFY(stopped);
        QCOMPARE(benchStarts.size(), 1);
        QCOMPARE(boxes().shown.last().request.text, stepEnd);
        QVERIFY(!p.isRunOn());
        QVERIFY(!p.tpTimer().isActive());
        desk.stand->setInput(desk.bench, "stop", 0);
        desk.pass(100);
        QCOMPARE(desk.stand->value(desk.bench, "run").value_or(-1), 0.0);
        QCOMPARE(desk.stand->value(desk.tester, "hpPressure").value_or(-1), 0.0);
        QCOMPARE(desk.stand->value(desk.tester, "lp1Current").value_or(-1), 0.0);
        QCOMPARE(desk.stand->value(desk.tester, "lp2Current").value_or(-1), 0.0);
        QVERIFY(openedFiles().isEmpty());
    }

    // A panel switched off in the Configuration dialog while a step
    // measures: the run ends as "Stop test" ends it while the panels' links
    // still exist, so the bench stops and the CP tester's outputs go to 0,
    // whichever panel loses its links.
    void aPanelSwitchedOffEndsTheRun_data()
    {
        QTest::addColumn<QString>("checkBox");
        QTest::newRow("CP TESTER") << "checkBox_cp_tester";
        QTest::newRow("FLOW METER") << "checkBox_cp_fm";
        QTest::newRow("TEST BENCH") << "checkBox_tnvd";
    }
    void aPanelSwitchedOffEndsTheRun()
    {
        QFETCH(QString, checkBox);
        Desk desk;
        QVERIFY2(desk.isValid(), qPrintable(desk.stand->errorString()));
        QVERIFY(desk.runIntoMeasuring(longStep()));
        verifyDriving(desk);

        const ModalHook settings = whenModal<SettingsForAll>([checkBox](SettingsForAll* dialog) {
            dialog->findChild<QCheckBox*>(checkBox)->setChecked(false);
            dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        desk.window->menuBar()->actions().at(1)->menu()->actions().at(3)->trigger();

        QVERIFY(!desk.cp->isRunOn());
        QVERIFY(!desk.cp->tpTimer().isActive());
        QVERIFY(!desk.clock->next());
        desk.pass(100);
        verifyRunLeftTheStand(desk.lastBenchRequest(), desk.lastTesterRequest(), true);
        QVERIFY(openedFiles().isEmpty());
    }

    // While the CP graph dialog is up (Plot HP during the measuring), the
    // stop key and the bench's stop button stop the stand and the run at
    // once, not when the dialog closes.
    void stoppedWhileTheGraphIsUp_data()
    {
        QTest::addColumn<bool>("stopKey");
        QTest::newRow("F1") << true;
        QTest::newRow("the bench's stop button") << false;
    }
    void stoppedWhileTheGraphIsUp()
    {
        QFETCH(bool, stopKey);
        Desk desk;
        QVERIFY2(desk.isValid(), qPrintable(desk.stand->errorString()));
        QVERIFY(desk.runIntoMeasuring(longStep()));
        verifyDriving(desk);

        bool stoppedUnderTheDialog = false;
        QByteArray benchUnderTheDialog;
        QByteArray testerUnderTheDialog;
        const ModalHook graph = whenModal<CPGraph>([&](CPGraph* dialog) {
            if (stopKey) {
                QTest::keyClick(dialog, Qt::Key_F1);
            } else {
                desk.stand->setInput(desk.bench, "stop", 1);
                desk.tnvd->RxTxHandler();
            }
            stoppedUnderTheDialog = !desk.cp->isRunOn() && !desk.cp->tpTimer().isActive();
            desk.stand->setInput(desk.bench, "stop", 0);
            desk.pass(100);
            benchUnderTheDialog = desk.lastBenchRequest();
            testerUnderTheDialog = desk.lastTesterRequest();
            dialog->accept();
        });
        desk.click("pushButton");
        QVERIFY(stoppedUnderTheDialog);
        verifyRunLeftTheStand(benchUnderTheDialog, testerUnderTheDialog, false);
        QVERIFY(!desk.clock->next());
        QVERIFY(openedFiles().isEmpty());
    }

    // F1 in any modal dialog of the program stops the stand and ends the
    // run, whoever opened the dialog: the dialog holds the keys meanwhile.
    void f1InAnyDialogEndsTheRun_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<int>("entry");
        QTest::newRow("Settings > FLOW METER") << 1 << 1;
        QTest::newRow("Settings > Configuration") << 1 << 3;
        QTest::newRow("Settings > TEST BENCH") << 1 << 0;
        QTest::newRow("File > Print") << 0 << 2;
        QTest::newRow("File > Open...") << 0 << 0;
    }
    void f1InAnyDialogEndsTheRun()
    {
        QFETCH(int, menu);
        QFETCH(int, entry);
        Desk desk;
        QVERIFY2(desk.isValid(), qPrintable(desk.stand->errorString()));
        QVERIFY(desk.runIntoMeasuring(longStep()));
        verifyDriving(desk);

        // The bench's settings command, once its dialog is closed, waits a
        // few of the bench's own exchanges for its confirmation: here the
        // bench polls on its timer, as in the program, and confirms at once.
        if (menu == 1 && entry == 0)
            desk.tnvd->exchangeTimer()->setInterval(sharedDeviceConfig().sendTimeout);
        bool stoppedInTheDialog = false;
        QByteArray benchMeanwhile;
        QByteArray testerMeanwhile;
        const ModalHook dialog = whenModalShown([&](QWidget* shown) {
            QTest::keyClick(shown, Qt::Key_F1);
            stoppedInTheDialog = !desk.cp->isRunOn() && !desk.cp->tpTimer().isActive();
            desk.pass(100);
            benchMeanwhile = desk.lastBenchRequest();
            testerMeanwhile = desk.lastTesterRequest();
            shown->close();
        });
        menuAction(*desk.window, menu, entry)->trigger();
        QVERIFY(dialog.hasActed());
        QVERIFY(stoppedInTheDialog);
        verifyRunLeftTheStand(benchMeanwhile, testerMeanwhile, false);
        QVERIFY(!desk.clock->next());
    }

    // F1 in one of the run's own boxes (here the end of a step) ends the
    // run there: the answer the box then gets moves nothing on.
    void f1InARunsBox()
    {
        Desk desk;
        QVERIFY2(desk.isValid(), qPrintable(desk.stand->errorString()));
        const QString stepEnd = desk.pick(RunTexts::stepEndText);
        bool stoppedInTheBox = false;
        int boxesShownForReal = 0;
        boxes().decide = [&](const ShownBox& box) -> std::optional<int> {
            if (box.request.text != stepEnd)
                return std::nullopt;
            // This one shown for real, and F1 pressed in it before its Ok.
            const RealBoxes real;
            const ModalHook f1 = whenModal<QMessageBox>([&](QMessageBox* shown) {
                ++boxesShownForReal;
                QTest::keyClick(shown, Qt::Key_F1);
                stoppedInTheBox = !desk.cp->isRunOn();
                shown->button(QMessageBox::Ok)->click();
            });
            return messageBoxes().show(nullptr, box.request);
        };
        QVERIFY(desk.runIntoMeasuring(pumpPlan()));
        QVERIFY(desk.clock->runToEnd() > 0);
        QCOMPARE(boxesShownForReal, 1);
        QVERIFY(stoppedInTheBox);
        QVERIFY(!desk.cp->isRunOn());
        QCOMPARE(desk.cp->testRun().runRow, 0);
        desk.pass(100);
        verifyRunLeftTheStand(desk.lastBenchRequest(), desk.lastTesterRequest(), false);
        QVERIFY(openedFiles().isEmpty());
    }

    // The CP tester falls silent mid-run: from its 51st unanswered poll its
    // partners hear it gone and, as they answer, its link is closed. It is
    // heard again before the run ends on its "Link lost" box: the run's end
    // reaches it once more over its link opened for that one exchange, so
    // it is not left with the step's rail pressure and currents; the
    // program's end reaches it again for the PWM frequencies a run's stop
    // keeps.
    void aTesterLostMidRunIsReachedAtTheRunsEnd()
    {
        Desk desk;
        QVERIFY2(desk.isValid(), qPrintable(desk.stand->errorString()));
        CPTester& p = *desk.cp;
        desk.answerThePrintQuestion(QMessageBox::No);
        QVERIFY(desk.runIntoMeasuring(longStep()));
        verifyDriving(desk);

        desk.stand->fault(desk.tester, SIMSTAND_FAULT_SILENCE, -1);
        for (uint32_t poll = 0; poll <= CPTester::silentPollLimit + 1; ++poll)
            p.RxTxHandler();
        QVERIFY(!p.connection()->isLinkOpen());
        QVERIFY(p.boardMayBeDriving());
        desk.stand->clearFault(desk.tester);
        const int reportsWhileLost = desk.stand->reports(desk.tester).size();

        QVERIFY(desk.clock->next());
        QVERIFY(!p.isRunOn());
        QVERIFY(QTest::qWaitFor([&] { return !p.boardMayBeDriving(); }, 5000));
        QCOMPARE(desk.stand->reports(desk.tester).size(), reportsWhileLost + 1);
        desk.tnvd->RxTxHandler();
        verifyRunLeftTheStand(desk.lastBenchRequest(), desk.lastTesterRequest(), false);
        // Left as it was found: closed, the panel showing it off.
        QVERIFY(!p.connection()->isLinkOpen());
        QVERIFY(!p.isConnected());

        // The run's stop kept the PWM frequencies; the program's end, as
        // the main window makes it, takes them off over the link opened
        // once more.
        QVERIFY(desk.lastTesterRequest().mid(2, 8) != QByteArray(8, '\0'));
        p.takeOutputsOff();
        QVERIFY(p.sendLastRequest());
        QCOMPARE(desk.stand->reports(desk.tester).size(), reportsWhileLost + 2);
        verifyRunLeftTheStand(desk.lastBenchRequest(), desk.lastTesterRequest(), true);
        QVERIFY(!p.connection()->isLinkOpen());
    }

    // The USB bench pulled out mid-run: its panel closes its link. Plugged
    // back in before "Stop test", it is reached once more as the run ends,
    // so its motor does not go on at the step's speed.
    void aBenchLostMidRunIsReachedAtTheRunsEnd()
    {
        Desk desk;
        QVERIFY2(desk.isValid(), qPrintable(desk.stand->errorString()));
        QVERIFY(desk.runIntoMeasuring(longStep()));
        verifyDriving(desk);

        QVERIFY(desk.stand->unplug(desk.bench));
        desk.tnvd->RxTxHandler();
        QVERIFY(!desk.tnvd->connection()->isLinkOpen());
        QVERIFY(desk.tnvd->boardMayBeDriving());
        const int benchAgain = desk.stand->plug(Tnvd::vendorId, Tnvd::productId);

        desk.click("pushButton_stop_tp");
        QVERIFY(!desk.cp->isRunOn());
        QVERIFY(QTest::qWaitFor([&] { return !desk.tnvd->boardMayBeDriving(); }, 5000));
        const QList<QByteArray> reports = desk.stand->reports(benchAgain);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(benchDrive(reports.last().mid(3, 34)).toHex(' '), QByteArray(3, '\0').toHex(' '));
        QVERIFY(!desk.tnvd->connection()->isLinkOpen());
    }

    // The USB bench pulled out while a step measures: its panel finds no
    // board at the reopening after its failed exchange, and the step ends
    // at the run's next tick through the error box naming it. Plugged back
    // in meanwhile, the bench gets the run's rest over its link opened once
    // more; pulled out for good, a box says it may still be driving.
    void aBenchPulledOutWhileMeasuringEndsTheStep_data()
    {
        QTest::addColumn<bool>("putBack");
        QTest::newRow("put back a moment later") << true;
        QTest::newRow("pulled out for good") << false;
    }
    void aBenchPulledOutWhileMeasuringEndsTheStep()
    {
        QFETCH(bool, putBack);
        Desk desk;
        QVERIFY2(desk.isValid(), qPrintable(desk.stand->errorString()));
        CPTester& p = *desk.cp;
        desk.answerThePrintQuestion(QMessageBox::No);
        QVERIFY(desk.runIntoMeasuring({customStep("one", 1, 60, {{117, "PUMP3"}, {118, "R"}}),
                                       customStep("two", 2, 60, {{117, "PUMP3"}, {118, "R"}, {7, "800"}})}));
        verifyDriving(desk);

        QVERIFY(desk.stand->pullOut(desk.bench, true));
        desk.tnvd->RxTxHandler();
        QVERIFY(!desk.tnvd->connection()->isLinkOpen());
        QVERIFY(desk.tnvd->boardMayBeDriving());
        if (putBack)
            QVERIFY(desk.stand->pullOut(desk.bench, false));
        const int reportsBefore = desk.stand->reports(desk.bench).size();

        QVERIFY(desk.clock->next());
        QVERIFY(!p.isRunOn());
        const QStringList errors = textsOf(QStringLiteral("Error"));
        QCOMPARE(errors, QStringList{desk.pick(RunTexts::linkLostPrefix) + "TEST BENCH"});
        QVERIFY(std::none_of(boxes().shown.begin(), boxes().shown.end(), [&](const ShownBox& box) {
            return box.request.text == desk.pick(RunTexts::allStepsText);
        }));
        QCOMPARE(p.testRun().runRow, 0);

        // Besides the error: "The last request did not reach TEST BENCH: it
        // may still be driving ...", here in the window's Russian.
        const auto toldNotReached = [&] {
            return std::count_if(boxes().shown.begin(), boxes().shown.end(), [](const ShownBox& box) {
                       return box.request.text.contains(QLatin1String("TEST BENCH"));
                   }) > 1;
        };
        if (putBack) {
            QTRY_VERIFY_WITH_TIMEOUT(!desk.tnvd->boardMayBeDriving(), 20000);
            const QList<QByteArray> reports = desk.stand->reports(desk.bench);
            QCOMPARE(reports.size(), reportsBefore + 1);
            QCOMPARE(benchDrive(reports.last().mid(3, 34)).toHex(' '), QByteArray(3, '\0').toHex(' '));
            QVERIFY(!toldNotReached());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(toldNotReached(), 20000);
            QVERIFY(desk.tnvd->boardMayBeDriving());
            QCOMPARE(desk.stand->reports(desk.bench).size(), reportsBefore);
        }
        QVERIFY(!desk.tnvd->connection()->isLinkOpen());
    }

    // The USB CP tester pulled out for good in the last second of the HP
    // wait, or while a step measures: the run's next tick ends the step
    // through the error box naming it, however recent the last status it
    // sent; nothing it sent before becomes the step's result, and the
    // report carries the box's text, not "All steps completed".
    void aTesterPulledOutEndsTheStep_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("in the HP wait") << int(TestRun::CheckHp);
        QTest::newRow("while measuring") << int(TestRun::Measuring);
    }
    void aTesterPulledOutEndsTheStep()
    {
        QFETCH(int, state);
        Desk desk;
        QVERIFY2(desk.isValid(), qPrintable(desk.stand->errorString()));
        CPTester& p = *desk.cp;
        desk.answerThePrintQuestion(QMessageBox::Yes);
        p.takePlan({customStep("short", 1, 2, {{117, "PUMP3"}, {118, "R"}})}, runfixtures::info());
        desk.click("pushButton_start_tp");
        QVERIFY(desk.clock->runUntilState(state));
        if (state == TestRun::Measuring)
            QVERIFY(desk.clock->next() && p.testRun().measuringStarted);

        QVERIFY(desk.stand->pullOut(desk.tester, true));
        p.RxTxHandler();
        QVERIFY(!p.connection()->isLinkOpen());
        QVERIFY(!p.isConnected());
        QCOMPARE(child<QLabel>(p, "hp_pressure_in")->text(), CPTester::noReadingText);

        QVERIFY(desk.clock->next());
        QVERIFY(!p.isRunOn());
        const QString error = desk.pick(RunTexts::linkLostPrefix) + QStringLiteral("CP TESTER");
        const QStringList errors = textsOf(QStringLiteral("Error"));
        QCOMPARE(errors, QStringList{error});
        QCOMPARE(p.testRun().results.at(0).hpResult, 0.0);
        const QString pdf = desk.dir.filePath("testplan_result/testplan_result_11_02_2020_14_05_09.pdf");
        QCOMPARE(openedFiles(), QStringList{pdf});
        const QString text = reportchecks::layoutText(pdf);
        QVERIFY2(reportchecks::hasText(text, error), qPrintable(text));
        QVERIFY2(!reportchecks::hasText(text, desk.pick(RunTexts::allStepsText)), qPrintable(text));
    }

    // The flow meter's link lost while a step measures: its flows on the
    // CP TESTER tab show as not current at once, the flow bars no verdict,
    // and the run's next tick ends the step naming it.
    void aLostFlowMetersFlowsAreNotCurrentOnTheRunsTab()
    {
        Desk desk;
        QVERIFY2(desk.isValid(), qPrintable(desk.stand->errorString()));
        CPTester& p = *desk.cp;
        desk.answerThePrintQuestion(QMessageBox::No);
        QVERIFY(desk.runIntoMeasuring(longStep()));
        verifyDriving(desk);
        const QString grey = runcheck::greyBarStyle("progressBar_flow1");
        QCOMPARE(child<QLabel>(p, "fl1_flow_in")->text(), QStringLiteral("10.8"));
        QVERIFY(child<QProgressBar>(p, "progressBar_flow1")->styleSheet() != grey);

        QVERIFY(desk.stand->pullOut(desk.meter, true));
        QVERIFY(QMetaObject::invokeMethod(desk.cpfm, "RxTxHandler", Qt::DirectConnection));
        QVERIFY(!desk.cpfm->connection()->isLinkOpen());
        for (const char* flow : {"fl1_flow_in", "fl2_flow_in", "fl1_middleflow_in", "fl2_middleflow_in"})
            QCOMPARE(child<QLabel>(p, flow)->text(), CPTester::noReadingText);
        QCOMPARE(child<QLabel>(*desk.cpfm, "fl1_flow_in")->text(), QStringLiteral("----"));
        QCOMPARE(child<QProgressBar>(p, "progressBar_flow1")->styleSheet(), grey);
        QCOMPARE(child<QProgressBar>(p, "progressBar_flow2")->styleSheet(),
                 runcheck::greyBarStyle("progressBar_flow2"));

        QVERIFY(desk.clock->next());
        QVERIFY(!p.isRunOn());
        const QStringList errors = textsOf(QStringLiteral("Error"));
        QCOMPARE(errors, QStringList{desk.pick(RunTexts::linkLostPrefix) + "FLOW METER"});
        QCOMPARE(p.testRun().results.at(0).flow1Result, 10.8);
    }

    // A link-check period shorter than a board's own exchange period: a
    // board that answers every exchange is never taken for lost. The flow
    // meter polls about every 287 ms, the CP tester every 100 ms; the
    // check period here is 1 ms.
    void aLinkCheckShorterThanTheBoardsExchanges()
    {
        Desk desk("[TNVD]\nCONNECT_CHECK_TIMEOUT=1\n");
        QVERIFY2(desk.isValid(), qPrintable(desk.stand->errorString()));
        QCOMPARE(sharedDeviceConfig().connectCheckTimeout, 1);
        QCOMPARE(desk.cp->linkCheckTimer()->interval(), 1);
        // Each board answers at its own pace: the CP tester every 100 ms,
        // the flow meter every third of those, the bench every 150 ms.
        int sinceMeter = 0;
        int sinceBench = 0;
        desk.clock->standRuns = [&](int ms) {
            desk.stand->setInput(desk.meter, "flow1", kFlows[0].flow1);
            desk.stand->setInput(desk.meter, "flow2", kFlows[0].flow2);
            for (int chunk = 0; chunk < std::max(1, ms / 100); ++chunk) {
                desk.pollCpTester();
                if ((sinceBench += 100) >= 150) {
                    sinceBench = 0;
                    desk.tnvd->RxTxHandler();
                    desk.stand->setInput(desk.tester, "rpm", desk.stand->value(desk.bench, "rpm").value_or(0));
                }
                if ((sinceMeter += 100) >= 300) {
                    sinceMeter = 0;
                    desk.cpfm->sendRequest();
                    if (desk.cpfm->readStatus() == 1)
                        desk.cpfm->refreshView(desk.cpfm->dataValid);
                }
            }
        };
        desk.answerThePrintQuestion(QMessageBox::No);
        QVERIFY(desk.runIntoMeasuring({customStep("short", 1, 3, {{117, "PUMP3"}, {118, "R"}})}));
        QVERIFY(desk.cp->testRun().stepReadsFlows());
        desk.clock->runToEnd();
        QVERIFY(!desk.cp->isRunOn());
        const QStringList errors = textsOf(QStringLiteral("Error"));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        // The run went through to its report's question.
        const QString question = desk.pick(RunTexts::printQuestion);
        QVERIFY(std::any_of(boxes().shown.begin(), boxes().shown.end(),
                            [&](const ShownBox& box) { return box.request.title == question; }));
    }

    // A board the step reads falls silent while it measures: once a whole
    // link-check period has passed without a status from it, the step ends
    // through the error box naming the board, the stand rests, and the
    // report carries the box's text as its result.
    void aBoardFallsSilentWhileMeasuring_data()
    {
        QTest::addColumn<bool>("testerSilent");
        QTest::addColumn<QString>("board");
        QTest::newRow("the CP tester") << true << "CP TESTER";
        QTest::newRow("the flow meter") << false << "FLOW METER";
    }
    void aBoardFallsSilentWhileMeasuring()
    {
        QFETCH(bool, testerSilent);
        QFETCH(QString, board);
        Desk desk;
        QVERIFY2(desk.isValid(), qPrintable(desk.stand->errorString()));
        CPTester& p = *desk.cp;
        // "Потеряна связь: " on the Russian panel.
        const QString error = desk.pick(RunTexts::linkLostPrefix) + board;
        desk.answerThePrintQuestion(QMessageBox::Yes);
        QVERIFY(desk.runIntoMeasuring(longStep()));
        verifyDriving(desk);
        const StepResult before = p.testRun().results.at(0);
        QCOMPARE(before.hpResult, 1600.0);
        QCOMPARE(before.flow1Result, 10.8);

        desk.stand->fault(testerSilent ? desk.tester : desk.meter, SIMSTAND_FAULT_SILENCE, -1);
        QElapsedTimer silence;
        silence.start();
        while (p.isRunOn() && silence.elapsed() < 60000)
            QVERIFY(desk.clock->next());
        QVERIFY(!p.isRunOn());
        // Not before the board had been quiet for a whole period.
        QVERIFY(silence.elapsed() > sharedDeviceConfig().connectCheckTimeout);

        const QStringList errors = textsOf(QStringLiteral("Error"));
        QCOMPARE(errors, QStringList{error});
        QCOMPARE(p.testRun().results.at(0).flow1Result, before.flow1Result);
        desk.pass(100);
        verifyRunLeftTheStand(desk.lastBenchRequest(), desk.lastTesterRequest(), false);
        const QString pdf = desk.dir.filePath("testplan_result/testplan_result_11_02_2020_14_05_09.pdf");
        QCOMPARE(openedFiles(), QStringList{pdf});
        const QString text = reportchecks::layoutText(pdf);
        QVERIFY2(reportchecks::hasText(text, error), qPrintable(text));
        QVERIFY2(!reportchecks::hasText(text, desk.pick(RunTexts::allStepsText)), qPrintable(text));
    }
};

KORVANE_TEST_MAIN(TestRunOnTheStand)
#include "tst_testrunstand.moc"
