// The simulated CP tester board on its own: requests laid out by hand from
// the block table in, status blocks and curve pages read back byte by byte.

#include "support/testsupport.h"

#include "boards/cptesterboard.h"

#include <array>
#include <cmath>

using sim::Bytes;
using sim::CPTesterBoard;

namespace {

struct Request {
    int hp = 0;
    int lp1Duty = 0;
    int lp1Current = 0;
    int lp1Mode = 0;
    int lp2Duty = 0;
    int lp2Current = 0;
    int lp2Mode = 0;
    int calibrationWrite = 0;
    std::array<int, 12> calibration{};
};

void put16(Bytes& b, size_t at, int v)
{
    b[at] = uint8_t(v & 0xFF);
    b[at + 1] = uint8_t((v >> 8) & 0xFF);
}

Bytes encode(const Request& r)
{
    Bytes b(54, 0);
    put16(b, 0, r.hp);
    put16(b, 10, r.lp1Duty);
    put16(b, 12, r.lp1Current);
    put16(b, 14, r.lp1Mode);
    put16(b, 20, r.lp2Duty);
    put16(b, 22, r.lp2Current);
    put16(b, 24, r.lp2Mode);
    put16(b, 28, r.calibrationWrite);
    for (size_t i = 0; i < 12; ++i)
        put16(b, 30 + 2 * i, r.calibration[i]);
    return b;
}

int u16(const Bytes& s, size_t at)
{
    return s[at] | (s[at + 1] << 8);
}

double valueOf(const CPTesterBoard& board, const char* name)
{
    double out = -1;
    if (!board.value(name, out))
        return std::nan("");
    return out;
}

// The board with the pressure and the currents jumping to their targets.
CPTesterBoard quickBoard(double rpm)
{
    CPTesterBoard board;
    board.setInput("lag", 0);
    board.setInput("rpm", rpm);
    return board;
}

// The same request as a USB feature report: 00 FF 01, then the request.
Bytes report(const Bytes& request)
{
    Bytes r(256, 0);
    r[1] = 0xFF;
    r[2] = 0x01;
    std::copy(request.begin(), request.end(), r.begin() + 3);
    return r;
}

const Bytes kPage0{0xFF, 0x02, 0x05, 0xDC, 0x00};
const Bytes kPage1{0xFF, 0x02, 0x05, 0xDC, 0x01};

} // namespace

class TestCPTesterBoard : public QObject {
    Q_OBJECT
private slots:
    void answersFortyOneBytesEndingInItsCrc8()
    {
        CPTesterBoard board = quickBoard(1500);
        const Bytes s = board.answer(encode({}));
        QCOMPARE(s.size(), size_t(41));
        QCOMPARE(s[40], korvanetest::referenceCrc8(s.data(), 40));
        QCOMPARE(u16(s, 0), 1500);
        QCOMPARE(u16(s, 14), 0);
        // The factory calibration, at status offsets 16 to 38.
        const std::array<int, 12> factory{100, 100, 2000, 2000, 50, 50, 300, 300, 50, 50, 300, 300};
        for (size_t word = 0; word < 12; ++word)
            QCOMPARE(u16(s, 16 + 2 * word), factory[word]);
        QCOMPARE(valueOf(board, "exchanges"), 1.0);
    }

    // Turning, the rail holds at least its baseline (never below 1 bar) and
    // follows the set point above it; standing, it is 0.
    void railPressure_data()
    {
        QTest::addColumn<double>("rpm");
        QTest::addColumn<double>("baseline");
        QTest::addColumn<int>("hp");
        QTest::addColumn<int>("rail");
        QTest::newRow("standing") << 0.0 << 5.0 << 1200 << 0;
        QTest::newRow("turning, no set point") << 800.0 << 5.0 << 0 << 5;
        QTest::newRow("baseline 0 counts as 1") << 800.0 << 0.0 << 0 << 1;
        QTest::newRow("set point") << 800.0 << 5.0 << 1200 << 1200;
    }
    void railPressure()
    {
        QFETCH(double, rpm);
        QFETCH(double, baseline);
        QFETCH(int, hp);
        QFETCH(int, rail);
        CPTesterBoard board = quickBoard(rpm);
        board.setInput("baseline", baseline);
        Request r;
        r.hp = hp;
        const Bytes s = board.answer(encode(r));
        QCOMPARE(u16(s, 2), rail);
        // The HP regulator works only while the pump turns against a set point.
        QCOMPARE(u16(s, 4) > 0, rpm > 0 && hp > 0);
    }

    void railPressureLagsBehindItsSetPoint()
    {
        CPTesterBoard board;
        board.setInput("rpm", 1000);
        board.setInput("lag", 0.2);
        Request r;
        r.hp = 1000;
        QCOMPARE(u16(board.answer(encode(r)), 2), 0);   // no time has passed yet
        QTest::qSleep(50);
        const int early = u16(board.answer(encode(r)), 2);
        QVERIFY2(early > 0 && early < 1000, qPrintable(QString::number(early)));
        QTest::qSleep(2000);
        QVERIFY(u16(board.answer(encode(r)), 2) > 990);
    }

    void lowPressureRegulators()
    {
        CPTesterBoard board = quickBoard(1000);
        Request r;
        r.lp1Mode = 1;
        r.lp1Current = 125;     // 1.25 A
        r.lp1Duty = 30;
        r.lp2Mode = 0;
        r.lp2Duty = 40;         // 40 % of 3 A
        r.lp2Current = 250;
        const Bytes s = board.answer(encode(r));
        QCOMPARE(u16(s, 6), 125);
        QCOMPARE(u16(s, 8), 300);   // duties echo in 0.1 %
        QCOMPARE(u16(s, 10), 120);
        QCOMPARE(u16(s, 12), 400);
        QCOMPARE(valueOf(board, "lp1Mode"), 1.0);
        QCOMPARE(valueOf(board, "lp2Current"), 250.0);
    }

    // A check sweep as the board sees it: in duty mode each regulator's
    // current rises with the duty, up to the full current at 100 %; more
    // duty than that buys no more current.
    void currentRisesWithTheDutyOfASweep()
    {
        CPTesterBoard board = quickBoard(0);
        board.setInput("lpFullCurrent", 2.5);
        Request r;
        int lastLp1 = -1;
        int lastLp2 = -1;
        for (int duty = 0; duty <= 100; ++duty) {
            r.lp1Duty = duty;
            r.lp2Duty = duty;
            const Bytes s = board.answer(encode(r));
            QCOMPARE(u16(s, 6), int(std::lround(duty * 2.5)));
            QVERIFY(u16(s, 6) > lastLp1 && u16(s, 10) > lastLp2);
            lastLp1 = u16(s, 6);
            lastLp2 = u16(s, 10);
        }
        QCOMPARE(lastLp1, 250);
        r.lp1Duty = 150;
        QCOMPARE(u16(board.answer(encode(r)), 6), 250);
        // Back in current regulation at 0, as a sweep ends, the current goes.
        r.lp1Duty = 0;
        r.lp1Mode = 1;
        QCOMPARE(u16(board.answer(encode(r)), 6), 0);
    }

    // The worn stand's knobs: the rail falls short of its set point (never
    // below the baseline) and each regulator misses its current, in either
    // mode, never below 0 A.
    void wornStandKnobs()
    {
        CPTesterBoard board = quickBoard(1000);
        board.setInput("railShortfall", 150);
        board.setInput("lp1Offset", -0.5);
        board.setInput("lp2Offset", 0.25);
        Request r;
        r.hp = 1000;
        r.lp1Mode = 1;
        r.lp1Current = 125;
        r.lp2Duty = 40;          // 1.2 A at 3 A full
        Bytes s = board.answer(encode(r));
        QCOMPARE(u16(s, 2), 850);
        QCOMPARE(u16(s, 6), 75);
        QCOMPARE(u16(s, 10), 145);
        r.hp = 100;
        board.setInput("lp1Offset", -2);
        s = board.answer(encode(r));
        QCOMPARE(u16(s, 2), 5);
        QCOMPARE(u16(s, 6), 0);
    }

    void calibrationWriteIsStoredAndAcknowledged_data()
    {
        QTest::addColumn<int>("acknowledge");
        QTest::newRow("taken") << 1;
        QTest::newRow("ignored") << 0;
    }
    void calibrationWriteIsStoredAndAcknowledged()
    {
        QFETCH(int, acknowledge);
        CPTesterBoard board = quickBoard(0);
        board.setInput("acknowledge", acknowledge);
        Request r;
        r.calibrationWrite = 1;
        for (int word = 0; word < 12; ++word)
            r.calibration[size_t(word)] = 0x0A00 + word;
        const Bytes s = board.answer(encode(r));
        QCOMPARE(u16(s, 14), acknowledge);
        QCOMPARE(u16(s, 16 + 2 * 11), acknowledge ? 0x0A0B : 300);
        QCOMPARE(valueOf(board, "stored3"), acknowledge ? double(0x0A03) : 2000.0);
        QCOMPARE(valueOf(board, "request11"), double(0x0A0B));
        QCOMPARE(valueOf(board, "writes"), double(acknowledge));
        // The next block without the request carries no acknowledgement.
        QCOMPARE(u16(board.answer(encode({})), 14), 0);
    }

    void serialPagesCarryTheirSamplesFromByteFive()
    {
        CPTesterBoard board = quickBoard(1500);
        board.setInput("ramp", 1);
        const Bytes page0 = board.answer(kPage0);
        QCOMPARE(page0.size(), size_t(3 + 250));
        QCOMPARE(page0[1], uint8_t(0));
        QCOMPARE(page0[2], uint8_t(125));
        // In the frame FF 01 goes before, so sample 0 sits at byte 5.
        for (int k = 0; k < 125; ++k)
            QCOMPARE(u16(page0, size_t(3 + 2 * k)), k);
        const Bytes page1 = board.answer(kPage1);
        QCOMPARE(u16(page1, 3), 1000);
        QCOMPARE(u16(page1, 3 + 2 * 124), 1124);
        QCOMPARE(valueOf(board, "graphRequests"), 2.0);
        QCOMPARE(valueOf(board, "graphPage"), 1.0);
        QCOMPARE(valueOf(board, "graphRpm"), 1500.0);
        QCOMPARE(valueOf(board, "exchanges"), 0.0);
    }

    void usbPagesCarryTheirSamplesFromByteSix()
    {
        CPTesterBoard board = quickBoard(1500);
        board.setInput("ramp", 1);
        const Bytes r = board.answerReport(report(kPage1));
        QCOMPARE(r.size(), size_t(256));
        QCOMPARE(r[0], uint8_t(0));
        for (int k = 0; k < 125; ++k)
            QCOMPARE(u16(r, size_t(6 + 2 * k)), 1000 + k);
        QCOMPARE(valueOf(board, "graphPage"), 1.0);
    }

    void curveFollowsTheRail()
    {
        CPTesterBoard board = quickBoard(1000);
        board.setInput("ripple", 0);
        Request r;
        r.hp = 800;
        board.answer(encode(r));
        const Bytes page = board.answer(kPage0);
        for (int k = 0; k < 125; ++k)
            QCOMPARE(u16(page, size_t(3 + 2 * k)), 800);
    }

    // A control block whose HP set point is 767 bar starts with FF 02 too;
    // in a padded USB report its other bytes tell it from a page request.
    void aControlBlockStartingWithFF02IsNoPageRequest()
    {
        CPTesterBoard board = quickBoard(1000);
        Request r;
        r.hp = 0x02FF;
        r.lp1Mode = 1;
        const Bytes s = board.answerReport(report(encode(r)));
        QCOMPARE(valueOf(board, "graphRequests"), 0.0);
        QCOMPARE(valueOf(board, "hpPressure"), 767.0);
        QCOMPARE(s[2 + 40], korvanetest::referenceCrc8(s.data() + 2, 40));
    }

    void faults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<double>("setting");
        QTest::addColumn<int>("statusBytes");
        QTest::addColumn<int>("pageBytes");
        QTest::newRow("none") << "" << 0.0 << 41 << 253;
        QTest::newRow("short status") << "statusBytes" << 40.0 << 40 << 253;
        QTest::newRow("short page") << "pageSamples" << 60.0 << 41 << 123;
        QTest::newRow("empty page") << "pageSamples" << 0.0 << 41 << 3;
        QTest::newRow("silent") << "silent" << 1.0 << 0 << 0;
    }
    void faults()
    {
        QFETCH(QString, fault);
        QFETCH(double, setting);
        QFETCH(int, statusBytes);
        QFETCH(int, pageBytes);
        CPTesterBoard board = quickBoard(1000);
        if (!fault.isEmpty())
            QVERIFY(board.setInput(fault.toStdString(), setting));
        QCOMPARE(int(board.answer(encode({})).size()), statusBytes);
        QCOMPARE(int(board.answer(kPage0).size()), pageBytes);
    }

    void damagedStatus()
    {
        CPTesterBoard board = quickBoard(1000);
        board.setInput("badCrc8", 1);
        Bytes s = board.answer(encode({}));
        QCOMPARE(s[40], uint8_t(korvanetest::referenceCrc8(s.data(), 40) ^ 0xFF));
        board.setInput("badCrc8", 0);
        board.setInput("zeroed", 1);
        s = board.answer(encode({}));
        QCOMPARE(s, Bytes(41, 0));
    }
};

KORVANE_TEST_MAIN(TestCPTesterBoard)
#include "tst_cptesterboard.moc"
