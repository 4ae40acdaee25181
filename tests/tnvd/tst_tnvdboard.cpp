// The simulated test bench board on its own: requests laid out by hand from
// the block table in, status blocks read back byte by byte.

#include "support/testsupport.h"

#include "boards/tnvdboard.h"

#include <array>

using sim::Bytes;
using sim::TnvdBoard;

namespace {

// Only the request fields the board's tests use. temperature defaults to 40 so a default request
// already carries a set point.
struct Request {
    int run = 0;
    int direction = 0;
    int rpm = 0;
    int temperature = 40;
    int angleZero = 0;
    int calibrationWrite = 0;
    std::array<int, 7> calibration{};
};

// The offsets follow the 34-byte request table: run 0, direction 1, rpm 2, temperature 8,
// angleZero 10, calibrationWrite 16, the seven calibration words 18 to 31, and the temperature
// copy at 32. Every other byte stays zero.
Bytes encode(const Request& r)
{
    Bytes b(34, 0);
    auto put16 = [&b](size_t at, int v) {
        b[at] = uint8_t(v & 0xFF);
        b[at + 1] = uint8_t((v >> 8) & 0xFF);
    };
    b[0] = uint8_t(r.run);
    b[1] = uint8_t(r.direction);
    put16(2, r.rpm);
    put16(8, r.temperature);
    b[10] = uint8_t(r.angleZero);
    put16(16, r.calibrationWrite);
    for (size_t i = 0; i < 7; ++i)
        put16(18 + 2 * i, r.calibration[i]);
    put16(32, r.temperature);
    return b;
}

int u16(const Bytes& s, size_t at)
{
    // Little-endian, so bytes DC 05 read 1500.
    return s[at] | (s[at + 1] << 8);
}

int i16(const Bytes& s, size_t at)
{
    // The word is reinterpreted as signed 16 bits, so E7 FF reads -25 rather than 65511.
    return int16_t(uint16_t(u16(s, at)));
}

uint8_t crc8(const Bytes& s, size_t length)
{
    return korvanetest::referenceCrc8(s.data(), length);
}

// Two exchanges a little apart: the second sees the physics of the first.
Bytes settle(TnvdBoard& board, const Request& r)
{
    // The first exchange sets the targets. The 5 ms sleep lets time pass, so the second reply
    // reflects them.
    board.answer(encode(r));
    QTest::qSleep(5);
    return board.answer(encode(r));
}

} // namespace

class TestTnvdBoard : public QObject {
    Q_OBJECT
private slots:
    void answersNinetyBytesEndingInItsCrc8()
    {
        TnvdBoard board;
        const Bytes s = board.answer(encode({}));
        QCOMPARE(s.size(), size_t(90));
        QCOMPARE(s[89], crc8(s, 89));
        double exchanges = 0;
        // The board counts each answer, so one exchange reads as 1.
        QVERIFY(board.value("exchanges", exchanges));
        QCOMPARE(exchanges, 1.0);
    }

    void speedFollowsTheSetPointWhileRunning()
    {
        TnvdBoard board;
        // A huge ramp rate lets the speed reach any set point within the 5 ms of settle.
        QVERIFY(board.setInput("rpmRate", 1e12));
        Request r;
        r.run = 1;
        r.rpm = 1500;
        QCOMPARE(u16(settle(board, r), 2), 1500);
        r.rpm = 700;
        QCOMPARE(u16(settle(board, r), 2), 700);
        r.run = 0;
        QCOMPARE(u16(settle(board, r), 2), 0);
    }

    // At the default rate, 50 ms moves the speed off zero but not up to 8000.
    void speedRampsAtItsRate()
    {
        TnvdBoard board;
        Request r;
        r.run = 1;
        r.rpm = 8000;
        board.answer(encode(r));
        QTest::qSleep(50);
        const int moving = u16(board.answer(encode(r)), 2);
        QVERIFY(moving > 0);
        QVERIFY(moving < 8000);
    }

    void acknowledgementsEchoTheirRequests()
    {
        TnvdBoard board;
        Request r;
        r.angleZero = 1;
        r.calibrationWrite = 1;
        r.calibration = {1024, 1, 100, 200, 300, 400, 5};
        Bytes s = board.answer(encode(r));
        // The angle-zero acknowledgement at 19 and the calibration acknowledgement at 71 echo the
        // request's flags, and the stored words at 73 to 86 echo the words sent.
        QCOMPARE(int(s[19]), 1);
        QCOMPARE(u16(s, 71), 1);
        for (size_t i = 0; i < 7; ++i)
            QCOMPARE(u16(s, 73 + 2 * i), r.calibration[i]);

        // Words sent without the write request are not taken.
        r.angleZero = 0;
        r.calibrationWrite = 0;
        r.calibration = {50, 0, 9, 9, 9, 9, 9};
        s = board.answer(encode(r));
        QCOMPARE(int(s[19]), 0);
        QCOMPARE(u16(s, 71), 0);
        // With calibrationWrite 0, the stored words keep the earlier 1024 at 73 and 5 at 85.
        QCOMPARE(u16(s, 73), 1024);
        QCOMPARE(u16(s, 85), 5);
    }

    void inputsAreNotActiveByDefault()
    {
        TnvdBoard board;
        Bytes s = board.answer(encode({}));
        // Both inputs report 1 when not active and 0 when active.
        QCOMPARE(int(s[57]), 1);   // tank at normal level
        QCOMPARE(int(s[58]), 1);   // stop not pressed
        QVERIFY(board.setInput("stop", 1));
        QVERIFY(board.setInput("tankMinimum", 1));
        s = board.answer(encode({}));
        QCOMPARE(int(s[57]), 0);
        QCOMPARE(int(s[58]), 0);
        // setInput reports false for a name the board does not know.
        QVERIFY(!board.setInput("no such input", 1));
    }

    void temperatureDriftsTowardTheSetPoint()
    {
        TnvdBoard board;
        QVERIFY(board.setInput("temperature", -2.5));
        Request r;
        r.temperature = 45;
        Bytes s = board.answer(encode(r));
        // The temperature input is in degrees and reported in tenths at 7, so -2.5 becomes -25.
        // The set point at 87 is echoed in whole degrees.
        QCOMPARE(i16(s, 7), -25);
        QCOMPARE(i16(s, 87), 45);
        QVERIFY(board.setInput("temperatureRate", 20));
        QTest::qSleep(50);
        s = board.answer(encode(r));
        QVERIFY(i16(s, 7) > -25);
        QVERIFY(i16(s, 7) < 450);
        // Bit 0 of the heat/cool word is set while the block is below its set point.
        QCOMPARE(u16(s, 67) & 1, 1);   // heating

        QVERIFY(board.setInput("temperatureRate", 1e12));
        r.temperature = 30;
        s = settle(board, r);
        QCOMPARE(i16(s, 7), 300);
        QCOMPARE(i16(s, 87), 30);
        // Once the temperature has reached the set point of 30 (300 tenths), the low 16 bits of
        // the heat/cool word are all clear.
        QCOMPARE(u16(s, 67), 0);
    }

    void aUsbReportCarriesTheSameBlocks()
    {
        TnvdBoard board;
        Request r;
        r.temperature = 52;
        // The report has byte 0 at zero, the ff 01 header at 1 and 2, and the request from offset
        // 3.
        Bytes report(256, 0);
        report[1] = 0xFF;
        report[2] = 0x01;
        const Bytes request = encode(r);
        std::copy(request.begin(), request.end(), report.begin() + 3);
        const Bytes reply = board.answerReport(report);
        QCOMPARE(reply.size(), size_t(256));
        QCOMPARE(int(reply[0]), 0);
        QCOMPARE(int(reply[1]), 1);
        // The reply starts 00 01; the status fills offsets 2 to 91, and every byte after it is
        // zero.
        const Bytes status(reply.begin() + 2, reply.begin() + 92);
        QCOMPARE(status[89], crc8(status, 89));
        QCOMPARE(i16(status, 87), 52);
        QCOMPARE(board.lastStatusSize(), size_t(90));
        QVERIFY(std::all_of(reply.begin() + 92, reply.end(), [](uint8_t b) { return b == 0; }));
    }
};

KORVANE_TEST_MAIN(TestTnvdBoard)
#include "tst_tnvdboard.moc"
