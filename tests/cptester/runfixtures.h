#pragma once
// Plan steps and summaries for the run and report tests. Fields are set by
// their plain positions, as plans carry them, so a misplaced field constant
// in the code under test shows instead of cancelling out.

#include "testplan/planrecords.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace runfixtures {

using Fields = QList<QPair<int, QString>>;

// A step of `width` fields, all empty but those given.
inline TestPlanStep step(const Fields& fields, int width = 120)
{
    TestPlanStep result;
    for (int i = 0; i < width; ++i)
        result << QString();
    for (const auto& field : fields) {
        while (result.size() <= field.first)
            result << QString();
        result[field.first] = field.second;
    }
    return result;
}

// A step as a database plan brings it: number, name, speed 1500, flows
// 10 ± 2 and 5 ± 1, LP2 0.8 A, 160 MPa, LP1 1000 Hz at 1.25 A, 12 V, hold
// outputs, 40 °C; `more` overrides.
inline TestPlanStep runStep(const QString& name, int number = 1, const Fields& more = Fields())
{
    Fields fields{{2, QString::number(number)}, {3, name}, {7, QStringLiteral("1500")},
                  {13, QStringLiteral("10")}, {14, QStringLiteral("2")}, {15, QStringLiteral("0.8")},
                  {45, QStringLiteral("5")}, {46, QStringLiteral("1")}, {48, QStringLiteral("160")},
                  {102, QStringLiteral("1000")}, {104, QStringLiteral("1.25")}, {105, QStringLiteral("1000")},
                  {106, QStringLiteral("12")}, {110, QStringLiteral("1")}, {115, QStringLiteral("40")}};
    return step(fields + more);
}

// A database plan's summary: ten texts, labels at the even positions.
inline TestPlanInfo info(const QString& partNumber = QStringLiteral("0445010001"),
                         const QString& testType = QStringLiteral("CP1 R"))
{
    return TestPlanInfo{QStringLiteral("\nPart number"), partNumber, QStringLiteral("\nTest type"), testType,
                        QStringLiteral("\nSteps"), QStringLiteral("1"), QStringLiteral("\nSwap pressuare, kPa"),
                        QStringLiteral("500"), QStringLiteral("\nReverse pressuare, kPa"), QStringLiteral("300")};
}

inline TestPlanSteps plan(int steps)
{
    TestPlanSteps result;
    for (int i = 0; i < steps; ++i)
        result << runStep(QStringLiteral("step %1").arg(i), i + 1);
    return result;
}

} // namespace runfixtures
