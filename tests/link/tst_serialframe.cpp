// The serial frame apart from the port: what the link makes of a payload and
// how it judges what arrived, with the bytes its CRC error lines show.

#include "support/testsupport.h"

#include "link/serialframe.h"

// Registers the result enum as a metatype so QTest can use it as a column type in
// judgesWhatArrived_data.
Q_DECLARE_METATYPE(SerialFrame::Check::Result)

namespace {

// Passes a QByteArray to the pointer-and-size check API, so each row can hold plain hex bytes.
SerialFrame::Check checkOf(const QByteArray& bytes)
{
    return SerialFrame::check(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

} // namespace

class TestSerialFrame : public QObject {
    Q_OBJECT
private slots:
    void wrapsAPayload_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("frame");
        // Frame layout is FF 01, then the payload, then the CRC high byte and low byte. An empty
        // payload leaves only the CRC over FF 01, which is 02 FF.
        QTest::newRow("empty") << QByteArray() << QByteArray::fromHex("ff0102ff");
        QTest::newRow("abc: CRC-16 over FF 01 'abc'")
            << QByteArray("abc") << QByteArray::fromHex("ff016162637a60");
    }
    void wrapsAPayload()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, frame);
        // The length is narrowed to uint8_t, so wrap takes a payload of at most 255 bytes.
        const QByteArray made = SerialFrame::wrap(reinterpret_cast<const uint8_t*>(payload.constData()),
                                                  uint8_t(payload.size()));
        QCOMPARE(made, frame);
        // What wrap makes must also pass check.
        QVERIFY(checkOf(made).accepted());
    }

    void judgesWhatArrived_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<SerialFrame::Check::Result>("result");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("coming");
        using C = SerialFrame::Check;
        // expected and coming stay 0 except where a CRC byte is wrong.
        QTest::newRow("nothing") << QByteArray() << C::WrongLength << 0 << 0;
        // The two bytes could only be a CRC with nothing for it to cover, so the length is wrong.
        QTest::newRow("two bytes") << QByteArray::fromHex("02ff") << C::WrongLength << 0 << 0;
        QTest::newRow("empty payload") << QByteArray::fromHex("ff0102ff") << C::Accepted << 0 << 0;
        // check judges only the CRC, so lead bytes other than FF 01 are accepted.
        QTest::newRow("other lead bytes") << QByteArray::fromHex("55aa072e76") << C::Accepted << 0 << 0;
        // The high byte is compared first. Here 03 arrives where 02 is due, so coming 0x03 is
        // reported against expected 0x02.
        QTest::newRow("high byte wrong") << QByteArray::fromHex("ff0103ff") << C::BadCrcHigh << 0x02 << 0x03;
        QTest::newRow("low byte wrong") << QByteArray::fromHex("ff0102fe") << C::BadCrcLow << 0xFF << 0xFE;
        // 0x10000 bytes is one more than a 16-bit count can hold, so the length is wrong whatever
        // the bytes are.
        QTest::newRow("more than a 16-bit count") << QByteArray(0x10000, '\0') << C::WrongLength << 0 << 0;
    }
    void judgesWhatArrived()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(SerialFrame::Check::Result, result);
        QFETCH(int, expected);
        QFETCH(int, coming);
        const SerialFrame::Check check = checkOf(bytes);
        QCOMPARE(check.result, result);
        QCOMPARE(int(check.expected), expected);
        QCOMPARE(int(check.coming), coming);
    }
};

KORVANE_TEST_MAIN(TestSerialFrame)
#include "tst_serialframe.moc"
