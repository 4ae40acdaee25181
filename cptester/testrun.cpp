/*
 * Carries out TestRun's decisions: it loads steps after checking them against the stand's limits,
 * paces each state, runs the tolerance and link checks, and keeps the readings. openPlan sorts the
 * steps and sizes the results. prepare and pickStep make a step current, begin and stop bracket a
 * run and bump the generation, and nextStep advances runRow. Readings are gated by BoardWatch
 * status counts: beginStepResults and beginMeasuring snapshot those counts, and record and
 * boardsAnsweredWhileMeasuring compare against them, so only statuses that arrive after a snapshot
 * count.
 */
#include "cptester/testrun.h"

#include "cptester/runtexts.h"

#include <algorithm>

namespace {

// The states before measuring: how long each waits and what its countdown
// shows.
constexpr StatePace kPaces[] = {
    {2000, 2},    // Prepare
    {5000, 5},    // StartBench
    {3000, 3},    // SpeedSettles
    {10000, 10},  // SetLp
    {3000, 3},    // CheckLp
    {15000, 15},  // SetHp
    {1000, 1},    // CheckHp
};

// The board's name as the run's boxes give it.
QString boardName(TestRun::Board board)
{
    // FlowMeter breaks out to the return after the switch, which also serves any Board value not
    // listed here.
    switch (board) {
    case TestRun::Board::CpTester: return QStringLiteral("CP TESTER");
    case TestRun::Board::TestBench: return QStringLiteral("TEST BENCH");
    case TestRun::Board::FlowMeter: break;
    }
    return QStringLiteral("FLOW METER");
}

} // namespace

StatePace TestRun::paceOf(int state)
{
    // kPaces holds seven entries, covering states 0 to 6; state 5 (SetHp) gives 15000 ms and a
    // countdown of 15. Measuring, StepEnd or a negative state gets the 100 ms tick with no
    // countdown.
    if (state < 0 || state >= int(std::size(kPaces)))
        return StatePace{kMeasuringTickMs, 0};
    return kPaces[state];
}

void TestRun::openPlan(const TestPlanSteps& steps, const TestPlanInfo& info)
{
    // The copy is sorted, not the caller's list. Results are resized to the step count, and
    // RunResults keeps at least a hundred entries.
    m_steps = steps;
    m_info = info;
    sortSteps(m_steps);
    results.startOver(m_steps.size());
}

// Neither stops a run nor clears step, results or runRow.
void TestRun::closePlan()
{
    m_steps.clear();
    m_info.clear();
}

void TestRun::stop()
{
    // Tolerances, step and results are kept. The generation bump makes any box opened during the
    // ended run read as stale.
    runState = 0;
    runRow = 0;
    countdown = 0;
    measuringStarted = false;
    m_on = false;
    ++m_generation;
}

bool TestRun::prepare(int row)
{
    // Set before loading, so on failure runRow names the refused step while step still holds the
    // previous one, and unloadableText(runRow) can explain it.
    runRow = row;
    // Taken from the plan's summary, unlike pickStep, which resets to the default tolerances.
    tolerances = runcheck::tolerancesAtStart(m_info);
    return loadRunnable(runRow);
}

void TestRun::begin()
{
    // Loads no step; the current step is whatever prepare last made current.
    runState = Prepare;
    countdown = 0;
    measuringStarted = false;
    results.startOver(stepCount());
    m_on = true;
    ++m_generation;
}

bool TestRun::pickStep(int row)
{
    // Also in the short wait before a step's state 0, when runState is 0.
    if (m_on || runState != 0)
        return false;
    // A negative row becomes 0, so -1 picks the first step.
    row = std::max(0, row);
    if (row >= stepCount() || !loadStep(step, m_steps, row, m_info))
        return false;
    runRow = row;
    tolerances = runcheck::Tolerances{};
    return true;
}

QString TestRun::unloadableText(int language, int row) const
{
    // value() yields an empty step for a row out of range. The stand check comes first, so a step
    // that parses but exceeds the stand gets the set-point sentence; row + 1 gives the operator's
    // numbering.
    const TestPlanStep plannedStep = m_steps.value(row);
    const QString name = stepField(plannedStep, PlanField::stepName);
    if (const std::optional<SetPointBeyondStand> setPoint = beyondStand(row))
        return RunTexts::beyondStandStep(language, row + 1, name, *setPoint);
    return RunTexts::unloadableStep(language, row + 1, name, plannedStep.size(),
                                    m_info.size() < PlanInfoEntry::neededForSteps);
}

TestRun::Next TestRun::nextStep()
{
    // With no steps, stepCount() - 1 is -1, so this always ends the plan.
    if (runRow >= stepCount() - 1)
        return Next::PlanDone;
    ++runRow;
    // runRow has already moved on, so after Unloadable it names the refused step.
    if (!loadRunnable(runRow))
        return Next::Unloadable;
    return Next::Step;
}

std::optional<SetPointBeyondStand> TestRun::beyondStand(int row) const
{
    // A step with too few fields yields no values and therefore no stand refusal; loadStep then
    // rejects it instead.
    const std::optional<TestStep> values = stepValues(m_steps.value(row), m_info);
    return values ? setPointBeyondStand(*values, m_info) : std::nullopt;
}

bool TestRun::loadRunnable(int row)
{
    // Refused before anything of it is driven: run at the figures the
    // boxes would hold it to, the step's readings would not belong to its
    // limits, and the report would give figures the boards never got.
    return !beyondStand(row) && loadStep(step, m_steps, row, m_info);
}

std::optional<QString> TestRun::lp1SetupCheck(int language, double measured) const
{
    // Skipped when LP1 is not driven by a current (its frequency or its current is 0), as in HP0
    // and duty-driven steps.
    if (!lp1Checked() || !runcheck::lpOutOfTolerance(step.lp1Current, measured, tolerances.lpTolerance))
        return std::nullopt;
    return runcheck::lp1SetupError(language, step.lp1Current, measured);
}

std::optional<QString> TestRun::lp2SetupCheck(int language, double measured) const
{
    if (!lp2Checked() || !runcheck::lpOutOfTolerance(step.lp2Current, measured, tolerances.lpTolerance))
        return std::nullopt;
    return runcheck::lp2SetupError(language, step.lp2Current, measured);
}

std::optional<QString> TestRun::hpSetupCheck(int language, int measured, int set) const
{
    // An hpMpa of 0 means the step asks for no high pressure, so no HP check applies.
    if (step.hpMpa == 0 || !runcheck::hpOutOfTolerance(measured, set, tolerances.hpTolerancePercent))
        return std::nullopt;
    return runcheck::hpSetupError(language, measured, set);
}

std::optional<QString> TestRun::hpMeasuringCheck(int language, int measured, int set) const
{
    if (step.hpMpa == 0 || !runcheck::hpOutOfTolerance(measured, set, tolerances.hpTolerancePercent))
        return std::nullopt;
    // Unlike the setup check, the text names only the quantity, not the figures.
    return runcheck::measuringError(language, QStringLiteral("HP"));
}

std::optional<QString> TestRun::lp1MeasuringCheck(int language, double measured) const
{
    if (!lp1Checked() || !runcheck::lpOutOfTolerance(step.lp1Current, measured, tolerances.lpTolerance))
        return std::nullopt;
    return runcheck::measuringError(language, QStringLiteral("lp1"));
}

std::optional<QString> TestRun::lp2MeasuringCheck(int language, double measured) const
{
    // Uses the fixed kLp2MeasuringTolerance instead of the run's LP tolerance.
    if (!lp2Checked()
        || !runcheck::lpOutOfTolerance(step.lp2Current, measured, runcheck::kLp2MeasuringTolerance))
        return std::nullopt;
    return runcheck::measuringError(language, QStringLiteral("lp2"));
}

bool TestRun::stepReadsFlows() const
{
    // With min and max set to nominal ± tolerance, a step whose flow nominal and tolerance are
    // both 0 reads no flows.
    return step.flow1Min != 0 || step.flow1Max != 0 || step.flow2Min != 0 || step.flow2Max != 0;
}

std::optional<TestRun::Board> TestRun::lostBoard(qint64 nowMs, int linkCheckPeriodMs) const
{
    // Checked in a fixed order and the first lost board is returned; the meter counts only for a
    // step that reads flows.
    if (testerLink.isLost(nowMs, linkCheckPeriodMs))
        return Board::CpTester;
    if (benchLink.isLost(nowMs, linkCheckPeriodMs))
        return Board::TestBench;
    if (stepReadsFlows() && meterLink.isLost(nowMs, linkCheckPeriodMs))
        return Board::FlowMeter;
    return std::nullopt;
}

std::optional<QString> TestRun::linkCheck(int language, qint64 nowMs, int linkCheckPeriodMs) const
{
    const std::optional<Board> lost = lostBoard(nowMs, linkCheckPeriodMs);
    if (!lost)
        return std::nullopt;
    return runcheck::linkLostError(language, boardName(*lost));
}

void TestRun::beginStepResults()
{
    // The bench count is not snapshotted here; only beginMeasuring records it.
    results.clear(runRow);
    m_testerStatusKept = testerLink.statusCount();
    m_meterStatusKept = meterLink.statusCount();
}

void TestRun::beginMeasuring()
{
    measuringStarted = true;
    countdown = step.stepTime;
    // A status from the waits before (the HP check's last second) is no
    // measurement: it may be the last the board sent before it went quiet.
    m_testerStatusKept = m_testerAtMeasuring = testerLink.statusCount();
    m_meterStatusKept = m_meterAtMeasuring = meterLink.statusCount();
    m_benchAtMeasuring = benchLink.statusCount();
}

bool TestRun::boardsAnsweredWhileMeasuring() const
{
    // All three conditions must hold: a quiet tester or bench keeps the step measuring, and the
    // meter is required only when flows are read.
    return testerLink.statusCount() != m_testerAtMeasuring && benchLink.statusCount() != m_benchAtMeasuring
        && (!stepReadsFlows() || meterLink.statusCount() != m_meterAtMeasuring);
}

void TestRun::record(double hp, std::optional<double> flow1, std::optional<double> flow2)
{
    // Null when runRow lies outside the results vector, in which case nothing is kept.
    StepResult* result = results.entry(runRow);
    if (!result)
        return;
    // The step counts as measured by this run from its first reading kept.
    if (testerLink.statusCount() != m_testerStatusKept) {
        result->hpResult = hp;
        m_testerStatusKept = testerLink.statusCount();
        results.markMeasured(runRow);
    }
    // The meter count advances only when a flow was actually present, so a status with no current
    // flows does not use up that status.
    if (meterLink.statusCount() != m_meterStatusKept && (flow1 || flow2)) {
        if (flow1)
            result->flow1Result = *flow1;
        if (flow2)
            result->flow2Result = *flow2;
        m_meterStatusKept = meterLink.statusCount();
        results.markMeasured(runRow);
    }
    // Recomputed on every call from the current step's limits, whether or not a reading was kept.
    result->flow1Checked = step.flow1Min != 0 || step.flow1Max != 0;
    result->flow2Checked = step.flow2Min != 0 || step.flow2Max != 0;
}

std::optional<int> TestRun::countDown()
{
    if (countdown <= 0)
        return std::nullopt;
    // Post-decrement returns the value before counting down: 3 yields 3, 2 and 1, then nothing
    // once it reaches 0.
    return countdown--;
}
