// The CP tester's manual controls against its simulated board on USB, as an
// operator works them: what each set point widget puts into the request the
// board receives, the signals the tool buttons and boxes send to the bench
// and the flow meter, the function keys, the Direct button's alternation, a
// plan step picked in the step table (and the picks that must change
// nothing), and the LP check sweeps: the duty they send, their two ends,
// their plots, and how a run and a stop switch them off.

#include "cptesterrig.h"
#include "runrig.h"
#include "testplan/chooserdriver.h"

#include "cptester/cptestersettings.h"
#include "link/deviceconfig.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLCDNumber>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <qcustomplot.h>

using namespace korvanetest;
using namespace cptestertest;
using chooserdriver::child;
using runrig::Request;
using runrig::requestBytes;

namespace {

// The panel on its board with the pump turning and rail pressure shown, so
// the HP set point is let through.
struct Desk {
    Rig rig{false};

    Desk()
    {
        rig.setInput("rpm", 1000);
        rig.setInput("baseline", 100);
        rig.exchange();
    }

    CPTester& panel() { return *rig.panel; }

    template <class T>
    T* widget(const char* name)
    {
        return child<T>(panel(), QLatin1String(name));
    }

    // The request as the board receives it with the next exchange.
    QByteArray sent()
    {
        rig.exchange();
        return rig.lastRequest();
    }

    // A spin box typed into and left with Return.
    template <class Box, class Value>
    void enter(const char* name, Value value)
    {
        Box* box = widget<Box>(name);
        box->setValue(value);
        QTest::keyClick(box, Qt::Key_Return);
    }

    void click(const char* name) { widget<QAbstractButton>(name)->click(); }

    // A plan as the chooser hands it back, shown in the step table.
    void openPlan(const TestPlanSteps& steps, const TestPlanInfo& info = runfixtures::info())
    {
        panel().takePlan(steps, info);
    }

    void pick(int row, int column = 0) { emit widget<QTableWidget>("tableWidget_tp_steps")->cellClicked(row, column); }

    QCustomPlot* plot(int regulator) { return widget<QCustomPlot>(regulator == 1 ? "plot_lp1" : "plot_lp2"); }
};

using Action = std::function<void(Desk&)>;

// ---- what the set point widgets put into the request ----------------------

const QMap<QString, Action>& setPointActions()
{
    static const QMap<QString, Action> actions{
        {"HP 1350", [](Desk& d) { d.enter<QSpinBox>("hp_pressure_out", 1350); }},
        {"HP+ at 64995", [](Desk& d) { d.widget<QSpinBox>("hp_pressure_out")->setValue(64995); d.click("toolButton_HP_Inc"); }},
        {"HP- at 1205", [](Desk& d) { d.widget<QSpinBox>("hp_pressure_out")->setValue(1205); d.click("toolButton_HP_Dec"); }},
        {"HP- at 5", [](Desk& d) { d.widget<QSpinBox>("hp_pressure_out")->setValue(5); d.click("toolButton_HP_Dec"); }},
        {"LP1 current", [](Desk& d) { d.widget<QSlider>("lp1_current_out")->setValue(125); }},
        {"LP2 current", [](Desk& d) { d.widget<QSlider>("lp2_current_out")->setValue(500); }},
        {"LP1 duty", [](Desk& d) { d.widget<QSlider>("lp1_skvaj_out")->setValue(37); }},
        {"LP2 duty", [](Desk& d) { d.widget<QSlider>("lp2_skvaj_out")->setValue(100); }},
        {"LP1 by duty", [](Desk& d) { d.click("lp1_skvaj_radioButt"); }},
        {"LP2 by duty and back", [](Desk& d) { d.click("lp2_skvaj_radioButt"); d.click("lp2_current_radioButt"); }},
        {"24 V", [](Desk& d) { d.click("rb_24"); }},
        {"12 V", [](Desk& d) { d.click("rb_24"); d.click("rb_12"); }},
        {"HP0 on", [](Desk& d) { d.click("checkBox_hp0"); }},
        {"HP0 off", [](Desk& d) {
             QCheckBox* box = d.widget<QCheckBox>("checkBox_hp0");
             {
                 const QSignalBlocker quiet(box);
                 box->setChecked(true);
             }
             box->click();
         }},
        {"frequency 2000", [](Desk& d) { d.enter<QSpinBox>("edit_freq", 2000); }},
    };
    return actions;
}

// ---- what the tool buttons and boxes tell the bench and the flow meter ------

const QMap<QString, Action>& signalActions()
{
    static const QMap<QString, Action> actions{
        {"module 1 at 23.7", [](Desk& d) {
             // The form shows whole kPa; the slot itself cuts toward zero.
             d.widget<QDoubleSpinBox>("doubleSpinBox_t_temp1")->setDecimals(1);
             d.enter<QDoubleSpinBox>("doubleSpinBox_t_temp1", 23.7);
         }},
        {"module 1 at 0.9", [](Desk& d) {
             d.widget<QDoubleSpinBox>("doubleSpinBox_t_temp1")->setDecimals(1);
             d.enter<QDoubleSpinBox>("doubleSpinBox_t_temp1", 0.9);
         }},
        {"module 2 at 450", [](Desk& d) { d.enter<QDoubleSpinBox>("doubleSpinBox_t_temp2", 450.0); }},
        {"rpm+ at 7995", [](Desk& d) { d.widget<QSpinBox>("rpm")->setValue(7995); d.click("toolButton_RpmInc"); }},
        {"rpm- at 1500", [](Desk& d) { d.widget<QSpinBox>("rpm")->setValue(1500); d.click("toolButton_RpmDec"); }},
        {"rpm- at 5", [](Desk& d) { d.widget<QSpinBox>("rpm")->setValue(5); d.click("toolButton_RpmDec"); }},
        {"rpm 1500", [](Desk& d) { d.enter<QSpinBox>("rpm", 1500); }},
        {"start", [](Desk& d) { d.click("toolButton_Start"); }},
        {"flow 1 reset", [](Desk& d) { d.click("fl1_resetButton"); }},
        {"flow 2 reset", [](Desk& d) { d.click("fl2_resetButton"); }},
        {"bench temperature", [](Desk& d) { d.widget<QDoubleSpinBox>("doubleSpinBox_temp_tnvd")->setValue(55); }},
        {"fuel pump on", [](Desk& d) {
             // The form's button is not checkable; its toggle is what counts.
             QToolButton* fuel = d.widget<QToolButton>("butt_fuel");
             fuel->setCheckable(true);
             fuel->click();
         }},
        {"fuel pump off", [](Desk& d) {
             QToolButton* fuel = d.widget<QToolButton>("butt_fuel");
             fuel->setCheckable(true);
             {
                 const QSignalBlocker quiet(fuel);
                 fuel->setChecked(true);
             }
             fuel->click();
         }},
    };
    return actions;
}

// A step with the run fixture's values and `more`.
TestPlanStep pickStep(const runfixtures::Fields& more = runfixtures::Fields(), int number = 1)
{
    return runfixtures::runStep(QStringLiteral("picked"), number, more);
}

bool allFinite(const QCPGraph* graph)
{
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        if (!std::isfinite(it->key) || !std::isfinite(it->value))
            return false;
    return true;
}

// The panel's outgoing signals, counted.
struct SignalLog {
    explicit SignalLog(CPTester& p)
        : speeds(&p, &CPTester::rpmChanged)
        , temperatures(&p, &CPTester::cpt_temperature)
        , directions(&p, &CPTester::cpt_dirction_rpm)
        , starts(&p, &CPTester::cpt_start)
    {
    }
    int total() const { return speeds.size() + temperatures.size() + directions.size() + starts.size(); }

    QSignalSpy speeds;
    QSignalSpy temperatures;
    QSignalSpy directions;
    QSignalSpy starts;
};

} // namespace

class TestCPTesterControls : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // One direction for the whole program, and it starts as right, so
        // the first press of Direct sends left.
        QVERIFY(!CPTester::directionLeft());
    }

    void init()
    {
        sharedDeviceConfig() = DeviceConfig{};
        DevicePanel::setReconnectPauseMs(0);
        boxes().clear();
    }

    // ---- the set points ------------------------------------------------------

    void setPoints_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("flagsBefore");
        QTest::addColumn<QByteArray>("request");
        const auto with = [](const std::function<void(Request&)>& change) {
            Request r;
            change(r);
            return requestBytes(r);
        };
        QTest::newRow("HP box") << "HP 1350" << 0 << with([](Request& r) { r.hp = 1350; });
        QTest::newRow("HP+ held at the box's top") << "HP+ at 64995" << 0 << with([](Request& r) { r.hp = 65000; });
        QTest::newRow("HP-") << "HP- at 1205" << 0 << with([](Request& r) { r.hp = 1195; });
        QTest::newRow("HP- held at 0") << "HP- at 5" << 0 << with([](Request&) {});
        QTest::newRow("LP1 current slider") << "LP1 current" << 0 << with([](Request& r) { r.lp1Current = 125; });
        QTest::newRow("LP2 current slider") << "LP2 current" << 0 << with([](Request& r) { r.lp2Current = 500; });
        QTest::newRow("LP1 duty slider") << "LP1 duty" << 0 << with([](Request& r) { r.lp1Duty = 37; });
        QTest::newRow("LP2 duty slider") << "LP2 duty" << 0 << with([](Request& r) { r.lp2Duty = 100; });
        QTest::newRow("LP1 by duty") << "LP1 by duty" << 0 << with([](Request& r) { r.lp1Mode = 0; });
        QTest::newRow("LP2 by current again") << "LP2 by duty and back" << 0 << with([](Request&) {});
        QTest::newRow("24 V") << "24 V" << 0 << with([](Request& r) { r.flags = 0x1; });
        QTest::newRow("12 V keeps the test bits") << "12 V" << 0x6 << with([](Request& r) { r.flags = 0x6; });
        QTest::newRow("HP0 on sets only its bit") << "HP0 on" << 0x5 << with([](Request& r) { r.flags = 0x7; });
        // Leaving HP0 also leaves CR/CP2; the supply stays.
        QTest::newRow("HP0 off clears HP0 and CR/CP2") << "HP0 off" << 0x7 << with([](Request& r) { r.flags = 0x1; });
        QTest::newRow("frequency fills both PWM fields") << "frequency 2000" << 0 << with([](Request& r) {
            r.lp1Pwm = 2000;
            r.lp2Pwm = 2000;
        });
    }
    void setPoints()
    {
        QFETCH(QString, action);
        QFETCH(int, flagsBefore);
        QFETCH(QByteArray, request);
        Desk d;
        d.panel().request().flags = uint16_t(flagsBefore);
        setPointActions().value(action)(d);
        QCOMPARE(d.sent().toHex(' '), request.toHex(' '));
    }

    // The LCDs beside the sliders show the set points: current in A, duty in %.
    void lcdsFollowTheSliders()
    {
        Desk d;
        d.widget<QSlider>("lp1_current_out")->setValue(125);
        d.widget<QSlider>("lp2_current_out")->setValue(480);
        d.widget<QSlider>("lp1_skvaj_out")->setValue(37);
        d.widget<QSlider>("lp2_skvaj_out")->setValue(64);
        QCOMPARE(d.widget<QLCDNumber>("lp1_currentLcdNum")->value(), 1.25);
        QCOMPARE(d.widget<QLCDNumber>("lp2_currentLcdNum")->value(), 4.8);
        QCOMPARE(d.widget<QLCDNumber>("lp1_skvajLcdNum")->value(), 37.0);
        QCOMPARE(d.widget<QLCDNumber>("lp2_skvajLcdNum")->value(), 64.0);
    }

    // ---- signals to the bench and the flow meter --------------------------------

    void signalsOut_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("module 1 cut toward zero") << "module 1 at 23.7" << QByteArray(SIGNAL(set_t_press(int)))
                                                  << QVariantList{123} << "emit set_t_press = 123";
        QTest::newRow("module 1 below 1 kPa") << "module 1 at 0.9" << QByteArray(SIGNAL(set_t_press(int)))
                                              << QVariantList{100} << "emit set_t_press = 100";
        QTest::newRow("module 2") << "module 2 at 450" << QByteArray(SIGNAL(set_t_press2(int))) << QVariantList{550}
                                  << "emit set_t_press2 = 550";
        QTest::newRow("rpm+ held at the box's top") << "rpm+ at 7995" << QByteArray(SIGNAL(rpmChanged(int)))
                                                    << QVariantList{8000} << "";
        QTest::newRow("rpm-") << "rpm- at 1500" << QByteArray(SIGNAL(rpmChanged(int))) << QVariantList{1490} << "";
        QTest::newRow("rpm- held at 0") << "rpm- at 5" << QByteArray(SIGNAL(rpmChanged(int))) << QVariantList{0} << "";
        QTest::newRow("rpm box") << "rpm 1500" << QByteArray(SIGNAL(rpmChanged(int))) << QVariantList{1500} << "";
        QTest::newRow("start, once a press") << "start" << QByteArray(SIGNAL(cpt_start())) << QVariantList{} << "";
        QTest::newRow("flow 1 reset") << "flow 1 reset" << QByteArray(SIGNAL(fl1_reset())) << QVariantList{} << "";
        QTest::newRow("flow 2 reset") << "flow 2 reset" << QByteArray(SIGNAL(fl2_reset())) << QVariantList{} << "";
        QTest::newRow("bench temperature") << "bench temperature" << QByteArray(SIGNAL(cpt_temperature(double)))
                                           << QVariantList{55.0} << "";
        QTest::newRow("fuel pump on") << "fuel pump on" << QByteArray(SIGNAL(cpt_pump_on(bool))) << QVariantList{true}
                                      << "";
        QTest::newRow("fuel pump off") << "fuel pump off" << QByteArray(SIGNAL(cpt_pump_on(bool)))
                                       << QVariantList{false} << "";
    }
    void signalsOut()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, signal);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, logLine);
        Desk d;
        QSignalSpy spy(&d.panel(), signal.constData());
        QSignalSpy resets1(&d.panel(), &CPTester::fl1_reset);
        QSignalSpy resets2(&d.panel(), &CPTester::fl2_reset);
        LogCapture log;
        signalActions().value(action)(d);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first(), arguments);
        if (!logLine.isEmpty())
            QCOMPARE(log.count(logLine), 1);
        // Each reset button clears its own channel only.
        QCOMPARE(resets1.size() + resets2.size(), action.contains("reset") ? 1 : 0);
    }

    void fuelPumpButtonShowsItsState()
    {
        Desk d;
        QToolButton* fuel = d.widget<QToolButton>("butt_fuel");
        fuel->setCheckable(true);
        fuel->click();
        QCOMPARE(fuel->icon().pixmap(32).toImage(), QIcon(DevicePanel::powerOnIcon).pixmap(32).toImage());
        fuel->click();
        QCOMPARE(fuel->icon().pixmap(32).toImage(), QIcon(DevicePanel::powerOffIcon).pixmap(32).toImage());
    }

    // The stop button runs the stop sequence once a press.
    void stopButton()
    {
        Desk d;
        d.enter<QSpinBox>("hp_pressure_out", 1350);
        d.widget<QSlider>("lp1_current_out")->setValue(125);
        LogCapture log;
        d.click("toolButton_Stop");
        QCOMPARE(log.count("Cp tester stop pressed"), 1);
        QCOMPARE(d.sent(), requestBytes(Request()));
    }

    // Each stop sends the set points at 0 and shows them at 0: no control
    // is left showing an output the board no longer gets. The PWM
    // frequencies and the regulation modes stay for the next start.
    void everyStopShowsWhatItSends_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::newRow("Stop (F1)") << "toolButton_Stop";
        QTest::newRow("Stop test") << "pushButton_stop_tp";
        QTest::newRow("the bench's stop button") << "";
    }
    void everyStopShowsWhatItSends()
    {
        QFETCH(QString, stop);
        Desk d;
        d.enter<QSpinBox>("hp_pressure_out", 1350);
        d.widget<QSlider>("lp1_current_out")->setValue(125);
        d.click("lp2_skvaj_radioButt");
        d.widget<QSlider>("lp2_skvaj_out")->setValue(40);
        d.enter<QSpinBox>("edit_freq", 2000);
        d.enter<QSpinBox>("rpm", 1500);
        Request driven;
        driven.hp = 1350;
        driven.lp1Current = 125;
        driven.lp1Pwm = 2000;
        driven.lp2Duty = 40;
        driven.lp2Mode = 0;
        driven.lp2Pwm = 2000;
        QCOMPARE(d.sent(), requestBytes(driven));

        if (stop.isEmpty())
            d.panel().inv_stop(true);
        else
            d.click(stop.toLatin1().constData());

        Request atRest;
        atRest.lp1Pwm = 2000;
        atRest.lp2Mode = 0;
        atRest.lp2Pwm = 2000;
        QCOMPARE(d.sent(), requestBytes(atRest));
        for (const char* name : {"lp1_current_out", "lp2_current_out", "lp1_skvaj_out", "lp2_skvaj_out"})
            QVERIFY2(d.widget<QSlider>(name)->value() == 0, name);
        for (const char* name : {"lp1_currentLcdNum", "lp2_currentLcdNum", "lp1_skvajLcdNum", "lp2_skvajLcdNum"})
            QVERIFY2(d.widget<QLCDNumber>(name)->value() == 0, name);
        QCOMPARE(d.widget<QSpinBox>("hp_pressure_out")->value(), 0);
        QCOMPARE(d.widget<QSpinBox>("rpm")->value(), 0);
        QCOMPARE(d.widget<QSpinBox>("edit_freq")->value(), 2000);
    }

    // Direct alternates from what it sent itself: left, right, left...; a
    // picked step that turns the bench leaves its alternation alone.
    void directAlternates()
    {
        Desk d;
        QLabel* letter = d.widget<QLabel>("label_dir_2");
        if (CPTester::directionLeft())
            d.click("toolButton_Direct");   // another test pressed it: back to right
        QSignalSpy directions(&d.panel(), &CPTester::cpt_dirction_rpm);
        d.click("toolButton_Direct");
        QCOMPARE(directions.last(), QVariantList{true});
        QCOMPARE(letter->text(), QStringLiteral("L"));
        d.click("toolButton_Direct");
        QCOMPARE(directions.last(), QVariantList{false});
        QCOMPARE(letter->text(), QStringLiteral("R"));

        d.openPlan({pickStep()}, runfixtures::info(QStringLiteral("0445010001"), QStringLiteral("CP1 L")));
        d.pick(0);
        QCOMPARE(directions.last(), QVariantList{true});
        QCOMPARE(letter->text(), QStringLiteral("L"));
        QVERIFY(!CPTester::directionLeft());
        d.click("toolButton_Direct");
        QCOMPARE(directions.last(), QVariantList{true});
        QCOMPARE(directions.size(), 4);
    }

    // F1 to F7 press the seven tool buttons of the function row.
    void functionKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::newRow("F1") << int(Qt::Key_F1) << "toolButton_Stop";
        QTest::newRow("F2") << int(Qt::Key_F2) << "toolButton_Start";
        QTest::newRow("F3") << int(Qt::Key_F3) << "toolButton_Direct";
        QTest::newRow("F4") << int(Qt::Key_F4) << "toolButton_RpmInc";
        QTest::newRow("F5") << int(Qt::Key_F5) << "toolButton_RpmDec";
        QTest::newRow("F6") << int(Qt::Key_F6) << "toolButton_HP_Inc";
        QTest::newRow("F7") << int(Qt::Key_F7) << "toolButton_HP_Dec";
    }
    void functionKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, button);
        Desk d;
        CPTester& p = d.panel();
        p.show();
        QApplication::setActiveWindow(&p);
        QVERIFY(QTest::qWaitForWindowActive(&p));
        QToolButton* pressed = d.widget<QToolButton>(qPrintable(button));
        QList<QPair<QToolButton*, QSignalSpy*>> spies;
        for (QToolButton* tool : d.widget<QWidget>("frame_f_buttons")->findChildren<QToolButton*>())
            spies << qMakePair(tool, new QSignalSpy(tool, &QToolButton::clicked));
        QTest::keyClick(&p, Qt::Key(key));
        // A shortcut clicks its button after a short animation.
        for (const auto& spy : spies)
            if (spy.first == pressed)
                QTRY_COMPARE(spy.second->size(), 1);
        for (const auto& spy : spies)
            QCOMPARE(spy.second->size(), spy.first == pressed ? 1 : 0);
        for (const auto& spy : spies)
            delete spy.second;
        p.hide();
    }

    // ---- a plan step picked in the step table ------------------------------------

    // LP1 as a pick leaves it: the operator had set 2 A by current (or by
    // duty, the other way from the step), and the mode field is never the
    // pick's to change.
    void pickedLp1_data()
    {
        QTest::addColumn<runfixtures::Fields>("fields");
        QTest::addColumn<QString>("partNumber");
        QTest::addColumn<int>("modeBefore");
        QTest::addColumn<int>("current");       // request and slider, 0.01 A
        QTest::addColumn<double>("currentLcd");
        QTest::addColumn<int>("duty");          // request and slider, %
        QTest::addColumn<bool>("byDuty");       // the duty radio button checked
        QTest::addColumn<int>("recordPwm");
        const QString plain = QStringLiteral("0445010001");
        const QString hp0 = QStringLiteral("HP0-0445");
        QTest::newRow("PWM 0 leaves LP1 untouched")
            << runfixtures::Fields{{102, "0"}, {104, "1.9"}} << plain << 1 << 200 << 2.0 << 0 << false << -1;
        QTest::newRow("1.257 A gives 125")
            << runfixtures::Fields{{104, "1.257"}} << plain << 0 << 125 << 1.25 << 0 << false << 1000;
        QTest::newRow("0.57 A gives 57, not its binary neighbour's 56")
            << runfixtures::Fields{{104, "0.57"}} << plain << 0 << 57 << 0.57 << 0 << false << 1000;
        QTest::newRow("7 A held at the slider's 5 A")
            << runfixtures::Fields{{104, "7"}, {102, "2500"}} << plain << 0 << 500 << 5.0 << 0 << false << 2500;
        QTest::newRow("a current below 0 held at 0")
            << runfixtures::Fields{{104, "-1.5"}} << plain << 0 << 0 << 0.0 << 0 << false << 1000;
        QTest::newRow("HP0 duty checks the duty button")
            << runfixtures::Fields{{104, "35.7"}} << hp0 << 1 << 200 << 2.0 << 35 << true << 1000;
        QTest::newRow("HP0 duty held at 100 %")
            << runfixtures::Fields{{104, "150"}} << hp0 << 1 << 200 << 2.0 << 100 << true << 1000;
    }
    void pickedLp1()
    {
        QFETCH(runfixtures::Fields, fields);
        QFETCH(QString, partNumber);
        QFETCH(int, modeBefore);
        QFETCH(int, current);
        QFETCH(double, currentLcd);
        QFETCH(int, duty);
        QFETCH(bool, byDuty);
        QFETCH(int, recordPwm);
        Desk d;
        CPTester& p = d.panel();
        d.openPlan({pickStep(fields)}, runfixtures::info(partNumber));
        // The operator's LP1: 2 A, by the mode of the row.
        d.click(modeBefore == 1 ? "lp1_current_radioButt" : "lp1_skvaj_radioButt");
        d.widget<QSlider>("lp1_current_out")->setValue(200);
        CPTesterSettingsRecord* record = p.settingsDialog()->settingsRecord();
        record->lp1Pwm = 777;

        d.pick(0);
        QCOMPARE(d.widget<QSlider>("lp1_current_out")->value(), current);
        QCOMPARE(d.widget<QLCDNumber>("lp1_currentLcdNum")->value(), currentLcd);
        QCOMPARE(d.widget<QSlider>("lp1_skvaj_out")->value(), duty);
        QCOMPARE(d.widget<QLCDNumber>("lp1_skvajLcdNum")->value(), double(duty));
        QCOMPARE(d.widget<QRadioButton>("lp1_skvaj_radioButt")->isChecked(), byDuty);
        QCOMPARE(d.widget<QRadioButton>("lp1_current_radioButt")->isChecked(), !byDuty);
        QCOMPARE(int(record->lp1Pwm), recordPwm < 0 ? 777 : recordPwm);

        const QByteArray sent = d.sent();
        QCOMPARE(runrig::longAt(sent, 6), 0);   // LP1 PWM: not the pick's
        QCOMPARE(wordAt(sent, 10), duty);
        QCOMPARE(wordAt(sent, 12), current);
        QCOMPARE(int(sent[14]), modeBefore);
    }

    // The rest of a pick: the bench's temperature, direction and speed, LP2,
    // the HP box (shown, not sent), the flow limits; the request's HP set
    // point and PWM fields stay the operator's.
    void pickShowsTheStep()
    {
        Desk d;
        CPTester& p = d.panel();
        d.openPlan({runfixtures::runStep("first", 1),
                    pickStep({{7, "9000"}, {115, "65"}, {48, "150"}, {15, "1.35"}, {13, "20"}, {14, "4"}}, 2)},
                   runfixtures::info(QStringLiteral("0445010001"), QStringLiteral("CP1 L")));
        d.enter<QSpinBox>("hp_pressure_out", 700);
        d.enter<QSpinBox>("edit_freq", 3000);
        SignalLog out(p);

        d.pick(1);
        QCOMPARE(p.testRun().runRow, 1);
        QCOMPARE(p.testRun().tolerances.hpTolerancePercent, 10);
        QCOMPARE(p.testRun().tolerances.lpTolerance, 0.4);
        QCOMPARE(out.temperatures.size(), 1);
        // The step holds the 60 degC the bench takes of the plan's 65.
        QCOMPARE(out.temperatures.first(), QVariantList{60.0});
        QCOMPARE(out.directions.first(), QVariantList{true});
        // The bench gets the speed the box can hold.
        QCOMPARE(d.widget<QSpinBox>("rpm")->value(), 8000);
        QCOMPARE(out.speeds.size(), 1);
        QCOMPARE(out.speeds.first(), QVariantList{8000});
        QCOMPARE(out.starts.size(), 0);
        QCOMPARE(d.widget<QSlider>("lp2_current_out")->value(), 135);
        QCOMPARE(d.widget<QLCDNumber>("lp2_currentLcdNum")->value(), 1.35);
        QCOMPARE(int(p.settingsDialog()->settingsRecord()->lp2Pwm), 1000);
        QCOMPARE(d.widget<QSpinBox>("hp_pressure_out")->value(), 1500);
        QCOMPARE(d.widget<QLabel>("label_flow1")->text(), QStringLiteral("Flow1,(16)(24)"));

        Request expected;
        expected.hp = 700;
        expected.lp1Pwm = 3000;
        expected.lp2Pwm = 3000;
        expected.lp1Current = 125;
        expected.lp2Current = 135;
        QCOMPARE(d.sent().toHex(' '), requestBytes(expected).toHex(' '));

        // A row above the table counts as its first.
        d.pick(-1);
        QCOMPARE(p.testRun().runRow, 0);
        QCOMPARE(out.speeds.last(), QVariantList{1500});
    }

    // A pick during a run, past the last row, off the columns, or of a step
    // that cannot load changes nothing and sends nothing.
    void picksThatChangeNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("past the last row") << "past";
        QTest::newRow("no column") << "column";
        QTest::newRow("no steps") << "empty";
        QTest::newRow("a step of 119 fields") << "short step";
        QTest::newRow("a summary without its test type") << "short summary";
        QTest::newRow("a run waiting for its first state") << "run starting";
        QTest::newRow("a run setting LP") << "run at LP";
    }
    void picksThatChangeNothing()
    {
        QFETCH(QString, how);
        Desk d;
        CPTester& p = d.panel();
        answerAll();
        TestPlanSteps steps{runfixtures::runStep("first", 1), runfixtures::runStep("second", 2)};
        TestPlanInfo info = runfixtures::info();
        if (how == QLatin1String("short step"))
            steps[1] = runfixtures::step({{2, "2"}, {3, "short"}, {104, "3"}}, 119);
        if (how == QLatin1String("short summary"))
            info = info.mid(0, 3);
        if (how == QLatin1String("empty"))
            steps.clear();
        d.openPlan(steps, info);
        runrig::RunClock clock(p);
        clock.standRuns = [&d](int) { d.rig.exchange(); };
        if (how.startsWith(QLatin1String("run"))) {
            p.tp_start(0);
            QVERIFY(p.isRunOn());
            if (how == QLatin1String("run at LP"))
                QVERIFY(clock.runUntilState(4));
        }
        d.widget<QSlider>("lp1_current_out")->setValue(333);
        const QByteArray before = CPTesterRequest(p.request()).encode();
        const int row = p.testRun().runRow;
        const QString limits = d.widget<QLabel>("label_flow1")->text();
        const int hp = d.widget<QSpinBox>("hp_pressure_out")->value();
        const int rpm = d.widget<QSpinBox>("rpm")->value();
        SignalLog out(p);

        if (how == QLatin1String("past"))
            d.pick(2);
        else if (how == QLatin1String("column"))
            d.pick(1, -1);
        else if (how == QLatin1String("empty"))
            d.pick(-1);
        else
            d.pick(1);

        QCOMPARE(out.total(), 0);
        QCOMPARE(CPTesterRequest(p.request()).encode().toHex(' '), before.toHex(' '));
        QCOMPARE(p.testRun().runRow, row);
        QCOMPARE(d.widget<QLabel>("label_flow1")->text(), limits);
        QCOMPARE(d.widget<QSpinBox>("hp_pressure_out")->value(), hp);
        QCOMPARE(d.widget<QSpinBox>("rpm")->value(), rpm);
        QCOMPARE(d.widget<QSlider>("lp1_current_out")->value(), 333);
        p.onStopClicked();
    }

    // ---- the LP check sweeps ---------------------------------------------------------

    // Switched on, a sweep shows its plot and drives its regulator by duty,
    // 0.1 % more at each refresh: after 129 refreshes the board gets 12 %
    // in duty mode. The other regulator keeps the operator's set points;
    // switched off, the duty goes back to 0 and the mode stays.
    void aSweepDrivesItsRegulatorByDuty()
    {
        Desk d;
        CPTester& p = d.panel();
        d.widget<QSlider>("lp2_skvaj_out")->setValue(33);
        d.click("pushButton_check_lp1");
        QVERIFY(p.lp1Sweep().isActive());
        QVERIFY(!d.plot(1)->isHidden());
        QCOMPARE(d.plot(1)->size(), QSize(240, 200));
        // Drawn over the LP1 controls it covers.
        QCOMPARE(d.plot(1)->parentWidget()->children().last(), d.plot(1));
        QVERIFY(d.plot(2)->isHidden());

        for (int i = 0; i < 129; ++i)
            QCOMPARE(d.rig.exchange(), 1);
        QCOMPARE(p.lp1Sweep().duty().back(), 12.9);
        d.sent();
        QCOMPARE(*d.rig.value("lp1Duty"), 12.0);
        QCOMPARE(*d.rig.value("lp1Mode"), 0.0);
        QCOMPARE(*d.rig.value("lp2Duty"), 33.0);
        QCOMPARE(*d.rig.value("lp2Mode"), 1.0);

        // The board's current rises with the duty (3 A at full duty), and
        // the plot shows it against the duty; no flow came, so no flow curve.
        QCustomPlot* plot = d.plot(1);
        QCOMPARE(plot->graphCount(), 1);
        const QCPGraph* current = plot->graph(0);
        QCOMPARE(current->data()->size(), 131);
        QCOMPARE(current->pen().color(), QColor(Qt::darkGreen));
        QCOMPARE(current->pen().width(), 1);
        QCOMPARE(plot->xAxis->label(), QStringLiteral("pwm"));
        QCOMPARE(plot->yAxis->label(), QStringLiteral("Current"));
        QCOMPARE(plot->xAxis->range(), QCPRange(0, 100));
        const double largest = *std::max_element(p.lp1Sweep().current().begin(), p.lp1Sweep().current().end());
        QVERIFY2(largest > 0.1 && largest < 0.36, qPrintable(QString::number(largest)));
        QCOMPARE(plot->yAxis->range().upper, 1.1 * largest);

        // A flow read from the flow meter is drawn scaled onto the current.
        p.set_fl1_flow(QStringLiteral("20"));
        d.rig.exchange();
        QCOMPARE(plot->graphCount(), 2);
        QCOMPARE(plot->graph(1)->pen().color(), QColor(Qt::darkYellow));
        QCOMPARE((plot->graph(1)->data()->constEnd() - 1)->value,
                 *std::max_element(p.lp1Sweep().current().begin(), p.lp1Sweep().current().end()));

        d.click("pushButton_check_lp1");
        QVERIFY(!p.lp1Sweep().isActive());
        QVERIFY(d.plot(1)->isHidden());
        QCOMPARE(p.lp1Sweep().duty(), std::vector<double>{0});
        d.sent();
        QCOMPARE(*d.rig.value("lp1Duty"), 0.0);
        QCOMPARE(*d.rig.value("lp1Mode"), 0.0);
    }

    // LP2 climbs 0.2 % a refresh up to full duty and no further: the board
    // never sees more than 100 %, and the refresh after the one that sent
    // 100 % ends the sweep; the next request brings duty 0 in current mode.
    void aSweepEndsAtFullDuty()
    {
        Desk d;
        CPTester& p = d.panel();
        d.click("pushButton_check_lp2");
        int refreshes = 0;
        while (p.lp2Sweep().isActive() && refreshes < 600) {
            QCOMPARE(d.rig.exchange(), 1);
            ++refreshes;
        }
        QCOMPARE(refreshes, 501);
        int highest = 0;
        for (const QByteArray& request : d.rig.requests())
            highest = std::max(highest, wordAt(request, 20));
        QCOMPARE(highest, 100);
        QVERIFY(d.widget<QPushButton>("pushButton_check_lp2")->isChecked());
        QVERIFY(!d.plot(2)->isHidden());
        d.sent();
        QCOMPARE(*d.rig.value("lp2Duty"), 0.0);
        QCOMPARE(*d.rig.value("lp2Mode"), 1.0);
    }

    // At more than 2000 points a sweep ends with its button still pressed:
    // the next press switches it off, the one after starts a new sweep.
    void aSweepEndsPastThePointLimit()
    {
        Desk d;
        CPTester& p = d.panel();
        // A slow climb, to reach the point limit below full duty.
        p.lp1Sweep() = LpSweep(0.04);
        d.click("pushButton_check_lp1");
        for (int i = 0; i < LpSweep::kPointLimit; ++i)
            p.refreshView(true);
        QVERIFY(p.lp1Sweep().isActive());
        QCOMPARE(d.sent().mid(10, 6), QByteArray::fromHex("500000000000"));   // 80 %, duty mode
        QVERIFY(!p.lp1Sweep().isActive());
        QCOMPARE(p.lp1Sweep().current().size(), size_t(2002));
        QCOMPARE(d.plot(1)->graph(0)->data()->size(), 2002);
        d.sent();
        QCOMPARE(*d.rig.value("lp1Duty"), 0.0);
        QCOMPARE(*d.rig.value("lp1Mode"), 1.0);

        QPushButton* check = d.widget<QPushButton>("pushButton_check_lp1");
        QVERIFY(check->isChecked());
        check->click();
        QVERIFY(!check->isChecked());
        QVERIFY(d.plot(1)->isHidden());
        check->click();
        QVERIFY(p.lp1Sweep().isActive());
        QCOMPARE(p.lp1Sweep().current().size(), size_t(1));
    }

    // No current and no flow that is a number: the plot is drawn with a
    // finite current axis and without a flow curve.
    void nothingMeasured_data()
    {
        QTest::addColumn<QString>("flowText");
        QTest::newRow("no reading yet") << "----";
        QTest::newRow("a word") << "abc";
        QTest::newRow("nan") << "nan";
        QTest::newRow("inf") << "inf";
        QTest::newRow("zero") << "0.0";
        QTest::newRow("empty") << "";
    }
    void nothingMeasured()
    {
        QFETCH(QString, flowText);
        Desk d;
        CPTester& p = d.panel();
        d.rig.setInput("lpFullCurrent", 0);
        p.set_fl2_flow(flowText);
        d.click("pushButton_check_lp2");
        for (int i = 0; i < 5; ++i)
            QCOMPARE(d.rig.exchange(), 1);
        QCustomPlot* plot = d.plot(2);
        QCOMPARE(plot->graphCount(), 1);
        QVERIFY(allFinite(plot->graph(0)));
        QCOMPARE(plot->yAxis->range().lower, 0.0);
        QCOMPARE(plot->yAxis->range().upper, LpSweep::kMinimumCurrentSpan);
        for (double flow : p.lp2Sweep().flow())
            QCOMPARE(flow, 0.0);

        // A flow with no current: a flat flow curve at 0, all finite.
        p.set_fl2_flow(QStringLiteral("7.5"));
        d.rig.exchange();
        QCOMPARE(plot->graphCount(), 2);
        QVERIFY(allFinite(plot->graph(1)));
    }

    // "Stop test" switches a running sweep off as F1 does: the duty it was
    // raising goes back to 0 with the next exchange.
    void stopTestSwitchesTheSweepOff_data()
    {
        QTest::addColumn<int>("regulator");
        QTest::newRow("LP1") << 1;
        QTest::newRow("LP2") << 2;
    }
    void stopTestSwitchesTheSweepOff()
    {
        QFETCH(int, regulator);
        Desk d;
        CPTester& p = d.panel();
        LpSweep& sweep = regulator == 1 ? p.lp1Sweep() : p.lp2Sweep();
        QPushButton* check = d.widget<QPushButton>(regulator == 1 ? "pushButton_check_lp1" : "pushButton_check_lp2");
        const int dutyAt = regulator == 1 ? 10 : 20;
        check->click();
        for (int i = 0; i < 60; ++i)
            d.rig.exchange();
        QVERIFY(d.sent().mid(dutyAt, 2) != QByteArray(2, '\0'));

        d.click("pushButton_stop_tp");
        QVERIFY(!sweep.isActive());
        QVERIFY(!check->isChecked());
        QVERIFY(d.plot(regulator)->isHidden());
        QCOMPARE(d.sent().mid(dutyAt, 2), QByteArray(2, '\0'));
    }

    // A run switches a running sweep off and holds both Check buttons until
    // it ends; the stop button switches the sweeps off too.
    void runsAndStopsSwitchTheSweepsOff()
    {
        Desk d;
        CPTester& p = d.panel();
        QPushButton* check1 = d.widget<QPushButton>("pushButton_check_lp1");
        QPushButton* check2 = d.widget<QPushButton>("pushButton_check_lp2");
        answerAll();
        d.openPlan({runrig::customStep("step", 1, 1)});
        check1->click();
        for (int i = 0; i < 30; ++i)
            d.rig.exchange();

        p.tp_start(0);
        QVERIFY(p.isRunOn());
        QVERIFY(!check1->isChecked() && !p.lp1Sweep().isActive());
        QVERIFY(d.plot(1)->isHidden());
        QVERIFY(!check1->isEnabled() && !check2->isEnabled());
        check2->click();
        QVERIFY(!p.lp2Sweep().isActive());
        QCOMPARE(d.sent().mid(10, 2), QByteArray(2, '\0'));

        d.click("pushButton_stop_tp");
        QVERIFY(!p.isRunOn());
        QVERIFY(check1->isEnabled() && check2->isEnabled());

        check1->click();
        check2->click();
        for (int i = 0; i < 30; ++i)
            d.rig.exchange();
        d.click("toolButton_Stop");
        QVERIFY(!check1->isChecked() && !check2->isChecked());
        QVERIFY(!p.lp1Sweep().isActive() && !p.lp2Sweep().isActive());
        const QByteArray sent = d.sent();
        QCOMPARE(sent.mid(10, 2), QByteArray(2, '\0'));
        QCOMPARE(sent.mid(20, 2), QByteArray(2, '\0'));
    }

private:
    // Every box of a run is answered Ok.
    static void answerAll()
    {
        boxes().decide = [](const ShownBox&) -> std::optional<int> { return QMessageBox::Ok; };
    }
};

KORVANE_TEST_MAIN(TestCPTesterControls)
#include "tst_cptestercontrols.moc"
