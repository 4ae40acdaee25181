/*
 * Reads and writes the fields of a step by position, builds a plan's label/value summary either
 * from a custom plan's first step or from database values, and takes a custom plan by marking
 * every step embedded. takeCustomPlan first asks customPlanCounts whether the first step is long
 * enough. Only then does it build the summary through customPlanInfo, which reads the name,
 * formula and swap pressure from that first step.
 */
#include "testplan/planrecords.h"

const char* const kEmbeddedMark = "embeddded";

namespace {
// Each label begins with a line feed; the CP tester shows them as they stand
// and prints them in its report, so the spelling stays.
const char* const kPartNumberLabel = "\nPart number";
const char* const kTestTypeLabel = "\nTest type";
const char* const kStepsLabel = "\nSteps";
const char* const kSwapLabel = "\nSwap pressuare, kPa";
const char* const kReverseLabel = "\nReverse pressuare, kPa";
} // namespace

QString stepField(const TestPlanStep& step, int position)
{
    // Negative or past-the-end positions give the empty text, so a short step reads as empty
    // fields instead of failing: position 117 of a 50-field step gives the empty text.
    if (position < 0 || position >= step.size())
        return QString();
    return step.at(position);
}

void setStepField(TestPlanStep& step, int position, const QString& value)
{
    if (position < 0)
        return;
    // Pads with empty texts until the position exists: a 10-field step set at position 114 grows
    // to 115 fields, and fields 10 to 113 are empty.
    while (step.size() <= position)
        step.append(QString());
    step[position] = value;
}

bool customPlanCounts(const TestPlanSteps& steps)
{
    // Only the first step is checked; later steps may still be shorter than the editor's field
    // count.
    return !steps.isEmpty() && steps.first().size() >= PlanField::editorFieldCount;
}

TestPlanInfo customPlanInfo(const TestPlanSteps& steps)
{
    // value(0) gives an empty step for an empty list, so every field then reads empty and the step
    // count is 0.
    const TestPlanStep first = steps.value(0);
    return TestPlanInfo{QString::fromLatin1(kPartNumberLabel), stepField(first, PlanField::planName),
                        QString::fromLatin1(kTestTypeLabel), stepField(first, PlanField::pumpFormula),
                        QString::fromLatin1(kStepsLabel), QString::number(steps.size()),
                        QString::fromLatin1(kSwapLabel), stepField(first, PlanField::swapPressure)};
}

TestPlanInfo databasePlanInfo(const QString& partNumber, const QString& testType, int stepCount,
                              const QString& swapPressure, const QString& reversePressure)
{
    return TestPlanInfo{QString::fromLatin1(kPartNumberLabel), partNumber,
                        QString::fromLatin1(kTestTypeLabel), testType,
                        QString::fromLatin1(kStepsLabel), QString::number(stepCount),
                        QString::fromLatin1(kSwapLabel), swapPressure,
                        QString::fromLatin1(kReverseLabel), reversePressure};
}

std::optional<TakenPlan> takeCustomPlan(TestPlanSteps& customRows)
{
    if (!customPlanCounts(customRows))
        return std::nullopt;
    const QString mark = QString::fromLatin1(kEmbeddedMark);
    // The marks are written into the caller's rows before the result is built, so both the
    // returned steps and customRows carry them.
    for (TestPlanStep& step : customRows)
        setStepField(step, PlanField::embeddedMark, mark);
    return TakenPlan{customRows, customPlanInfo(customRows)};
}
