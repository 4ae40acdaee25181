#include "cptester/teststep.h"

#include "base/log.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

// The duties a "CR/CP2" plan asks of LP1 and LP2: its fields hold the
// complement, and the rest is cut to a whole percent (100 - 30.5 gives 69).
struct CrCp2Duties {
    int lp1 = 0;
    int lp2 = 0;
};

int wholeField(const TestPlanStep& step, int position)
{
    return stepField(step, position).toInt();
}

double realField(const TestPlanStep& step, int position)
{
    return stepField(step, position).toDouble();
}

CrCp2Duties crCp2Duties(const TestPlanStep& step)
{
    return CrCp2Duties{cutTowardsZero(100.0 - realField(step, PlanField::lp1Input)),
                       cutTowardsZero(100.0 - realField(step, PlanField::lp2Input))};
}

bool isZeroStep(const TestPlanStep& step)
{
    return stepField(step, PlanField::stepName).contains(QLatin1String("zero"), Qt::CaseInsensitive);
}

int stepTimeOf(const TestPlanStep& step)
{
    if (stepField(step, PlanField::embeddedMark).contains(QLatin1String(kEmbeddedMark)))
        return wholeField(step, PlanField::stepTime);
    if (stepField(step, PlanField::stepName).contains(QLatin1String("zme takt")))
        return 10;
    return 60;
}

// The board takes an LP current in whole hundredths of an ampere: a step
// holds the figure it gets, so the screen, the check and the report give
// that one. A current beyond the stand keeps the plan's figure, for the box
// that refuses the step.
double currentAsSent(double amps)
{
    const int hundredths = cutDecimal(amps, 2);
    if (hundredths < 0 || hundredths > StandRange::currentMaxHundredths)
        return amps;
    return hundredths / 100.0;
}

// The fields as they stand, before the plan's own rules.
TestStep fieldValues(const TestPlanStep& step, const TestPlanInfo& info)
{
    TestStep values;
    values.hpMpa = wholeField(step, PlanField::highPressureMpa);
    values.leftRotation = info.value(PlanInfoEntry::testType).contains(QLatin1Char('L'), Qt::CaseSensitive);
    values.stepRpm = wholeField(step, PlanField::rpm);
    values.stepTime = stepTimeOf(step);
    values.supplyVolts = wholeField(step, PlanField::supplyVoltage);
    values.lp1Pwm = isZeroStep(step) ? 1000 : wholeField(step, PlanField::lp1Frequency);
    values.lp1Current = currentAsSent(realField(step, PlanField::lp1Current));
    values.lp2Pwm = 1000;
    values.lp2Current = currentAsSent(realField(step, PlanField::lp2Current));
    const double flow1 = realField(step, PlanField::flow1Nominal);
    const double flow1Tolerance = realField(step, PlanField::flow1Tolerance);
    values.flow1Min = flow1 - flow1Tolerance;
    values.flow1Max = flow1 + flow1Tolerance;
    const double flow2 = realField(step, PlanField::flow2Nominal);
    const double flow2Tolerance = realField(step, PlanField::flow2Tolerance);
    values.flow2Min = flow2 - flow2Tolerance;
    values.flow2Max = flow2 + flow2Tolerance;
    // The bench takes 5 to 60 degC and holds any other set point there; a
    // plan without a temperature (0) runs at 5. The step holds the figure
    // the bench gets, so the screen and the report give that one.
    values.temperature = std::clamp(wholeField(step, PlanField::temperature), StandRange::temperatureMin,
                                    StandRange::temperatureMax);
    values.holdOutputs = wholeField(step, PlanField::smooth);
    return values;
}

// An "HP0" plan's current fields are duties in percent.
void applyHp0(TestStep& values)
{
    values.lp1Duty = cutTowardsZero(values.lp1Current);
    values.lp1Current = 0;
    values.lp2Duty = cutTowardsZero(values.lp2Current);
    values.lp2Current = 0;
}

// A "CR/CP2" plan drives an LP output by duty wherever its duty is not
// negative; otherwise the output keeps its current.
void applyCrCp2(TestStep& values, const CrCp2Duties& duties)
{
    if (duties.lp1 >= 0) {
        values.lp1Duty = duties.lp1;
        values.lp1Current = 0;
    }
    if (duties.lp2 >= 0) {
        values.lp2Duty = duties.lp2;
        values.lp2Current = 0;
    }
}

} // namespace

bool isHp0Plan(const TestPlanInfo& info)
{
    return info.size() > PlanInfoEntry::partNumber
        && info.at(PlanInfoEntry::partNumber).contains(QLatin1String("HP0"), Qt::CaseSensitive);
}

bool isCrCp2Plan(const TestPlanInfo& info)
{
    return info.size() > PlanInfoEntry::testType
        && info.at(PlanInfoEntry::testType).contains(QLatin1String("CR/CP2"));
}

std::optional<TestStep> stepValues(const TestPlanStep& step, const TestPlanInfo& info)
{
    if (step.size() < PlanField::editorFieldCount || info.size() < PlanInfoEntry::neededForSteps)
        return std::nullopt;
    TestStep values = fieldValues(step, info);
    if (isHp0Plan(info))
        applyHp0(values);
    if (isCrCp2Plan(info))
        applyCrCp2(values, crCp2Duties(step));
    return values;
}

bool loadStep(TestStep& current, const TestPlanSteps& steps, int index, const TestPlanInfo& info)
{
    if (index < 0 || index >= steps.size())
        return false;
    const TestPlanStep& step = steps.at(index);
    const std::optional<TestStep> values = stepValues(step, info);
    if (!values)
        return false;
    logLine(QStringLiteral("=============================="));
    logLine(stepField(step, PlanField::stepName));
    if (isZeroStep(step))
        logLine(QStringLiteral("zero"));
    if (isCrCp2Plan(info)) {
        const CrCp2Duties duties = crCp2Duties(step);
        logLine(QStringLiteral("pmw1 pwm2 %1 %2").arg(duties.lp1).arg(duties.lp2));
    }
    current = *values;
    return true;
}

int cutTowardsZero(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

int cutDecimal(double value, int places)
{
    if (std::isnan(value))
        return 0;
    places = std::clamp(places, 0, 3);
    const double scaled = value * std::pow(10.0, places);
    // Far beyond every set point only the holding at the int range's ends
    // is left to get right, and the binary product does that.
    if (!(std::abs(value) < 1e15))
        return cutTowardsZero(scaled);
    char text[64];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    // Only a value far below the last place is too long to write: it cuts
    // to 0 either way.
    if (written.ec != std::errc())
        return cutTowardsZero(scaled);
    qint64 whole = 0;
    int placesTaken = 0;
    bool negative = false;
    bool afterPoint = false;
    for (const char* c = text; c < written.ptr; ++c) {
        if (*c == '-')
            negative = true;
        else if (*c == '.')
            afterPoint = true;
        else if (!afterPoint)
            whole = whole * 10 + (*c - '0');
        else if (placesTaken < places) {
            whole = whole * 10 + (*c - '0');
            ++placesTaken;
        }
    }
    for (; placesTaken < places; ++placesTaken)
        whole *= 10;
    return int(std::clamp<qint64>(negative ? -whole : whole, INT_MIN, INT_MAX));
}

namespace {

bool within(qint64 value, qint64 lowest, qint64 highest)
{
    return value >= lowest && value <= highest;
}

SetPointBeyondStand beyond(SetPoint setPoint, const QString& planned, int lowest, int highest)
{
    return SetPointBeyondStand{setPoint, planned, QString::number(lowest), QString::number(highest)};
}

QString planned(double value)
{
    return QString::number(value, 'g', 6);
}

// An LP output's current or duty, when the step drives them: a current in
// hundredths as the board gets it, else a duty.
std::optional<SetPointBeyondStand> lpBeyondStand(int pwm, double current, int duty, SetPoint currentPoint,
                                                 SetPoint dutyPoint)
{
    if (pwm == 0)
        return std::nullopt;
    if (current != 0) {
        if (within(cutDecimal(current, 2), 0, StandRange::currentMaxHundredths))
            return std::nullopt;
        return SetPointBeyondStand{currentPoint, planned(current), QStringLiteral("0"),
                                   QString::number(StandRange::currentMaxHundredths / 100.0)};
    }
    if (duty == 0 || within(duty, 0, StandRange::dutyMax))
        return std::nullopt;
    return beyond(dutyPoint, QString::number(duty), 0, StandRange::dutyMax);
}

// A pressure module's set point from the summary: whole kPa, or none.
std::optional<SetPointBeyondStand> moduleBeyondStand(const TestPlanInfo& info, int entry, SetPoint setPoint)
{
    const QString text = info.value(entry);
    if (text.trimmed().isEmpty())
        return std::nullopt;
    bool whole = false;
    const int kpa = text.toInt(&whole);
    if (whole && within(kpa, 0, StandRange::modulePressureMax))
        return std::nullopt;
    return beyond(setPoint, text, 0, StandRange::modulePressureMax);
}

} // namespace

std::optional<SetPointBeyondStand> setPointBeyondStand(const TestStep& step, const TestPlanInfo& info)
{
    if (!within(step.stepRpm, 0, StandRange::speedMax))
        return beyond(SetPoint::Speed, QString::number(step.stepRpm), 0, StandRange::speedMax);
    if (!within(step.lp1Pwm, 0, StandRange::frequencyMax))
        return beyond(SetPoint::Lp1Frequency, QString::number(step.lp1Pwm), 0, StandRange::frequencyMax);
    if (auto lp1 = lpBeyondStand(step.lp1Pwm, step.lp1Current, step.lp1Duty, SetPoint::Lp1Current, SetPoint::Lp1Duty))
        return lp1;
    if (auto lp2 = lpBeyondStand(step.lp2Pwm, step.lp2Current, step.lp2Duty, SetPoint::Lp2Current, SetPoint::Lp2Duty))
        return lp2;
    const int highPressureMaxMpa = StandRange::highPressureMaxBar / 10;
    if (!within(step.hpMpa, 0, highPressureMaxMpa))
        return beyond(SetPoint::HighPressure, QString::number(step.hpMpa), 0, highPressureMaxMpa);
    if (auto swap = moduleBeyondStand(info, PlanInfoEntry::swapPressure, SetPoint::SwapPressure))
        return swap;
    return moduleBeyondStand(info, PlanInfoEntry::reversePressure, SetPoint::ReversePressure);
}

int stepSortKey(const TestPlanStep& step)
{
    return stepField(step, PlanField::stepNumber).toInt();
}

void sortSteps(TestPlanSteps& steps)
{
    const int n = steps.size();
    for (int i = 0; i < n; ++i) {
        for (int j = i; j < n; ++j) {
            if (stepSortKey(steps.at(i)) > stepSortKey(steps.at(j)))
                steps.swapItemsAt(i, j);
        }
    }
}

namespace {
// The panel has always kept the results of a hundred steps.
constexpr int kLeastResultSteps = 100;
} // namespace

RunResults::RunResults() : m_steps(kLeastResultSteps)
{
}

void RunResults::startOver(int stepCount)
{
    m_steps = QVector<StepResult>(std::max(kLeastResultSteps, stepCount));
}

StepResult RunResults::at(int index) const
{
    return m_steps.value(index);
}

StepResult* RunResults::entry(int index)
{
    if (index < 0 || index >= m_steps.size())
        return nullptr;
    return &m_steps[index];
}

void RunResults::clear(int index)
{
    if (StepResult* result = entry(index))
        *result = StepResult();
}

void RunResults::markMeasured(int index)
{
    if (StepResult* result = entry(index))
        result->measured = true;
}

int barFromMpa(int mpa)
{
    return int(std::clamp<qint64>(qint64(mpa) * 10, INT_MIN, INT_MAX));
}
