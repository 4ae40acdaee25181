// How long the result report of a 100-step plan with the pressure curve
// takes, and how large it is: the drawing alone onto the PDF printer, and
// the whole report as the operator asks for it (question answered, curve
// read from the graph's data file, file named, announced and opened).
//
//     build/bin/bench_report [--benchmark_filter=...] [--keep=<report.pdf>]

#include "app/startup.h"
#include "base/messagebox.h"
#include "base/seams.h"
#include "cptester/reportprint.h"
#include "cptester/resultreport.h"
#include "testplan/cpgraphcurve.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>

namespace {

constexpr int kSteps = 100;

TestPlanStep planStep(int number)
{
    TestPlanStep step;
    // Indexing below reaches field 115, so all 120 empty fields are appended first; the fields not
    // set here stay empty strings, and step 5, for example, gets "5" in field 2 and "step 5" in
    // field 3.
    for (int i = 0; i < 120; ++i)
        step << QString();
    step[2] = QString::number(number);
    step[3] = QStringLiteral("step %1").arg(number);
    step[7] = QStringLiteral("1500");
    step[13] = QStringLiteral("10");
    step[14] = QStringLiteral("2");
    step[15] = QStringLiteral("0.8");
    step[45] = QStringLiteral("5");
    step[46] = QStringLiteral("1");
    step[48] = QStringLiteral("160");
    step[102] = QStringLiteral("1000");
    step[104] = QStringLiteral("1.25");
    step[106] = QStringLiteral("12");
    step[115] = QStringLiteral("40");
    return step;
}

// Each step i gets result entry i, marked measured with both flows checked: flow1Result cycles 9
// to 13 with i % 5, flow2Result is 0 on every third step (i % 3 == 0) and 5.2 otherwise, and
// hpResult counts up from 1600; for i = 3 that gives 12, 0 and 1603.
ReportData hundredSteps()
{
    ReportData data;
    data.summaryText = QStringLiteral("Part number: 0445010001\nTest type: CP1 R\nSteps: 100");
    data.clientText = QStringLiteral("Client info\nName  Bench test");
    data.resultText = QStringLiteral("All steps completed");
    data.info = TestPlanInfo{QStringLiteral("\nPart number"), QStringLiteral("0445010001"),
                             QStringLiteral("\nTest type"), QStringLiteral("CP1 R")};
    for (int i = 0; i < kSteps; ++i) {
        data.steps << planStep(i + 1);
        StepResult* result = data.results.entry(i);
        result->measured = true;
        result->flow1Result = 9 + (i % 5);
        result->flow2Result = i % 3 ? 5.2 : 0;
        result->hpResult = 1600 + i;
        result->flow1Checked = result->flow2Checked = true;
    }
    data.printGraph = true;
    data.language = 0;
    // A fixed date and time, so every run draws the same header text.
    data.dateTime = QDateTime(QDate(2020, 2, 11), QTime(14, 5, 9));
    return data;
}

// Values run between 900 and 1500 around 1200; only the drawing benchmark and keepOne put them
// into the report data directly.
QVector<double> curveSamples()
{
    QVector<double> samples;
    for (int i = 0; i < 249; ++i)
        samples << 1200 + 300 * std::sin(i / 20.0);
    return samples;
}

// Six curves of 250 samples, as the graph dialog writes them.
QByteArray curveFile()
{
    QByteArray bytes;
    // Six identical blocks joined end to end, with x stepping by 4.32 from 4.32 up to 1080.
    for (int curve = 0; curve < 6; ++curve) {
        QVector<double> x, y;
        for (int i = 0; i < 250; ++i) {
            x << (i + 1) * 4.32;
            y << 1200 + 300 * std::sin(i / 20.0);
        }
        bytes += cpgraph::curveBlock(x, y);
    }
    return bytes;
}

// Answers Yes to the question and Ok to the boxes, showing nothing.
class YesBoxes : public MessageBoxes {
public:
    // Returns Yes whenever the request offers Yes, and Ok otherwise, so no box ever waits for the
    // operator.
    int show(QWidget*, const MessageRequest& request) override
    {
        return request.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    }
};

qint64 fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

void BM_DrawHundredStepReport(benchmark::State& state)
{
    ReportData data = hundredSteps();
    data.curve = curveSamples();
    const QString path = appPath(QStringLiteral("drawn.pdf"));
    // Each iteration makes a fresh printer that writes over the same file, so the size taken after
    // the loop is the last file's.
    for (auto _ : state) {
        TestStep current;
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // A report that does not end marks the run as errored.
        if (!drawReport(printer, data, current).ended)
            state.SkipWithError("the report was not written");
    }
    state.counters["bytes"] = double(fileSize(path));
}
BENCHMARK(BM_DrawHundredStepReport)->Unit(benchmark::kMillisecond);

void BM_PrintHundredStepReport(benchmark::State& state)
{
    const ReportData data = hundredSteps();
    qint64 bytes = 0;
    for (auto _ : state) {
        TestStep current;
        const ReportOutcome outcome = printReport(data, current);
        if (outcome.status != ReportOutcome::Written) {
            state.SkipWithError("the report was not written");
            break;
        }
        // Reading the size and removing the file are left out of the timing, and each iteration
        // starts without the previous report on disk.
        state.PauseTiming();
        bytes = fileSize(outcome.filePath);
        QFile::remove(outcome.filePath);
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PrintHundredStepReport)->Unit(benchmark::kMillisecond);

// --keep=<path>: writes one report there as well, to look at; the argument
// is taken out of the benchmark's.
void keepOne(int& argc, char** argv)
{
    // Only the first --keep= is used. It is shifted out of argv so that
    // ReportUnrecognizedArguments does not refuse it: {prog, --keep=a.pdf, --benchmark_filter=x}
    // with argc 3 becomes {prog, --benchmark_filter=x} with argc 2.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--keep=", 7) != 0)
            continue;
        ReportData data = hundredSteps();
        data.curve = curveSamples();
        TestStep current;
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // Adding 7 skips the "--keep=" prefix, leaving only the path.
        printer.setOutputFileName(QString::fromLocal8Bit(argv[i] + 7));
        drawReport(printer, data, current);
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        return;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initKorvaneResources();
    QTemporaryDir folder;
    if (!folder.isValid())
        qFatal("cannot make a temporary application folder");
    setAppDir(folder.path());
    // The report folder is made inside the temporary application folder before any report is
    // written there.
    QDir(folder.path()).mkdir(QLatin1String(reportfile::kFolderName));
    // The graph's data file is written once before any benchmark runs, so every print run finds
    // the same six curves.
    QFile graph(cpgraph::dataFilePath());
    if (!graph.open(QIODevice::WriteOnly) || graph.write(curveFile()) < 0)
        qFatal("cannot write the curve file");
    graph.close();
    YesBoxes boxes;
    // The question and announcements are answered without a box, and opening the finished file
    // does nothing but return true.
    setMessageBoxes(&boxes);
    setFileOpener([](const QString&) { return true; });
    // All Qt log output is dropped, so only the timings are printed.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // This must run before benchmark::Initialize, because it takes its own argument out of argv.
    keepOne(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The local boxes object is unset before it goes out of scope.
    setMessageBoxes(nullptr);
    return 0;
}
