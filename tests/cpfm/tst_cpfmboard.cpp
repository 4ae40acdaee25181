// The simulated flow meter on its own: requests laid out by hand from the
// block table in, status blocks read back byte by byte. What the panel tests
// lean on: flows and temperatures as set (and where their fields end), the
// kept words as set, and a calibration write stored and acknowledged.

#include "support/testsupport.h"

#include "boards/cpfmboard.h"

using sim::Bytes;
using sim::CPFmBoard;

namespace {

// Lays out a 28-byte request: the command in byte 0, byte 1 zero, then 13 words counting up from
// firstWord, low byte first; firstWord 100 puts 100 in bytes 2–3 and 112 in bytes 26–27.
Bytes request(int command, int firstWord = 0)
{
    Bytes b(28, 0);
    b[0] = uint8_t(command);
    for (size_t i = 0; i < 13; ++i) {
        const int word = firstWord + int(i);
        b[2 + 2 * i] = uint8_t(word & 0xFF);
        b[3 + 2 * i] = uint8_t(word >> 8);
    }
    return b;
}

uint32_t u32(const Bytes& s, size_t at)
{
    return uint32_t(s[at]) | uint32_t(s[at + 1]) << 8 | uint32_t(s[at + 2]) << 16 | uint32_t(s[at + 3]) << 24;
}

// The bytes promote to int before the shift, so the result stays in 0..65535.
int u16(const Bytes& s, size_t at)
{
    return s[at] | s[at + 1] << 8;
}

// Reinterprets the 16 bits as signed, so the bytes da fd read as -550.
int i16(const Bytes& s, size_t at)
{
    return int16_t(uint16_t(u16(s, at)));
}

// Gives an empty block unless the board returned exactly 48 bytes whose byte 47 equals
// referenceCrc8 over bytes 0..46, so a bad reply fails the size comparisons in the tests.
Bytes answer(CPFmBoard& board, int command = 0, int firstWord = 0)
{
    const Bytes status = board.answer(request(command, firstWord));
    if (status.size() != 48 || status[47] != korvanetest::referenceCrc8(status.data(), 47))
        return {};
    return status;
}

} // namespace

class TestCPFmBoard : public QObject {
    Q_OBJECT
private slots:
    // Offsets are where each field starts in the status: temperature1 at 0, flow1 at 2,
    // temperature2 at 6, flow2 at 8, flow1Second at 14, sensor at 18. Temperatures are carried in
    // hundredths and clamp to the int16 range, and flows clamp to 0..4294967295.
    void readings_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("offset");
        QTest::addColumn<qlonglong>("field");   // as the block carries it

        QTest::newRow("flow 1") << "flow1" << 123456.0 << 2 << 123456LL;
        QTest::newRow("flow 1, second sensor") << "flow1Second" << 654321.0 << 14 << 654321LL;
        QTest::newRow("flow 2") << "flow2" << 200000.0 << 8 << 200000LL;
        QTest::newRow("no flow") << "flow2" << 0.0 << 8 << 0LL;
        QTest::newRow("a flow below 0") << "flow1" << -50.0 << 2 << 0LL;
        QTest::newRow("the counter's end") << "flow2" << 4294967295.0 << 8 << 4294967295LL;
        QTest::newRow("beyond the counter") << "flow1Second" << 1e13 << 14 << 4294967295LL;
        QTest::newRow("temperature 1") << "temperature1" << -5.5 << 0 << -550LL;
        QTest::newRow("temperature 2") << "temperature2" << 85.25 << 6 << 8525LL;
        QTest::newRow("below the field") << "temperature1" << -400.0 << 0 << -32768LL;
        QTest::newRow("above the field") << "temperature2" << 400.0 << 6 << 32767LL;
        QTest::newRow("sensor select") << "sensor" << 2.0 << 18 << 2LL;
    }
    void readings()
    {
        QFETCH(QString, input);
        QFETCH(double, value);
        QFETCH(int, offset);
        QFETCH(qlonglong, field);
        CPFmBoard board;
        // Noise is set to 0 before the reading under test, since the comparisons below are exact.
        QVERIFY(board.setInput("noise", 0));
        QVERIFY(board.setInput(input.toStdString(), value));
        const Bytes s = answer(board);
        QCOMPARE(s.size(), size_t(48));
        // Flows are read as 32-bit unsigned, the sensor select as one byte, and temperatures as
        // 16-bit signed.
        if (input.startsWith("flow"))
            QCOMPARE(qlonglong(u32(s, size_t(offset))), field);
        else if (input == "sensor")
            QCOMPARE(qlonglong(s[size_t(offset)]), field);
        else
            QCOMPARE(qlonglong(i16(s, size_t(offset))), field);
    }

    void theKeptWordsCanBeSet()
    {
        CPFmBoard board;
        // From the start the 13 kept words at offset 21 read 500, except the last, which reads
        // 1000.
        const Bytes factory = answer(board);
        for (size_t i = 0; i < 13; ++i)
            QCOMPARE(u16(factory, 21 + 2 * i), i == 12 ? 1000 : 500);

        QVERIFY(board.setInput("stored0", 0));
        QVERIFY(board.setInput("stored7", 65535));
        QVERIFY(board.setInput("stored12", 1));
        // Only stored0 to stored12 are taken; an index past 12 or a non-numeric suffix is refused.
        QVERIFY(!board.setInput("stored13", 5));
        QVERIFY(!board.setInput("storedX", 5));
        const Bytes s = answer(board);
        QCOMPARE(u16(s, 21), 0);
        // stored7 sits at 21 + 2 × 7 = 35.
        QCOMPARE(u16(s, 21 + 14), 65535);
        QCOMPARE(u16(s, 21 + 24), 1);
        double kept = -1;
        QVERIFY(board.value("stored7", kept));
        QCOMPARE(kept, 65535.0);
    }

    void aWriteIsStoredAndAcknowledged()
    {
        CPFmBoard board;
        // With acknowledge at 0, a calibration write with words from 100 is neither acknowledged
        // at byte 19 nor stored: word 0 still reads 500.
        QVERIFY(board.setInput("acknowledge", 0));
        const Bytes ignored = answer(board, 1, 100);
        QCOMPARE(u16(ignored, 19), 0);
        QCOMPARE(u16(ignored, 21), 500);

        QVERIFY(board.setInput("acknowledge", 1));
        const Bytes taken = answer(board, 1, 100);
        QCOMPARE(u16(taken, 19), 1);
        for (size_t i = 0; i < 13; ++i)
            QCOMPARE(u16(taken, 21 + 2 * i), 100 + int(i));
        double writes = 0;
        QVERIFY(board.value("writes", writes));
        QCOMPARE(writes, 1.0);

        // A poll after it: no acknowledgement, the words kept.
        const Bytes poll = answer(board, 0, 7);
        QCOMPARE(u16(poll, 19), 0);
        // Word 12 keeps the 112 from the write rather than 7 + 12 = 19, so the words of a command
        // 0 request are not stored.
        QCOMPARE(u16(poll, 21 + 24), 112);
    }
};

KORVANE_TEST_MAIN(TestCPFmBoard)
#include "tst_cpfmboard.moc"
