#pragma once
// The values of the step the CP tester is running, how they come out of a
// plan step and the plan's summary, the plan's step order, and what each
// step measured. Plain data and functions: the panel drives them from its
// timers and shows them on its form; the report prints them.

#include "testplan/planrecords.h"
#include "tnvd/tnvdview.h"

#include <QString>
#include <QVector>
#include <optional>

// The set points and limits of the current step. One instance lives in the
// panel and keeps its values between steps and between runs.
struct TestStep {
    int hpMpa = 0;              // rail pressure set point, MPa (×10 gives bar)
    bool leftRotation = false;
    int stepRpm = 0;
    int stepTime = 0;           // s of measuring
    int supplyVolts = 0;        // printed only
    int lp1Duty = 0;            // %
    int lp1Pwm = 0;             // Hz
    double lp1Current = 0;      // A
    int lp2Duty = 0;
    int lp2Pwm = 0;
    double lp2Current = 0;
    double flow1Min = 0;
    double flow1Max = 0;
    double flow2Min = 0;
    double flow2Max = 0;
    int temperature = 0;        // °C
    int holdOutputs = 0;        // 1: HP and LP outputs stay on after the step
};

// The summary's entries that the run reads, counted from 0: the part number
// (where "HP0" plans are told), the test type (rotation letter and the
// "CR/CP2" plans), the swap and the reverse pressure (kPa).
namespace PlanInfoEntry {
constexpr int partNumber = 1;
constexpr int testType = 3;
constexpr int swapPressure = 7;
constexpr int reversePressure = 9;
// The step loader reads the test type, so a summary shorter than this
// loads no step.
constexpr int neededForSteps = testType + 1;
} // namespace PlanInfoEntry

// An "HP0" plan's current fields carry LP duty cycles in percent.
bool isHp0Plan(const TestPlanInfo& info);
// A "CR/CP2" plan drives both LP outputs by duty and gets a wider HP
// tolerance.
bool isCrCp2Plan(const TestPlanInfo& info);

// The values of `step` for a plan summarised by `info`, or nothing when the
// step cannot be run: fewer than 120 fields, or a summary without its test
// type. Fields that are not numbers count 0.
std::optional<TestStep> stepValues(const TestPlanStep& step, const TestPlanInfo& info);

// Makes step `index` of `steps` the current one and logs it. Returns false
// and leaves `current` as it was when there is no such step or it cannot be
// run (see stepValues).
bool loadStep(TestStep& current, const TestPlanSteps& steps, int index, const TestPlanInfo& info);

// `value` cut to a whole number towards zero, as the run has always cut its
// percentages and hundredths; a damaged plan's value beyond the int range
// is held at its end, and one that is no number gives 0.
int cutTowardsZero(double value);

// `value` times 10^`places` (0 to 3) cut to a whole number towards zero,
// worked out on the decimal the value stands for (the shortest one that
// reads back as the same double), not on its binary neighbour: a plan's
// 0.29 A is 29 hundredths, where 0.29 * 100 in binary arithmetic is
// 28.999999999999996 and cuts to 28. Held at the ends of the int range;
// NaN gives 0.
int cutDecimal(double value, int places);

// A plan's set point in MPa as bar; a damaged plan's figure saturates
// instead of overflowing (the set point box holds it in range anyway).
int barFromMpa(int mpa);

// What the stand takes of the set points a step drives: the ranges of the
// boxes and fields they pass through on their way to a board. A value
// beyond them would be held at a box's end, and the board would run the
// step at another figure than the plan and the report give.
namespace StandRange {
constexpr int speedMax = tnvdview::kMaxSetPoint;            // rev/min, the speed boxes
constexpr int temperatureMin = tnvdview::kMinTemperature;   // degC, the bench
constexpr int temperatureMax = tnvdview::kMaxTemperature;
constexpr int frequencyMax = 65000;                          // Hz, the frequency box
constexpr int currentMaxHundredths = 500;                    // 0.01 A, the current sliders
constexpr int dutyMax = 100;                                 // %, the duty sliders
constexpr int highPressureMaxBar = 65000;                    // the HP set point box
constexpr int modulePressureMax = 1000;                      // kPa, the pressure module boxes
} // namespace StandRange

// The set points of a step, as the stand takes them.
enum class SetPoint {
    Speed,
    Lp1Frequency,
    Lp1Current,
    Lp1Duty,
    Lp2Current,
    Lp2Duty,
    HighPressure,
    SwapPressure,
    ReversePressure,
};

// A set point that the stand cannot take as the plan gives it: the plan's
// figure, and the lowest and highest the stand takes, in the plan's unit.
struct SetPointBeyondStand {
    SetPoint setPoint = SetPoint::Speed;
    QString planned;
    QString lowest;
    QString highest;
};

// The first set point of `step` (in the order of the enum) that lies
// outside what the stand takes; nothing when the step can be driven as the
// plan gives it. Only what the step drives counts: an LP output's current
// or duty only at a frequency, its duty only without a current. The
// pressure modules' set points are the summary's swap and reverse
// pressures, whole kPa; an empty one is none (0 kPa).
std::optional<SetPointBeyondStand> setPointBeyondStand(const TestStep& step, const TestPlanInfo& info);

// The step number (field 2) as the plan's sort key; 0 when it is no number.
int stepSortKey(const TestPlanStep& step);

// Orders the steps by step number with the plan's long-standing exchange
// sort. It is not stable, and plans with equal step numbers have always run
// in the order it gives, so it stays: keys 2, 2, 1 from steps A, B, C give
// C, B, A.
void sortSteps(TestPlanSteps& steps);

// What one step measured. A step the run did not measure has no readings.
struct StepResult {
    bool measured = false;      // this run kept a reading of the step
    double flow1Result = 0;     // last flow 1 read while measuring
    double flow2Result = 0;
    double hpResult = 0;        // last rail pressure, bar
    bool flow1Checked = false;  // the step had flow 1 limits when measured
    bool flow2Checked = false;
};

// The results of every step of the plan, by step index: what the last run
// measured, until a plan is opened or another run starts. A report after a
// run shows that run's results and no other's. Room is made for every step
// of a plan (never fewer than the hundred the panel always had), and an
// index past the end is neither written nor read.
class RunResults {
public:
    RunResults();

    // Room for a plan of `stepCount` steps, none of them measured.
    void startOver(int stepCount);
    int size() const { return m_steps.size(); }

    // The results of step `index`; a step without room reads as never run.
    StepResult at(int index) const;
    // The results of step `index` to write to, or nullptr without room.
    StepResult* entry(int index);
    // Forgets step `index`'s results as its run begins.
    void clear(int index);
    // This run kept a reading of step `index`: the step was measured.
    void markMeasured(int index);

private:
    QVector<StepResult> m_steps;
};
