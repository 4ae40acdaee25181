// An LP check sweep without widgets: the duty it sends, its steps on whole
// percents, its two ends (past full duty, past the point limit) and what
// either does to the request, and the plot's current axis and flow curve
// when nothing was measured.

#include "support/testsupport.h"

#include "cptester/lpsweep.h"

#include <cmath>
#include <limits>

namespace {

// The request fields a sweep writes, as an operator left them.
struct RequestFields {
    uint16_t duty = 55;
    uint16_t mode = 1;
};

// `count` refreshes of a running sweep with the given readings.
void refreshes(LpSweep& sweep, int count, RequestFields& request, double current = 1, double flow = 10)
{
    for (int i = 0; i < count; ++i)
        sweep.refresh(current, flow, request.duty, request.mode);
}

// The request as the next exchange sends it.
RequestFields sent(const LpSweep& sweep, RequestFields request)
{
    sweep.overrideRequest(request.duty, request.mode);
    return request;
}

} // namespace

class TestLpSweep : public QObject {
    Q_OBJECT
private slots:
    void startsAndStopsFromTheSinglePointZero()
    {
        LpSweep sweep;
        QVERIFY(!sweep.isActive());
        RequestFields request;
        refreshes(sweep, 3, request);
        QCOMPARE(sweep.duty().size(), size_t(1));   // nothing while off
        QCOMPARE(sent(sweep, request).duty, uint16_t(55));

        sweep.start();
        QVERIFY(sweep.isActive());
        QCOMPARE(sent(sweep, request).duty, uint16_t(0));
        QCOMPARE(sent(sweep, request).mode, uint16_t(0));
        refreshes(sweep, 3, request, 0.7, 12);
        QCOMPARE(sweep.duty(), (std::vector<double>{0, 0.1, 0.2, 0.3}));
        QCOMPARE(sweep.current(), (std::vector<double>{0, 0.7, 0.7, 0.7}));
        QCOMPARE(sweep.flow(), (std::vector<double>{0, 12, 12, 12}));
        // A running sweep leaves the request's own fields alone.
        QCOMPARE(request.duty, uint16_t(55));

        sweep.stop();
        QVERIFY(!sweep.isActive());
        QCOMPARE(sweep.duty(), std::vector<double>{0});
        QCOMPARE(sweep.current(), std::vector<double>{0});
        QCOMPARE(sent(sweep, request).duty, uint16_t(55));
        sweep.start();
        QCOMPARE(sweep.flow(), std::vector<double>{0});
    }

    // The duty goes out cut toward zero; after n steps of 0.1 it is n / 10
    // exactly, so every whole percent goes out in its own refresh.
    void sentDuty_data()
    {
        QTest::addColumn<double>("increment");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("duty");
        QTest::newRow("12.9 % goes out as 12") << 0.1 << 129 << 12;
        QTest::newRow("ten steps of 0.1 make 1 %") << 0.1 << 10 << 1;
        QTest::newRow("thirty of 0.1 make 3 %") << 0.1 << 30 << 3;
        QTest::newRow("nine make 0") << 0.1 << 9 << 0;
        QTest::newRow("LP2: five of 0.2 make 1 %") << 0.2 << 5 << 1;
        QTest::newRow("a thousand of 0.1 make 100 %") << 0.1 << 1000 << 100;
    }
    void sentDuty()
    {
        QFETCH(double, increment);
        QFETCH(int, steps);
        QFETCH(int, duty);
        LpSweep sweep(increment);
        sweep.start();
        RequestFields request;
        refreshes(sweep, steps, request);
        QVERIFY(sweep.isActive());
        QCOMPARE(sent(sweep, request).duty, uint16_t(duty));
        QCOMPARE(sent(sweep, request).mode, uint16_t(0));
    }

    // Full duty is sent, more never: the refresh whose next duty would pass
    // 100 % ends the sweep, keeps its point and puts the request back to
    // duty 0 in current regulation.
    void endsAtFullDuty_data()
    {
        QTest::addColumn<double>("increment");
        QTest::addColumn<int>("stepsToFull");
        QTest::newRow("LP1") << LpSweep::kLp1Increment << 1000;
        QTest::newRow("LP2") << LpSweep::kLp2Increment << 500;
        QTest::newRow("a step that misses 100") << 0.3 << 333;   // 99.9, then 100.2
    }
    void endsAtFullDuty()
    {
        QFETCH(double, increment);
        QFETCH(int, stepsToFull);
        LpSweep sweep(increment);
        sweep.start();
        RequestFields request;
        int highest = 0;
        for (int i = 0; i < stepsToFull; ++i) {
            refreshes(sweep, 1, request);
            QVERIFY(sweep.isActive());
            highest = std::max<int>(highest, sent(sweep, request).duty);
        }
        QVERIFY(highest >= 99 && highest <= 100);
        refreshes(sweep, 1, request);
        QVERIFY(!sweep.isActive());
        QCOMPARE(request.duty, uint16_t(0));
        QCOMPARE(request.mode, uint16_t(1));
        QCOMPARE(sent(sweep, request).duty, uint16_t(0));
        QCOMPARE(sweep.current().size(), size_t(stepsToFull + 2));
        // Ended, it takes no more points.
        refreshes(sweep, 5, request);
        QCOMPARE(sweep.current().size(), size_t(stepsToFull + 2));
    }

    // The refresh that finds more than 2000 currents ends the sweep; the
    // point of that refresh is kept.
    void endsPastThePointLimit()
    {
        LpSweep sweep(0.04);   // 80 % after 2000 steps
        sweep.start();
        RequestFields request;
        refreshes(sweep, LpSweep::kPointLimit, request);
        QVERIFY(sweep.isActive());
        QCOMPARE(sweep.current().size(), size_t(2001));
        QCOMPARE(sent(sweep, request).duty, uint16_t(80));
        refreshes(sweep, 1, request);
        QVERIFY(!sweep.isActive());
        QCOMPARE(sweep.current().size(), size_t(2002));
        QCOMPARE(request.duty, uint16_t(0));
        QCOMPARE(request.mode, uint16_t(1));
    }

    // The current axis: 0.9 of the smallest to 1.1 of the largest, never
    // narrower than 0.1 A.
    void currentRange_data()
    {
        QTest::addColumn<QVector<double>>("currents");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::newRow("nothing flows") << QVector<double>{0, 0, 0} << 0.0 << 0.1;
        QTest::newRow("a trickle") << QVector<double>{0, 0.02, 0.05} << 0.0 << 0.1;
        QTest::newRow("a real curve") << QVector<double>{0, 1.0, 2.0} << 0.0 << 2.2;
    }
    void currentRange()
    {
        QFETCH(QVector<double>, currents);
        QFETCH(double, lower);
        QFETCH(double, upper);
        LpSweep sweep;
        sweep.start();
        RequestFields request;
        for (int i = 1; i < currents.size(); ++i)
            sweep.refresh(currents.at(i), 0, request.duty, request.mode);
        const LpSweep::Range range = sweep.currentRange();
        QCOMPARE(range.lower, lower);
        QCOMPARE(range.upper, upper);
    }

    // The flow curve is scaled onto the current axis by its own largest
    // value; without a flow above 0 there is none, and a flow that is no
    // number counts 0.
    void flowCurve_data()
    {
        QTest::addColumn<QVector<double>>("flows");
        QTest::addColumn<QVector<double>>("scaled");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("no flow") << QVector<double>{0, 0} << QVector<double>{};
        QTest::newRow("no number") << QVector<double>{nan, inf} << QVector<double>{};
        QTest::newRow("below 0 only") << QVector<double>{-3, -1} << QVector<double>{};
        QTest::newRow("a flow") << QVector<double>{5, 10} << QVector<double>{0, 1, 2};
        QTest::newRow("no number among flows") << QVector<double>{nan, 10} << QVector<double>{0, 0, 2};
    }
    void flowCurve()
    {
        QFETCH(QVector<double>, flows);
        QFETCH(QVector<double>, scaled);
        LpSweep sweep;
        sweep.start();
        RequestFields request;
        for (double flow : flows)
            sweep.refresh(2.0, flow, request.duty, request.mode);
        const std::vector<double> got = sweep.scaledFlow();
        QCOMPARE(QVector<double>(got.begin(), got.end()), scaled);
        for (double value : sweep.flow())
            QVERIFY(std::isfinite(value));
    }
};

KORVANE_TEST_MAIN(TestLpSweep)
#include "tst_lpsweep.moc"
