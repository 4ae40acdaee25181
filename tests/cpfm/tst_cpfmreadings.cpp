// What the flow meter panel makes of the meter's numbers, without a panel:
// the texts of its value labels, the running averages, the graph's series
// and the places its resize gives the plot and the flows.

#include "support/testsupport.h"

#include "cpfm/cpfmreadings.h"

#include <cmath>
#include <limits>

using namespace cpfm;

// Each test builds its own FlowHistory or FlowSeries, or calls the free functions directly, so no
// state passes from one test to the next.
class TestCPFmReadings : public QObject {
    Q_OBJECT
private slots:
    void flowTexts_data()
    {
        QTest::addColumn<uint>("flow");       // mL/min
        QTest::addColumn<quint64>("mean");    // mL/min
        QTest::addColumn<QString>("perHour");
        QTest::addColumn<QString>("perMinute");
        QTest::addColumn<QString>("meanPerHour");
        QTest::addColumn<QString>("meanPerMinute");

        QTest::newRow("zero") << 0u << quint64(0) << "0" << "0" << "0" << "0";
        // Per minute is the reading divided by 1000, and per hour is that times 60. So 200000
        // gives 200 and 12000, and 12000, with five digits, is written in exponent form with four
        // significant digits.
        QTest::newRow("200000") << 200000u << quint64(200000) << "1.2e+04" << "200" << "1.2e+04" << "200";
        // A reading of 2 gives 2 / 1000 = 0.002 L/min and 0.002 * 60 = 0.12 L/h; the mean of 1
        // gives half of each.
        QTest::newRow("mean 1 of readings 1 and 2") << 2u << quint64(1) << "0.12" << "0.002" << "0.06" << "0.001";
        // 1499 * 0.06 = 89.94 and 1499 / 1000 = 1.499 keep all four digits, while 1500 drops its
        // trailing zeros to 90 and 1.5.
        QTest::newRow("four digits") << 1500u << quint64(1499) << "90" << "1.5" << "89.94" << "1.499";
        // 123456 gives 7407.36 L/h and 123.456 L/min, each cut to four significant digits: 7407
        // and 123.5.
        QTest::newRow("rounded to four") << 123456u << quint64(123456) << "7407" << "123.5" << "7407" << "123.5";
        // 166600 * 0.06 = 9996 still fits in four digits, so it stays in fixed form, unlike the
        // 12000 above.
        QTest::newRow("just below 10000 L/h") << 166600u << quint64(166600) << "9996" << "166.6" << "9996" << "166.6";
        // 4294967295 mL/min is 4294967.295 L/min and 257698037.7 L/h; both go beyond four digits,
        // so both go to exponent form.
        QTest::newRow("largest") << std::numeric_limits<uint32_t>::max() << quint64(std::numeric_limits<uint32_t>::max())
                                 << "2.577e+08" << "4.295e+06" << "2.577e+08" << "4.295e+06";
    }
    void flowTexts()
    {
        QFETCH(uint, flow);
        QFETCH(quint64, mean);
        const FlowTexts texts = cpfm::flowTexts(flow, mean);
        QTEST(texts.perHour, "perHour");
        QTEST(texts.perMinute, "perMinute");
        QTEST(texts.meanPerHour, "meanPerHour");
        QTEST(texts.meanPerMinute, "meanPerMinute");
    }

    void temperatures_data()
    {
        QTest::addColumn<int>("hundredths");
        QTest::addColumn<QString>("text");
        QTest::newRow("-550") << -550 << "-5.5";
        QTest::newRow("0") << 0 << "0";
        QTest::newRow("2345") << 2345 << "23.45";
        // -32768 hundredths is -327.68 degrees, which four significant digits round to -327.7;
        // 32767 likewise gives 327.7.
        QTest::newRow("lowest") << -32768 << "-327.7";
        QTest::newRow("highest") << 32767 << "327.7";
    }
    void temperatures()
    {
        QFETCH(int, hundredths);
        // The rows' ints are cast to int16_t, and the lowest and highest rows are that type's two
        // ends.
        QTEST(readingText(degreesCelsius(int16_t(hundredths))), "text");
    }

    // ---- running averages ---------------------------------------------------

    void theMeanCoversTheNewest101Readings()
    {
        FlowHistory history;
        uint64_t mean = 0;
        for (uint32_t reading = 1; reading <= 150; ++reading)
            mean = history.add(reading * 10);
        // Readings 50 .. 150 (times 10): 101 of them, mean 100 * 10.
        QCOMPARE(mean, uint64_t(1000));
        // size() is expected to be 100 although the mean spans 101 readings, so the two do not
        // count the same thing.
        QCOMPARE(history.size(), 100);
    }

    void theMeanRoundsDown()
    {
        FlowHistory history;
        // The mean is the sum divided by the count, rounded down: 1/1, 3/2, 5/3 and 8/4 give 1, 1,
        // 1 and 2.
        QCOMPARE(history.add(1), uint64_t(1));
        QCOMPARE(history.add(2), uint64_t(1));
        QCOMPARE(history.add(2), uint64_t(1));
        QCOMPARE(history.add(3), uint64_t(2));
    }

    void afterAClearTheMeanIsTheNewestReading()
    {
        FlowHistory history;
        for (int i = 0; i < 30; ++i)
            history.add(5000);
        // clear() drops all 30 readings of 5000, so none of them weighs on the next mean.
        history.clear();
        QCOMPARE(history.size(), 0);
        QCOMPARE(history.add(7), uint64_t(7));
    }

    // 101 of the largest readings add up beyond 32 bits.
    void theSumDoesNotOverflow()
    {
        FlowHistory history;
        uint64_t mean = 0;
        for (int i = 0; i < 150; ++i)
            mean = history.add(std::numeric_limits<uint32_t>::max());
        // The mean can only come back as the maximum if the 101 readings, about 4.34e11 in all,
        // were summed in 64 bits.
        QCOMPARE(mean, uint64_t(std::numeric_limits<uint32_t>::max()));
    }

    // ---- the graph's series ----------------------------------------------------

    void theFirstStepStartsFromTheOrigin()
    {
        FlowSeries series;
        // One step adds the point at x 1 behind a starting point at the origin, for both curves.
        series.add(90, 48);
        QCOMPARE(series.x1(), (QVector<double>{0, 1}));
        QCOMPARE(series.y1(), (QVector<double>{0, 90}));
        QCOMPARE(series.x2(), (QVector<double>{0, 1}));
        QCOMPARE(series.y2(), (QVector<double>{0, 48}));
        // The x window is taken from the previous x, 0: from 0 - 100 = -100 to 0 + 10 = 10. The y
        // range runs from the lowest value, 0, less 3, up to the highest, 90, with no margin
        // above.
        QCOMPARE(series.lower(), -100.0);
        QCOMPARE(series.upper(), 10.0);
        QCOMPARE(series.bottom(), -3.0);
        QCOMPARE(series.top(), 90.0);
    }

    void theSeriesKeep101Points_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("firstX");
        // The origin counts as a point, so 99 steps make 100 points and 100 steps make 101. From
        // then on the oldest point goes, so after 500 steps the first x is 500 - 100 = 400.
        QTest::newRow("99 steps") << 99 << 100 << 0.0;
        QTest::newRow("100 steps") << 100 << 101 << 0.0;
        QTest::newRow("101 steps") << 101 << 101 << 1.0;
        QTest::newRow("500 steps") << 500 << 101 << 400.0;
    }
    void theSeriesKeep101Points()
    {
        QFETCH(int, steps);
        QFETCH(int, points);
        QFETCH(double, firstX);
        FlowSeries series;
        for (int step = 1; step <= steps; ++step)
            series.add(step, 2 * step);
        for (const QVector<double>* s : {&series.x1(), &series.y1(), &series.x2(), &series.y2()})
            QCOMPARE(s->size(), points);
        QCOMPARE(series.x1().first(), firstX);
        QCOMPARE(series.x1().last(), double(steps));
        QCOMPARE(series.x2().last(), double(steps));
        QCOMPARE(series.y2().last(), 2.0 * steps);
        // Taken before the newest point came: 100 steps back, 10 ahead.
        QCOMPARE(series.lower(), steps - 1 - 100.0);
        // For 500 steps the window runs from 499 - 100 = 399 to 499 + 10 = 509.
        QCOMPARE(series.upper(), steps - 1 + 10.0);
        QCOMPARE(series.top(), 2.0 * steps);
    }

    void theYRangeSpansBothCurves()
    {
        FlowSeries series;
        for (int step = 0; step < 120; ++step)
            series.add(1000 + step, 500);
        // The origin has left both curves: the lowest is flow 2's 500.
        QCOMPARE(series.bottom(), 497.0);
        // After 120 steps the kept points are steps 19 to 119, so the top is 1000 + 119 and the
        // bottom is 500 - 3.
        QCOMPARE(series.top(), 1119.0);
        QVERIFY(std::isfinite(series.bottom()) && std::isfinite(series.top()));
    }

    // ---- the resize -------------------------------------------------------------------

    void layout_data()
    {
        // The plot sits 510 in from the right edge, 20 down, and is 500 square. The flows are 560
        // wide, centred 20 right of the midpoint between the button's right edge and the plot's
        // left edge, and run from 10 down to the bottom. The frame is 10 shorter than the flows.
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<QRect>("plot");
        QTest::addColumn<QRect>("flows");
        QTest::addColumn<int>("frameHeight");
        const QRect button(10, 98, 111, 38);
        // (121 + 794) / 2 = 457; 457 - 280 + 20.
        QTest::newRow("form size") << QSize(1304, 613) << QRect(794, 20, 500, 500) << QRect(197, 10, 560, 603) << 593;
        // 1916 - 510 = 1406 for the plot; (121 + 1406) / 2 = 763, and 763 - 280 + 20 = 503 for the
        // flows.
        QTest::newRow("full HD tab") << QSize(1916, 1003) << QRect(1406, 20, 500, 500) << QRect(503, 10, 560, 993)
                                     << 983;
        // Narrower than the plot: it goes past the left edge, nothing clamped;
        // (121 - 110) / 2 = 5, and (121 - 210) / 2 = -44, rounded toward zero.
        QTest::newRow("400 wide") << QSize(400, 300) << QRect(-110, 20, 500, 500) << QRect(-255, 10, 560, 290) << 280;
        QTest::newRow("300 wide") << QSize(300, 300) << QRect(-210, 20, 500, 500) << QRect(-304, 10, 560, 290) << 280;
    }
    void layout()
    {
        QFETCH(QSize, panel);
        // The button rectangle (10, 98, 111, 38) ends at x 121, the number the rows above start
        // from; 560 is the width of the flows.
        const PanelLayout got = panelLayout(panel, QRect(10, 98, 111, 38), 560);
        QTEST(got.plot, "plot");
        QTEST(got.flows, "flows");
        QTEST(got.flowFrameHeight, "frameHeight");
    }
};

KORVANE_TEST_MAIN(TestCPFmReadings)
#include "tst_cpfmreadings.moc"
