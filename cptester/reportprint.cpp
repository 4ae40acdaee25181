#include "cptester/reportprint.h"

#include "base/log.h"
#include "base/messagebox.h"
#include "base/seams.h"
#include "cptester/reportcurve.h"
#include "cptester/runtexts.h"
#include "testplan/cpgraphcurve.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>

namespace reportfile {

const char* const kFolderName = "testplan_result";

QString folderPath()
{
    return appPath(QLatin1String(kFolderName));
}

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// "dd_mm_yyyy" + `between` + "hh_mm_ss", hours 00 to 23.
QString stamp(const QDateTime& when, const QString& between)
{
    const QDate date = when.date();
    const QTime time = when.time();
    return twoDigits(date.day()) + QLatin1Char('_') + twoDigits(date.month()) + QLatin1Char('_')
        + QString::number(date.year()) + between + twoDigits(time.hour()) + QLatin1Char('_')
        + twoDigits(time.minute()) + QLatin1Char('_') + twoDigits(time.second());
}

} // namespace

QString fileName(const QDateTime& when, int copy)
{
    QString name = QStringLiteral("testplan_result_") + stamp(when, QStringLiteral("_"));
    if (copy > 1)
        name += QLatin1Char('_') + QString::number(copy);
    return name + QStringLiteral(".pdf");
}

} // namespace reportfile

namespace {

// More reports within one second than anyone prints by hand.
constexpr int kMostCopies = 1000;

bool operatorWantsReport(int language)
{
    const QString question = RunTexts::printQuestion.pick(language);
    if (msg::question(nullptr, question, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        return true;
    msg::information(nullptr, RunTexts::cancelTitle.pick(language), RunTexts::cancelText.pick(language));
    return false;
}

void tellNotWritten(const QString& folder)
{
    msg::information(nullptr, QStringLiteral("Printer errror"),
                     QStringLiteral("Error 1112\n") + QDir::toNativeSeparators(folder));
}

void tellDamagedCurve(const QString& line)
{
    msg::information(nullptr, QStringLiteral("Error file graph"), QStringLiteral("Error file graph.  ") + line);
}

// Gives the finished temporary file the report's name; a name already taken
// (a report of the same second) is left alone and the next copy number tried.
QString nameReport(QTemporaryFile& written, const QString& folder, const QDateTime& when)
{
    for (int copy = 1; copy <= kMostCopies; ++copy) {
        const QString path = folder + QLatin1Char('/') + reportfile::fileName(when, copy);
        if (QFileInfo::exists(path))
            continue;
        if (QFile::rename(written.fileName(), path))
            return path;
    }
    return QString();
}

// A PDF printer at screen resolution writing to `path`, with the printer's
// own page defaults.
void setUpPrinter(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
}

} // namespace

ReportOutcome printReport(ReportData data, TestStep& current)
{
    ReportOutcome outcome;
    if (!operatorWantsReport(data.language))
        return outcome;
    outcome.status = ReportOutcome::Failed;
    data.dateTime = currentDateTime();
    logLine(QStringLiteral("time: ") + reportfile::stamp(data.dateTime, QStringLiteral("__")));

    const QString folder = reportfile::folderPath();
    // The report is painted into a file of its own first, so a failure never
    // leaves half a report under a report's name.
    QTemporaryFile written(folder + QStringLiteral("/.testplan_result_XXXXXX.pdf"));
    if (!QFileInfo(folder).isDir() || !written.open()) {
        tellNotWritten(folder);
        return outcome;
    }
    written.close();

    std::optional<reportcurve::CurveReading> curve;
    if (data.printGraph) {
        curve = reportcurve::readCurve(cpgraph::dataFilePath());
        if (curve->opened)
            data.curve = curve->samples;
    }

    QPrinter printer(QPrinter::ScreenResolution);
    setUpPrinter(printer, written.fileName());
    const ReportPainting painting = drawReport(printer, data, current);
    if (painting.began) {
        outcome.protocolNote = temperatureNote(data.language, data.temperatureText);
        if (curve && curve->damagedLine)
            tellDamagedCurve(*curve->damagedLine);
    }
    const QString path = painting.ended ? nameReport(written, folder, data.dateTime) : QString();
    if (path.isEmpty()) {
        tellNotWritten(folder);
        return outcome;
    }

    outcome.status = ReportOutcome::Written;
    outcome.filePath = path;
    const QString name = QFileInfo(path).fileName();
    msg::information(nullptr, RunTexts::createdTitle.pick(data.language),
                     RunTexts::createdText.pick(data.language) + name);
    logLine(QStringLiteral("strrrrrrr: ") + QDir::toNativeSeparators(path));
    openFileForOperator(path);
    return outcome;
}
