/*
 * Converts between the editor's value struct and a step's text fields. write starts from a base
 * step and pads it. It fills the constant fields only where they are empty, then overwrites every
 * field the editor owns. read parses each field leniently and holds it to its EditorRange, so text
 * in a file can never put an out-of-range value into the form. The round trip is not exact:
 * highPressureBar 1234 is written as 123 and read back as 1230, decimals keep 6 digits, and
 * pumpFormula reads back as the rotation letter.
 */
#include "testplan/planeditorstep.h"

#include <QtGlobal>
#include <cmath>

namespace {

int clampWhole(qint64 value, int max)
{
    // The value is clamped to 0..max in 64 bits before it is narrowed to int, so a negative value
    // becomes 0 and a large one cannot wrap.
    return static_cast<int>(qBound<qint64>(0, value, max));
}

// Whole numbers that the editor stores as unsigned: a sign or any other
// text is no number.
qint64 unsignedField(const TestPlanStep& step, int position)
{
    bool ok = false;
    const qulonglong value = stepField(step, position).toULongLong(&ok);
    // The value is capped at 2^30 before the cast, so a huge unsigned value cannot turn negative
    // in qint64. The cap also leaves room for read's multiplication by 10.
    return ok ? static_cast<qint64>(qMin<qulonglong>(value, 1u << 30)) : 0;
}

qint64 wholeField(const TestPlanStep& step, int position)
{
    bool ok = false;
    const qlonglong value = stepField(step, position).toLongLong(&ok);
    // This is a signed parse, so "-5" reads as -5 and clampWhole then makes it 0. Any text that is
    // not a number reads as 0.
    return ok ? value : 0;
}

double decimalField(const TestPlanStep& step, int position, double max)
{
    const double value = stepField(step, position).toDouble();
    // A non-finite value reads as 0. A finite one is held to 0..max, so a flow of -3 gives 0 and a
    // flow of 450 gives 300.
    return std::isfinite(value) ? qBound(0.0, value, max) : 0.0;
}

void fillWhenEmpty(TestPlanStep& step, int position, const char* value)
{
    // Only empty fields are filled, so a value already held in the base step survives a write.
    if (stepField(step, position).isEmpty())
        setStepField(step, position, QString::fromLatin1(value));
}

} // namespace

bool EditorStepValues::operator==(const EditorStepValues& o) const
{
    // Every member of the struct is compared. A member added to EditorStepValues must also be
    // added here, or edits to it will compare as unchanged.
    return stepName == o.stepName && rpm == o.rpm && rightRotation == o.rightRotation
        && temperature == o.temperature && stepTime == o.stepTime && lp1Current == o.lp1Current
        && lp2Current == o.lp2Current && highPressureBar == o.highPressureBar
        && flow1Nominal == o.flow1Nominal && flow1Tolerance == o.flow1Tolerance
        && flow2Nominal == o.flow2Nominal && flow2Tolerance == o.flow2Tolerance
        && swapPressure == o.swapPressure && smooth == o.smooth && planName == o.planName
        && pumpFormula == o.pumpFormula;
}

QString EditorStep::decimal(double value)
{
    // With 6 significant digits, 0.1234567 is written as "0.123457".
    return QString::number(value, 'g', 6);
}

QString EditorStep::rotationLetter(bool right)
{
    return right ? QStringLiteral("R") : QStringLiteral("L");
}

bool EditorStep::isRight(const QString& rotationField)
{
    // Any text without an 'L' counts as right, including an empty field. "RL" counts as left.
    return !rotationField.contains(QLatin1Char('L'));
}

TestPlanStep EditorStep::write(const EditorStepValues& v, const TestPlanStep& base)
{
    TestPlanStep step = base;
    // Padding makes every index below editorFieldCount valid for the assignments that follow. A
    // longer base keeps its extra fields.
    while (step.size() < PlanField::editorFieldCount)
        step.append(QString());

    fillWhenEmpty(step, PlanField::stepNumber, "1");
    fillWhenEmpty(step, PlanField::lp1Frequency, "1000");
    fillWhenEmpty(step, PlanField::constant1000, "1000");
    fillWhenEmpty(step, PlanField::supplyVoltage, "12");

    step[PlanField::stepName] = v.stepName;
    step[PlanField::rpm] = QString::number(v.rpm);
    step[PlanField::flow1Nominal] = decimal(v.flow1Nominal);
    step[PlanField::flow1Tolerance] = decimal(v.flow1Tolerance);
    step[PlanField::lp2Current] = decimal(v.lp2Current);
    step[PlanField::flow2Nominal] = decimal(v.flow2Nominal);
    step[PlanField::flow2Tolerance] = decimal(v.flow2Tolerance);
    // Integer division drops the remainder: 1234 bar is stored as "123".
    step[PlanField::highPressureMpa] = QString::number(v.highPressureBar / 10);
    step[PlanField::swapPressure] = QString::number(v.swapPressure);
    step[PlanField::lp1Current] = decimal(v.lp1Current);
    step[PlanField::smooth] = v.smooth ? QStringLiteral("1") : QStringLiteral("0");
    step[PlanField::temperature] = QString::number(v.temperature);
    step[PlanField::stepTime] = QString::number(v.stepTime);
    step[PlanField::planName] = v.planName;
    // The pump formula field is given the rotation letter, not v.pumpFormula.
    step[PlanField::pumpFormula] = rotationLetter(v.rightRotation);
    step[PlanField::rotation] = rotationLetter(v.rightRotation);
    return step;
}

EditorStepValues EditorStep::read(const TestPlanStep& step)
{
    EditorStepValues v;
    v.stepName = stepField(step, PlanField::stepName);
    // The multiplication comes after parsing and before the clamp, so "600" MPa becomes 6000 and
    // is then held to 5000.
    v.highPressureBar = clampWhole(unsignedField(step, PlanField::highPressureMpa) * 10,
                                   EditorRange::highPressureBarMax);
    v.rpm = clampWhole(unsignedField(step, PlanField::rpm), EditorRange::rpmMax);
    v.lp1Current = decimalField(step, PlanField::lp1Current, EditorRange::currentMax);
    v.lp2Current = decimalField(step, PlanField::lp2Current, EditorRange::currentMax);
    v.flow1Nominal = decimalField(step, PlanField::flow1Nominal, EditorRange::flowMax);
    v.flow1Tolerance = decimalField(step, PlanField::flow1Tolerance, EditorRange::flowMax);
    v.flow2Nominal = decimalField(step, PlanField::flow2Nominal, EditorRange::flowMax);
    v.flow2Tolerance = decimalField(step, PlanField::flow2Tolerance, EditorRange::flowMax);
    v.temperature = clampWhole(wholeField(step, PlanField::temperature), EditorRange::temperatureMax);
    v.stepTime = clampWhole(unsignedField(step, PlanField::stepTime), EditorRange::stepTimeMax);
    v.swapPressure = clampWhole(unsignedField(step, PlanField::swapPressure), EditorRange::swapPressureMax);
    v.planName = stepField(step, PlanField::planName);
    v.pumpFormula = stepField(step, PlanField::pumpFormula);
    v.rightRotation = isRight(stepField(step, PlanField::rotation));
    // Any non-zero whole number turns smoothing on, "2" or "-1" alike. Text that is not a number
    // turns it off.
    v.smooth = wholeField(step, PlanField::smooth) != 0;
    return v;
}

EditorStepValues EditorStep::withPlanFields(EditorStepValues step, const EditorStepValues& plan)
{
    // All other values of step, such as rpm and currents, stay as the step had them.
    step.planName = plan.planName;
    step.pumpFormula = plan.pumpFormula;
    step.rightRotation = plan.rightRotation;
    step.swapPressure = plan.swapPressure;
    step.smooth = plan.smooth;
    return step;
}
