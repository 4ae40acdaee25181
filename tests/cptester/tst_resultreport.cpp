// The report as drawn onto the PDF printer and read back with poppler's
// tools: where blocks and the curve go and how many pages that makes, the
// texts in each language, the flow marks and their colours, steps the run
// did not measure and steps that cannot be read, the curve file read back
// (damaged, short, empty, unreadable), flat curves, and plans of more than
// a hundred steps.

#include "support/testsupport.h"

#include "cptester/reportcurve.h"
#include "cptester/resultreport.h"
#include "reportchecks.h"
#include "runfixtures.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

using korvanetest::LogCapture;
using korvanetest::TempAppDir;

namespace {

// Builds a report of `steps` plan steps with fixed summary, client and result texts, a fixed date
// and results sized by startOver(steps); with `withCurve` it also sets printGraph and fills 249
// samples that climb by 4 from 1200 and wrap every 50 (1200, 1204 … 1396, then 1200 again).
ReportData reportOf(int steps, bool withCurve = false)
{
    ReportData data;
    data.summaryText = QStringLiteral("Part number: 0445010001\nTest type: CP1 R");
    data.clientText = QStringLiteral("Client info\nName  Ivanov");
    data.resultText = QStringLiteral("All steps completed");
    data.steps = runfixtures::plan(steps);
    data.info = runfixtures::info();
    data.results.startOver(steps);
    data.dateTime = QDateTime(QDate(2020, 2, 11), QTime(14, 5, 9));
    if (withCurve) {
        data.printGraph = true;
        QVector<double> samples;
        // 249 is the most samples readCurve keeps (see the "at most 249 samples" row), so this
        // curve has the length of a full one.
        for (int i = 0; i < 249; ++i)
            samples << 1200 + (i % 50) * 4;
        data.curve = samples;
    }
    return data;
}

// Step `index`'s results, as a run leaves them once the step's measuring
// has begun.
StepResult* measuredEntry(ReportData& data, int index)
{
    // Only the measured flag is set; the readings stay as the entry held them, so each caller sets
    // the one reading it checks.
    StepResult* entry = data.results.entry(index);
    entry->measured = true;
    return entry;
}

// Draws `data` into "r.pdf" of `dir`; the path, or nothing when painting
// did not finish.
QString drawn(const TempAppDir& dir, const ReportData& data, TestStep& current)
{
    // Every test draws to the same name inside its own temporary directory; callers treat an empty
    // result as writePdf's failure and check isEmpty before reading pages back.
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    return reportchecks::writePdf(pdf, data, current) ? pdf : QString();
}

// For tests that do not look at the step the drawing leaves current: a default TestStep is passed
// and then dropped.
QString drawn(const TempAppDir& dir, const ReportData& data)
{
    TestStep current;
    return drawn(dir, data, current);
}

// Counts lines from zero; a line past the end gives an empty string because QList::value returns a
// default value when the index is out of range.
QString lineOf(const QString& text, int line)
{
    return text.split(QLatin1Char('\n')).value(line);
}

} // namespace

// Each private slot is a QtTest case, and each `_data` slot feeds rows to the slot of the same
// name, which reads them with QFETCH.
class TestResultReport : public QObject {
    Q_OBJECT
private slots:
    void blockPlaces()
    {
        // Turns each place into one number so that positions and page breaks can be compared as a
        // single list.
        auto ys = [](int steps) {
            QList<int> result;
            for (const ReportPlace& place : stepBlockPlaces(steps))
                result << (place.newPage ? -place.y : place.y);
            return result;
        };
        // A new page is marked by a negative position here.
        QCOMPARE(ys(3), (QList<int>{440, 590, 740}));
        // Ten steps: three blocks on the first page at 440, 590 and 740, then six on a new page
        // from 100 to 850 in steps of 150, and the tenth opens a third page at 10.
        QCOMPARE(ys(10), (QList<int>{440, 590, 740, -100, 250, 400, 550, 700, 850, -10}));
        // The curve follows the last block: 440 with no steps, 590 after one, a new page at 0
        // after three or nine, and after ten it sits 150 below the tenth block on the same page
        // (10 + 150 = 160).
        QCOMPARE(curvePlace(0).y, 440);
        QCOMPARE(curvePlace(1).y, 590);
        QVERIFY(!curvePlace(1).newPage);
        QVERIFY(curvePlace(3).newPage);
        QCOMPARE(curvePlace(3).y, 0);
        QVERIFY(curvePlace(9).newPage);
        QCOMPARE(curvePlace(10).y, 160);
        QVERIFY(!curvePlace(10).newPage);
    }

    // One step and its curve fit on page 1; with nine steps the blocks fill page 2 down to 850 and
    // the curve needs page 3; with ten, the tenth block already opens page 3 and the curve fits
    // below it.
    void pageCounts_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("curve");
        QTest::addColumn<int>("pages");
        QTest::newRow("1 step, curve below it") << 1 << true << 1;
        QTest::newRow("3 steps, curve on page 2") << 3 << true << 2;
        QTest::newRow("9 steps, curve on page 3") << 9 << true << 3;
        QTest::newRow("no steps") << 0 << true << 1;
        // The curve's page is begun before the curve is asked about.
        QTest::newRow("3 steps without the curve") << 3 << false << 2;
        QTest::newRow("10 steps") << 10 << true << 3;
    }
    // Draws each row's report and counts the pages of the PDF that is read back.
    void pageCounts()
    {
        QFETCH(int, steps);
        QFETCH(bool, curve);
        QFETCH(int, pages);
        TempAppDir dir;
        const QString pdf = drawn(dir, reportOf(steps, curve));
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(reportchecks::pageCount(pdf), pages);
    }

    // The expected words have single spaces where the drawn texts hold several (for example
    // "Supply  12V;" in flowLineIsTheThirdLine), so these matches rely on reportchecks treating
    // runs of spaces as one.
    void printsEverything()
    {
        TempAppDir dir;
        ReportData data = reportOf(2);
        // Step 1 gets a temperature that differs from the plan's 40, so the value left in
        // `current` at the end shows which step was loaded last.
        data.steps[1][PlanField::temperature] = QStringLiteral("55");
        measuredEntry(data, 0);
        measuredEntry(data, 1)->hpResult = 1598.5;
        TestStep current;
        const QString pdf = drawn(dir, data, current);
        QVERIFY(!pdf.isEmpty());
        const QString text = reportchecks::layoutText(pdf);
        const QStringList expected{
            "Korvane", "(ver: 19-09-2019)", "Feb 11 2020", "Pump info", "Client profile", "Result",
            "All steps completed", "Part number: 0445010001", "Name Ivanov", "step 0", "step 1",
            "Supply 12V;", "Rotation R;", "Pressuare 160 MPa;", "Speed 1500 RPM;", "LP1 current 1.25;",
            "LP2 current 0.8;", "Temperature 40", "Temperature 55", "Flow1 Max 12;", "Flow1 Min 8;",
            "Flow2 Max 6;", "Flow2 Min 4;", "HP 1598.5", "No Flow1", "No Flow2"};
        for (const QString& words : expected)
            QVERIFY2(reportchecks::hasText(text, words), qPrintable(words));
        // Like the run, the report leaves the last step current.
        QCOMPARE(current.temperature, 55);
    }

    // Codes 0, 1 and 2 select English, Russian and Italian; an unknown code such as 7 falls back
    // to the English titles.
    void titlesInEachLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("English") << 0 << QStringList{"Pump info", "Client profile", "Result"};
        QTest::newRow("Russian") << 1 << QStringList{QString::fromUtf8("Информация о насосе"),
                                                     QString::fromUtf8("Информация о клиенте"),
                                                     QString::fromUtf8("Результат")};
        QTest::newRow("Italian") << 2 << QStringList{"Informazioni sulla pompa", "Profilo cliente", "Risultato"};
        QTest::newRow("unknown code") << 7 << QStringList{"Pump info", "Client profile", "Result"};
    }
    void titlesInEachLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, titles);
        TempAppDir dir;
        ReportData data = reportOf(1);
        data.language = language;
        const QString pdf = drawn(dir, data);
        QVERIFY(!pdf.isEmpty());
        const QString text = reportchecks::layoutText(pdf);
        for (const QString& title : titles)
            QVERIFY2(reportchecks::hasText(text, title), qPrintable(title));
    }

    // A flow passes only strictly inside nominal ± tolerance: 10 on 11 ± 1 lies on the lower bound
    // and fails, while 10 on 10.5 ± 1.5 (9 to 12) passes. A zero reading prints "No Flow1", and an
    // unchecked flow prints (X) with no red or green.
    void flowMarks_data()
    {
        QTest::addColumn<double>("flow");
        QTest::addColumn<QString>("nominal");
        QTest::addColumn<QString>("tolerance");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("colour");
        QTest::newRow("on the lower limit fails") << 10.0 << "11" << "1" << true << "Flow1 10 (X)" << "red";
        QTest::newRow("inside passes") << 10.0 << "10.5" << "1.5" << true << "Flow1 10 (OK)" << "green";
        QTest::newRow("on the upper limit fails") << 12.0 << "11" << "1" << true << "Flow1 12 (X)" << "red";
        QTest::newRow("no reading") << 0.0 << "11" << "1" << true << "No Flow1" << "black";
        QTest::newRow("no limits when measured") << 3.5 << "" << "" << false << "Flow1 3.5 (X)" << "black";
        // Limits as printed: a reading printed as a limit fails, whatever
        // binary remainder nominal and tolerance left (12.35 - 0.05 is
        // 12.299999999999999, 30.1 + 0.1 is 30.200000000000003).
        QTest::newRow("12.3 on 12.35 - 0.05 fails") << 12.3 << "12.35" << "0.05" << true << "Flow1 12.3 (X)" << "red";
        QTest::newRow("30 on 30.1 - 0.1 fails") << 30.0 << "30.1" << "0.1" << true << "Flow1 30 (X)" << "red";
        QTest::newRow("30.2 on 30.1 + 0.1 fails") << 30.2 << "30.1" << "0.1" << true << "Flow1 30.2 (X)" << "red";
        // 12.35 lies between the printed limits 12.3 and 12.4, so it passes and is drawn in green.
        QTest::newRow("12.35 within 12.35 +- 0.05") << 12.35 << "12.35" << "0.05" << true << "Flow1 12.35 (OK)"
                                                   << "green";
    }
    void flowMarks()
    {
        QFETCH(double, flow);
        QFETCH(QString, nominal);
        QFETCH(QString, tolerance);
        QFETCH(bool, checked);
        QFETCH(QString, printed);
        QFETCH(QString, colour);
        TempAppDir dir;
        ReportData data = reportOf(1);
        data.steps[0][13] = nominal;
        data.steps[0][14] = tolerance;
        // measuredEntry marks the step measured and gives the flow reading; the checked flag is
        // set on the same entry in a second step.
        measuredEntry(data, 0)->flow1Result = flow;
        data.results.entry(0)->flow1Checked = checked;
        const QString pdf = drawn(dir, data);
        QVERIFY(!pdf.isEmpty());
        const QString text = reportchecks::layoutText(pdf);
        QVERIFY2(reportchecks::hasText(text, printed), qPrintable(text));
        // Counts red and green pixels on the rendered first page; a "black" row expects neither
        // colour anywhere on that page.
        const reportchecks::Colours found = reportchecks::colours(reportchecks::pageImage(pdf, 1));
        QCOMPARE(found.red > 0, colour == QLatin1String("red"));
        QCOMPARE(found.green > 0, colour == QLatin1String("green"));
    }

    // A step the run did not measure keeps its set points and limits but
    // shows no reading and no mark, whatever its entry holds, in the
    // report's language; the measured step between them prints as ever.
    void stepsTheRunDidNotMeasure_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("notMeasured");
        QTest::newRow("English") << 0 << "Not measured";
        QTest::newRow("Russian") << 1 << QString::fromUtf8("Не измерено");
        QTest::newRow("Italian") << 2 << "Non misurato";
        QTest::newRow("unknown code") << 7 << "Not measured";
    }
    // All three entries hold readings inside the limits, but only the middle one is marked
    // measured. So "Not measured" appears twice, all three blocks keep their set points and
    // limits, "(OK)" appears only for step 1's Flow1 11.5 and Flow2 5.2, and there is a single HP
    // line.
    void stepsTheRunDidNotMeasure()
    {
        QFETCH(int, language);
        QFETCH(QString, notMeasured);
        TempAppDir dir;
        ReportData data = reportOf(3);
        data.language = language;
        // What another run left in the entries: readings within the limits.
        for (int i = 0; i < 3; ++i) {
            StepResult* entry = data.results.entry(i);
            entry->flow1Result = 10.5 + i;
            entry->flow2Result = 5.2;
            entry->hpResult = 1600 + i;
            entry->flow1Checked = entry->flow2Checked = true;
        }
        // Only this entry is measured; the readings of steps 0 and 2 (10.5 and 12.5 for Flow1)
        // must appear nowhere in the text.
        data.results.entry(1)->measured = true;
        const QString pdf = drawn(dir, data);
        QVERIFY(!pdf.isEmpty());
        const QString text = reportchecks::layoutText(pdf);
        QCOMPARE(reportchecks::timesIn(text, notMeasured), 2);
        QCOMPARE(reportchecks::timesIn(text, "Speed 1500 RPM;"), 3);
        QCOMPARE(reportchecks::timesIn(text, "Flow1 Max 12;"), 3);
        QCOMPARE(reportchecks::timesIn(text, "(OK)"), 2);
        QCOMPARE(reportchecks::timesIn(text, "HP "), 1);
        QVERIFY2(reportchecks::hasTextInOrder(text, {"step 0", "Flow1 11.5 (OK)", "step 1", "Flow2 5.2 (OK)",
                                                     "HP 1601", "step 2"}),
                 qPrintable(text));
        QVERIFY2(!reportchecks::hasText(text, "10.5") && !reportchecks::hasText(text, "12.5"), qPrintable(text));
        // notMeasuredText puts the phrase on its third line, and for code 7 it falls back the same
        // way the drawn text does.
        QCOMPARE(lineOf(notMeasuredText(language), 2), notMeasured);
    }

    // A step the run could not load (too few fields) has no set points of
    // its own: its block prints none, not the step's before it, and no
    // readings.
    void aStepThatCannotBeReadPrintsNoSetPoints()
    {
        TempAppDir dir;
        ReportData data = reportOf(3);
        // Step 0 gets a speed of its own, so step 1's block would show 2990 if it printed its
        // predecessor's set points.
        data.steps[0][7] = QStringLiteral("2990");
        // Step 1 is replaced by a step built from only a few fields; its speed of 2100 must not be
        // printed.
        data.steps[1] = runfixtures::step({{2, "2"}, {3, "short"}, {7, "2100"}}, 100);
        for (int i = 0; i < 3; ++i)
            measuredEntry(data, i)->hpResult = 4000 + i;
        TestStep current;
        const QString pdf = drawn(dir, data, current);
        QVERIFY(!pdf.isEmpty());
        const QString text = reportchecks::layoutText(pdf);
        QVERIFY2(reportchecks::hasTextInOrder(text, {"Speed 2990 RPM;", "step 0", "HP 4000", "Not measured", "short",
                                                     "Speed 1500 RPM;", "step 2", "HP 4002"}),
                 qPrintable(text));
        QCOMPARE(reportchecks::timesIn(text, "Speed"), 2);
        QCOMPARE(reportchecks::timesIn(text, "Flow1 Max"), 2);
        QVERIFY(!reportchecks::hasText(text, "HP 4001"));
        QVERIFY(!reportchecks::hasText(text, "2100"));
        // The step left current is step 2 with the plan's 1500, not 2100 from the unreadable step.
        QCOMPARE(current.stepRpm, 1500);
    }

    void flowLineIsTheThirdLine()
    {
        const FlowMark first = flowResultMark(1, 10.5, 9, 12, true);
        QCOMPARE(lineOf(first.text, 2), QStringLiteral("Flow1   10.5 (OK) "));
        QCOMPARE(first.colour, QColor(Qt::green));
        const FlowMark second = flowResultMark(2, 0, 9, 12, true);
        QCOMPARE(lineOf(second.text, 0), QStringLiteral("No Flow2   "));
        QCOMPARE(second.colour, QColor(Qt::black));
        // An unchecked reading is marked (X) and printed to six significant digits, so 1.234567
        // becomes 1.23457; here it is the first line of the text.
        QCOMPARE(flowResultMark(2, 1.234567, 0, 0, false).text.split('\n').first(),
                 QStringLiteral("Flow2   1.23457 (X) "));
        // A step loaded from the run fixture lists its set points on line index 2, from Supply to
        // Temperature.
        const QString data = stepDataText(*stepValues(runfixtures::runStep("s"), runfixtures::info()));
        QVERIFY2(lineOf(data, 2).startsWith(QLatin1String("Supply  12V;")), qPrintable(data));
        QVERIFY(lineOf(data, 2).endsWith(QLatin1String("Temperature   40")));
        QCOMPARE(lineOf(hpResultText(1600), 0), QStringLiteral("HP   1600"));
    }

    // The note comes back as HTML pieces: a bold label with a non-breaking space, the value, then
    // a space and a line break. Code 2 gives the Italian label, which contains a newline, and the
    // unknown code 9 gives the English one.
    void temperatureNoteShowsTheValue()
    {
        QCOMPARE(temperatureNote(0, QStringLiteral("23")),
                 (QStringList{"<b>Current temperature</b> &nbsp;", "23", "&nbsp;<br>"}));
        QCOMPARE(temperatureNote(2, QStringLiteral("23")).first(), QStringLiteral("<b>Temperatura\n attuale</b> &nbsp;"));
        QCOMPARE(temperatureNote(9, QStringLiteral("23")).first(), QStringLiteral("<b>Current temperature</b> &nbsp;"));
    }

    // Each row gives the number of segments (samples minus one, none below two samples) and the
    // smallest and largest y of their ends. Every curve bottoms out at 300, and flat or unscalable
    // curves lie entirely on it.
    void curveLines_data()
    {
        QTest::addColumn<QVector<double>>("samples");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("highest");
        QTest::addColumn<int>("lowest");
        QVector<double> rising;
        for (int i = 0; i < 249; ++i)
            rising << 1000 + i;
        QTest::newRow("none") << QVector<double>() << 0 << 0 << 0;
        QTest::newRow("one sample") << QVector<double>{1200} << 0 << 0 << 0;
        // Rising row: int(300 - 248 * 180 / 238) = int(112.43) = 112, eight pixels above the frame
        // top at 300 - 180 = 120.
        QTest::newRow("all equal is flat") << QVector<double>(249, 1200.0) << 248 << 300 << 300;
        // Twenty samples are below the 21 that a range needs, so even varying values are drawn
        // flat on 300.
        QTest::newRow("20 varying samples have no range")
            << QVector<double>{1, 9, 4, 7, 2, 8, 3, 6, 5, 0, 1, 9, 4, 7, 2, 8, 3, 6, 5, 0} << 19 << 300 << 300;
        // Range from sample 0 (1000) and 10 ... 238 (1238): 180 pixels; the
        // last ten lie above the frame's 180 pixels, as they always did.
        QTest::newRow("rising") << rising << 248 << int(300 - (248 * 180.0) / 238) << 300;
        // sample - min overflows: no range must not turn into the top of the page.
        QTest::newRow("samples a double apart lie flat") << QVector<double>{1e308, -1e308, 5} << 2 << 300 << 300;
        // Two samples a subnormal apart: 180 over their spread is infinite.
        QVector<double> narrow(21, std::numeric_limits<double>::min());
        narrow[10] = std::nextafter(narrow[10], 1.0);
        QTest::newRow("a range too narrow to scale lies flat") << narrow << 20 << 300 << 300;
        // With the range taken from samples 0 and 10 onward (-1e308 up to 0), sample 1 at 1e308
        // lands far above the frame; the expected top of -1000000 shows where that y ends.
        QVector<double> outlier(30, 0.0);
        outlier[0] = -1e308;
        outlier[1] = 1e308;
        QTest::newRow("an outlier a double away is far above the frame") << outlier << 29 << -1000000 << 300;
    }
    // x starts at 40 and grows by 2.6 per sample, truncated: the second segment starts at
    // int(42.6) = 42, and for 249 samples the last ends at int(40 + 2.6 * 248) = int(684.8) = 684.
    void curveLines()
    {
        QFETCH(QVector<double>, samples);
        QFETCH(int, lines);
        QFETCH(int, highest);
        QFETCH(int, lowest);
        const QVector<QLine> drawn = reportcurve::curveLines(samples, 100);
        QCOMPARE(drawn.size(), lines);
        if (drawn.isEmpty())
            return;
        // A smaller y is higher on the page, so `top` keeps the minimum and `bottom` the maximum
        // over both ends of every segment.
        int top = drawn.first().y1();
        int bottom = top;
        for (const QLine& line : drawn) {
            top = std::min({top, line.y1(), line.y2()});
            bottom = std::max({bottom, line.y1(), line.y2()});
        }
        QCOMPARE(top, highest);
        QCOMPARE(bottom, lowest);
        QCOMPARE(drawn.first().p1(), QPoint(40, drawn.first().y1()));
        QCOMPARE(drawn.at(1).x1(), 42);
        QCOMPARE(drawn.last().x2(), int(40 + 2.6 * (samples.size() - 1)));
    }

    // Whatever the samples, the curve fits on page 1 and prints the text "360 720 1080" with its
    // frame; red pixels appear only when a line is drawn, so an empty curve leaves only the frame
    // and grid.
    void flatAndEmptyCurvesDraw_data()
    {
        QTest::addColumn<QVector<double>>("samples");
        QTest::addColumn<bool>("redLine");
        QTest::newRow("flat") << QVector<double>(249, 1500.0) << true;
        QTest::newRow("fewer than 21") << QVector<double>{1200, 1300, 1250} << true;
        QTest::newRow("empty curve: frame and grid only") << QVector<double>() << false;
        QTest::newRow("huge values") << QVector<double>{1e308, -1e308, 1e308, 5, 0, 1e308, 0, 0, 0, 0, 0, 1e308,
                                                        -1e308, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}
                                     << true;
    }
    void flatAndEmptyCurvesDraw()
    {
        QFETCH(QVector<double>, samples);
        QFETCH(bool, redLine);
        TempAppDir dir;
        ReportData data = reportOf(1);
        data.printGraph = true;
        data.curve = samples;
        const QString pdf = drawn(dir, data);
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(reportchecks::pageCount(pdf), 1);
        QVERIFY(reportchecks::hasText(reportchecks::layoutText(pdf), QStringLiteral("360 720 1080")));
        QCOMPARE(reportchecks::colours(reportchecks::pageImage(pdf, 1)).red > 0, redLine);
    }

    void noCurveWithoutTheTickOrTheFile_data()
    {
        QTest::addColumn<bool>("printGraph");
        QTest::addColumn<bool>("fileRead");
        QTest::newRow("not asked for") << false << true;
        QTest::newRow("file unreadable") << true << false;
    }
    // With printGraph off, or with an empty curve as when the file could not be read, neither the
    // frame's text nor any red pixel appears.
    void noCurveWithoutTheTickOrTheFile()
    {
        QFETCH(bool, printGraph);
        QFETCH(bool, fileRead);
        TempAppDir dir;
        ReportData data = reportOf(1);
        data.printGraph = printGraph;
        if (fileRead)
            data.curve = QVector<double>(249, 1500.0);
        const QString pdf = drawn(dir, data);
        QVERIFY(!pdf.isEmpty());
        QVERIFY(!reportchecks::hasText(reportchecks::layoutText(pdf), QStringLiteral("360 720 1080")));
        QCOMPARE(reportchecks::colours(reportchecks::pageImage(pdf, 1)).red, 0);
    }

    // The file holds curves separated by "end" lines, and readCurve skips the first five and keeps
    // the second field of each line of the sixth. Fields are read the way the C library reads
    // numbers, so "12.5kPa" gives 12.5 and "+3e2" gives 300, while a missing field, "nan", "1e999"
    // and "x" give 0.
    void readsTheSixthCurve_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QVector<double>>("samples");
        QTest::addColumn<QString>("damaged");
        const QByteArray five = "1,  1\nend\n2,  2\nend\n3,  3\nend\n4,  4\nend\n5,  5\nend\n";
        // 260 samples follow the five skipped curves, and only the first 249 are expected back.
        QByteArray longCurve = five;
        QVector<double> first249;
        for (int i = 0; i < 260; ++i)
            longCurve += QByteArray::number(i * 4.32) + ",  " + QByteArray::number(1000 + i) + "\n";
        for (int i = 0; i < 249; ++i)
            first249 << 1000 + i;
        // Without "end" lines each of the five skips stops after 500 lines.
        QByteArray noEnds;
        for (int i = 0; i < 2600; ++i)
            noEnds += "x,  " + QByteArray::number(i) + "\n";
        // After five skips of 500 lines, the 100 lines from value 2500 to 2599 are left as the
        // sixth curve.
        QVector<double> after2500;
        for (int i = 2500; i < 2600; ++i)
            after2500 << i;
        QTest::newRow("short curve ending in end is whole")
            << five + "4.32,  1200\n8.64,  1210.5\n12.96,  1205\nend\n" << QVector<double>{1200, 1210.5, 1205}
            << QString();
        QTest::newRow("CR LF lines") << QByteArray(five).replace("\n", "\r\n") + "4.32,  7\r\nend\r\n"
                                     << QVector<double>{7} << QString();
        QTest::newRow("at most 249 samples") << longCurve << first249 << QString();
        QTest::newRow("only five curves") << five << QVector<double>() << QString();
        QTest::newRow("empty file") << QByteArray() << QVector<double>() << QString();
        // A line with no comma-separated second field stops the reading: the samples before it are
        // kept, and the line itself is reported as damaged.
        QTest::newRow("a line without a second field")
            << five + "4.32,  1200\ngarbage here\n8.64,  1300\n" << QVector<double>{1200} << "garbage here";
        QTest::newRow("an empty line") << five + "4.32,  1200\n\n8.64,  1300\n" << QVector<double>{1200} << "";
        QTest::newRow("numbers as the C library reads them")
            << five + "a,  12.5kPa\nb,\nc,  +3e2\nd, -7\ne,  nan\nf,  1e999\ng,x\n"
            << QVector<double>{12.5, 0, 300, -7, 0, 0, 0} << QString();
        QTest::newRow("a file without end lines") << noEnds << after2500 << QString();
        QTest::newRow("binary junk") << five + QByteArray("\x01\x02,\x80\x81\x00,9\n", 9) << QVector<double>{0}
                                     << QString();
    }
    // Rows use a null QString for "no damaged line" and "" for a damaged empty line; isNull tells
    // the two apart for the has_value check.
    void readsTheSixthCurve()
    {
        QFETCH(QByteArray, file);
        QFETCH(QVector<double>, samples);
        QFETCH(QString, damaged);
        TempAppDir dir;
        const reportcurve::CurveReading reading = reportcurve::readCurve(dir.write(QStringLiteral("CP_GRAPH.csv"), file));
        QVERIFY(reading.opened);
        QCOMPARE(reading.samples, samples);
        QCOMPARE(reading.damagedLine.has_value(), !damaged.isNull());
        if (reading.damagedLine)
            QCOMPARE(*reading.damagedLine, damaged);
    }

    // A missing file and a directory with the file's name both give opened == false.
    void unreadableCurveFile()
    {
        TempAppDir dir;
        QVERIFY(!reportcurve::readCurve(dir.filePath(QStringLiteral("CP_GRAPH.csv"))).opened);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("CP_GRAPH.csv")));
        QVERIFY(!reportcurve::readCurve(dir.filePath(QStringLiteral("CP_GRAPH.csv"))).opened);
    }

    void planOfMoreThanAHundredSteps_data()
    {
        QTest::addColumn<bool>("fitted");
        QTest::newRow("results made room for") << true;
        QTest::newRow("results of a hundred") << false;
    }
    // With `fitted` the results are resized to the 150-step plan; otherwise steps past the
    // results' entries print without readings, while entry 99's "HP 3131" prints in both rows.
    void planOfMoreThanAHundredSteps()
    {
        QFETCH(bool, fitted);
        TempAppDir dir;
        ReportData data = reportOf(0, true);
        data.steps = runfixtures::plan(150);
        if (fitted) {
            data.results.startOver(150);
            measuredEntry(data, 149)->hpResult = 4242;
            measuredEntry(data, 120)->flow1Result = 10.5;
            data.results.entry(120)->flow1Checked = true;
        }
        measuredEntry(data, 99)->hpResult = 3131;
        // The last step gets a speed of its own; ending with 2990 in `current` shows that step 149
        // is loaded even when there is no result entry for it.
        data.steps[149][7] = QStringLiteral("2990");
        TestStep current;
        const QString pdf = drawn(dir, data, current);
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(reportchecks::pageCount(pdf), 26);
        const QString text = reportchecks::layoutText(pdf);
        QVERIFY(reportchecks::hasText(text, QStringLiteral("step 149")));
        QVERIFY(reportchecks::hasText(text, QStringLiteral("HP 3131")));
        QCOMPARE(reportchecks::hasText(text, QStringLiteral("HP 4242")), fitted);
        QCOMPARE(reportchecks::hasText(text, QStringLiteral("Flow1 10.5 (OK)")), fitted);
        QCOMPARE(current.stepRpm, 2990);
    }

    // The output goes to a subdirectory that does not exist, so the painter cannot begin:
    // drawReport reports neither began nor ended and leaves `current` as it was, with stepRpm 777.
    void painterThatCannotBegin()
    {
        TempAppDir dir;
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("missing/r.pdf")));
        TestStep current;
        current.stepRpm = 777;
        const ReportPainting painting = drawReport(printer, reportOf(2), current);
        QVERIFY(!painting.began);
        QVERIFY(!painting.ended);
        QCOMPARE(current.stepRpm, 777);
    }
};

// Runs the slots above; the moc include supplies Q_OBJECT's meta-object for a class defined in a
// .cpp file.
KORVANE_TEST_MAIN(TestResultReport)
#include "tst_resultreport.moc"
