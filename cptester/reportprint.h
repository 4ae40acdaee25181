#pragma once
// The result report as the operator meets it: the question, the PDF in the
// report folder beside the program, the boxes that tell how it went, and the
// finished file handed to the desktop's viewer. The panel calls printReport
// from its printResult with the run's timers stopped; every box goes through
// the message-box seam, the clock and the viewer through theirs.

#include "cptester/resultreport.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace reportfile {

// The report folder beside the program. It is never made here: the build
// and the start script put it there, and a missing one is told as an error.
extern const char* const kFolderName;   // "testplan_result"
QString folderPath();

// "testplan_result_" + "dd_mm_yyyy_hh_mm_ss" + ".pdf"; copy 2 and later of
// the same second get "_2", "_3", ... before ".pdf", so no report replaces
// another.
QString fileName(const QDateTime& when, int copy = 1);

} // namespace reportfile

struct ReportOutcome {
    enum Status {
        Declined,   // the operator answered the question with No
        Written,    // the report is complete in `filePath` and was opened
        Failed,     // nothing was written; the operator was told
    };
    Status status = Declined;
    QString filePath;
    // Paragraphs (HTML) for the panel's protocol text, once painting began:
    // the temperature note.
    QStringList protocolNote;
};

// The whole report: asks first; then takes the date and time from the clock,
// reads the curve from the graph's data file when `data.printGraph` is set,
// writes the PDF to a temporary file in the report folder and, once the
// whole document is in it (a disk that fills up cuts it short), gives it
// its name. Only then it announces the file and opens it. `data.curve` and `data.dateTime` are filled here; `current`
// holds the last step's values afterwards (see drawReport).
ReportOutcome printReport(ReportData data, TestStep& current);

// The print button while a run is on: the operator is asked to wait for its
// end or to stop it; no report is made.
void tellReportWaitsForRun(int language);
