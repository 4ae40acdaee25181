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

// Nothing could be started to show the report: the operator finds it by
// its full path instead.
void tellNotOpened(const QString& path, int language)
{
    logLine(QStringLiteral("report not opened: ") + QDir::toNativeSeparators(path));
    msg::information(nullptr, RunTexts::notOpenedTitle.pick(language),
                     RunTexts::notOpenedText.pick(language) + QDir::toNativeSeparators(path));
}

void tellDamagedCurve(const QString& line)
{
    msg::information(nullptr, QStringLiteral("Error file graph"), QStringLiteral("Error file graph.  ") + line);
}

// The file a report is painted into before it gets its name: hidden beside
// the reports, made new here (so with the folder's usual permissions), and
// removed again unless the report was named.
class PaintingFile {
public:
    PaintingFile(const QString& folder, const QDateTime& when)
    {
        for (int copy = 1; copy <= kMostCopies && m_path.isEmpty(); ++copy) {
            const QString path
                = folder + QStringLiteral("/.") + reportfile::fileName(when, copy) + QStringLiteral(".part");
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                m_path = path;
            else if (!QFileInfo::exists(path))
                return;   // the folder takes no file
        }
    }
    ~PaintingFile()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    PaintingFile(const PaintingFile&) = delete;
    PaintingFile& operator=(const PaintingFile&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

    // Whether the painted file holds the whole document. The painter ends
    // well even when the disk filled up under it, and the file is then cut
    // short of the end mark every PDF closes with.
    bool holdsWholePdf() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        constexpr qint64 kTail = 64;
        file.seek(qMax<qint64>(0, file.size() - kTail));
        return file.read(kTail).trimmed().endsWith("%%EOF");
    }

    // Gives the painted file the report's name; a name already taken (a
    // report of the same second) is left alone and the next copy tried.
    QString name(const QString& folder, const QDateTime& when)
    {
        for (int copy = 1; copy <= kMostCopies; ++copy) {
            const QString path = folder + QLatin1Char('/') + reportfile::fileName(when, copy);
            if (QFileInfo::exists(path))
                continue;
            if (QFile::rename(m_path, path)) {
                m_path.clear();
                return path;
            }
        }
        return QString();
    }

private:
    QString m_path;
};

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
    PaintingFile painted(folder, data.dateTime);
    if (!QFileInfo(folder).isDir() || !painted.isValid()) {
        tellNotWritten(folder);
        return outcome;
    }

    std::optional<reportcurve::CurveReading> curve;
    if (data.printGraph) {
        curve = reportcurve::readCurve(cpgraph::dataFilePath());
        if (curve->opened)
            data.curve = curve->samples;
    }

    QPrinter printer(QPrinter::ScreenResolution);
    setUpPrinter(printer, painted.path());
    const ReportPainting painting = drawReport(printer, data, current);
    if (painting.began) {
        outcome.protocolNote = temperatureNote(data.language, data.temperatureText);
        if (curve && curve->damagedLine)
            tellDamagedCurve(*curve->damagedLine);
    }
    const bool whole = painting.ended && painted.holdsWholePdf();
    const QString path = whole ? painted.name(folder, data.dateTime) : QString();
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
    if (!openFileForOperator(path))
        tellNotOpened(path, data.language);
    return outcome;
}

void tellReportWaitsForRun(int language)
{
    msg::information(nullptr, RunTexts::waitTitle.pick(language), RunTexts::waitText.pick(language));
}
