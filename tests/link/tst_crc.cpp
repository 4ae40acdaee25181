// The two check sums against the catalogued vectors and the serial frame's
// own empty-payload vector.

#include "support/testsupport.h"

#include "link/crc.h"

class TestCrc : public QObject {
    Q_OBJECT
private slots:
    void crc8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("expected");
        QTest::newRow("check string") << QByteArray("123456789") << 0xF7;
        QTest::newRow("abc") << QByteArray("abc") << 0xE2;
        QTest::newRow("empty") << QByteArray() << 0xFF;
        QTest::newRow("single zero") << QByteArray(1, '\0') << 0xAC;
    }
    void crc8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, expected);
        QCOMPARE(int(::crc8(reinterpret_cast<const uint8_t*>(bytes.constData()), uint8_t(bytes.size()))), expected);
    }

    void crc16_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("expected");
        QTest::newRow("check string") << QByteArray("123456789") << 0xB167;
        QTest::newRow("abc") << QByteArray("abc") << 0xDB63;
        QTest::newRow("empty") << QByteArray() << 0xFFFF;
        QTest::newRow("frame lead bytes") << QByteArray::fromHex("ff01") << 0x02FF;
    }
    void crc16()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, expected);
        QCOMPARE(int(::crc16(reinterpret_cast<const uint8_t*>(bytes.constData()), uint16_t(bytes.size()))), expected);
    }

    // The variant must not be mistaken for the catalogued CCITT-FALSE.
    void crc16IsNotCcittFalse()
    {
        const QByteArray check("123456789");
        QVERIFY(::crc16(reinterpret_cast<const uint8_t*>(check.constData()), 9) != 0x29B1);
    }

    // The length is an 8-bit count: a block is checked over at most 255 bytes.
    void crc8CoversAFullBlockOf255()
    {
        QByteArray block(255, '\x5a');
        const uint8_t all = ::crc8(reinterpret_cast<const uint8_t*>(block.constData()), 255);
        const uint8_t lessOne = ::crc8(reinterpret_cast<const uint8_t*>(block.constData()), 254);
        QVERIFY(all != lessOne);
    }
};

KORVANE_TEST_MAIN(TestCrc)
#include "tst_crc.moc"
