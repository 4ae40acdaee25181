#pragma once
// Small plans and databases that the plan tests write into their temporary
// application folder.

#include "testplan/planeditorstep.h"
#include "testplan/planfile.h"
#include "testplan/planrecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace planfixtures {

// A complete step of `fields` fields: field i holds "f<i>" unless set below.
inline TestPlanStep numberedStep(int fields = PlanField::editorFieldCount)
{
    TestPlanStep step;
    for (int i = 0; i < fields; ++i)
        step << QStringLiteral("f%1").arg(i);
    return step;
}

// A step as the editor makes it, named `stepName`, of plan `planName`.
inline TestPlanStep editorStep(const QString& stepName, const QString& planName, int rpm = 500)
{
    EditorStepValues values;
    values.stepName = stepName;
    values.planName = planName;
    values.rpm = rpm;
    return EditorStep::write(values);
}

inline TestPlanSteps editorPlan(const QString& planName, int steps)
{
    TestPlanSteps plan;
    for (int i = 0; i < steps; ++i)
        plan << editorStep(QStringLiteral("step %1").arg(i), planName, 100 * (i + 1));
    return plan;
}

inline QByteArray planBytes(const TestPlanSteps& steps)
{
    return PlanFile::serialize(steps);
}

// A database row with the given fields set, every other field up to `width`
// empty.
inline QByteArray databaseRow(const QList<QPair<int, QString>>& fields, int width)
{
    QStringList row;
    for (int i = 0; i < width; ++i)
        row << QString();
    for (const auto& field : fields)
        row[field.first] = field.second;
    return row.join(QLatin1Char(',')).toUtf8();
}

// An injector row: id in field 0, part number in 11 and test type in 13 (the
// last field, so its line end follows it).
inline QByteArray injectorRow(const QString& id, const QString& partNumber, const QString& testType)
{
    return databaseRow({{InjectorField::id, id}, {InjectorField::partNumber, partNumber},
                        {InjectorField::testType, testType}},
                       InjectorField::testType + 1);
}

inline QByteArray injectorDatabase(const QList<QByteArray>& rows, const QByteArray& lineEnd = "\n")
{
    QByteArray bytes = "id,a,b,c,d,e,f,g,h,i,j,part,k,type" + lineEnd;
    for (const QByteArray& row : rows)
        bytes += row + lineEnd;
    return bytes;
}

// A plan-database row: ids in field 1, step name in 3, swap pressure in 50
// and reverse pressure in 52 (the last field).
inline QByteArray planRow(const QString& ids, const QString& stepName, const QString& swap = QString(),
                          const QString& reverse = QString())
{
    return databaseRow({{PlanField::injectorIds, ids}, {PlanField::stepNumber, QStringLiteral("1")},
                        {PlanField::stepName, stepName}, {PlanField::swapPressure, swap},
                        {PlanField::reversePressure, reverse}},
                       PlanField::reversePressure + 1);
}

inline QByteArray planDatabase(const QList<QByteArray>& rows, const QByteArray& lineEnd = "\n")
{
    QByteArray bytes = "n,ids,nr,name" + lineEnd;
    for (const QByteArray& row : rows)
        bytes += row + lineEnd;
    return bytes;
}

} // namespace planfixtures
