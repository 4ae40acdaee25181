// The CP tester's blocks byte by byte, the checks a reply passes before its
// status is taken, and the pages of the pressure curve: what is asked for
// and which bytes of a reply are read as samples.

#include "cptesterfixtures.h"
#include "support/testsupport.h"

#include "cptester/cptesterblocks.h"

using namespace cptestertest;

namespace {

const uint8_t* raw(const QByteArray& block)
{
    // Hands the block's bytes to the decoders, which take a pointer to bytes and a count rather
    // than a QByteArray.
    return reinterpret_cast<const uint8_t*>(block.constData());
}

// A reply as a link hands it out: two lead bytes, then the status.
QByteArray reply(const QByteArray& status)
{
    // The status follows the two lead bytes, so a 41-byte status makes a 43-byte reply, and its
    // check byte sits at byte 42 of the reply.
    return QByteArray::fromHex("ff01") + status;
}

// A page reply of `count` bytes whose sample word k (from `start`) is
// 0x1000 + k, the bytes before the samples 0xEE.
QByteArray pageBytes(int count, int start)
{
    // Filling with 0xEE means that any byte read as a sample from outside the sample area fails
    // the 0x1000 + k comparison.
    QByteArray bytes(count, char(0xEE));
    // The guard at + 1 < count writes only whole words. For count 9 and start 5, one word goes at
    // bytes 5 and 6; bytes 7 and 8 stay 0xEE.
    for (int at = start, k = 0; at + 1 < count; at += 2, ++k)
        putWord(bytes, at, 0x1000 + k);
    return bytes;
}

} // namespace

class TestCPTesterBlocks : public QObject {
    Q_OBJECT
private slots:
    // The golden bytes show each field stored low byte first at a fixed offset. For example, 1350
    // is 0x0546, which becomes 46 05, and the HP PWM 0x04030201 becomes 01 02 03 04.
    void requestAfterASeriesOfSetPoints()
    {
        CPTesterRequest r;
        r.hpPressure = 1350;
        r.hpPwm = 0x04030201;
        r.lp1Pwm = 2000;
        r.lp1Duty = 37;
        r.lp1Current = 125;
        r.lp1Mode = 1;
        r.lp2Pwm = 0x00012345;
        r.lp2Duty = 0x0201;
        r.lp2Current = 0x0403;
        r.lp2Mode = 0;
        r.flags = 0x0005;
        r.calibrationWrite = 1;
        // Each word pairs a high byte of 0xA0 + word with a low byte of word + 1, so word 0 is
        // 0xA001, sent as 01 a0, and every calibration byte in the golden block is different.
        for (int word = 0; word < 12; ++word)
            r.calibration[size_t(word)] = uint16_t((0xA0 + word) << 8 | (word + 1));
        const QByteArray golden = QByteArray::fromHex("4605"           // HP set point 1350 bar
                                                      "01020304"       // HP PWM
                                                      "d0070000"       // LP1 PWM 2000 Hz
                                                      "2500 7d00 0100" // LP1 duty, current, mode
                                                      "45230100"       // LP2 PWM
                                                      "0102 0304 0000" // LP2 duty, current, mode
                                                      "0500 0100"      // flags, calibration write
                                                      "01a0 02a1 03a2 04a3"    // pressure
                                                      "05a4 06a5 07a6 08a7"    // current 1
                                                      "09a8 0aa9 0baa 0cab");  // current 2
        QCOMPARE(CPTesterRequest::size, 54);
        QCOMPARE(r.encode().toHex(' '), golden.toHex(' '));
        // A default request encodes to 54 zero bytes, so every field of CPTesterRequest starts at
        // 0.
        QCOMPARE(CPTesterRequest{}.encode(), QByteArray(54, '\0'));
    }

    void statusIsReadFieldByField()
    {
        const QByteArray block = handMadeStatus();
        const std::optional<CPTesterStatus> decoded = CPTesterStatus::decode(raw(block), size_t(block.size()));
        QVERIFY(decoded);
        const CPTesterStatus& s = *decoded;
        QCOMPARE(s.pumpRpm, uint16_t(1500));
        QCOMPARE(s.railPressure, uint16_t(1234));
        QCOMPARE(s.hpDuty, uint16_t(9000));
        QCOMPARE(s.lp1Current, uint16_t(1240));
        QCOMPARE(s.lp1Duty, uint16_t(455));
        QCOMPARE(s.lp2Current, uint16_t(0x0302));
        QCOMPARE(s.lp2Duty, uint16_t(0x0504));
        QCOMPARE(s.calibrationAck, uint16_t(0x0201));
        for (int word = 0; word < 12; ++word)
            QCOMPARE(s.calibration[size_t(word)], handMadeCalibration(word));
        // The check byte is the 41st byte, at index 40, right after the 40 bytes it covers.
        QCOMPARE(s.checkByte, uint8_t(block.at(40)));
        QVERIFY(CPTesterStatus::checkByteMatches(raw(block), size_t(block.size())));
        // With 40 bytes the check byte is missing, so decoding and the check both refuse the block
        // instead of reading past it.
        QVERIFY(!CPTesterStatus::decode(raw(block), 40));
        QVERIFY(!CPTesterStatus::checkByteMatches(raw(block), 40));
    }

    void checkByteCoversBytesZeroToThirtyNine_data()
    {
        QTest::addColumn<int>("flipped");
        QTest::addColumn<bool>("matches");
        QTest::newRow("intact") << -1 << true;
        QTest::newRow("byte 0") << 0 << false;
        QTest::newRow("byte 39") << 39 << false;
        QTest::newRow("the check byte") << 40 << false;
    }
    void checkByteCoversBytesZeroToThirtyNine()
    {
        QFETCH(int, flipped);
        QFETCH(bool, matches);
        QByteArray block = handMadeStatus();
        if (flipped >= 0)
            block[flipped] = char(block.at(flipped) ^ 0x40);
        QCOMPARE(CPTesterStatus::checkByteMatches(raw(block), 41), matches);
    }

    // What a link's reply amounts to: the serial length rule (two lead
    // bytes, the status and the frame's CRC-16: 45 at least) and the CRC-8
    // on USB only.
    void replyChecks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("serial");
        QTest::addColumn<int>("result");
        QByteArray badCrc = handMadeStatus();
        // Inverting every bit of the check byte guarantees a mismatch whatever its value was.
        badCrc[40] = char(badCrc.at(40) ^ 0xFF);
        const QByteArray good = reply(handMadeStatus());
        // 44 bytes are one short of 2 lead + 41 status + 2 CRC-16 = 45, so the frame is rejected
        // with -2 before any status is read.
        QTest::newRow("serial 44 bytes") << good.left(44) << true << -2;
        QTest::newRow("serial 45 bytes") << serialFrame(handMadeStatus()) << true << 1;
        // On serial the CRC-8 is not checked, so a frame with a bad check byte still gives a
        // status.
        QTest::newRow("serial 45, CRC-8 not looked at") << serialFrame(badCrc) << true << 1;
        QTest::newRow("serial oversized") << serialFrame(handMadeStatus() + QByteArray(200, 'x')) << true << 1;
        QTest::newRow("serial 3 bytes") << good.left(3) << true << -2;
        // 43 bytes of reply plus 213 bytes of padding fill a 256-byte report.
        QTest::newRow("USB whole report") << (good + QByteArray(256 - 43, '\0')) << false << 1;
        QTest::newRow("USB bad CRC-8") << (reply(badCrc) + QByteArray(213, '\0')) << false << -3;
        QTest::newRow("USB all zeros") << QByteArray(256, '\0') << false << -3;
        QTest::newRow("nothing") << QByteArray() << true << int(CPTesterReply::Nothing);
    }
    void replyChecks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, serial);
        QFETCH(int, result);
        const std::vector<uint8_t> exact = exactBytes(bytes);
        const CPTesterReply r = CPTesterReply::check(exact.data(), exact.size(), serial, kCPTesterSerialLength);
        QCOMPARE(r.result, result);
        // A status is present exactly when the result is 1; every failure code comes with no
        // status.
        QCOMPARE(r.status.has_value(), result == 1);
        if (result == 1)
            QCOMPARE(r.status->railPressure, uint16_t(1234));
    }

    void aCountWithoutBuffer()
    {
        // A count with a null buffer returns -1, a code kept apart from the short (-2) and bad
        // CRC-8 (-3) cases.
        const CPTesterReply r = CPTesterReply::check(nullptr, 45, true, kCPTesterSerialLength);
        QCOMPARE(r.result, -1);
        QVERIFY(!r.status);
    }

    void pageRequest_data()
    {
        QTest::addColumn<int>("rpm");
        QTest::addColumn<int>("page");
        QTest::addColumn<QByteArray>("bytes");
        // The layout is FF 02, the rpm high byte, the rpm low byte, then the page. 1500 is 0x05DC,
        // which gives 05 dc.
        QTest::newRow("1500 rpm, page 0") << 1500 << 0 << QByteArray::fromHex("ff0205dc00");
        QTest::newRow("1500 rpm, page 1") << 1500 << 1 << QByteArray::fromHex("ff0205dc01");
        QTest::newRow("standing") << 0 << 0 << QByteArray::fromHex("ff02000000");
        // 0x1200 has a zero low byte, which shows the rpm is split into bytes and not clipped to
        // one.
        QTest::newRow("high byte alone") << 0x1200 << 1 << QByteArray::fromHex("ff02120001");
    }
    void pageRequest()
    {
        QFETCH(int, rpm);
        QFETCH(int, page);
        QFETCH(QByteArray, bytes);
        QCOMPARE(CPTesterGraph::pageRequest(rpm, page).toHex(' '), bytes.toHex(' '));
    }

    // Which bytes become samples. A serial frame's last two bytes are its
    // CRC-16 and never a sample; at most 125 samples come from one page; a
    // page of fewer than 250 bytes is not whole.
    void pageSamples_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("serial");
        QTest::addColumn<int>("samples");
        QTest::addColumn<bool>("complete");
        QTest::newRow("USB report") << 256 << false << 125 << true;
        QTest::newRow("USB oversized") << 400 << false << 125 << true;
        // On USB, samples start at byte 6, so 100 bytes give (100 - 6) / 2 = 47 whole words.
        QTest::newRow("USB short") << 100 << false << 47 << false;
        QTest::newRow("serial whole page, 257") << 257 << true << 125 << true;
        // Without its last two CRC bytes the frame has 252 usable bytes. From byte 5 they hold 123
        // whole words, ending at byte 250.
        QTest::newRow("serial 254: bytes 5 to 250") << 254 << true << 123 << true;
        QTest::newRow("serial 252: the CRC is no sample") << 252 << true << 122 << true;
        // The page counts as whole at 250 bytes even though it has only 121 samples; the sample
        // count and the completeness are judged apart.
        QTest::newRow("serial 250") << 250 << true << 121 << true;
        QTest::newRow("serial 249") << 249 << true << 121 << false;
        QTest::newRow("serial 9: one sample") << 9 << true << 1 << false;
        // Removing the CRC leaves bytes 0 to 5, and byte 5 alone is half a word, so the page has
        // no samples.
        QTest::newRow("serial 8: none") << 8 << true << 0 << false;
        QTest::newRow("serial 2") << 2 << true << 0 << false;
        QTest::newRow("USB 7: none") << 7 << false << 0 << false;
        QTest::newRow("USB 8: one") << 8 << false << 1 << false;
    }
    void pageSamples()
    {
        QFETCH(int, count);
        QFETCH(bool, serial);
        QFETCH(int, samples);
        QFETCH(bool, complete);
        // Samples start at byte 5 on serial and byte 6 on USB; pageBytes writes its words from the
        // same byte that readPage reads from.
        const int start = serial ? 5 : 6;
        const std::vector<uint8_t> exact = exactBytes(pageBytes(count, start));
        const CPTesterGraph::Page page = CPTesterGraph::readPage(exact.data(), exact.size(), serial);
        QCOMPARE(page.samples.size(), samples);
        QCOMPARE(page.complete, complete);
        // Each sample must equal 0x1000 plus its index, which shows the samples keep their order
        // and that no word is skipped or read twice.
        for (int k = 0; k < page.samples.size(); ++k)
            QCOMPARE(int(page.samples.at(k)), 0x1000 + k);
    }

    void emptyPage()
    {
        const CPTesterGraph::Page none = CPTesterGraph::readPage(nullptr, 0, true);
        QVERIFY(none.samples.isEmpty());
        QVERIFY(!none.complete);
        // A null buffer with a nonzero count yields an empty, incomplete page, just as a count of
        // zero does.
        const CPTesterGraph::Page noBuffer = CPTesterGraph::readPage(nullptr, 256, false);
        QVERIFY(noBuffer.samples.isEmpty());
        QVERIFY(!noBuffer.complete);
    }
};

KORVANE_TEST_MAIN(TestCPTesterBlocks)
#include "tst_cptesterblocks.moc"
