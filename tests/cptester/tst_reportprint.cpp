// The report as the operator meets it, in a temporary application folder
// with scripted boxes, a fixed clock and a recording file opener: the
// question and its cancel box, the file's name, "File created:" only once the
// PDF is complete, two reports in one second, a missing or unwritable report
// folder, the curve file's boxes, paths with blanks, and the folder the build
// puts beside the program.

#include "support/filesizelimit.h"
#include "support/unwritablefolder.h"
#include "support/testsupport.h"

#include "base/seams.h"
#include "cptester/reportprint.h"
#include "cptester/runtexts.h"
#include "reportchecks.h"
#include "runfixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

using korvanetest::boxes;
using korvanetest::FileSizeLimit;
using korvanetest::UnwritableFolder;
using korvanetest::LogCapture;
using korvanetest::openedFiles;
using korvanetest::TempAppDir;

namespace {

// Drives printReport end to end inside temporary application folders. Each test queues the answer
// to the print question, calls printReport with a fresh TestStep, then checks three things: the
// returned ReportOutcome, the titles and texts of the message boxes in the order they were shown,
// and the files left in the report folder or passed to the recording opener. init clears the
// recorded boxes and opened files and fixes the clock to kWhen before every test, so file names
// and box positions never carry over from one test to the next. cleanup hands the clock back by
// passing nullptr.
const QDateTime kWhen(QDate(2020, 2, 11), QTime(14, 5, 9));
// The name built from kWhen: day, month, year, hour, minute and second, each zero-padded and
// joined by underscores. Every test that writes a first report at the fixed clock expects exactly
// this name.
const QString kName = QStringLiteral("testplan_result_11_02_2020_14_05_09.pdf");
// Five two-point curves, each closed by an "end" line. The curveFileBoxes rows append their own
// lines after these, so only the appended lines decide whether the damaged-line box appears.
const QByteArray kFiveCurves = "1,  1\nend\n2,  2\nend\n3,  3\nend\n4,  4\nend\n5,  5\nend\n";

// A two-step plan with fixed summary, result and temperature texts. The language defaults to 0,
// which the English rows rely on; the temperature "23" is what writesThenAnnouncesThenOpens finds
// again in protocolNote.
ReportData request(int language = 0)
{
    ReportData data;
    data.summaryText = QStringLiteral("Part number: 0445010001");
    data.resultText = QStringLiteral("---");
    data.steps = runfixtures::plan(2);
    data.info = runfixtures::info();
    data.language = language;
    data.temperatureText = QStringLiteral("23");
    return data;
}

// A temporary application folder with its report folder.
struct AppFolder {
    // Creates only the report folder. Tests that need the folder missing, replaced by a file or
    // unwritable use a bare TempAppDir instead.
    AppFolder() { QDir(dir.path()).mkdir(QStringLiteral("testplan_result")); }
    QString reports() const { return dir.filePath(QStringLiteral("testplan_result")); }
    TempAppDir dir;
};

// The report with the question answered `answer`.
ReportOutcome answerAndPrint(QMessageBox::StandardButton answer, const ReportData& data)
{
    // The answer must be queued before printReport, so that the first box shown, the print
    // question, takes it. current is a fresh step that the report may write into;
    // writesThenAnnouncesThenOpens reads stepRpm back from it.
    boxes().queueAnswer(answer);
    TestStep current;
    return printReport(data, current);
}

QStringList titlesShown()
{
    // The titles in the order the boxes were shown, so a comparison checks the whole box sequence,
    // not just its members.
    QStringList titles;
    for (const korvanetest::ShownBox& box : boxes().shown)
        titles << box.request.title;
    return titles;
}

// What the report folder holds, hidden files included.
QStringList folderEntries(const QString& folder)
{
    // Hidden files are listed too, so any hidden leftover from a failed write makes the folder
    // non-empty and fails the emptiness checks.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestReportPrint : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Box indexes such as shown.at(1) and the opened-file lists are only meaningful if both
        // recorders start empty for each test.
        boxes().clear();
        openedFiles().clear();
        setClock([] { return kWhen; });
    }
    void cleanup() { setClock(nullptr); }

    void fileName_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<int>("copy");
        QTest::addColumn<QString>("name");
        // Copy 1 carries no suffix, while copy 2 appends "_2" before ".pdf"; the early-morning row
        // shows that a single-digit hour is zero-padded.
        QTest::newRow("afternoon") << kWhen << 1 << kName;
        QTest::newRow("early morning") << QDateTime(QDate(2021, 12, 3), QTime(7, 0, 0)) << 1
                                       << "testplan_result_03_12_2021_07_00_00.pdf";
        QTest::newRow("second copy") << kWhen << 2 << "testplan_result_11_02_2020_14_05_09_2.pdf";
    }
    void fileName()
    {
        QFETCH(QDateTime, when);
        QFETCH(int, copy);
        QFETCH(QString, name);
        QCOMPARE(reportfile::fileName(when, copy), name);
    }

    void writesThenAnnouncesThenOpens()
    {
        TempAppDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("testplan_result"));
        const QString path = dir.filePath(QStringLiteral("testplan_result/") + kName);
        // onShow runs as each box appears. Reading the page count at the "Results were printed"
        // box proves the PDF was already complete when it was announced; the value stays -1 if
        // that box never appears.
        boxes().queueAnswer(QMessageBox::Yes);
        int pagesWhenAnnounced = -1;
        boxes().onShow = [&](const korvanetest::ShownBox& box) {
            if (box.request.title == QLatin1String("Results were printed"))
                pagesWhenAnnounced = reportchecks::pageCount(path);
        };
        LogCapture log;
        TestStep current;
        // The whole sequence is asked for: question, write, announcement, open.
        const ReportOutcome outcome = printReport(request(), current);

        QCOMPARE(outcome.status, ReportOutcome::Written);
        QCOMPARE(outcome.filePath, path);
        QCOMPARE(titlesShown(), (QStringList{"Print result?", "Results were printed"}));
        const MessageRequest question = boxes().shown.at(0).request;
        QCOMPARE(question.text, QStringLiteral("Print result?"));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        // The question offers Yes and No and sets no default button.
        QCOMPARE(question.defaultButton, QMessageBox::NoButton);
        // "File created:" is joined directly to the bare file name, with no blank and no folder.
        QCOMPARE(boxes().shown.at(1).request.text, QStringLiteral("File created:") + kName);
        QCOMPARE(pagesWhenAnnounced, 2);
        QCOMPARE(openedFiles(), QStringList{path});
        QCOMPARE(folderEntries(dir.filePath(QStringLiteral("testplan_result"))), QStringList{kName});
        // The log records the time with a double underscore between date and time, and the path
        // with the platform's native separators.
        QVERIFY(log.contains(QStringLiteral("time: 11_02_2020__14_05_09")));
        QVERIFY(log.contains(QStringLiteral("strrrrrrr: ") + QDir::toNativeSeparators(path)));
        // The protocol note wraps the temperature text between its bold caption and a line break.
        QCOMPARE(outcome.protocolNote, (QStringList{"<b>Current temperature</b> &nbsp;", "23", "&nbsp;<br>"}));
        QVERIFY(reportchecks::layoutText(path).contains(QLatin1String("Feb 11 2020")));
        // printReport writes into the step passed to it; 1500 is the value this plan leaves there.
        QCOMPARE(current.stepRpm, 1500);
    }

    void declined_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("English") << 0 << "Print result?" << "Printing cancel" << "Not printed";
        QTest::newRow("Russian") << 1 << QString::fromUtf8("Печатать результат?")
                                 << QString::fromUtf8("Результат не напечатан")
                                 << QString::fromUtf8("Результат не напечатан");
        // The Italian cancel box uses the same string for its title and its text, as the Russian
        // one does.
        QTest::newRow("Italian") << 2 << "Stampa resultato?" << "Cancella stampa" << "Cancella stampa";
        // Code 5 is outside the three languages and falls back to the English texts.
        QTest::newRow("unknown code") << 5 << "Print result?" << "Printing cancel" << "Not printed";
    }
    void declined()
    {
        QFETCH(int, language);
        QFETCH(QString, question);
        QFETCH(QString, title);
        QFETCH(QString, text);
        AppFolder app;
        // Answering No shows exactly two boxes, writes nothing and opens nothing.
        QCOMPARE(answerAndPrint(QMessageBox::No, request(language)).status, ReportOutcome::Declined);
        QCOMPARE(boxes().shown.size(), 2);
        QCOMPARE(boxes().shown.at(0).request.title, question);
        QCOMPARE(boxes().shown.at(0).request.text, question);
        QCOMPARE(boxes().shown.at(1).request.title, title);
        QCOMPARE(boxes().shown.at(1).request.text, text);
        QVERIFY(folderEntries(app.reports()).isEmpty());
        QVERIFY(openedFiles().isEmpty());
    }

    void writtenInEachLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("Russian") << 1 << QString::fromUtf8("Результат тест плана напечатан")
                                 << QString::fromUtf8("Файл создан:") + kName;
        QTest::newRow("Italian") << 2 << "I resultati sono stati stampati" << "File creato:" + kName;
        // An unknown code such as -3 still writes the report and announces it in English.
        QTest::newRow("unknown code still writes") << -3 << "Results were printed" << "File created:" + kName;
    }
    void writtenInEachLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, text);
        AppFolder app;
        QCOMPARE(answerAndPrint(QMessageBox::Yes, request(language)).status, ReportOutcome::Written);
        QCOMPARE(boxes().shown.last().request.title, title);
        QCOMPARE(boxes().shown.last().request.text, text);
        QCOMPARE(openedFiles().size(), 1);
    }

    // Both reports get the same clock second. The second takes the "_2" name, the first file's
    // bytes stay unchanged, and both are opened in the order they were written.
    void twoReportsInOneSecond()
    {
        AppFolder app;
        const QString folder = app.reports();
        ReportData first = request();
        first.resultText = QStringLiteral("first report");
        QCOMPARE(answerAndPrint(QMessageBox::Yes, first).status, ReportOutcome::Written);
        const QByteArray firstBytes = app.dir.read(QStringLiteral("testplan_result/") + kName);
        ReportData second = request();
        second.resultText = QStringLiteral("second report");
        const ReportOutcome outcome = answerAndPrint(QMessageBox::Yes, second);

        const QString secondName = QStringLiteral("testplan_result_11_02_2020_14_05_09_2.pdf");
        QCOMPARE(outcome.filePath, folder + QLatin1Char('/') + secondName);
        QCOMPARE(folderEntries(folder), (QStringList{kName, secondName}));
        QCOMPARE(app.dir.read(QStringLiteral("testplan_result/") + kName), firstBytes);
        QVERIFY(reportchecks::layoutText(outcome.filePath).contains(QLatin1String("second report")));
        QCOMPARE(boxes().shown.last().request.text, QStringLiteral("File created:") + secondName);
        QCOMPARE(openedFiles(), (QStringList{folder + QLatin1Char('/') + kName, outcome.filePath}));
    }

    void folderThatCannotTakeIt_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("a file in its place") << "file";
        QTest::newRow("unwritable") << "unwritable";
    }
    void folderThatCannotTakeIt()
    {
        QFETCH(QString, kind);
        TempAppDir dir;
        const QString folder = dir.filePath(QStringLiteral("testplan_result"));
        // Held in an optional so that only the unwritable row takes away write access.
        std::optional<UnwritableFolder> unwritable;
        if (kind == QLatin1String("file"))
            dir.write(QStringLiteral("testplan_result"), "not a folder");
        else if (kind == QLatin1String("unwritable"))
            unwritable.emplace(folder);
        // Missing, replaced by a file or unwritable: all three give Failed, an empty protocol
        // note, an error box that names the folder's native path, and no opened file.
        const ReportOutcome outcome = answerAndPrint(QMessageBox::Yes, request());

        QCOMPARE(outcome.status, ReportOutcome::Failed);
        QVERIFY(outcome.protocolNote.isEmpty());
        QCOMPARE(titlesShown(), (QStringList{"Print result?", "Printer errror"}));
        const QString text = boxes().shown.last().request.text;
        QVERIFY2(text.startsWith(QLatin1String("Error 1112")), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(folder)), qPrintable(text));
        QVERIFY(openedFiles().isEmpty());
        if (unwritable)
            unwritable->makeWritable();
        QVERIFY(!QFileInfo::exists(folder + QLatin1Char('/') + kName));
    }

    // A disk that fills up while the report is written: the painter ends as
    // usual, but the file is cut short. No report may be named, announced or
    // opened then, and nothing of it stays in the folder.
    void aDiskThatFillsUpWritesNoReport()
    {
        AppFolder app;
        ReportData data = request();
        // Twelve steps with freshly started results make a report longer than the 4096-byte limit;
        // the test depends on that to cut the file short.
        data.steps = runfixtures::plan(12);
        data.results.startOver(12);
        ReportOutcome outcome;
        {
            // The braces end the size limit before the checks below run.
            const FileSizeLimit full(4096);
            outcome = answerAndPrint(QMessageBox::Yes, data);
        }
        QCOMPARE(outcome.status, ReportOutcome::Failed);
        QCOMPARE(titlesShown(), (QStringList{"Print result?", "Printer errror"}));
        QVERIFY(openedFiles().isEmpty());
        QVERIFY(folderEntries(app.reports()).isEmpty());
    }

    void curveFileBoxes_data()
    {
        QTest::addColumn<bool>("printGraph");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("errorText");
        const QStringList plain{"Print result?", "Results were printed"};
        const QStringList damaged{"Print result?", "Error file graph", "Results were printed"};
        // The "end"-terminated and empty files show no extra box; a line that is not a pair adds
        // the graph error box, whose text quotes that line.
        QTest::newRow("short curve ending in end")
            << true << kFiveCurves + "4.32,  1200\n8.64,  1210\nend\n" << plain << QString();
        QTest::newRow("damaged line") << true << kFiveCurves + "4.32,  1200\ngarbage\n" << damaged
                                      << "Error file graph.  garbage";
        QTest::newRow("empty file") << true << QByteArray() << plain << QString();
        // With printGraph off, the garbage line is never read, so no error box appears.
        QTest::newRow("not asked for, not read") << false << kFiveCurves + "garbage\n" << plain << QString();
    }
    void curveFileBoxes()
    {
        QFETCH(bool, printGraph);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, titles);
        QFETCH(QString, errorText);
        AppFolder app;
        app.dir.write(QStringLiteral("CP_GRAPH.csv"), file);
        ReportData data = request();
        data.printGraph = printGraph;
        const ReportOutcome outcome = answerAndPrint(QMessageBox::Yes, data);
        QCOMPARE(outcome.status, ReportOutcome::Written);
        QCOMPARE(titlesShown(), titles);
        if (!errorText.isEmpty())
            QCOMPARE(boxes().shown.at(1).request.text, errorText);
        // "1080" appears in the layout exactly when printGraph is set, even for the empty file.
        QCOMPARE(reportchecks::layoutText(outcome.filePath).contains(QLatin1String("1080")), printGraph);
    }

    void unreadableCurveFileIsQuiet()
    {
        AppFolder app;
        // A folder in the curve file's place cannot be read as a file. The report is still
        // written, with no error box and without the "1080" text.
        QDir(app.dir.path()).mkdir(QStringLiteral("CP_GRAPH.csv"));
        ReportData data = request();
        data.printGraph = true;
        const ReportOutcome outcome = answerAndPrint(QMessageBox::Yes, data);
        QCOMPARE(outcome.status, ReportOutcome::Written);
        QCOMPARE(titlesShown(), (QStringList{"Print result?", "Results were printed"}));
        QVERIFY(!reportchecks::layoutText(outcome.filePath).contains(QLatin1String("1080")));
    }

    void folderWithBlanks()
    {
        TempAppDir dir;
        // Blanks appear in both parts of the path. setAppDir points the program at this folder
        // instead of the temporary one.
        const QString app = dir.filePath(QStringLiteral("Korvane stand/program files"));
        QVERIFY(QDir().mkpath(app + QStringLiteral("/testplan_result")));
        setAppDir(app);
        const ReportOutcome outcome = answerAndPrint(QMessageBox::Yes, request());
        QCOMPARE(outcome.status, ReportOutcome::Written);
        // The opened path uses forward slashes, and it must name a file that really exists.
        QCOMPARE(openedFiles(), QStringList{app + QStringLiteral("/testplan_result/") + kName});
        QVERIFY(QFileInfo(openedFiles().first()).isFile());
    }

    // With nothing to show the written report (no xdg-open on the machine),
    // the operator is told where it is, by its full path.
    void noViewerNamesTheReport_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("English") << 0 << "Report not opened"
                                 << "No program could be started to open the report. The report is here:\n";
        QTest::newRow("Russian")
            << 1 << QString::fromUtf8("Отчёт не открыт")
            << QString::fromUtf8("Не удалось запустить программу, чтобы открыть отчёт. Отчёт находится здесь:\n");
        QTest::newRow("Italian") << 2 << "Rapporto non aperto"
                                 << QString::fromUtf8("Non è stato possibile avviare un programma per aprire il "
                                                      "rapporto. Il rapporto si trova qui:\n");
    }
    void noViewerNamesTheReport()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, text);
        TempAppDir dir;
        const QString app = dir.filePath(QStringLiteral("Korvane stand"));
        QVERIFY(QDir().mkpath(app + QStringLiteral("/testplan_result")));
        setAppDir(app);
        // With no viewer available, opening fails. The opener still records the attempt, and a
        // third box follows the announcement.
        const korvanetest::NoFileViewer noViewer;
        const ReportOutcome outcome = answerAndPrint(QMessageBox::Yes, request(language));

        const QString path = app + QStringLiteral("/testplan_result/") + kName;
        QCOMPARE(outcome.status, ReportOutcome::Written);
        QCOMPARE(outcome.filePath, path);
        QCOMPARE(openedFiles(), QStringList{path});
        QCOMPARE(boxes().shown.size(), 3);
        // The announcement title comes from RunTexts for the same language, so it stays in step
        // with the texts the report uses.
        QCOMPARE(boxes().shown.at(1).request.title, RunTexts::createdTitle.pick(language));
        QCOMPARE(boxes().shown.at(2).request.title, title);
        // The box text is followed directly by the report's full native path.
        QCOMPARE(boxes().shown.at(2).request.text, text + QDir::toNativeSeparators(path));
        QVERIFY(QFileInfo(path).isFile());
    }

    void printButtonDuringARun_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("English") << 0 << "Result didn't printed"
                                 << "Please wait for testplan end or terminate current test";
        QTest::newRow("Russian") << 1 << QString::fromUtf8("Результат не напечатан")
                                 << QString::fromUtf8("Дождитесь окончания теста или остановите тест");
        QTest::newRow("Italian") << 2 << QString::fromUtf8("Il risultato non è stato stampato")
                                 << "Si prega di attendere la fine del test o terminare il test corrente";
        QTest::newRow("unknown code") << 8 << "Result didn't printed"
                                      << "Please wait for testplan end or terminate current test";
    }
    void printButtonDuringARun()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, text);
        AppFolder app;
        // Called on its own: one OK-only box in the chosen language, with codes outside 0 to 2
        // falling back to English, and nothing written.
        tellReportWaitsForRun(language);
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.at(0).request.title, title);
        QCOMPARE(boxes().shown.at(0).request.text, text);
        QCOMPARE(boxes().shown.at(0).request.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(folderEntries(app.reports()).isEmpty());
    }

    void buildPutsTheFolderBesideTheProgram()
    {
        // Checks the real application directory, not a temporary one.
        QVERIFY(QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/testplan_result")).isDir());
    }
};

KORVANE_TEST_MAIN(TestReportPrint)
#include "tst_reportprint.moc"
