// The plan databases as the chooser reads them: the bytes as the injector
// database behind its table (read from a file, as Korvane maps it), and as
// the plan database from which the plan of one injector is assembled (a few
// of the file's own rows serve as the injectors, and so does a row without
// an id, which takes every step).

#include "fuzzcheck.h"
#include "testplan/plandatabase.h"
#include "testplan/planrecords.h"
#include "testplan/testplantable.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

namespace {

constexpr int kInjectors = 4;

QString databasePath(const uint8_t* data, size_t size)
{
    static const QTemporaryDir folder;
    const QString path = folder.path() + QLatin1Char('/') + QLatin1String(kInjectorDatabaseName);
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    return path;
}

// The plan of `injector` from rows read whole: the rows whose field 1 holds
// its id, and the first swap and reverse pressures among them.
TakenPlan planFromWholeRows(const TestPlanStep& injector, const TestPlanSteps& rows)
{
    const QString id = stepField(injector, InjectorField::id);
    TestPlanSteps steps;
    QString swap;
    QString reverse;
    for (const TestPlanStep& row : rows) {
        if (!stepField(row, PlanField::injectorIds).contains(id))
            continue;
        steps.append(row);
        if (swap.isEmpty())
            swap = stepField(row, PlanField::swapPressure);
        if (reverse.isEmpty())
            reverse = stepField(row, PlanField::reversePressure);
    }
    const TestPlanInfo info = databasePlanInfo(stepField(injector, InjectorField::partNumber),
                                               stepField(injector, InjectorField::testType), steps.size(),
                                               swap, reverse);
    return TakenPlan{steps, info};
}

void checkThePlan(const TakenPlan& plan, const TestPlanStep& injector, const TestPlanSteps& rows)
{
    const TakenPlan expected = planFromWholeRows(injector, rows);
    FUZZ_CHECK(plan.steps == expected.steps);
    FUZZ_CHECK(plan.info == expected.info);
}

// The chooser's table over the file, filtered by the part number of its first
// row, as an operator types it.
void checkTheTable(const QString& path, const DatabaseRows& database)
{
    TestPlanTable table(path);
    FUZZ_CHECK(table.loaded());
    FUZZ_CHECK(table.allRows() == database.rows);
    FUZZ_CHECK(table.lineCount() == database.lineCount && table.maxFields() == database.maxFields);
    const QString filter = stepField(database.rows.value(0), InjectorField::partNumber).left(4);
    table.setFilter(filter);
    for (int row = 0; row < table.rowCount(); ++row) {
        FUZZ_CHECK(table.data(table.index(row, 0)).toString().contains(filter));
        table.data(table.index(row, 1));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Not copied, as the file's mapped bytes: nothing ends them with a zero.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    const DatabaseRows database = PlanDatabase::parse(bytes);
    FUZZ_CHECK(database.rows.size() <= std::max(0, database.lineCount - 1));
    for (const TestPlanStep& row : database.rows)
        FUZZ_CHECK(row.size() <= database.maxFields);

    const QString path = databasePath(data, size);
    checkTheTable(path, database);

    // Assembly splits only the rows it takes: it must take what a whole read
    // of every row would. The chooser reads the file anew for each plan.
    const DatabasePlan everyStep = PlanDatabase::assemble(TestPlanStep(), path);
    FUZZ_CHECK(everyStep.opened);
    checkThePlan(everyStep.plan, TestPlanStep(), database.rows);
    for (const TestPlanStep& injector : database.rows.mid(0, kInjectors))
        checkThePlan(PlanDatabase::assemble(injector, bytes), injector, database.rows);
    return 0;
}
