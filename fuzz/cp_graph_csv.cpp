// "CP_GRAPH.csv" as the result report reads it back: the sixth curve of the
// file, at most a frame's worth of samples, each a finite number, and the
// line segments the report draws of it, with no coordinate a painter cannot
// take. Samples of the curve's middle part (those its range is taken over)
// lie within the frame's 180 pixels above its bottom; a curve without a
// range lies flat on the bottom.

#include "cptester/reportcurve.h"
#include "filetarget.h"
#include "testplan/cpgraphcurve.h"

#include <cmath>
#include <cstdlib>

namespace {

// Frame tops the report uses, and the ends of what an int holds.
constexpr int kTops[] = {0, 100, 2000, -2000000000, 2000000000};
constexpr int kFar = 1000000;

void checkCoordinate(int value)
{
    FUZZ_CHECK(std::abs(value) <= kFar);
}

void checkLines(const QVector<double>& samples, int top)
{
    const QVector<QLine> lines = reportcurve::curveLines(samples, top);
    FUZZ_CHECK(lines.size() == std::max(0, samples.size() - 1));
    // A range is drawn when it gives a finite scale to the frame's height.
    const cpgraph::CurveSpread range = cpgraph::curveSpread(samples);
    const double spread = range.max - range.min;
    const bool flat = !(spread > 0) || !std::isfinite(180 / spread);
    const double bottom = double(top) + 200;
    for (int j = 0; j < lines.size(); ++j) {
        const QLine& line = lines.at(j);
        for (int value : {line.x1(), line.y1(), line.x2(), line.y2()})
            checkCoordinate(value);
        FUZZ_CHECK(line.x1() == int(40 + 2.6 * j) && line.x2() == int(40 + 2.6 * (j + 1)));
        if (std::abs(bottom) > kFar - 200)
            continue;
        if (flat) {
            FUZZ_CHECK(line.y1() == int(bottom) && line.y2() == int(bottom));
            continue;
        }
        // The range runs over sample 0 and samples 10 ... n-11.
        const bool inRange = j == 0 || (j >= 10 && j <= samples.size() - 11);
        if (inRange)
            FUZZ_CHECK(line.y1() >= int(bottom) - 181 && line.y1() <= int(bottom));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const filetarget::AppFolder folder;
    const QString path = folder.write(QLatin1String(cpgraph::kDataFileName), data, size);
    const reportcurve::CurveReading reading = reportcurve::readCurve(path);
    FUZZ_CHECK(reading.opened);
    FUZZ_CHECK(reading.samples.size() <= reportcurve::kMaxSamples);
    for (double sample : reading.samples)
        FUZZ_CHECK(std::isfinite(sample));
    for (int top : kTops)
        checkLines(reading.samples, top);

    // The number reader on the bytes as one field.
    const double number = reportcurve::leadingNumber(QString::fromLatin1(reinterpret_cast<const char*>(data), int(size)));
    FUZZ_CHECK(std::isfinite(number));
    return 0;
}
