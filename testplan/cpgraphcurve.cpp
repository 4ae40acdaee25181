/*
 * Stateless helpers behind the CP graph: each takes values and returns them or rewrites them in
 * place, with no state shared between calls. formatNumber writes both the spread label's number
 * and every line of a curve block, so the label and the data file always show a value the same
 * way.
 */
#include "testplan/cpgraphcurve.h"

#include "base/seams.h"

#include <algorithm>
#include <charconv>

namespace cpgraph {

const char* const kDataFileName = "CP_GRAPH.csv";

QString dataFilePath()
{
    return appPath(QLatin1String(kDataFileName));
}

void smoothForward(QVector<double>& values)
{
    const int n = values.size();
    if (n <= 3)
        return;
    // j stops at n-2, so the last value is never touched. For [3,6,9,12,15], j=2 gives (3+6+9)/3=6
    // and j=3 gives (6+6+12)/3=8, using the new 6. The 15 stays.
    for (int j = 2; j <= n - 2; ++j)
        values[j] = (values[j - 2] + values[j - 1] + values[j]) / 3;
}

void scalePositions(QVector<double>& positions)
{
    for (double& x : positions)
        x *= kPositionScale;
}

CurveSpread curveSpread(const QVector<double>& values)
{
    constexpr int kEdge = 10;
    CurveSpread result;
    const int n = values.size();
    if (n == 0)
        return result;
    // The first value seeds both min and max, so y[0] always counts, even for a curve that is too
    // short.
    result.min = result.max = values.first();
    if (n < 2 * kEdge + 1)
        return result;
    // With n=21 the loop runs for i=10 alone, so the range covers y[0] and y[10].
    for (int i = kEdge; i <= n - kEdge - 1; ++i) {
        result.min = std::min(result.min, values[i]);
        result.max = std::max(result.max, values[i]);
    }
    result.fitsAxis = true;
    return result;
}

QString formatNumber(double value)
{
    // to_chars writes as printf does in the C locale, and never looks at the
    // process locale: a German LC_NUMERIC must not put commas in the file.
    char text[64];
    // General format with precision 6 matches "%.6g": 1234.333 becomes "1234.33". If the
    // conversion fails, the result is an empty string.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(text, int(result.ptr - text));
}

QString spreadLabel(const CurveSpread& spread)
{
    return QStringLiteral("MAX - MIN = ") + formatNumber(spread.spread());
}

QByteArray curveBlock(const QVector<double>& positions, const QVector<double>& values)
{
    QByteArray block;
    const int n = std::min(positions.size(), values.size());
    for (int i = 0; i < n; ++i) {
        block += formatNumber(positions[i]).toLatin1();
        block += ",  ";
        block += formatNumber(values[i]).toLatin1();
        block += '\n';
    }
    block += "end\n";
    return block;
}

Layout layoutFor(const QSize& dialog)
{
    const int w = dialog.width();
    const int h = dialog.height();
    Layout layout;
    // For a 1000×600 dialog the plot sits at (50,60) and is 900×480 in size.
    layout.plot = QRect(int(0.05 * w), int(0.1 * h), int(0.9 * w), int(0.8 * h));
    layout.pressureTitle = QPoint(w / 2 - 30, 2);
    layout.stopButton = QPoint(w / 2 - 20, h - 60);
    layout.buttonBox = QPoint(w / 2 - 20, h - 30);
    return layout;
}

} // namespace cpgraph
