#pragma once
// A test-plan run as a plain object: the opened plan, the step being run and
// where the run stands in it, what each step measured, and the run's
// decisions: how long each state of a step waits, which checks fail, what
// comes after a step. The CP tester panel drives it from its two timers and
// carries out what it decides on its form, its request and its signals;
// tests drive it tick by tick without waiting.

#include "cptester/boardwatch.h"
#include "cptester/runchecks.h"
#include "cptester/teststep.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// How long a state of a step lasts before the next tick, and the seconds its
// countdown starts from.
struct StatePace {
    int intervalMs = 0;
    int countdown = 0;
};

class TestRun {
public:
    // The states of one step, in the order they run.
    enum State {
        Prepare = 0,       // pressure modules' set points
        StartBench = 1,    // temperature, direction, speed, motor on
        SpeedSettles = 2,
        SetLp = 3,         // LP outputs
        CheckLp = 4,
        SetHp = 5,
        CheckHp = 6,
        Measuring = 7,     // every 100 ms for the step time
        StepEnd = 8,
    };
    // From a start, or from a step's end, to the next state 0.
    static constexpr int kFirstTickMs = 100;
    static constexpr int kMeasuringTickMs = 100;
    static constexpr int kCountdownTickMs = 1000;
    // The pace of the states before measuring (0 to 6).
    static StatePace paceOf(int state);

    // ---- the plan ----------------------------------------------------------

    // Takes a plan in step-number order, with room for its results and no
    // step measured yet.
    void openPlan(const TestPlanSteps& steps, const TestPlanInfo& info);
    void closePlan();
    const TestPlanSteps& steps() const { return m_steps; }
    const TestPlanInfo& info() const { return m_info; }
    int stepCount() const { return m_steps.size(); }

    // ---- where the run stands ---------------------------------------------

    // The state the next tick runs; 0 both before a step and with no run on.
    int runState = 0;
    int runRow = 0;
    int countdown = 0;
    bool measuringStarted = false;
    TestStep step;
    RunResults results;
    runcheck::Tolerances tolerances;

    // A run is on from its start to its end, through the short wait before
    // each step's state 0 as well.
    bool isOn() const { return m_on; }
    // Changes at every start and every end: a box answered under another
    // number than it was opened under belongs to a run that is over.
    quint64 generation() const { return m_generation; }

    // Ends whatever run is on: no state, no row, no countdown.
    void stop();
    // The tolerances of the opened plan, and step `row` made current; false
    // (and the current step as it was) when that step cannot run: it cannot
    // be loaded, or it asks for a set point the stand cannot take.
    bool prepare(int row);
    // The run is on from here, with no step measured yet: no result of an
    // earlier run stays beside its own.
    void begin();
    // Step `row` picked in the step table while no run is on (a negative
    // row counts as the first): made current with the plain tolerances
    // (10 % HP, 0.4 A LP, also for a "CR/CP2" plan). False, and nothing changed, during a run, past the last
    // step or for a step that cannot run.
    bool pickStep(int row);

    // Why step `row` cannot run, for the operator.
    QString unloadableText(int language, int row) const;

    // After a step's end: the next step is made current, or there is none,
    // or it cannot run (`runRow` then names it).
    enum class Next { Step, PlanDone, Unloadable };
    Next nextStep();

    // ---- the checks: the error text when a check fails ----------------------

    // While setting up: LP1 and LP2 against the run's LP tolerance, with
    // the currents the board reported last; HP against the set point.
    std::optional<QString> lp1SetupCheck(int language, double measured) const;
    std::optional<QString> lp2SetupCheck(int language, double measured) const;
    std::optional<QString> hpSetupCheck(int language, int measured, int set) const;
    // While measuring: HP and LP1 as above, LP2 held closer.
    std::optional<QString> hpMeasuringCheck(int language, int measured, int set) const;
    std::optional<QString> lp1MeasuringCheck(int language, double measured) const;
    std::optional<QString> lp2MeasuringCheck(int language, double measured) const;

    // ---- the boards whose readings a step uses ------------------------------

    // The CP tester's board, whose rail pressure and currents every step
    // checks, the bench, which every step drives (a step it did not hear
    // is no step run), and the flow meter, whose flows a step with flow
    // limits reads.
    enum class Board { CpTester, FlowMeter, TestBench };
    BoardWatch testerLink;
    BoardWatch meterLink;
    BoardWatch benchLink;

    // The step has a limit for flow 1 or flow 2.
    bool stepReadsFlows() const;
    // The first board the step uses that is lost at `nowMs`, if any: the CP
    // tester, the bench, the flow meter.
    std::optional<Board> lostBoard(qint64 nowMs, int linkCheckPeriodMs) const;
    // Its error text: checks and measuring cannot go on without it.
    std::optional<QString> linkCheck(int language, qint64 nowMs, int linkCheckPeriodMs) const;

    // ---- measuring ----------------------------------------------------------

    // Step `runRow` begins: its results are forgotten, and only readings
    // its boards send from here on can become its results.
    void beginStepResults();
    // The countdown of the state before has run out: measuring begins now
    // and lasts the step time. Only statuses the boards send from here on
    // count for the step.
    bool measuringBegins() const { return countdown == 0 && !measuringStarted; }
    void beginMeasuring();
    // Keeps the last readings of the step; a flow counts as checked while
    // the step has a limit for it. A reading is kept only when its board
    // has sent a status since the measuring began and since the reading
    // was last kept: what a board showed before it went quiet never
    // becomes a result after it. A flow the meter's panel shows as not
    // current (nothing) is never kept. The first reading kept makes the
    // step one this run measured.
    void record(double hp, std::optional<double> flow1, std::optional<double> flow2);
    // The step time is over, and every board the step uses has sent a
    // status since the measuring began: a step passes only on what its
    // boards sent while it measured. Until then it measures on, and a board
    // that stays quiet fails it as a lost one. A negative step time (a
    // damaged plan file) has no seconds to count down: such a step measures
    // as one of no time.
    bool measuringEnds() const { return countdown <= 0 && measuringStarted && boardsAnsweredWhileMeasuring(); }

    // One second of the countdown: the seconds to show, or nothing once it
    // has run out.
    std::optional<int> countDown();

private:
    bool lp1Checked() const { return step.lp1Pwm != 0 && step.lp1Current != 0; }
    bool lp2Checked() const { return step.lp2Pwm != 0 && step.lp2Current != 0; }
    // The set point of step `row` that the stand cannot take, if any.
    std::optional<SetPointBeyondStand> beyondStand(int row) const;
    // Makes step `row` current when it can be loaded and driven as planned.
    bool loadRunnable(int row);
    bool boardsAnsweredWhileMeasuring() const;

    TestPlanSteps m_steps;
    TestPlanInfo m_info;
    // The boards' status counts when their readings were last kept, and
    // when the measuring began.
    quint64 m_testerStatusKept = 0;
    quint64 m_meterStatusKept = 0;
    quint64 m_testerAtMeasuring = 0;
    quint64 m_meterAtMeasuring = 0;
    quint64 m_benchAtMeasuring = 0;
    bool m_on = false;
    quint64 m_generation = 0;
};
