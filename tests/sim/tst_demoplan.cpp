// The demonstration plans scripts/run.sh --simulated puts beside Korvane: the
// custom plan and the database plan read, are taken as the chooser takes
// them, and every step loads with set points the simulated boards can meet.

#include "support/testsupport.h"

#include "cptester/teststep.h"
#include "testplan/plandatabase.h"
#include "testplan/planfile.h"

using namespace korvanetest;

namespace {

QString demo(const QString& name)
{
    return QStringLiteral(KORVANE_DEMO_DIR "/") + name;
}

// What the simulated boards give by default, in the flow meter's L/h: flow 1
// 1500 mL/min, flow 2 800 mL/min.
constexpr double kFlow1 = 90;
constexpr double kFlow2 = 48;

// `seconds`: the longest step time of a custom plan; 0 for database steps,
// which run the fixed times.
void verifyRunnable(const TakenPlan& plan, int steps, int seconds)
{
    QCOMPARE(plan.steps.size(), steps);
    for (int i = 0; i < steps; ++i) {
        TestStep step;
        QVERIFY2(loadStep(step, plan.steps, i, plan.info), qPrintable(QString::number(i)));
        QVERIFY(step.hpMpa > 0 && step.hpMpa * 10 <= 2500);
        QVERIFY(step.stepRpm > 0 && step.stepRpm <= 8000);
        QVERIFY(step.flow1Min <= kFlow1 && kFlow1 <= step.flow1Max);
        QVERIFY(step.flow2Min <= kFlow2 && kFlow2 <= step.flow2Max);
        QVERIFY(step.lp1Current > 0 && step.lp2Current > 0);
        if (seconds > 0)
            QVERIFY(step.stepTime > 0 && step.stepTime <= seconds);
        else
            QCOMPARE(step.stepTime, 10);
    }
}

} // namespace

class TestDemoPlan : public QObject {
    Q_OBJECT
private slots:
    void customPlan()
    {
        const std::optional<TestPlanSteps> read = PlanFile::read(demo("custom_tp/bosch/DEMO-CP1.csv"));
        QVERIFY(read);
        TestPlanSteps rows = *read;
        QCOMPARE(PlanFile::fileName(rows), QStringLiteral("DEMO-CP1.csv"));
        const std::optional<TakenPlan> plan = takeCustomPlan(rows);
        QVERIFY(plan);
        verifyRunnable(*plan, 3, 20);
    }

    void databasePlan()
    {
        const std::optional<DatabaseRows> injectors = PlanDatabase::read(demo("injectors_bosch.csv"));
        QVERIFY(injectors);
        QCOMPARE(injectors->rows.size(), 1);
        QCOMPARE(injectors->rows.first().value(11), QStringLiteral("0445010DEMO"));
        const DatabasePlan plan = PlanDatabase::assemble(injectors->rows.first(), demo("testplans_bosch.csv"));
        QVERIFY(plan.opened);
        // Steps named "zme takt" run 10 s each.
        verifyRunnable(plan.plan, 2, 0);
    }
};

KORVANE_TEST_MAIN(TestDemoPlan)
#include "tst_demoplan.moc"
