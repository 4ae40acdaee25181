#pragma once
// The arithmetic of the CP graph and the text of its data file, apart from
// the dialog: how a pressure curve is smoothed and scaled, how its spread is
// measured, how a curve becomes a block of "CP_GRAPH.csv", and where the
// dialog's widgets go at a given size.

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

namespace cpgraph {

// The data file's name in the application folder. The CP tester's report
// reads the curves back from it.
extern const char* const kDataFileName;   // "CP_GRAPH.csv"
QString dataFilePath();

// A sample step of the device's pressure curve on the position axis: 250
// samples span 0 ... 1080, which the axis shows in steps of 360.
constexpr double kPositionScale = 4.32;
// The position axis shows one curve and a bit of room to its right.
constexpr double kPositionAxisEnd = 1260;

// Forward three-point average, in place. Each new value averages itself with
// the two values before it as they were already replaced in this pass, so the
// filter feeds back on its own output. The first two values and the last keep
// theirs; curves of three samples or fewer are left alone.
void smoothForward(QVector<double>& values);

// Turns sample numbers into positions on the position axis.
void scalePositions(QVector<double>& positions);

// The spread of a curve. The first ten and the last ten samples ride on the
// pump's start and stop transients, so they are left out, except the very
// first one: the range runs over y[0] and y[10] ... y[n-11]. A curve of fewer
// than 21 samples has no such middle part; it fits no axis and its spread is 0.
struct CurveSpread {
    bool fitsAxis = false;
    double min = 0;
    double max = 0;
    double spread() const { return max - min; }
    // The pressure axis leaves 11 % of room below and above the curve.
    double axisLower() const { return min * 0.89; }
    double axisUpper() const { return max * 1.11; }
};
CurveSpread curveSpread(const QVector<double>& values);

// A number as the C library's "%.6g" writes it in the C locale, whatever the
// process locale or Qt's default locale: 4.32, 1080, 1234.33, 1e-05.
QString formatNumber(double value);

// "MAX - MIN = " and the spread.
QString spreadLabel(const CurveSpread& spread);

// One block of the data file: a line "x,  y" per sample, then "end". Lines end
// with '\n'; the file, opened in text mode, gives the platform's line end.
QByteArray curveBlock(const QVector<double>& positions, const QVector<double>& values);

// Where the dialog's widgets go when it is resized to `dialog`. The plot takes
// the middle of the window; the title and the buttons follow its centre.
struct Layout {
    QRect plot;
    QPoint pressureTitle;
    QPoint stopButton;
    QPoint buttonBox;
};
Layout layoutFor(const QSize& dialog);

} // namespace cpgraph
