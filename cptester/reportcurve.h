#pragma once
// The pressure curve that the result report prints: read back from the CP
// graph's data file, and laid out as line segments in its frame.

#include <QLine>
#include <QString>
#include <QVector>
#include <optional>

namespace reportcurve {

// The report prints the sixth curve of the file: the first five come while
// the pump is still settling.
constexpr int kSkippedCurves = 5;
// A curve block longer than this is not skipped further (a damaged file
// without "end" lines must not be read to its end five times over).
constexpr int kSkipLineLimit = 500;
// The frame holds this many samples at 2.6 pixels each.
constexpr int kMaxSamples = 249;

struct CurveReading {
    bool opened = false;          // false: no curve is printed, and no box shown
    QVector<double> samples;
    // A line without a second field that is not the curve's "end": the
    // samples before it are printed and the operator is told the line.
    std::optional<QString> damagedLine;
};

// Reads the curve from the data file at `path`. Each sample is the second
// comma-separated field of its line, read as the C library reads a decimal
// number (leading blanks skipped, the longest valid start taken, 0 without
// one); a value that is no finite number reads as 0.
CurveReading readCurve(const QString& path);

// The number at the start of `text`, as above.
double leadingNumber(const QString& text);

// The segments of the curve in the frame whose top edge is at `top`: 2.6
// pixels per sample to the right from x 40, and the curve's range (see
// cpgraph::curveSpread) over 180 pixels upwards from the frame's bottom.
// A curve without a range (all samples equal, fewer than 21, or a range too
// wide or too narrow to scale in a double) is a flat line on the bottom of
// the frame.
QVector<QLine> curveLines(const QVector<double>& samples, int top);

} // namespace reportcurve
