#include "cptester/reportcurve.h"

#include "cptester/teststep.h"
#include "testplan/cpgraphcurve.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace reportcurve {

namespace {

// Reads lines up to and including the next one holding "end", at most
// kSkipLineLimit of them.
void skipCurve(QTextStream& in)
{
    for (int read = 0; read < kSkipLineLimit && !in.atEnd(); ++read) {
        if (in.readLine().contains(QLatin1String("end")))
            return;
    }
}

bool isCurveEnd(const QString& line)
{
    return line.trimmed() == QLatin1String("end");
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Keeps a segment's end inside what a painter can take, whatever a damaged
// sample did to the arithmetic: an infinitely far end is as far as any.
int pixel(double value)
{
    constexpr double kFar = 1e6;
    if (std::isnan(value))
        return 0;
    return cutTowardsZero(std::clamp(value, -kFar, kFar));
}

} // namespace

double leadingNumber(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    while (begin != end && isSpace(*begin))
        ++begin;
    // from_chars takes a minus but no plus; strtod takes either, once.
    if (begin != end && *begin == '+' && (begin + 1 == end || begin[1] != '-'))
        ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

CurveReading readCurve(const QString& path)
{
    CurveReading reading;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return reading;
    reading.opened = true;
    QTextStream in(&file);
    for (int curve = 0; curve < kSkippedCurves; ++curve)
        skipCurve(in);
    while (reading.samples.size() < kMaxSamples && !in.atEnd()) {
        const QString line = in.readLine();
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() < 2) {
            if (!isCurveEnd(line))
                reading.damagedLine = line;
            break;
        }
        reading.samples << leadingNumber(fields.at(1));
    }
    return reading;
}

QVector<QLine> curveLines(const QVector<double>& samples, int top)
{
    constexpr double kLeft = 40;
    constexpr double kStep = 2.6;
    constexpr double kHeight = 180;
    const double bottom = top + 200;
    const cpgraph::CurveSpread range = cpgraph::curveSpread(samples);
    const double spread = range.max - range.min;
    // A spread too wide for a double gives no scale, and one too narrow an
    // infinite one: both are drawn as a curve without a range.
    double scale = spread > 0 ? kHeight / spread : 0;
    if (!std::isfinite(scale))
        scale = 0;
    // Without a scale every sample lies on the bottom: (sample - min) may be
    // infinite there, and infinity times 0 is no height.
    const auto y = [&](double sample) { return pixel(scale > 0 ? bottom - (sample - range.min) * scale : bottom); };
    QVector<QLine> lines;
    for (int j = 0; j + 1 < samples.size(); ++j)
        lines << QLine(pixel(kLeft + kStep * j), y(samples[j]), pixel(kLeft + kStep * (j + 1)), y(samples[j + 1]));
    return lines;
}

} // namespace reportcurve
