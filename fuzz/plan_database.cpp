// The plan databases as the chooser reads them: the bytes as the injector
// database shown in its table, and as the plan database from which the plan
// of one injector is assembled (a few of the file's own rows serve as the
// injectors, and so does a row without an id, which takes every step).

#include "fuzzcheck.h"
#include "testplan/plandatabase.h"
#include "testplan/planrecords.h"

#include <algorithm>

namespace {

constexpr int kInjectors = 4;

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Not copied, as the file's mapped bytes: nothing ends them with a zero.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    const DatabaseRows database = PlanDatabase::parse(bytes);
    FUZZ_CHECK(database.rows.size() <= std::max(0, database.lineCount - 1));
    for (const TestPlanStep& row : database.rows)
        FUZZ_CHECK(row.size() <= database.maxFields);

    TestPlanSteps injectors = database.rows.mid(0, kInjectors);
    injectors.append(TestPlanStep());
    for (const TestPlanStep& injector : injectors) {
        // Assembly reads only field 1 of the rows it skips: it must take what
        // a whole read of every row would.
        const TakenPlan plan = PlanDatabase::assemble(injector, bytes);
        const TakenPlan expected = planFromWholeRows(injector, database.rows);
        FUZZ_CHECK(plan.steps == expected.steps);
        FUZZ_CHECK(plan.info == expected.info);
    }
    return 0;
}
