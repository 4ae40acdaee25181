// The test bench's blocks byte by byte, and the running mean of its speed.

#include "support/testsupport.h"

#include "tnvd/movingaverage.h"
#include "tnvd/tnvdblocks.h"

#include <cmath>
#include <memory>

using namespace korvanetest;

namespace {

// Each value is cut to its low 8 bits by the char cast, so the golden bytes can be written as
// plain hex numbers from 0x00 to 0xFF.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The pointer is into the array's own storage, so it stays valid only while that QByteArray lives
// and is not changed.
const uint8_t* raw(const QByteArray& block)
{
    return reinterpret_cast<const uint8_t*>(block.constData());
}

// A status block with a distinct value in every field that Korvane reads,
// laid out by hand from the table, and its CRC-8 (0x31, start 0xFF) last.
QByteArray handMadeStatus()
{
    QByteArray s(90, '\0');
    auto put = [&s](int at, std::initializer_list<int> values) {
        for (int v : values)
            s[at++] = char(v);
    };
    // Offsets 0 and 1 are read back as invStart and invDirect.
    put(0, {0x01, 0x01});
    put(2, {0xDC, 0x05});               // rpm 1500
    // Offset 4 is shieldOpen.
    put(4, {0x01});
    put(5, {0x39, 0x30});               // cycles 12345, odd offset
    put(7, {0xF1, 0xFF});               // -15 tenths of a degree
    // Little-endian words: module 1 pressure at 9 reads 0x0201 and its temperature at 11 reads
    // 0x0403; module 2 at 15 and 17 follows the same way.
    put(9, {0x01, 0x02});
    put(11, {0x03, 0x04});
    put(13, {0xEE, 0xEE});              // unused
    put(15, {0x05, 0x06});
    put(17, {0x07, 0x08});
    // Offset 19 is angleZeroAck; the injection angles start two bytes later.
    put(19, {0x01});
    put(20, {0xEE});                    // unused
    // Channel n lies at 19 + 2n, so channels 1 to 12 fill offsets 21 to 44; channel 3, for
    // example, sits at 25 with bytes 0x03 0x13 and reads 0x1303.
    for (int channel = 1; channel <= 12; ++channel)
        put(19 + 2 * channel, {channel, 0x10 + channel});
    // Offsets 45 to 56 are filled with 0xAA, and the decode test below checks no field there.
    for (int raw = 0; raw < 12; ++raw)
        put(45 + raw, {0xAA});
    put(57, {0x00, 0x00, 0x01});        // tank at minimum, stop pressed, DIN3
    // Offsets 60, 61 and 62 are encA, encB and encZ.
    put(60, {0x01, 0x00, 0x01});
    put(63, {0x28, 0x23});              // 9000: 90 degrees
    // The error word at 65 reads 0x1234.
    put(65, {0x34, 0x12});
    // heatCool is a 32-bit little-endian field from 67 to 70, so these bytes read 0x80000003.
    put(67, {0x03, 0x00, 0x00, 0x80});  // heater, cooler and the top bit
    put(71, {0x01, 0x00});
    // Stored calibration word w lies at 73 + 2w, so word 0 reads 0x4020 and word 6, at 85, reads
    // 0x4626.
    for (int word = 0; word < 7; ++word)
        put(73 + 2 * word, {0x20 + word, 0x40 + word});
    put(87, {0xFB, 0xFF});              // -5 degC
    // The CRC covers bytes 0 to 88 only and goes into byte 89, the last of the 90.
    s[89] = char(korvanetest::referenceCrc8(s, 89));
    return s;
}

} // namespace

class TestTnvdBlocks : public QObject {
    Q_OBJECT
private slots:
    // The 34-byte request is little-endian: bytes at 0, 1, 4, 5, 10 and 11, and 16-bit words at
    // every other even offset. calibrationWrite, encoderImpulses and sensorType are words at 16,
    // 18 and 20, so calibrationWrite 1 goes out as 01 00.
    void requestGoesOutByteByByte()
    {
        TnvdRequest r;
        r.run = 1;
        r.direction = 1;
        r.rpm = 0x1F40;                 // 8000
        r.shieldOpen = 1;
        r.shieldClose = 0;
        r.cycles = 0x1388;              // 5000
        r.temperature = 0x003C;         // 60
        r.angleZero = 1;
        r.fuelPump = 1;
        r.pressure1 = 0xA1B2;
        r.pressure2 = 0xC3D4;
        r.calibrationWrite = 1;
        r.encoderImpulses = 0x0400;     // 1024
        r.sensorType = 1;
        r.calPoint1 = 0x1122;
        r.calValue1 = 0x3344;
        r.calPoint2 = 0x5566;
        r.calValue2 = 0x7788;
        r.hysteresis = 0x0014;          // 20
        r.temperatureCopy = 0x9ABC;
        const QByteArray golden = bytes({0x01, 0x01, 0x40, 0x1F, 0x01, 0x00, 0x88, 0x13, 0x3C, 0x00, 0x01, 0x01,
                                         0xB2, 0xA1, 0xD4, 0xC3, 0x01, 0x00, 0x00, 0x04, 0x01, 0x00, 0x22, 0x11,
                                         0x44, 0x33, 0x66, 0x55, 0x88, 0x77, 0x14, 0x00, 0xBC, 0x9A});
        QCOMPARE(TnvdRequest::size, 34);
        // Comparing the hex text rather than the raw arrays makes a failure show which byte
        // differs.
        QCOMPARE(r.encode().toHex(' '), golden.toHex(' '));
        // A default-built request has every field zero, so it encodes to 34 zero bytes.
        QCOMPARE(TnvdRequest{}.encode(), QByteArray(34, '\0'));
    }

    void statusIsReadFieldByField()
    {
        const QByteArray block = handMadeStatus();
        const std::optional<TnvdStatus> decoded = TnvdStatus::decode(raw(block), size_t(block.size()));
        QVERIFY(decoded);
        const TnvdStatus& s = *decoded;
        QCOMPARE(s.invStart, uint8_t(1));
        QCOMPARE(s.invDirect, uint8_t(1));
        QCOMPARE(s.rpm, uint16_t(1500));
        QCOMPARE(s.shieldOpen, uint8_t(1));
        QCOMPARE(s.cycles, uint16_t(12345));
        // The bytes F1 FF form 0xFFF1, which read as a signed 16-bit word is -15, i.e. -1.5
        // degrees.
        QCOMPARE(s.temperatureTenths, int16_t(-15));
        QCOMPARE(s.module1Pressure, uint16_t(0x0201));
        QCOMPARE(s.module1Temperature, uint16_t(0x0403));
        QCOMPARE(s.module2Pressure, uint16_t(0x0605));
        QCOMPARE(s.module2Temperature, uint16_t(0x0807));
        QCOMPARE(s.angleZeroAck, uint8_t(1));
        for (int channel = 1; channel <= 12; ++channel)
            QCOMPARE(s.injectionAngles[size_t(channel - 1)], uint16_t((0x10 + channel) << 8 | channel));
        // Bytes 57 and 58 are zero here, and zero is the active level for both inputs.
        QVERIFY(s.tankAtMinimum());
        QVERIFY(s.stopPressed());
        QCOMPARE(s.din3, uint8_t(1));
        QCOMPARE(s.encA, uint8_t(1));
        QCOMPARE(s.encB, uint8_t(0));
        QCOMPARE(s.encZ, uint8_t(1));
        QCOMPARE(s.angle, uint16_t(9000));
        QCOMPARE(s.error, uint16_t(0x1234));
        QCOMPARE(s.heatCool, uint32_t(0x80000003));
        QCOMPARE(s.calibrationAck, uint16_t(1));
        for (int word = 0; word < 7; ++word)
            QCOMPARE(s.storedCalibration[size_t(word)], uint16_t((0x40 + word) << 8 | (0x20 + word)));
        QCOMPARE(s.deviceTemperatureSetPoint, int16_t(-5));
        QCOMPARE(s.checkByte, uint8_t(block.at(89)));
        QVERIFY(TnvdStatus::checkByteMatches(raw(block), size_t(block.size())));
    }

    void inputsReadAsNotActiveUnlessZero()
    {
        QByteArray block = handMadeStatus();
        // The block is not resealed after these two changes, so the decode below still succeeding
        // shows that decode itself does not compare the check byte.
        block[57] = char(0x02);
        block[58] = char(0xFF);
        const auto s = TnvdStatus::decode(raw(block), size_t(block.size()));
        QVERIFY(s);
        QVERIFY(!s->tankAtMinimum());
        QVERIFY(!s->stopPressed());
    }

    void checkByte_data()
    {
        QTest::addColumn<int>("flipAt");
        QTest::newRow("first byte") << 0;
        // Offset 64 is the high byte of the angle word at 63, so the CRC is checked over an odd
        // offset inside a field.
        QTest::newRow("odd field") << 64;
        QTest::newRow("last covered byte") << 88;
        QTest::newRow("check byte") << 89;
    }
    void checkByte()
    {
        QFETCH(int, flipAt);
        QByteArray block = handMadeStatus();
        // Flipping one low bit anywhere in the first 89 bytes, or in the check byte itself, must
        // make the check fail.
        block[flipAt] = char(block.at(flipAt) ^ 0x01);
        QVERIFY(!TnvdStatus::checkByteMatches(raw(block), size_t(block.size())));
    }

    void aShortBlockGivesNothing()
    {
        const QByteArray block = handMadeStatus();
        // 89 bytes is one short of a whole status, so decode gives nothing; a null pointer gives
        // nothing whatever the count.
        QVERIFY(!TnvdStatus::decode(raw(block), 89));
        QVERIFY(!TnvdStatus::decode(nullptr, 90));
        QVERIFY(!TnvdStatus::checkByteMatches(raw(block), 89));
        // Bytes past the 90th are ignored. The temporary sum lives until the end of the full
        // expression, so the pointer stays valid for the call.
        QVERIFY(TnvdStatus::decode(raw(block + QByteArray(10, '\x55')), 100));
    }

    // ---- the running mean ------------------------------------------------

    void aFullWindowOfOneValueGivesThatValue_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QList<double>>("before");
        QTest::newRow("fresh, 25") << 25 << QList<double>{};
        QTest::newRow("after other speeds, 25") << 25 << QList<double>{3000, 0, 7999, 12, 5000, 4};
        QTest::newRow("after more than a window, 25") << 25 << QVector<double>(40, 6000.0).toList();
        QTest::newRow("after other speeds, 5") << 5 << QList<double>{3000, 0, 7999};
    }
    void aFullWindowOfOneValueGivesThatValue()
    {
        QFETCH(int, window);
        QFETCH(QList<double>, before);
        MovingAverage mean;
        for (double sample : before)
            mean.add(sample, window);
        double last = 0;
        for (int i = 0; i < window; ++i)
            last = mean.add(1000, window);
        // After a whole window of 1000s, every earlier sample has been pushed out, whatever came
        // before.
        QCOMPARE(last, 1000.0);
    }

    void aFreshMeanRampsUpFromZero()
    {
        MovingAverage mean;
        // Empty slots count as zero: 1000 / 25 = 40, then 2000 / 25 = 80.
        QCOMPARE(mean.add(1000, 25), 40.0);
        QCOMPARE(mean.add(1000, 25), 80.0);
    }

    void theSampleAfterAFullWindowReplacesTheFirst()
    {
        MovingAverage mean;
        mean.add(2500, 25);   // the first
        for (int i = 1; i < 25; ++i)
            mean.add(0, 25);
        // 2500 plus 24 zeros gives a mean of 100. The 26th sample overwrites the 2500, leaving all
        // zeros, and the 27th replaces a zero: 250 / 25 = 10.
        QCOMPARE(mean.add(0, 25), 0.0);   // the 26th takes the first one's slot
        QCOMPARE(mean.add(250, 25), 10.0);
    }

    // The link switches between USB and serial at run time: each switch
    // starts a ring of the new size, never a read or write past either.
    void switchingTheWindowStartsAFreshRing()
    {
        MovingAverage mean;
        for (int i = 0; i < 24; ++i)
            mean.add(1000, 25);
        // After 24 samples of 1000 in a 25-slot ring, a window of 5 drops them all: 500 / 5 = 100.
        QCOMPARE(mean.add(500, 5), 100.0);
        QCOMPARE(mean.window(), 5);
        for (int i = 0; i < 4; ++i)
            mean.add(500, 5);
        QCOMPARE(mean.add(500, 5), 500.0);
        // Going back to 25 starts empty again: 1000 / 25 = 40.
        QCOMPARE(mean.add(1000, 25), 40.0);
        QCOMPARE(mean.window(), 25);
        for (int round = 0; round < 50; ++round) {
            const int window = round % 2 ? 5 : 25;
            for (int i = 0; i < 30; ++i)
                QVERIFY(std::isfinite(mean.add(i, window)));
        }
    }
    // The checks of a reply before its block is taken: a serial frame must
    // be exactly one whole frame (its CRC-8 is not compared), a USB report
    // must hold the block and end it in a good CRC-8. Exactly `count` bytes
    // lie on the heap, so a read past them is caught.
    void replyChecks_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("serial");
        QTest::addColumn<bool>("withBuffer");
        QTest::addColumn<bool>("damageCheckByte");
        QTest::addColumn<int>("result");
        // The results are -4 for no bytes, -1 for a count with no buffer, -2 for a wrong length
        // and -3 for a bad CRC-8 in a USB report. A serial frame of 94 is accepted even with a
        // damaged check byte. For USB, 92 bytes (a 2-byte header and the 90-byte status) is the
        // least accepted.
        QTest::newRow("nothing") << 0 << false << true << false << -4;
        QTest::newRow("count without buffer") << 256 << false << false << false << -1;
        QTest::newRow("serial 93") << 93 << true << true << false << -2;
        QTest::newRow("serial 94") << 94 << true << true << false << 1;
        QTest::newRow("serial 95") << 95 << true << true << false << -2;
        QTest::newRow("serial 94, bad CRC-8") << 94 << true << true << true << 1;
        QTest::newRow("USB 91") << 91 << false << true << false << -2;
        QTest::newRow("USB 92") << 92 << false << true << false << 1;
        QTest::newRow("USB 256") << 256 << false << true << false << 1;
        QTest::newRow("USB 256, bad CRC-8") << 256 << false << true << true << -3;
    }
    void replyChecks()
    {
        QFETCH(int, count);
        QFETCH(bool, serial);
        QFETCH(bool, withBuffer);
        QFETCH(bool, damageCheckByte);
        QFETCH(int, result);
        // The reply is the 2-byte header ff 01, the status at offsets 2 to 91, then zeros, so any
        // count up to 292 can be copied from it.
        QByteArray reply = QByteArray::fromHex("ff01") + handMadeStatus() + QByteArray(200, '\0');
        // Offset 2 + 89 is the status's check byte; XOR with 0xFF changes every bit of it.
        if (damageCheckByte)
            reply[2 + 89] = char(reply[2 + 89] ^ 0xFF);
        // At least one byte is allocated, so the zero-count row still has a real pointer to pass.
        std::unique_ptr<uint8_t[]> heap(new uint8_t[size_t(std::max(count, 1))]);
        std::copy_n(raw(reply), count, heap.get());
        const TnvdReply checked =
            TnvdReply::check(withBuffer ? heap.get() : nullptr, size_t(count), serial, kTnvdSerialLength);
        QCOMPARE(checked.result, result);
        // A decoded status is present exactly when the result is 1.
        QCOMPARE(bool(checked.status), result == 1);
        if (checked.status)
            QCOMPARE(checked.status->rpm, uint16_t(1500));
    }

};

KORVANE_TEST_MAIN(TestTnvdBlocks)
#include "tst_tnvdblocks.moc"
