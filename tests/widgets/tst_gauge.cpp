// The pressure gauge: its scale fitting against a plain transcription of the
// fitting loops, the bounded cases, the signals of both setValue overloads,
// the cached dial and the empty widget.

#include "support/testsupport.h"

#include "widgets/functions.h"
#include "widgets/manometer.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Counts the dial's renders and lets the test call the protected parts.
class CountingManoMeter : public ManoMeter {
public:
    int renders = 0;
    using ManoMeter::drawCachedBackground;
    using ManoMeter::paintEvent;
    using ManoMeter::renderBackground;

protected:
    void paintBackgroundLayer(QPainter& painter) override
    {
        ++renders;
        ManoMeter::paintBackgroundLayer(painter);
    }
};

// The fitting loops step by step in whole millionths, for ranges small
// enough that every loop ends quickly.
struct ReferenceScale {
    qint64 low = 0;
    qint64 high = 0;
    qint64 step = 0;
};
constexpr qint64 kOne = 1000000;

ReferenceScale referenceFit(qint64 minimum, qint64 maximum)
{
    const qint64 range = maximum - minimum;
    qint64 base = 5 * kOne;
    while (8 * base > range)
        base /= 10;
    qint64 step = base;
    while (8 * step < range)
        step += base;
    const auto towardZeroToEight = [](qint64 v) {
        const qint64 whole = v / kOne;
        return (whole - whole % 8) * kOne;
    };
    qint64 low = minimum;
    qint64 top = maximum >= 0 ? 0 : towardZeroToEight(low);
    for (;;) {
        while (maximum > top)
            top += step;
        low = top - 8 * step;
        if (!(minimum < low))
            break;
        step += base;
        top = top >= 0 ? 0 : towardZeroToEight(low);
    }
    while (minimum >= low + step)
        low += step;
    return ReferenceScale{low, low + 8 * step, step};
}

// The pixel at radius `r` from the centre of a gauge drawn at 335 x 335, in
// the direction of `value` on the scale 0 ... 320: the scale starts 60
// degrees clockwise from straight down and sweeps 240 degrees clockwise.
QColor pixelOnScale(const QImage& image, double value, double r)
{
    const double degrees = 60 + value * 240 / 320;
    const double a = degrees * M_PI / 180;
    const int x = qRound(167 - r * std::sin(a));
    const int y = qRound(167 + r * std::cos(a));
    return image.pixelColor(x, y);
}

double fromMillionths(qint64 v)
{
    return double(v) / double(kOne);
}

} // namespace

class TestGauge : public QObject {
    Q_OBJECT
private slots:
    void fitScaleGivesTheDesignedScales_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("step");
        QTest::newRow("0..300") << 0.0 << 300.0 << 0.0 << 320.0 << 40.0;
        QTest::newRow("0..2.5 kbar") << 0.0 << 2.5 << 0.0 << 2.8 << 0.35;
        QTest::newRow("-5..5") << -5.0 << 5.0 << -6.0 << 6.0 << 1.5;
        QTest::newRow("-13..-1") << -13.0 << -1.0 << -14.0 << 2.0 << 2.0;
        QTest::newRow("range on the grid") << 0.0 << 40.0 << 0.0 << 40.0 << 5.0;
        QTest::newRow("tenths") << 0.1 << 0.9 << 0.1 << 0.9 << 0.1;
        // Ends that print in full, with more digits than 64 bits hold
        // (9223372036854775808, 73786976294838206464, 22 digits): fitted a
        // thousandth, ten-thousandth or millionth as large, so the base unit
        // is 5e3, 5e4 or 5e6.
        QTest::newRow("0..2^63") << 0.0 << 9223372036854775808.0 << 0.0 << 9223372036854800000.0
                                 << 1152921504606850000.0;
        QTest::newRow("-2^63..0") << -9223372036854775808.0 << 0.0 << -9223372036854800000.0 << 0.0
                                  << 1152921504606850000.0;
        QTest::newRow("0..2^66") << 0.0 << 73786976294838206464.0 << 0.0 << 73786976294838400000.0
                                 << 9223372036854800000.0;
        QTest::newRow("-2^66..0") << -73786976294838206464.0 << 0.0 << -73786976294838400000.0 << 0.0
                                  << 9223372036854800000.0;
        // Below zero the first start is the bottom cut to a multiple of 8;
        // the top reaches zero, and the fit starts again from there.
        QTest::newRow("-2^66..-1") << -73786976294838206464.0 << -1.0 << -73786976294838800000.0 << 0.0
                                   << 9223372036854850000.0;
        QTest::newRow("0..1.2e21, 22 digits") << 0.0 << 1.2345678901234567e21 << 0.0 << 1234567890123480000000.0
                                              << 154320986265435000000.0;
        QTest::newRow("-1.2e21..0, 22 digits") << -1.2345678901234567e21 << 0.0 << -1234567890123480000000.0
                                               << 0.0 << 154320986265435000000.0;
    }
    void fitScaleGivesTheDesignedScales()
    {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, step);
        const std::optional<FittedScale> scale = fitScaleRange(minimum, maximum);
        QVERIFY(scale);
        // Exact: these are the doubles nearest to the decimals, not a hair
        // off (QCOMPARE would let doubles 1e-12 apart pass).
        const QString fitted = QStringLiteral("%1 .. %2 by %3")
                                   .arg(scale->low, 0, 'g', 17)
                                   .arg(scale->high, 0, 'g', 17)
                                   .arg(scale->step, 0, 'g', 17);
        QVERIFY2(scale->low == low && scale->high == high && scale->step == step, qPrintable(fitted));
    }

    void fitScaleMatchesTheFittingLoops()
    {
        QRandomGenerator random(20180611);
        for (int round = 0; round < 20000; ++round) {
            // Ranges from a thousandth to ten thousand, at most fifty ranges
            // away from zero, in whole thousandths.
            const double spanExponent = -3.0 + 7.0 * random.generateDouble();
            const qint64 range = std::max<qint64>(1, qint64(std::pow(10.0, spanExponent) * 1000));
            const qint64 centre = qint64((100.0 * random.generateDouble() - 50.0) * double(range));
            const qint64 minimum = centre - range / 2;
            const qint64 maximum = minimum + range;
            const ReferenceScale expected = referenceFit(minimum * 1000, maximum * 1000);
            const std::optional<FittedScale> scale = fitScaleRange(minimum / 1000.0, maximum / 1000.0);
            const QByteArray what = QByteArray::number(minimum / 1000.0, 'g', 17) + " .. "
                                    + QByteArray::number(maximum / 1000.0, 'g', 17);
            QVERIFY2(scale, what);
            QVERIFY2(scale->low == fromMillionths(expected.low), what);
            QVERIFY2(scale->high == fromMillionths(expected.high), what);
            QVERIFY2(scale->step == fromMillionths(expected.step), what);
        }
    }

    // Whole-number ranges with ends in the millions, on both sides of zero,
    // against the fitting loops: their walk over the steps runs long
    // (25,000 steps for 1,000,000 to 99,300,000), but the fit is the same.
    void fitScaleFitsRangesInTheMillions_data()
    {
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<qint64>("maximum");
        QTest::newRow("1,000,000 to 99,300,000") << qint64(1000000) << qint64(99300000);
        QTest::newRow("7,364,389 to 23,869,203") << qint64(7364389) << qint64(23869203);
        QTest::newRow("19,386,751 to 86,564,851") << qint64(19386751) << qint64(86564851);
        QTest::newRow("across zero") << qint64(-4628101) << qint64(72180068);
        QTest::newRow("across zero, wide") << qint64(-51063642) << qint64(98074756);
        QTest::newRow("below zero") << qint64(-87592167) << qint64(-71831467);
        QTest::newRow("below zero, top reaching zero") << qint64(-79915822) << qint64(-3307194);
        QTest::newRow("below zero, narrow") << qint64(-37449974) << qint64(-10830594);
    }
    void fitScaleFitsRangesInTheMillions()
    {
        QFETCH(qint64, minimum);
        QFETCH(qint64, maximum);
        const ReferenceScale expected = referenceFit(minimum * kOne, maximum * kOne);
        const std::optional<FittedScale> scale = fitScaleRange(double(minimum), double(maximum));
        QVERIFY(scale);
        QCOMPARE(scale->low, fromMillionths(expected.low));
        QCOMPARE(scale->high, fromMillionths(expected.high));
        QCOMPARE(scale->step, fromMillionths(expected.step));
    }

    // Random whole-number ranges with ends in the millions: every one gets
    // a scale of eight whole steps of 5 that covers it, sits as high as it
    // can, and (counted from zero) no step 5 smaller would cover it.
    void fitScaleTakesEveryRangeInTheMillions()
    {
        QRandomGenerator random(20230923);
        for (int round = 0; round < 20000; ++round) {
            qint64 minimum = qint64(random.bounded(200000000)) - 100000000;
            qint64 maximum = qint64(random.bounded(200000000)) - 100000000;
            if (minimum > maximum)
                std::swap(minimum, maximum);
            if (maximum - minimum < 40)
                continue;
            const QByteArray what = QByteArray::number(minimum) + " .. " + QByteArray::number(maximum);
            const std::optional<FittedScale> scale = fitScaleRange(double(minimum), double(maximum));
            QVERIFY2(scale, what);
            const qint64 low = qint64(scale->low);
            const qint64 high = qint64(scale->high);
            const qint64 step = qint64(scale->step);
            QVERIFY2(double(low) == scale->low && double(high) == scale->high && double(step) == scale->step, what);
            QVERIFY2(step > 0 && step % 5 == 0 && high - low == 8 * step, what);
            QVERIFY2(low <= minimum && high >= maximum, what);
            QVERIFY2(minimum < low + step, what);
            if (maximum >= 0) {
                QVERIFY2(low % step == 0, what);
                const qint64 finer = step - 5;
                if (8 * finer >= maximum - minimum) {
                    const qint64 top = finer * ((maximum + finer - 1) / finer);
                    QVERIFY2(top - 8 * finer > minimum, what);
                }
            }
        }
    }

    void fitScaleRefusesWhatItCannotFit_data()
    {
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::newRow("NaN minimum") << nan << 1.0;
        QTest::newRow("NaN maximum") << 0.0 << nan;
        QTest::newRow("infinite maximum") << 0.0 << inf;
        QTest::newRow("minus infinite minimum") << -inf << 0.0;
        QTest::newRow("empty range") << 2.0 << 2.0;
        QTest::newRow("reversed range") << 3.0 << 2.0;
    }
    void fitScaleRefusesWhatItCannotFit()
    {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QVERIFY(!fitScaleRange(minimum, maximum));
    }

    // Ranges whose fitting loops would run for ages or for ever: huge, far
    // from zero, tiny, or just below a multiple of 8. Each finishes with a
    // scale of eight steps that covers the range.
    void fitScaleFinishesForAnyRange_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::newRow("whole double range") << -DBL_MAX << DBL_MAX;
        QTest::newRow("zero to the largest") << 0.0 << DBL_MAX;
        QTest::newRow("huge both sides") << -1e300 << 1e300;
        QTest::newRow("far from zero, narrow") << 1e15 << 1e15 + 1;
        QTest::newRow("far below zero, narrow") << -1e15 - 1 << -1e15;
        QTest::newRow("neighbouring doubles far out") << 1e300 << std::nextafter(1e300, DBL_MAX);
        QTest::newRow("neighbouring doubles far below") << std::nextafter(-1e300, 0.0) << -1e300 * (1 - 1e-15);
        QTest::newRow("wide and off the grid") << 1e15 + 0.5 << 1e15 + 0.5 + 1e9;
        QTest::newRow("tiny") << 0.0 << 1e-300;
        QTest::newRow("smallest doubles") << 5e-324 << 1e-323;
        QTest::newRow("tiny across zero") << -1e-310 << 1e-310;
        QTest::newRow("just under a multiple of 8") << -15.99999 << -15.99998;
        QTest::newRow("under 8, far out") << -8e12 - 7.9 << -8e12 - 7.8;
    }
    void fitScaleFinishesForAnyRange()
    {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        const std::optional<FittedScale> scale = fitScaleRange(minimum, maximum);
        if (!scale)
            return;   // not representable as doubles: refused, which is fine
        QVERIFY(std::isfinite(scale->low) && std::isfinite(scale->high) && std::isfinite(scale->step));
        QVERIFY(scale->step > 0);
        QVERIFY2(scale->low <= minimum && scale->high >= maximum,
                 qPrintable(QStringLiteral("%1 .. %2").arg(scale->low, 0, 'g', 17).arg(scale->high, 0, 'g', 17)));
        // Eight steps apart, up to the rounding of each end to a double
        // (absolute among the subnormals).
        const long double span = (long double)scale->high - (long double)scale->low;
        const long double largest = std::max({std::fabs((long double)scale->high),
                                              std::fabs((long double)scale->low), span});
        QVERIFY(std::fabs(span - 8 * (long double)scale->step) <= 1e-15L * largest + 8 * (long double)DBL_TRUE_MIN);
    }

    void labelsOfTheKbarScale()
    {
        ManoMeter gauge;
        gauge.setMinimum(0);
        gauge.setMaximum(2.5);
        QCOMPARE(gauge.scaleMinimum(), 0.0);
        QCOMPARE(gauge.scaleMaximum(), 2.8);
        QCOMPARE(scaleLabels(gauge.scaleMinimum(), gauge.scaleMaximum()),
                 QStringList({"0", "0.35", "0.7", "1.05", "1.4", "1.75", "2.1", "2.45", "2.8"}));
        QCOMPARE(scaleLabels(-6, 6), QStringList({"-6", "-4.5", "-3", "-1.5", "0", "1.5", "3", "4.5", "6"}));
    }

    void aNewGaugeShowsZeroTo320()
    {
        ManoMeter gauge;
        QCOMPARE(gauge.minimum(), 0.0);
        QCOMPARE(gauge.maximum(), 300.0);
        QCOMPARE(gauge.scaleMinimum(), 0.0);
        QCOMPARE(gauge.scaleMaximum(), 320.0);
        QCOMPARE(gauge.nominal(), 80.0);
        QCOMPARE(gauge.critical(), 170.0);
        QCOMPARE(gauge.suffix(), QStringLiteral(" [Kbar]"));
        QCOMPARE(gauge.size(), QSize(311, 311));
    }

    void rangeEndsThatWouldEmptyTheRangeAreIgnored_data()
    {
        QTest::addColumn<bool>("setsMinimum");
        QTest::addColumn<double>("end");
        QTest::newRow("minimum at maximum") << true << 300.0;
        QTest::newRow("minimum above maximum") << true << 400.0;
        QTest::newRow("minimum within 0.00001") << true << 299.99999;
        QTest::newRow("maximum at minimum") << false << 0.0;
        QTest::newRow("maximum below minimum") << false << -1.0;
        QTest::newRow("NaN minimum") << true << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("minus infinite minimum") << true << -std::numeric_limits<double>::infinity();
        QTest::newRow("infinite maximum") << false << std::numeric_limits<double>::infinity();
        QTest::newRow("maximum whose scale passes the largest double") << false << DBL_MAX;
    }
    void rangeEndsThatWouldEmptyTheRangeAreIgnored()
    {
        QFETCH(bool, setsMinimum);
        QFETCH(double, end);
        ManoMeter gauge;
        if (setsMinimum)
            gauge.setMinimum(end);
        else
            gauge.setMaximum(end);
        QCOMPARE(gauge.minimum(), 0.0);
        QCOMPARE(gauge.maximum(), 300.0);
        QCOMPARE(gauge.scaleMinimum(), 0.0);
        QCOMPARE(gauge.scaleMaximum(), 320.0);
        QVERIFY(!gauge.backgroundDirty());
    }

    // Every finite range wider than 0.00001 whose scale fits in doubles is
    // taken, each end by its own setter, and the dial shows its scale.
    void rangesWithAScaleAreTaken_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::newRow("1,000,000 to 99,300,000") << 1e6 << 99.3e6;
        QTest::newRow("millions below zero") << -99.3e6 << -1e6;
        QTest::newRow("narrow, far from zero") << 1e15 << 1e15 + 1e9;
        QTest::newRow("zero to 1e300") << 0.0 << 1e300;
        QTest::newRow("just wider than 0.00001") << 2.0 << 2.0000101;
    }
    void rangesWithAScaleAreTaken()
    {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        CountingManoMeter gauge;
        gauge.grab();
        // In the order that never leaves the range empty on the way.
        if (minimum < gauge.maximum()) {
            gauge.setMinimum(minimum);
            gauge.setMaximum(maximum);
        } else {
            gauge.setMaximum(maximum);
            gauge.setMinimum(minimum);
        }
        QCOMPARE(gauge.minimum(), minimum);
        QCOMPARE(gauge.maximum(), maximum);
        const std::optional<FittedScale> scale = fitScaleRange(minimum, maximum);
        QVERIFY(scale);
        QCOMPARE(gauge.scaleMinimum(), scale->low);
        QCOMPARE(gauge.scaleMaximum(), scale->high);
        QVERIFY(gauge.backgroundDirty());
        gauge.grab();
        QCOMPARE(gauge.renders, 2);
    }

    void setValueEmitsItsOwnTypeFirst_data()
    {
        QTest::addColumn<bool>("asInt");
        QTest::addColumn<double>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("double 2.7") << false << 2.7 << QStringList({"double 2.7", "int 2"});
        QTest::newRow("double -2.7 truncates toward zero") << false << -2.7 << QStringList({"double -2.7", "int -2"});
        QTest::newRow("int 5") << true << 5.0 << QStringList({"int 5", "double 5"});
        QTest::newRow("double huge stays in int") << false << 1e12
                                                  << QStringList({"double 1e+12", "int 2147483647"});
    }
    void setValueEmitsItsOwnTypeFirst()
    {
        QFETCH(bool, asInt);
        QFETCH(double, value);
        QFETCH(QStringList, expected);
        ManoMeter gauge;
        QStringList heard;
        connect(&gauge, QOverload<int>::of(&AbstractMeter::valueChanged),
                [&](int v) { heard << QStringLiteral("int %1").arg(v); });
        connect(&gauge, QOverload<double>::of(&AbstractMeter::valueChanged),
                [&](double v) { heard << QStringLiteral("double %1").arg(v); });
        if (asInt)
            gauge.setValue(int(value));
        else
            gauge.setValue(value);
        QCOMPARE(heard, expected);
        QCOMPARE(gauge.value(), value);
    }

    void anUnchangedOrNonFiniteValueIsIgnored_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("same value") << 1.5;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    }
    void anUnchangedOrNonFiniteValueIsIgnored()
    {
        QFETCH(double, value);
        ManoMeter gauge;
        gauge.setValue(1.5);
        QSignalSpy asDouble(&gauge, QOverload<double>::of(&AbstractMeter::valueChanged));
        QSignalSpy asInt(&gauge, QOverload<int>::of(&AbstractMeter::valueChanged));
        gauge.setValue(value);
        QCOMPARE(asDouble.count(), 0);
        QCOMPARE(asInt.count(), 0);
        QCOMPARE(gauge.value(), 1.5);
    }

    void sameIntValueIsIgnored()
    {
        ManoMeter gauge;
        gauge.setValue(3);
        QSignalSpy asInt(&gauge, QOverload<int>::of(&AbstractMeter::valueChanged));
        gauge.setValue(3);
        gauge.setValue(3.0);
        QCOMPARE(asInt.count(), 0);
    }

    void valueIsWrittenThroughTheDoubleSetter()
    {
        ManoMeter gauge;
        QSignalSpy asDouble(&gauge, QOverload<double>::of(&AbstractMeter::valueChanged));
        QVERIFY(gauge.setProperty("value", 1.25));
        QCOMPARE(asDouble.count(), 1);
        QCOMPARE(asDouble.first().first().toDouble(), 1.25);
    }

    // Values move the needle only; the dial is rendered once and again only
    // after a change to what it shows or to its size.
    void theDialIsRenderedOncePerChange()
    {
        CountingManoMeter gauge;
        gauge.show();
        gauge.grab();
        QCOMPARE(gauge.renders, 1);
        for (double v : {0.5, 1.0, 250.0, -3.0, 1e6})
            gauge.setValue(v);
        gauge.setValue(7);
        gauge.grab();
        gauge.grab();
        QCOMPARE(gauge.renders, 1);

        gauge.setMaximum(2.5);
        gauge.grab();
        QCOMPARE(gauge.renders, 2);
        gauge.setMaximum(2.6);   // same fitted scale: nothing to redraw
        gauge.grab();
        QCOMPARE(gauge.renders, 2);

        gauge.resize(200, 150);
        gauge.grab();
        QCOMPARE(gauge.renders, 3);
    }

    void propertiesThatChangeTheDialRenderItAgain_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("rendersAgain");
        QFont font;
        font.setPointSize(9);
        QTest::newRow("nominal") << QByteArray("nominal") << QVariant(50.0) << true;
        QTest::newRow("critical") << QByteArray("critical") << QVariant(200.0) << true;
        QTest::newRow("prefix") << QByteArray("prefix") << QVariant(QStringLiteral("P")) << true;
        QTest::newRow("suffix") << QByteArray("suffix") << QVariant(QStringLiteral(" bar")) << true;
        QTest::newRow("valueFont") << QByteArray("valueFont") << QVariant(font) << true;
        QTest::newRow("valueOffset") << QByteArray("valueOffset") << QVariant(-80.0) << true;
        QTest::newRow("digitFont") << QByteArray("digitFont") << QVariant(font) << true;
        QTest::newRow("digitOffset") << QByteArray("digitOffset") << QVariant(100.0) << true;
        QTest::newRow("minimum") << QByteArray("minimum") << QVariant(-100.0) << true;
        QTest::newRow("maximum") << QByteArray("maximum") << QVariant(1000.0) << true;
        QTest::newRow("value") << QByteArray("value") << QVariant(123.0) << false;
    }
    void propertiesThatChangeTheDialRenderItAgain()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(bool, rendersAgain);
        CountingManoMeter gauge;
        gauge.show();
        gauge.grab();
        QVERIFY(gauge.setProperty(property.constData(), value));
        QCOMPARE(gauge.property(property.constData()), value);
        gauge.grab();
        QCOMPARE(gauge.renders, rendersAgain ? 2 : 1);
    }

    void theMeterPropertiesAreListedInOrder()
    {
        const QMetaObject& meta = AbstractMeter::staticMetaObject;
        QStringList names;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            names << QString::fromLatin1(meta.property(i).name());
        QCOMPARE(names, QStringList({"minimum", "maximum", "value", "nominal", "critical", "prefix", "suffix",
                                     "valueFont", "valueOffset", "digitFont", "digitOffset"}));
    }

    // Probes on the drawn gauge at its design size, one pixel per unit, the
    // centre at (167, 167): the needle points where its value lies on the
    // 240-degree scale, from the lower left over the top to the lower right.
    void theNeedlePointsAtItsValue_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("pointsAt");   // 0 the scale's start, 1 its middle, 2 its end
        QTest::newRow("minimum") << 0.0 << 0;
        QTest::newRow("middle") << 160.0 << 1;
        QTest::newRow("maximum") << 320.0 << 2;
    }
    void theNeedlePointsAtItsValue()
    {
        QFETCH(double, value);
        QFETCH(int, pointsAt);
        ManoMeter gauge;
        gauge.resize(335, 335);
        gauge.setValue(value);
        const QImage image = gauge.grab().toImage();
        const double directions[] = {0.0, 160.0, 320.0};
        for (int i = 0; i < 3; ++i) {
            const int grey = qGray(pixelOnScale(image, directions[i], 70).rgb());
            if (i == pointsAt)
                QVERIFY2(grey < 80, qPrintable(QStringLiteral("%1: %2").arg(i).arg(grey)));
            else
                QVERIFY2(grey > 150, qPrintable(QStringLiteral("%1: %2").arg(i).arg(grey)));
        }
    }

    // A reading however far off the scale leaves the needle drawn: its hub
    // black at the centre and its blade crossing a ring around it, where
    // nothing else on the dial is black.
    void aReadingFarOffTheScaleKeepsTheNeedle_data()
    {
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("value");
        QTest::newRow("just past the end") << 300.0 << 330.0;
        QTest::newRow("1e308") << 300.0 << 1e308;
        QTest::newRow("-1e308") << 300.0 << -1e308;
        QTest::newRow("largest double") << 300.0 << DBL_MAX;
        QTest::newRow("lowest double") << 300.0 << -DBL_MAX;
        QTest::newRow("1e308 on the kbar scale") << 2.5 << 1e308;
    }
    void aReadingFarOffTheScaleKeepsTheNeedle()
    {
        QFETCH(double, maximum);
        QFETCH(double, value);
        ManoMeter gauge;
        gauge.resize(335, 335);
        gauge.setMaximum(maximum);
        gauge.setValue(value);
        const QImage image = gauge.grab().toImage();
        const auto black = [&](int x, int y) {
            const QColor c = image.pixelColor(x, y);
            return std::max({c.red(), c.green(), c.blue()}) < 80;
        };
        QVERIFY(black(167, 167));
        int blade = 0;
        for (int i = 0; i < 720; ++i) {
            const double a = i * M_PI / 360;
            blade += black(qRound(167 + 50 * std::cos(a)), qRound(167 + 50 * std::sin(a))) ? 1 : 0;
        }
        QVERIFY2(blade >= 2, qPrintable(QString::number(blade)));
    }

    // The green band runs from the nominal and the red one from the
    // critical value to the scale's end, on the ring between radius 129
    // and 141.
    void theBandsLieOnTheirRing_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("colour");
        QTest::newRow("below the nominal") << 45.0 << "face";
        QTest::newRow("nominal to critical") << 125.0 << "green";
        QTest::newRow("from the critical") << 255.0 << "red";
    }
    void theBandsLieOnTheirRing()
    {
        QFETCH(double, value);
        QFETCH(QString, colour);
        ManoMeter gauge;
        gauge.resize(335, 335);
        const QImage image = gauge.grab().toImage();
        const QColor ring = pixelOnScale(image, value, 135);
        const QColor inside = pixelOnScale(image, value, 120);
        const QString what = QStringLiteral("%1 %2 %3").arg(ring.red()).arg(ring.green()).arg(ring.blue());
        if (colour == "green")
            QVERIFY2(ring.green() > 150 && ring.red() < 80 && ring.blue() < 80, qPrintable(what));
        else if (colour == "red")
            QVERIFY2(ring.red() > 200 && ring.green() < 80 && ring.blue() < 80, qPrintable(what));
        else
            QVERIFY2(qGray(ring.rgb()) > 150 && qAbs(ring.red() - ring.green()) < 20, qPrintable(what));
        // Inside the ring the face covers the bands.
        QVERIFY(qGray(inside.rgb()) > 150 && qAbs(inside.red() - inside.green()) < 20);
    }

    // A NaN or an infinity given to a property that shapes the dial is
    // refused: the gauge keeps its value and draws exactly as before.
    void nonFiniteNumbersChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<double>("number");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        for (const char* name : {"nominal", "critical", "valueOffset", "digitOffset"}) {
            QTest::addRow("%s NaN", name) << QByteArray(name) << nan;
            QTest::addRow("%s infinite", name) << QByteArray(name) << inf;
            QTest::addRow("%s minus infinite", name) << QByteArray(name) << -inf;
        }
    }
    void nonFiniteNumbersChangeNothing()
    {
        QFETCH(QByteArray, property);
        QFETCH(double, number);
        ManoMeter gauge;
        gauge.resize(200, 200);
        gauge.setValue(250.0);
        const QVariant before = gauge.property(property.constData());
        const QImage picture = gauge.grab().toImage();
        gauge.setProperty(property.constData(), number);
        QCOMPARE(gauge.property(property.constData()), before);
        QCOMPARE(gauge.grab().toImage(), picture);
    }

    void aZeroSizedGaugePaintsNothingAndWarnsNothing_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("0 x 0") << QSize(0, 0);
        QTest::newRow("0 wide") << QSize(0, 120);
        QTest::newRow("0 high") << QSize(120, 0);
    }
    void aZeroSizedGaugePaintsNothingAndWarnsNothing()
    {
        QFETCH(QSize, size);
        CountingManoMeter gauge;
        gauge.resize(size);
        korvanetest::LogCapture log;
        QPaintEvent paint(QRect(QPoint(0, 0), size));
        gauge.paintEvent(&paint);
        gauge.drawCachedBackground();
        gauge.invalidateBackground();
        gauge.renderBackground();
        gauge.grab();
        QCOMPARE(gauge.renders, 0);
        QCOMPARE(log.lines(), QStringList());
    }
};

KORVANE_TEST_MAIN(TestGauge)
#include "tst_gauge.moc"
