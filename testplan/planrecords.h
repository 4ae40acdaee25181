#pragma once
// The records in which a test plan travels through the program: a step is a
// list of text fields addressed by position, the plan's summary a list of
// label/value texts. Stored plan files and the CP tester rely on the
// positions below, so they never move.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

using TestPlanStep = QStringList;
using TestPlanInfo = QStringList;
using TestPlanSteps = QList<TestPlanStep>;

// Positions of the fields of a step that the program writes or reads.
namespace PlanField {
constexpr int injectorIds = 1;      // plan database only: ids the step belongs to
constexpr int stepNumber = 2;       // sort key of a plan
constexpr int stepName = 3;
constexpr int rpm = 7;
constexpr int flow1Nominal = 13;
constexpr int flow1Tolerance = 14;
constexpr int lp2Current = 15;
constexpr int flow2Nominal = 45;
constexpr int flow2Tolerance = 46;
constexpr int highPressureMpa = 48;
constexpr int swapPressure = 50;    // kPa
constexpr int reversePressure = 52; // kPa, plan database only
constexpr int lp1Input = 84;
constexpr int lp2Input = 92;
constexpr int lp1Frequency = 102;
constexpr int lp1Current = 104;
constexpr int constant1000 = 105;
constexpr int supplyVoltage = 106;
constexpr int smooth = 110;
constexpr int embeddedMark = 114;
constexpr int temperature = 115;
constexpr int stepTime = 116;
constexpr int planName = 117;
constexpr int pumpFormula = 118;
constexpr int rotation = 119;

// A step made by the plan editor has exactly this many fields, and a custom
// plan counts only when its first step has at least this many.
constexpr int editorFieldCount = 120;
} // namespace PlanField

// Fields of a row of the injector database.
namespace InjectorField {
constexpr int id = 0;
constexpr int partNumber = 11;
constexpr int testType = 13;
} // namespace InjectorField

// The mark that tells the CP tester a step came from a custom plan file and
// runs for its own step time. The spelling is what stored plans carry.
extern const char* const kEmbeddedMark;   // "embeddded"

// The field at `position`, or the empty text when the step is shorter.
QString stepField(const TestPlanStep& step, int position);
// Sets the field at `position`, padding a shorter step with empty fields.
void setStepField(TestPlanStep& step, int position, const QString& value);

// A custom plan counts only when its first step is complete.
bool customPlanCounts(const TestPlanSteps& steps);

// The summary of a custom plan: part number (plan name), test type
// (rotation letter), number of steps and swap pressure, eight texts.
TestPlanInfo customPlanInfo(const TestPlanSteps& steps);
// The summary of a database plan: ten texts, the reverse pressure last.
TestPlanInfo databasePlanInfo(const QString& partNumber, const QString& testType, int stepCount,
                              const QString& swapPressure, const QString& reversePressure);

struct TakenPlan {
    TestPlanSteps steps;
    TestPlanInfo info;
};

// Takes a custom plan: marks every step of `customRows` as embedded (the
// marks stay in `customRows`, so taking again changes nothing further) and
// returns the plan; nothing when the plan does not count.
std::optional<TakenPlan> takeCustomPlan(TestPlanSteps& customRows);
