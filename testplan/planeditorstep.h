#pragma once
// The plan editor's view of one step, without widgets: the values its form
// shows, how they are written into a step's fields and read back from one.

#include "testplan/planrecords.h"

#include <QString>

// The ranges of the editor's fields.
namespace EditorRange {
constexpr int rpmMax = 9000;
constexpr int temperatureMax = 99;
constexpr int stepTimeMax = 9999;
constexpr double currentMax = 100;
constexpr int highPressureBarMax = 5000;
constexpr double flowMax = 300;
constexpr int swapPressureMax = 9000;
} // namespace EditorRange

// The values of one step as the editor shows them; the defaults are what a
// new plan's form starts with.
struct EditorStepValues {
    QString stepName = QStringLiteral("anower step");
    int rpm = 500;
    bool rightRotation = false;
    int temperature = 40;
    int stepTime = 60;
    double lp1Current = 0;
    double lp2Current = 0;
    int highPressureBar = 0;   // written as MPa, the rest of a division by 10 dropped
    double flow1Nominal = 0;
    double flow1Tolerance = 0;
    double flow2Nominal = 0;
    double flow2Tolerance = 0;
    int swapPressure = 500;
    bool smooth = false;
    QString planName = QStringLiteral("Pump1");
    QString pumpFormula = QStringLiteral("formula");   // shown only; the step keeps the rotation letter

    bool operator==(const EditorStepValues& other) const;
};

class EditorStep {
public:
    // A step of at least 120 fields: `base` with the editor's fields set from
    // `values`. Fields the editor does not show keep what `base` holds; the
    // editor's constants (step number "1", LP1 frequency "1000", "1000",
    // supply "12") fill those of them that are empty.
    static TestPlanStep write(const EditorStepValues& values, const TestPlanStep& base = TestPlanStep());

    // The values a step shows: whole-number fields that hold no number read
    // as 0, and every value is held to its field's range.
    static EditorStepValues read(const TestPlanStep& step);

    // `step` with the values every step of the plan shares (plan name, pump
    // formula, rotation, swap pressure, smooth) taken from `plan`.
    static EditorStepValues withPlanFields(EditorStepValues step, const EditorStepValues& plan);

    // The rotation letter of a step field: "L" when it holds an "L", else "R".
    static bool isRight(const QString& rotationField);
    static QString rotationLetter(bool right);

    // Decimal values as the editor writes them: general format, 6 digits.
    static QString decimal(double value);
};
