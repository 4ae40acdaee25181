#pragma once
// The result report of a test-plan run, drawn onto a paged paint device (the
// PDF printer) from a plain record: the header, the pump and client boxes,
// the result line, one block per plan step with its set points, flow limits,
// measured flows with their marks and rail pressure, and the pressure curve.
// Positions are device pixels at screen resolution (about 96 per inch).

#include "cptester/teststep.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class QPagedPaintDevice;

// The version text the report's header carries.
extern const char* const kReportVersion;   // "19-09-2019"

// Everything the report prints, gathered by the panel.
struct ReportData {
    QString summaryText;          // the plan summary, plain text
    QString clientText;           // the client profile, plain text
    QString resultText;           // "---", a failed check's text, or the end-of-plan text
    TestPlanSteps steps;          // the opened plan, sorted
    TestPlanInfo info;
    RunResults results;
    bool printGraph = false;      // the operator asked for the curve
    // The curve read from the graph's data file; nothing when the file could
    // not be read (then no curve is printed).
    std::optional<QVector<double>> curve;
    int language = 0;
    QDateTime dateTime;           // when the report was asked for
    QString temperatureText;      // the bench's temperature, for the protocol note
};

struct ReportPainting {
    bool began = false;   // the painter started on the device
    bool ended = false;   // ... and finished it: the document is complete
};

// Draws the whole report onto `device`. Each step is made current in turn
// through loadStep, as the run makes it, so `current` holds the last step's
// values afterwards. A step that cannot be loaded prints no set points, and
// a step the run did not measure prints no readings and no marks.
ReportPainting drawReport(QPagedPaintDevice& device, const ReportData& data, TestStep& current);

// Where a step's block, or the curve, goes.
struct ReportPlace {
    bool newPage = false;   // a new page begins before it
    int y = 0;
};
// The first page holds three blocks below the header, every further page six.
QVector<ReportPlace> stepBlockPlaces(int stepCount);
// The curve follows the last block, or starts a page when it would not fit.
ReportPlace curvePlace(int stepCount);

// The plain text of a step's set-point block: line 1 (supply, rotation,
// pressure, speed, LP currents, temperature) is its third line, the flow
// limits follow.
QString stepDataText(const TestStep& step);

// A flow's result in its block, and the colour it is printed in.
struct FlowMark {
    QString text;
    QColor colour;
};
// `channel` 1 leads its rectangle with two empty lines, channel 2 does not.
FlowMark flowResultMark(int channel, double value, double min, double max, bool checked);
// "HP" and the rail pressure.
QString hpResultText(double hpResult);
// In place of the readings of a step the run did not measure, where the
// flow 1 line stands.
QString notMeasuredText(int language);

// The three paragraphs the report appends to the panel's protocol text: the
// heading, the temperature, and a line end.
QStringList temperatureNote(int language, const QString& temperatureText);

// The plain text that HTML paragraphs make when they are appended one by
// one to a plain-text document.
QString appendedParagraphsText(const QStringList& htmlParagraphs);
