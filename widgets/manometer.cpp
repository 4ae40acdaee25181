#include "widgets/manometer.h"

#include "widgets/functions.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kDesignSide = 335;
// The scale starts 60 degrees clockwise from straight down and sweeps 240.
constexpr double kScaleStartDegrees = 60;
constexpr double kScaleSweepDegrees = 240;
// Qt's pies count sixteenths of a degree counter-clockwise from three
// o'clock: the scale's end at the lower right lies at -30 degrees.
constexpr int kScaleEndSixteenths = -30 * 16;
constexpr int kScaleSweepSixteenths = 240 * 16;

const QColor kRimGrey(150, 150, 150);

QRadialGradient faceGradient()
{
    QRadialGradient face(QPointF(0, 0), 182, QPointF(-12, -15));
    face.setColorAt(0, Qt::white);
    face.setColorAt(0.5, QColor(240, 240, 240));
    face.setColorAt(1, QColor(215, 215, 215));
    return face;
}

// Cuts toward zero to a whole number, held within int.
int wholeTowardZero(double value)
{
    return int(std::clamp(value, -1.0e9, 1.0e9));
}

// How far the needle turns from the scale's start. Not held to the scale: a
// reading off the scale points past its ends. Whole turns are left out
// (exactly, with fmod), so a reading however far off keeps a finite angle and
// the needle stays drawn where those turns would have left it. Worked in
// quarters, so that neither the span nor the distance to the reading can
// overflow, whatever doubles they are.
double needleDegrees(double value, double low, double high)
{
    const double span = high / 4 - low / 4;
    if (!(span > 0))
        return 0;
    const double turn = span * 360 / kScaleSweepDegrees;
    return std::fmod(value / 4 - low / 4, turn) / span * kScaleSweepDegrees;
}

} // namespace

ManoMeter::ManoMeter(QWidget* parent)
    : AbstractMeter(parent)
{
    m_minimum = 0;
    m_maximum = 300;
    m_value = 0;
    m_nominal = 80;
    m_critical = 170;
    m_valueOffset = -100;
    m_digitOffset = 105;
    m_suffix = QStringLiteral(" [Kbar]");
    m_digitFont.setPointSize(20);
    m_valueFont.setPointSize(25);
    fitScale();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setWindowTitle(tr("Analog Barmeter"));
    resize(311, 311);
}

void ManoMeter::setupPainter(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2, height() / 2);
    const double scale = std::min(width(), height()) / kDesignSide;
    painter.scale(scale, scale);
}

void ManoMeter::paintEvent(QPaintEvent*)
{
    if (size().isEmpty())
        return;
    drawCachedBackground();
    QPainter painter(this);
    setupPainter(painter);
    drawNeedle(painter);
    drawUnit(painter);
}

void ManoMeter::paintBackgroundLayer(QPainter& painter)
{
    setupPainter(painter);
    painter.setPen(QPen(kRimGrey, 4));
    drawRim(painter);
    drawFace(painter, 284);
    drawBands(painter);
    drawTicks(painter);
    drawLabels(painter);
}

void ManoMeter::drawRim(QPainter& painter)
{
    QRadialGradient outer(QPointF(0, 0), 180, QPointF(-35, 145));
    outer.setColorAt(0, QColor(250, 250, 250));
    outer.setColorAt(1, QColor(200, 200, 200));
    painter.setBrush(outer);
    painter.drawEllipse(-162, -162, 324, 324);

    QRadialGradient inner(QPointF(0, 0), 225, QPointF(76.5, 135));
    inner.setColorAt(0, QColor(150, 150, 150));
    inner.setColorAt(1, QColor(250, 250, 250));
    painter.setPen(Qt::NoPen);
    painter.setBrush(inner);
    painter.drawEllipse(-152, -152, 304, 304);
    painter.setPen(QPen(kRimGrey, 4));
}

void ManoMeter::drawFace(QPainter& painter, int diameter)
{
    painter.setBrush(faceGradient());
    painter.drawEllipse(-diameter / 2, -diameter / 2, diameter, diameter);
}

void ManoMeter::drawBands(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    const double span = m_max - m_min;
    if (span != 0) {
        // Each band is a pie from its start value to the scale's end; the
        // inner face drawn over it leaves a ring.
        const auto drawBandFrom = [&](double start, const QColor& colour) {
            if (!(m_min <= start && start < m_max))
                return;
            const int startSixteenths = int((start - m_min) * kScaleSweepSixteenths / span);
            painter.setBrush(colour);
            painter.drawPie(-141, -141, 282, 282, kScaleEndSixteenths,
                            kScaleSweepSixteenths - startSixteenths % (360 * 16));
        };
        drawBandFrom(m_nominal, QColor(0, 200, 0));
        drawBandFrom(m_critical, Qt::red);
    }
    drawFace(painter, 258);
}

void ManoMeter::drawTicks(QPainter& painter)
{
    constexpr int kDivisions = 32;   // eight labelled steps, each in quarters
    painter.rotate(kScaleStartDegrees);
    painter.save();
    painter.setBrush(Qt::black);
    QPen tickPen(kRimGrey, 4);
    for (int i = 0; i <= kDivisions; ++i) {
        painter.setPen(tickPen);
        if (i % 4 == 0) {
            painter.setPen(Qt::NoPen);
            const QPointF triangle[3] = {QPointF(-6, 141), QPointF(6, 141), QPointF(0, 129)};
            painter.drawConvexPolygon(triangle, 3);
        } else {
            const int length = i % 4 == 2 ? 10 : 5;
            painter.drawLine(QPointF(0, 140), QPointF(0, 140 - length));
        }
        painter.rotate(kScaleSweepDegrees / kDivisions);
        tickPen.setWidth(3);
    }
    painter.restore();
}

void ManoMeter::drawLabels(QPainter& painter)
{
    painter.setPen(Qt::black);
    painter.rotate(-kScaleStartDegrees);
    painter.setFont(m_digitFont);
    const QFontMetrics metrics = painter.fontMetrics();
    const QStringList labels = scaleLabels(m_min, m_max);
    for (int i = 0; i < labels.size(); ++i) {
        const QSize size = metrics.size(Qt::TextSingleLine, labels[i]);
        // Label i stands at 150 + 30 i degrees: eight steps over the 240.
        const double angle = (i + 5) * M_PI / 6;
        painter.save();
        painter.translate(m_digitOffset * std::cos(angle), m_digitOffset * std::sin(angle));
        painter.drawText(-size.width() / 2, size.height() / 4, labels[i]);
        painter.restore();
    }
}

void ManoMeter::drawNeedle(QPainter& painter)
{
    QPainterPath needle;
    needle.moveTo(-4, 0);
    needle.lineTo(-1, 129);
    needle.lineTo(1, 129);
    needle.lineTo(4, 0);
    needle.lineTo(8, -50);
    needle.cubicTo(8.1, -51, 5, -48, 0, -48);
    needle.cubicTo(-5, -48, -8.1, -51, -8, -50);

    painter.save();
    painter.rotate(kScaleStartDegrees);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.rotate(needleDegrees(m_value, m_min, m_max));
    painter.drawPath(needle);
    painter.drawEllipse(-10, -10, 20, 20);
    painter.restore();
}

void ManoMeter::drawUnit(QPainter& painter)
{
    if (m_valueOffset == 0)
        return;
    if (m_value >= m_critical)
        painter.setPen(Qt::red);
    m_valueFont.setPointSize(30);
    painter.setFont(QFont(m_valueFont));
    const int width = painter.fontMetrics().size(Qt::TextSingleLine, m_suffix).width();
    painter.drawText(-width / 2, wholeTowardZero(0 - m_valueOffset), m_suffix);
    m_valueFont.setPointSize(25);
}
