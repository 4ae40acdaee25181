#pragma once
// What the flow meter panel makes of the meter's numbers, apart from the
// widgets: the units it shows, the texts of its value labels, the running
// averages, the series of its flow graph and where its resize puts things.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <cstdint>

namespace cpfm {

// The meter counts flows in mL/min and temperatures in 0.01 degC.
double litresPerMinute(uint32_t millilitresPerMinute);
double litresPerHour(uint32_t millilitresPerMinute);
double degreesCelsius(int16_t hundredths);
// A mean of whole mL/min in L/h and in L/min.
double meanLitresPerHour(uint64_t meanMillilitresPerMinute);
double meanLitresPerMinute(uint64_t meanMillilitresPerMinute);

// Every value label's text: at most four significant digits, exponent form
// from 10000 on (12000 shows as "1.2e+04").
QString readingText(double value);

// The four texts of one flow channel.
struct FlowTexts {
    QString perHour;        // the reading in L/h
    QString perMinute;      // the reading in L/min
    QString meanPerHour;    // the running average in L/h
    QString meanPerMinute;  // the running average in L/min
};
FlowTexts flowTexts(uint32_t millilitresPerMinute, uint64_t meanMillilitresPerMinute);

// The readings of one flow behind its running average: the newest and up
// to 100 before it.
class FlowHistory {
public:
    static constexpr int kKeptBetweenReadings = 100;

    // Adds a reading and gives the mean of the history with it, in whole
    // mL/min (rounded down); then lets the oldest go when more than 100 stay.
    uint64_t add(uint32_t millilitresPerMinute);
    void clear() { m_readings.clear(); }
    int size() const { return m_readings.size(); }

private:
    QVector<uint32_t> m_readings;
};

// The flow graph's two curves: x is the step number, y the flow in L/h.
// Each curve starts at (0, 0) and keeps its newest 101 points.
class FlowSeries {
public:
    static constexpr int kPointsKept = 101;
    // Steps of axis before the newest point and beyond it.
    static constexpr double kStepsBefore = 100;
    static constexpr double kStepsAfter = 10;

    // Adds one step to each curve.
    void add(double flow1, double flow2);

    const QVector<double>& x1() const { return m_x1; }
    const QVector<double>& y1() const { return m_y1; }
    const QVector<double>& x2() const { return m_x2; }
    const QVector<double>& y2() const { return m_y2; }
    // The x range of the last add: from 100 steps before the newest point
    // but one to 10 steps beyond it.
    double lower() const { return m_lower; }
    double upper() const { return m_upper; }
    // The y range: 3 below the smallest flow of both curves, up to the largest.
    double bottom() const;
    double top() const;

private:
    QVector<double> m_x1, m_y1, m_x2, m_y2;
    double m_lower = 0;
    double m_upper = 0;
};

// Where the panel's resize puts the plot and the frame of the two flows.
struct PanelLayout {
    QRect plot;        // 500 x 500, 10 pixels from the right edge, at y 20
    QRect flows;       // centred between the link buttons and the plot, 20 to the right
    int flowFrameHeight = 0;
};
// `panel` the panel's new size; `linkButton` the own link button's place;
// `flowsWidth` the flows frame's width, which stays.
PanelLayout panelLayout(QSize panel, QRect linkButton, int flowsWidth);

} // namespace cpfm
