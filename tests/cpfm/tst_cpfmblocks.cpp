// The flow meter's blocks byte by byte, and what a reply handed out by the
// link amounts to when the link itself cannot show it (no buffer, a report
// shorter than the status).

#include "cpfmfixtures.h"
#include "support/testsupport.h"

#include "cpfm/cpfmblocks.h"

using namespace cpfmtest;

namespace {

// Views a QByteArray's bytes as the unsigned pointer the block functions take; the pointer is only
// good while the array lives, so each test keeps its block in a local.
const uint8_t* raw(const QByteArray& block)
{
    return reinterpret_cast<const uint8_t*>(block.constData());
}

} // namespace

class TestCPFmBlocks : public QObject {
    Q_OBJECT
private slots:
    void requestAfterACalibrationCommand()
    {
        CPFmRequest r;
        r.command = 1;
        // Each word has 0xA0 + word in its high byte and word + 1 in its low byte, so word 0 is
        // 0xA001 and word 12 is 0xAC0D; the golden bytes show each word low byte first.
        for (int word = 0; word < 13; ++word)
            r.calibration[size_t(word)] = uint16_t((0xA0 + word) << 8 | (word + 1));
        // Byte 0 is the command and byte 1 stays zero, then 13 words at two bytes each: 2 + 26 =
        // 28 bytes.
        const QByteArray golden = QByteArray::fromHex("0100"
                                                      "01a0 02a1 03a2 04a3"      // meter 1
                                                      "05a4 06a5 07a6 08a7"      // meter 2
                                                      "09a8 0aa9 0baa 0cab"      // meter 3
                                                      "0dac");                   // switch-over
        QCOMPARE(CPFmRequest::size, 28);
        QCOMPARE(r.encode().toHex(' '), golden.toHex(' '));
        // A default request has command 0 and all words zero, so every byte encodes as zero.
        QCOMPARE(CPFmRequest{}.encode(), QByteArray(28, '\0'));
    }

    void statusIsReadFieldByField()
    {
        const QByteArray block = handMadeStatus();
        const std::optional<CPFmStatus> decoded = CPFmStatus::decode(raw(block), size_t(block.size()));
        QVERIFY(decoded);
        const CPFmStatus& s = *decoded;
        QCOMPARE(s.temperature1, int16_t(-550));
        QCOMPARE(s.flow1First, uint32_t(123456));
        QCOMPARE(s.temperature2, int16_t(2345));
        QCOMPARE(s.flow2, uint32_t(200000));
        QCOMPARE(s.flow1Second, uint32_t(0x89ABCDEF));
        QCOMPARE(s.sensorSelect, uint8_t(2));
        QCOMPARE(s.acknowledgement, uint16_t(0x0201));
        for (int word = 0; word < 13; ++word)
            QCOMPARE(s.calibration[size_t(word)], handMadeCalibration(word));
        QCOMPARE(s.checkByte, uint8_t(block.at(47)));
        QVERIFY(CPFmStatus::checkByteMatches(raw(block), size_t(block.size())));
    }

    // Byte 18 selects the sensor: 0 picks flow1First, and every other tested value up to 255 picks
    // flow1Second.
    void flowOneFollowsTheActiveSensor_data()
    {
        QTest::addColumn<int>("select");
        QTest::addColumn<bool>("second");
        QTest::newRow("0: first sensor") << 0 << false;
        QTest::newRow("1: second sensor") << 1 << true;
        QTest::newRow("2: second sensor") << 2 << true;
        QTest::newRow("255: second sensor") << 255 << true;
    }
    void flowOneFollowsTheActiveSensor()
    {
        QFETCH(int, select);
        QFETCH(bool, second);
        QByteArray block = handMadeStatus();
        // Changing byte 18 leaves the check byte stale, yet decode still succeeds, so decode does
        // not reject a block whose check byte fails.
        block[18] = char(select);
        const auto s = CPFmStatus::decode(raw(block), size_t(block.size()));
        QVERIFY(s);
        QCOMPARE(s->flow1(), second ? uint32_t(0x89ABCDEF) : uint32_t(123456));
    }

    // Flipping the low bit at any of these bytes must make the check fail. The positions run from
    // byte 0 to byte 46, including bytes no field is read from, and the check byte itself at 47.
    void checkByte_data()
    {
        QTest::addColumn<int>("flipAt");
        QTest::newRow("first byte") << 0;
        QTest::newRow("unread bytes") << 12;
        QTest::newRow("odd field") << 19;
        QTest::newRow("last covered byte") << 46;
        QTest::newRow("check byte") << 47;
    }
    void checkByte()
    {
        QFETCH(int, flipAt);
        QByteArray block = handMadeStatus();
        block[flipAt] = char(block.at(flipAt) ^ 0x01);
        QVERIFY(!CPFmStatus::checkByteMatches(raw(block), size_t(block.size())));
    }

    void aShortBlockGivesNothing()
    {
        const QByteArray block = handMadeStatus();
        // 47 bytes is one short of a status, so decode gives no value; a null pointer gives none
        // even with a full count.
        QVERIFY(!CPFmStatus::decode(raw(block), 47));
        QVERIFY(!CPFmStatus::decode(nullptr, 48));
        QVERIFY(!CPFmStatus::checkByteMatches(raw(block), 47));
    }

    // What neither link hands out in practice, but a reply must not be read
    // past its end for: a count without a buffer, a report that stops short.
    void repliesTheLinksDoNotMake_data()
    {
        // result is what check returns: 1 with a decoded status, -1 for a count with no buffer, -4
        // for no buffer and no count, -2 for a reply shorter than the link needs.
        QTest::addColumn<bool>("withBuffer");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("serial");
        QTest::addColumn<int>("result");
        QTest::newRow("count without buffer, USB") << false << 256 << false << -1;
        QTest::newRow("count without buffer, serial") << false << 52 << true << -1;
        QTest::newRow("nothing, no buffer") << false << 0 << false << -4;
        QTest::newRow("USB, 49 bytes") << true << 49 << false << -2;
        // Over USB the reply is the two bytes ff 01 then the 48-byte status, so 50 bytes is the
        // least that decodes and 49 is short; the same 50 bytes on the serial path still count as
        // short against kCPFmSerialLength.
        QTest::newRow("USB, 50 bytes") << true << 50 << false << 1;
        QTest::newRow("serial, 50 bytes") << true << 50 << true << -2;
    }
    void repliesTheLinksDoNotMake()
    {
        QFETCH(bool, withBuffer);
        QFETCH(int, count);
        QFETCH(bool, serial);
        QFETCH(int, result);
        // Exactly `count` bytes on the heap, so a read past them is caught.
        const QByteArray reply = QByteArray::fromHex("ff01") + handMadeStatus() + QByteArray(206, '\0');
        // std::max keeps the allocation at least one byte when count is 0, where copy_n copies
        // nothing.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(std::max(count, 1))]);
        std::copy_n(raw(reply), count, bytes.get());
        const CPFmReply checked = CPFmReply::check(withBuffer ? bytes.get() : nullptr, size_t(count), serial, kCPFmSerialLength);
        QCOMPARE(checked.result, result);
        QCOMPARE(bool(checked.status), result == 1);
        // A status is present only with result 1, and then it carries the fixture's flow2.
        if (checked.status)
            QCOMPARE(checked.status->flow2, uint32_t(200000));
    }
};

KORVANE_TEST_MAIN(TestCPFmBlocks)
#include "tst_cpfmblocks.moc"
