#pragma once
// The two plan databases: "injectors_bosch.csv" (one row per injector) and
// "testplans_bosch.csv" (one row per step). Both are comma-separated text
// without quoting, UTF-8, with a header line that is dropped.

#include "testplan/planrecords.h"

#include <QByteArray>
#include <QString>
#include <optional>

extern const char* const kInjectorDatabaseName;   // "injectors_bosch.csv"
extern const char* const kPlanDatabaseName;       // "testplans_bosch.csv"

struct DatabaseRows {
    int lineCount = 0;    // lines read, the header included
    int maxFields = 0;    // the largest field count of a line read
    TestPlanSteps rows;   // the rows after the header, in file order
};

// A database plan for one injector: the plan, and whether the plan
// database could be opened at all.
struct DatabasePlan {
    bool opened = false;
    TakenPlan plan;
};

class PlanDatabase {
public:
    // The fields of one line: up to its first zero byte, without its line end,
    // split at every comma keeping empty parts.
    static QStringList splitLine(const char* data, int length);

    // All rows of a database's bytes. Blank lines after the header are skipped.
    static DatabaseRows parse(const QByteArray& bytes);
    // All rows of the database at `path`; nothing when it cannot be opened.
    static std::optional<DatabaseRows> read(const QString& path);

    // The plan of one injector from the plan database's bytes: every row whose
    // field 1 holds the injector's id (a substring search, so an empty id
    // takes every row), in file order; swap and reverse pressure from the
    // first matched row where each is not empty.
    static TakenPlan assemble(const TestPlanStep& injector, const QByteArray& planDatabase);
    // The same from the plan database file at `path`, read anew on each call
    // so edits to it count at the next take.
    static DatabasePlan assemble(const TestPlanStep& injector, const QString& path);
};
