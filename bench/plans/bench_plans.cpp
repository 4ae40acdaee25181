// The plan chooser's Bosch Embedded page over a generated database of
// 20,000 injectors and 200,000 plan rows: building the chooser (which reads
// the injector database and fills the page), one keystroke in the
// part-number filter, and taking one injector's plan from the plan database.
//
//     build/bin/bench_plans [--benchmark_filter=...]

#include "base/seams.h"
#include "app/startup.h"
#include "testplan/plandatabase.h"
#include "testplan/testplan.h"
#include "testplan/testplantable.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kInjectors = 20000;
constexpr int kPlanRows = 200000;
constexpr int kPlanFields = 120;

QString partNumber(int injector)
{
    return QStringLiteral("04450%1").arg(injector, 5, 10, QLatin1Char('0'));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Injector rows of 20 fields: id, part number in 11, test type in 13.
QByteArray injectorDatabase()
{
    QByteArray bytes = "id,f1,f2,f3,f4,f5,f6,f7,f8,f9,f10,part,f12,type,f14,f15,f16,f17,f18,f19\r\n";
    for (int i = 1; i <= kInjectors; ++i) {
        bytes += QByteArray::number(i) + ",a,b,c,d,e,f,g,h,i,j," + partNumber(i).toLatin1() + ",k,"
            + (i % 3 ? "CP1" : "CR/CP2 L") + ",l,m,n,o,p,q\r\n";
    }
    return bytes;
}

// Plan rows of 120 fields, ten steps per injector; field 1 holds the
// injector's id between blanks, as several ids would be listed.
QByteArray planDatabase()
{
    QByteArray tail;
    for (int field = 3; field < kPlanFields; ++field)
        tail += ',' + QByteArray::number(field % 97);
    QByteArray bytes = "n,ids,nr" + tail + "\r\n";
    bytes.reserve(kPlanRows * (tail.size() + 20));
    for (int row = 0; row < kPlanRows; ++row) {
        const int injector = row % kInjectors + 1;
        bytes += QByteArray::number(row) + ", " + QByteArray::number(injector) + " ,"
            + QByteArray::number(row / kInjectors + 1) + tail + "\r\n";
    }
    return bytes;
}

void prepareDatabases(const QString& folder)
{
    writeFile(folder + "/injectors_bosch.csv", injectorDatabase());
    writeFile(folder + "/testplans_bosch.csv", planDatabase());
}

void BM_OpenChooserOnTheDatabasePage(benchmark::State& state)
{
    for (auto _ : state) {
        TestPlan chooser;
        chooser.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(chooser.injectorTable()->rowCount());
    }
}
BENCHMARK(BM_OpenChooserOnTheDatabasePage)->Unit(benchmark::kMillisecond);

void BM_FilterKeystroke(benchmark::State& state)
{
    TestPlan chooser;
    chooser.show();
    QCoreApplication::processEvents();
    QLineEdit* filter = chooser.findChild<QLineEdit*>(QStringLiteral("lineEdit_filter_id"));
    filter->setText(QStringLiteral("04450"));
    bool narrow = false;
    for (auto _ : state) {
        // One more digit, then one less: each a single keystroke.
        filter->setText(narrow ? QStringLiteral("04450") : QStringLiteral("044501"));
        narrow = !narrow;
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(chooser.injectorTable()->rowCount());
    }
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);

void BM_TakeDatabasePlan(benchmark::State& state)
{
    const TestPlanTable injectors(appPath(QString::fromLatin1(kInjectorDatabaseName)));
    const TestPlanStep injector = *injectors.shownRow(kInjectors / 2);
    for (auto _ : state) {
        const DatabasePlan plan
            = PlanDatabase::assemble(injector, appPath(QString::fromLatin1(kPlanDatabaseName)));
        benchmark::DoNotOptimize(plan.plan.steps.size());
    }
}
BENCHMARK(BM_TakeDatabasePlan)->Unit(benchmark::kMillisecond);

// The offscreen platform warns at every shown window; the timings are the
// output here.
void quietOffscreenWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtWarningMsg || !text.contains(QLatin1String("propagateSizeHints")))
        fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietOffscreenWarnings);
    QApplication app(argc, argv);
    initKorvaneResources();
    QTemporaryDir folder;
    if (!folder.isValid())
        qFatal("cannot make a temporary application folder");
    setAppDir(folder.path());
    prepareDatabases(folder.path());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
