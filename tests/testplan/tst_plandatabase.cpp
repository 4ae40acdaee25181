// The plan databases and the records a plan is taken into: the injector
// table model with its filter, the assembly of a database plan for one
// injector, and taking a custom plan.

#include "support/testsupport.h"

#include "planfixtures.h"
#include "testplan/plandatabase.h"
#include "testplan/testplantable.h"

#include <QFile>
#include <QSignalSpy>
#include <climits>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

using namespace korvanetest;
using namespace planfixtures;

namespace {

// Collects the display text of one column for each row the model currently reports, so after a
// filter it holds only the shown rows, in their shown order.
QStringList column(const TestPlanTable& model, int col)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.data(model.index(row, col)).toString();
    return out;
}

// Reaches indexes outside the model's rows, as a stale view would hold them.
struct ProbedTable : TestPlanTable {
    using TestPlanTable::TestPlanTable;
    // createIndex makes an index for any row and column with no range check, so data() is handed
    // coordinates beyond its rows or its two columns.
    QModelIndex anyIndex(int row, int col) const { return createIndex(row, col); }
};

// The label entries of a database plan's info, in their order, each starting with a line break,
// spelled exactly as the plan code writes them so the comparison matches.
const QStringList kInfoLabelsOfDatabasePlan{"\nPart number", "\nTest type", "\nSteps",
                                            "\nSwap pressuare, kPa", "\nReverse pressuare, kPa"};

// Info alternates label and value, so the even positions are the labels: {"\nPart number", "P7",
// "\nTest type", "T7"} gives {"\nPart number", "\nTest type"}.
QStringList labels(const TestPlanInfo& info)
{
    QStringList out;
    for (int i = 0; i < info.size(); i += 2)
        out << info.at(i);
    return out;
}

// The odd positions are the values: {"\nPart number", "P7", "\nTest type", "T7"} gives {"P7",
// "T7"}.
QStringList values(const TestPlanInfo& info)
{
    QStringList out;
    for (int i = 1; i < info.size(); i += 2)
        out << info.at(i);
    return out;
}

// Cuts a file short as soon as someone opens it, from a thread of its own,
// as another program writing the file would.
class ShrinkOnOpen {
public:
    // If inotify cannot start or the watch cannot be added, no thread is started and watching()
    // reports false. Otherwise the thread waits for the first open of the path after this point
    // and then truncates the file to `size` bytes. That open is usually the reader's own, so the
    // file shrinks while the reader is working through it.
    ShrinkOnOpen(const QString& path, off_t size)
        : m_path(QFile::encodeName(path))
    {
        // IN_CLOEXEC keeps the descriptor from passing to any child process.
        m_inotify = inotify_init1(IN_CLOEXEC);
        if (m_inotify < 0 || inotify_add_watch(m_inotify, m_path.constData(), IN_OPEN) < 0)
            return;
        m_thread = std::thread([this, size] {
            // Room for one event plus the longest name. A watch on a file reports no name, but the
            // buffer is sized for the general case.
            char event[sizeof(inotify_event) + NAME_MAX + 1];
            // The read blocks until an open is reported. Only opens made after the watch was added
            // are seen.
            if (::read(m_inotify, event, sizeof event) > 0) {
                // The result is discarded. If the truncation fails, the reader sees the whole
                // file.
                [[maybe_unused]] const int ignored = ::truncate(m_path.constData(), size);
            }
        });
    }
    // The thread is joined before the descriptor is closed, so the descriptor is never closed
    // while the thread may still be reading from it.
    ~ShrinkOnOpen()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_inotify >= 0)
            ::close(m_inotify);
    }
    // True only when the watch was added and the thread started.
    bool watching() const { return m_thread.joinable(); }

private:
    // The path in file-system encoding, for the C calls.
    QByteArray m_path;
    // Stays -1 when inotify could not be started.
    int m_inotify = -1;
    std::thread m_thread;
};

} // namespace

// Each slot that touches files makes its own TempAppDir, so no test sees another test's databases.
class TestPlanDatabase : public QObject {
    Q_OBJECT
private slots:
    // lineCount counts every line the model read, the header and blank lines included, while parts
    // and types hold only real rows. For example, "blank line skipped" has a header, a, an empty
    // line and b, which gives 4 lines but 2 rows.
    void injectorTableLoads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<int>("lineCount");

        // injectorRow gives each row 14 fields, so the type is the last field and its line end
        // follows it directly.
        const QByteArray a = injectorRow("1", "0445010001", "CP1");
        const QByteArray b = injectorRow("2", "0445020002", "CR/CP2 L");
        // An empty file still counts as loaded, because the test checks loaded() for every row. It
        // yields no lines at all, where "header only" yields 1.
        QTest::newRow("empty file") << QByteArray() << QStringList{} << QStringList{} << 0;
        QTest::newRow("header only") << injectorDatabase({}) << QStringList{} << QStringList{} << 1;
        QTest::newRow("LF") << injectorDatabase({a, b}) << QStringList{"0445010001", "0445020002"}
                            << QStringList{"CP1", "CR/CP2 L"} << 3;
        // The type is the last field, so the "\r" of a CRLF must be removed. Otherwise the type
        // would read "CP1\r".
        QTest::newRow("CRLF, the last field without its line end")
            << injectorDatabase({a, b}, "\r\n") << QStringList{"0445010001", "0445020002"}
            << QStringList{"CP1", "CR/CP2 L"} << 3;
        // b is appended with no line end, yet it still counts as a line and as a row: 3 in all.
        QTest::newRow("no final line break")
            << injectorDatabase({a}) + b << QStringList{"0445010001", "0445020002"}
            << QStringList{"CP1", "CR/CP2 L"} << 3;
        QTest::newRow("blank line skipped") << injectorDatabase({a, "", b})
                                            << QStringList{"0445010001", "0445020002"}
                                            << QStringList{"CP1", "CR/CP2 L"} << 4;
        // The explicit length of 25 keeps the zero byte and what follows it, which the plain
        // char-pointer constructor would cut off. The row ends at the zero, so "tail,x" is never
        // read.
        QTest::newRow("zero byte ends the line")
            << injectorDatabase({QByteArray("1,,,,,,,,,,,P1,,T1\0tail,x", 25)}) << QStringList{"P1"}
            << QStringList{"T1"} << 2;
        // "1,2,3" has no field 11 or 13. Those read as empty strings, and the row is still shown.
        QTest::newRow("short row reads empty")
            << injectorDatabase({"1,2,3", a}) << QStringList{"", "0445010001"} << QStringList{"", "CP1"} << 3;
        QTest::newRow("Cyrillic")
            << injectorDatabase({injectorRow("7", QString::fromUtf8("Насос-7"), QString::fromUtf8("тип"))})
            << QStringList{QString::fromUtf8("Насос-7")} << QStringList{QString::fromUtf8("тип")} << 2;
    }

    void injectorTableLoads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, parts);
        QFETCH(QStringList, types);
        QFETCH(int, lineCount);
        TempAppDir dir;
        // dir.write returns the file's full path, and the model reads the file in its constructor.
        const TestPlanTable model(dir.write("injectors_bosch.csv", bytes));
        QVERIFY(model.loaded());
        // Two columns: part number and test type.
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(column(model, 0), parts);
        QCOMPARE(column(model, 1), types);
        QCOMPARE(model.lineCount(), lineCount);
        // allRows holds rows only, so blank lines and the header are not counted.
        QCOMPARE(model.allRows().size(), parts.size());
    }

    void missingDatabaseLeavesTheModelEmpty()
    {
        TempAppDir dir;
        // Nothing is written at that path. In contrast to an empty file, a missing file leaves
        // loaded() false.
        const TestPlanTable model(dir.filePath("injectors_bosch.csv"));
        QVERIFY(!model.loaded());
        QCOMPARE(model.rowCount(), 0);
    }

    void cellsOutsideTheRowsAreEmpty()
    {
        TempAppDir dir;
        const ProbedTable model(dir.write("i.csv", injectorDatabase({injectorRow("1", "P", "T")})));
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("P"));
        // Only the display role yields text. Every other role gives an empty QVariant.
        QCOMPARE(model.data(model.index(0, 0), Qt::EditRole), QVariant());
        // Row 5 lies past the single row and column 2 past the two columns. Both read as empty
        // rather than failing.
        QCOMPARE(model.data(model.anyIndex(5, 0)).toString(), QString());
        QCOMPARE(model.data(model.anyIndex(0, 2)).toString(), QString());
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable);
    }

    // The file order is 0445A, 0445B, 0986A, 0445AB. With "0445", 0986A is skipped and 0445AB
    // still comes last. "5A" matches inside the text, so it keeps 0445A and 0445AB.
    void filterShowsMatchesInFileOrder_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("empty filter shows all") << "" << QStringList{"0445A", "0445B", "0986A", "0445AB"};
        QTest::newRow("prefix") << "0445" << QStringList{"0445A", "0445B", "0445AB"};
        QTest::newRow("inside") << "5A" << QStringList{"0445A", "0445AB"};
        QTest::newRow("case-sensitive") << "0445a" << QStringList{};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }

    void filterShowsMatchesInFileOrder()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, parts);
        TempAppDir dir;
        TestPlanTable model(dir.write("i.csv", injectorDatabase({injectorRow("1", "0445A", "T"),
                                                                  injectorRow("2", "0445B", "T"),
                                                                  injectorRow("3", "0986A", "T"),
                                                                  injectorRow("4", "0445AB", "T")})));
        QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Each setFilter call resets the model once, which the two spies count.
        model.setFilter(filter);
        QCOMPARE(column(model, 0), parts);
        QCOMPARE(model.shownCount(), parts.size());
        QCOMPARE(aboutToReset.count(), 1);
        QCOMPARE(reset.count(), 1);
        // A shown row knows where it stands in the file, and back.
        for (int row = 0; row < model.shownCount(); ++row)
            QCOMPARE(model.shownRowOf(model.allRowOf(row)), row);
        // Past the last shown row, allRowOf gives -1 and shownRow gives no value.
        QCOMPARE(model.allRowOf(model.shownCount()), -1);
        QVERIFY(!model.shownRow(model.shownCount()).has_value());

        model.setFilter(QString());
        QCOMPARE(model.rowCount(), 4);
    }

    void reloadReadsTheFileAgain()
    {
        TempAppDir dir;
        const QString path = dir.write("i.csv", injectorDatabase({injectorRow("1", "A", "T")}));
        TestPlanTable model(path);
        model.setFilter("zzz");
        // The model keeps what it read, so the new second row appears only after reload().
        dir.write("i.csv", injectorDatabase({injectorRow("1", "A", "T"), injectorRow("2", "B", "T")}));
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.reload();
        QCOMPARE(reset.count(), 1);
        // Both rows show although the filter "zzz" was set before, so a reload does not keep the
        // filter.
        QCOMPARE(column(model, 0), (QStringList{"A", "B"}));
    }

    // The plan rows carry the ids "12", "112", "13", "12 5" and a bare "x". The id is matched
    // anywhere inside the ids field, so "12" also takes "112". The header's own ids field reads
    // "ids", and the last row shows it is never taken.
    void databasePlanTakesMatchingRows_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("stepNames");
        QTest::newRow("id inside a longer id") << "12" << QStringList{"s12", "s112", "s12 and 5"};
        QTest::newRow("exact") << "5" << QStringList{"s12 and 5"};
        QTest::newRow("no match") << "99" << QStringList{};
        QTest::newRow("empty id takes every row") << "" << QStringList{"s12", "s112", "s13", "s12 and 5", "no ids"};
        QTest::newRow("the header is never a step") << "ids" << QStringList{};
    }

    void databasePlanTakesMatchingRows()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, stepNames);
        const QByteArray db = planDatabase({planRow("12", "s12"), planRow("112", "s112"), planRow("13", "s13"),
                                            planRow("12 5", "s12 and 5"), "x"});
        // PlanFile::parse drops a line's last field unless a comma follows it. The appended ",\n"
        // keeps the type field, and value(0) takes the single parsed step.
        const TestPlanStep injector = PlanFile::parse(injectorRow(id, "P", "T") + ",\n").value(0);
        const TakenPlan plan = PlanDatabase::assemble(injector, db);
        QStringList names;
        for (const TestPlanStep& step : plan.steps)
            names << stepField(step, PlanField::stepName);
        // The row "x" has no field 3: its name reads as empty.
        if (id.isEmpty())
            stepNames.last() = QString();
        QCOMPARE(names, stepNames);
        // Info position 5 holds the value of the "\nSteps" label, which is the step count as text.
        QCOMPARE(plan.info.value(5), QString::number(stepNames.size()));
    }

    void databasePlanInfo_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CRLF") << QByteArray("\r\n");
    }

    void databasePlanInfo()
    {
        QFETCH(QByteArray, lineEnd);
        TempAppDir dir;
        // Swap and reverse pressure come from the first matched row where
        // each is not empty, even when that is not the same row.
        dir.write("testplans_bosch.csv",
                  planDatabase({planRow("7", "a"), planRow("8", "other", "111", "222"), planRow("7", "b", "", "300"),
                                planRow("7", "c", "450", "310"), planRow("7", "d", "460", "320")},
                               lineEnd));
        dir.write("injectors_bosch.csv", injectorDatabase({injectorRow("7", "0445010099", "CR/CP2 L")}, lineEnd));
        const TestPlanTable injectors(dir.filePath("injectors_bosch.csv"));
        // The injector is taken the way a chosen table row is, through shownRow(0) of the loaded
        // injector model.
        const DatabasePlan plan
            = PlanDatabase::assemble(*injectors.shownRow(0), dir.filePath("testplans_bosch.csv"));
        QVERIFY(plan.opened);
        // Five label and value pairs.
        QCOMPARE(plan.plan.info.size(), 10);
        QCOMPARE(labels(plan.plan.info), kInfoLabelsOfDatabasePlan);
        QCOMPARE(values(plan.plan.info), (QStringList{"0445010099", "CR/CP2 L", "4", "450", "300"}));
        QCOMPARE(plan.plan.steps.size(), 4);
        // The last field of a row comes without its line end.
        QCOMPARE(plan.plan.steps.at(1).last(), QStringLiteral("300"));
    }

    void missingPlanDatabaseGivesAnEmptyPlan()
    {
        TempAppDir dir;
        const TestPlanStep injector = PlanFile::parse(injectorRow("7", "P7", "T7") + ",\n").value(0);
        const DatabasePlan plan = PlanDatabase::assemble(injector, dir.filePath("testplans_bosch.csv"));
        QVERIFY(!plan.opened);
        QVERIFY(plan.plan.steps.isEmpty());
        // Without a database the info is still built from the injector: the steps read "0" and
        // both pressures are empty.
        QCOMPARE(values(plan.plan.info), (QStringList{"P7", "T7", "0", "", ""}));
    }

    void planDatabaseIsReadAnewEachTime()
    {
        TempAppDir dir;
        const TestPlanStep injector = PlanFile::parse(injectorRow("7", "P", "T") + ",\n").value(0);
        dir.write("testplans_bosch.csv", planDatabase({planRow("7", "a")}));
        // The file is read on each call and nothing is kept between calls, so the rewrite below
        // changes the count.
        QCOMPARE(PlanDatabase::assemble(injector, dir.filePath("testplans_bosch.csv")).plan.steps.size(), 1);
        dir.write("testplans_bosch.csv", planDatabase({planRow("7", "a"), planRow("7", "b")}));
        QCOMPARE(PlanDatabase::assemble(injector, dir.filePath("testplans_bosch.csv")).plan.steps.size(), 2);
    }

    // Another program shortens the plan database while a plan is taken
    // from it: the take sees what it read, and the program goes on.
    void aDatabaseShrunkDuringATake()
    {
        TempAppDir dir;
        QList<QByteArray> rows;
        // The ids run 0 to 49. The ids containing "7" are 7, 17, 27, 37 and 47, which makes 5 of
        // every 50 rows and 6000 of 60000 in the full file.
        for (int i = 0; i < 60000; ++i)
            rows << planRow(QString::number(i % 50), QStringLiteral("step %1").arg(i), "500", "210");
        const QByteArray bytes = planDatabase(rows);
        const QString path = dir.filePath("testplans_bosch.csv");
        const TestPlanStep injector = PlanFile::parse(injectorRow("7", "P", "T") + ",\n").value(0);
        for (int round = 0; round < 5; ++round) {
            // The file is rewritten in full before the watch is added, so this write's own open
            // does not trigger the truncation.
            dir.write("testplans_bosch.csv", bytes);
            // 100 bytes keeps the header and only the start of the first row.
            ShrinkOnOpen shrink(path, 100);
            QVERIFY(shrink.watching());
            const DatabasePlan plan = PlanDatabase::assemble(injector, path);
            QVERIFY(plan.opened);
            // 6000 is the number of matches in the untruncated file, so the bound holds wherever
            // the truncation lands.
            QVERIFY(plan.plan.steps.size() <= 6000);
        }
    }

    void takingACustomPlan()
    {
        TestPlanSteps rows = editorPlan(QStringLiteral("Pump7"), 2);
        // The first step's swap pressure and pump formula become the info's swap pressure and test
        // type.
        rows[0][PlanField::swapPressure] = QStringLiteral("350");
        rows[0][PlanField::pumpFormula] = QStringLiteral("R");
        // A two-field row is still taken and still gets its mark, so 3 steps result.
        rows << TestPlanStep{"short", "step"};
        const std::optional<TakenPlan> taken = takeCustomPlan(rows);
        QVERIFY(taken.has_value());
        QCOMPARE(taken->steps.size(), 3);
        for (const TestPlanStep& step : taken->steps)
            QCOMPARE(stepField(step, PlanField::embeddedMark), QStringLiteral("embeddded"));
        QCOMPARE(taken->steps, rows);   // the marks stay in the list taken from
        // Eight entries: the part number is the first step's plan name, and no reverse pressure
        // pair is added, unlike the ten entries of a database plan.
        QCOMPARE(taken->info, (TestPlanInfo{"\nPart number", "Pump7", "\nTest type", "R", "\nSteps", "3",
                                            "\nSwap pressuare, kPa", "350"}));
        // Taking again changes nothing further.
        const TestPlanSteps marked = rows;
        QCOMPARE(takeCustomPlan(rows)->steps, marked);
        QCOMPARE(rows, marked);
    }

    void customPlanThatDoesNotCount()
    {
        TestPlanSteps rows = editorPlan(QStringLiteral("P"), 1);
        // The first step is now one field short of the editor's count.
        rows[0].removeLast();
        const TestPlanSteps before = rows;
        // A refused plan leaves the rows untouched, and an empty list is refused as well.
        QVERIFY(!takeCustomPlan(rows).has_value());
        QCOMPARE(rows, before);
        TestPlanSteps none;
        QVERIFY(!takeCustomPlan(none).has_value());
    }
};

KORVANE_TEST_MAIN(TestPlanDatabase)
#include "tst_plandatabase.moc"
