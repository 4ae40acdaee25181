// The flasher's pure parts: the bytes of each command, the readiness answer,
// the transfer length, and how an image is cut into numbered blocks.

#include "blocktable.h"
#include "failingimage.h"
#include "support/testsupport.h"

#include "blockstream.h"
#include "devicetable.h"
#include "featurereport.h"
#include "readiness.h"

#include <QBuffer>

using namespace korvflash;

namespace {

QByteArray patterned(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251 + 1) & 0xFF);
    return bytes;
}

struct StreamedBlock {
    quint16 index;
    int imageBytes;
    QByteArray data;
};

// Every block the stream gives for `image`, until it says it is finished.
QList<StreamedBlock> streamAll(const QByteArray& image, bool* readFailed = nullptr)
{
    QByteArray copy = image;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    BlockStream stream(&buffer);
    QList<StreamedBlock> blocks;
    ImageBlock block;
    for (;;) {
        const BlockStream::Next next = stream.next(block);
        if (readFailed)
            *readFailed = next == BlockStream::Next::ReadFailed;
        if (next != BlockStream::Next::Block)
            break;
        blocks << StreamedBlock{block.index(), block.imageBytes,
                                QByteArray(reinterpret_cast<const char*>(block.data.data()), kChunkSize)};
    }
    return blocks;
}


} // namespace

Q_DECLARE_METATYPE(QList<int>)

class TestFlashProtocol : public QObject {
    Q_OBJECT

private slots:
    void commandBytes_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("poll") << int(Operation::Poll) << QByteArray::fromHex("00ff0100");
        QTest::newRow("start") << int(Operation::Start) << QByteArray::fromHex("00ff0400");
        QTest::newRow("ready query") << int(Operation::ReadyQuery) << QByteArray::fromHex("00060000");
        QTest::newRow("prepare") << int(Operation::Prepare) << QByteArray::fromHex("00090000");
        QTest::newRow("finish") << int(Operation::Finish) << QByteArray::fromHex("00050000");
    }

    void commandBytes()
    {
        QFETCH(int, op);
        QFETCH(QByteArray, head);
        ReportBytes report;
        report.fill(0xEE);
        ChunkBytes chunk;
        chunk.fill(0x77);   // a command other than a data block carries no data

        FeatureReport::clearForTransfer(report);
        FeatureReport::fillRequest(report, Operation(op), 0x1234, chunk);

        const QByteArray bytes(reinterpret_cast<const char*>(report.data()), kReportSize);
        QCOMPARE(bytes.left(4), head);
        QCOMPARE(bytes.mid(4, 251), QByteArray(251, '\0'));
        QCOMPARE(quint8(bytes[255]), quint8(0xEE));
    }

    void dataBlockCarriesIndexLittleEndianAndChunk_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("first") << 0 << QByteArray::fromHex("00030000");
        QTest::newRow("low byte") << 0xFE << QByteArray::fromHex("0003fe00");
        QTest::newRow("both bytes") << 0x1234 << QByteArray::fromHex("00033412");
        QTest::newRow("last") << 0xFFFF << QByteArray::fromHex("0003ffff");
    }

    void dataBlockCarriesIndexLittleEndianAndChunk()
    {
        QFETCH(int, index);
        QFETCH(QByteArray, head);
        ReportBytes report;
        report.fill(0xEE);
        ChunkBytes chunk;
        for (int i = 0; i < kChunkSize; ++i)
            chunk[i] = quint8(i + 1);

        FeatureReport::clearForTransfer(report);
        FeatureReport::fillRequest(report, Operation::DataBlock, quint16(index), chunk);

        const QByteArray bytes(reinterpret_cast<const char*>(report.data()), kReportSize);
        QCOMPARE(bytes.left(4), head);
        QCOMPARE(bytes.mid(4, kChunkSize), QByteArray(reinterpret_cast<const char*>(chunk.data()), kChunkSize));
        QCOMPARE(quint8(bytes[254]), quint8(0));
        QCOMPARE(quint8(bytes[255]), quint8(0xEE));
    }

    void readinessAnswer_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("replyLength");
        QTest::addColumn<bool>("ready");
        QTest::newRow("at bytes 4 to 6") << 4 << 256 << true;
        QTest::newRow("a short reply that still holds it") << 4 << 7 << true;
        QTest::newRow("one byte early") << 3 << 256 << false;
        QTest::newRow("one byte late") << 5 << 256 << false;
        QTest::newRow("reply too short") << 4 << 6 << false;
        QTest::newRow("failed read") << 4 << -1 << false;
    }

    void readinessAnswer()
    {
        QFETCH(int, at);
        QFETCH(int, replyLength);
        QFETCH(bool, ready);
        ReportBytes reply{};
        std::copy(std::begin(kReadinessAnswer), std::end(kReadinessAnswer), reply.begin() + at);
        QCOMPARE(FeatureReport::hasReadinessAnswer(reply, replyLength), ready);
    }

    void partOfTheAnswerIsNotReady()
    {
        for (int wrong = 0; wrong < 3; ++wrong) {
            ReportBytes reply{};
            std::copy(std::begin(kReadinessAnswer), std::end(kReadinessAnswer), reply.begin() + kReadinessOffset);
            reply[kReadinessOffset + wrong] ^= 0x01;
            QVERIFY(!FeatureReport::hasReadinessAnswer(reply, kReportSize));
        }
    }

    void transferNeverExceedsTheBuffer_data()
    {
        QTest::addColumn<int>("featureLength");
        QTest::addColumn<int>("transfer");
        QTest::newRow("the boards' 256") << 256 << 256;
        QTest::newRow("shorter reports") << 64 << 64;
        QTest::newRow("longer reports") << 300 << 256;
        QTest::newRow("huge") << 65536 << 256;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("nonsense") << -5 << 0;
    }

    void transferNeverExceedsTheBuffer()
    {
        QFETCH(int, featureLength);
        QFETCH(int, transfer);
        QCOMPARE(FeatureReport::transferLength(featureLength), transfer);
    }

    void blockTable_data()
    {
        flashtest::addBlockTableRows();
        QTest::newRow("1 byte") << 1 << QList<int>{1, 0, 0, 0};
        QTest::newRow("251") << 251 << QList<int>{250, 1, 0, 0, 0};
        QTest::newRow("505") << 505 << QList<int>{250, 250, 5, 0, 0, 0};
    }

    void blockTable()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, imageBytes);
        const QByteArray image = patterned(size);

        const QList<StreamedBlock> blocks = streamAll(image);

        QCOMPARE(blocks.size(), imageBytes.size());
        QCOMPARE(BlockStream::blockCount(size), qint64(imageBytes.size()));
        QByteArray joined;
        for (int i = 0; i < blocks.size(); ++i) {
            QCOMPARE(blocks[i].index, quint16(i));
            QCOMPARE(blocks[i].imageBytes, imageBytes[i]);
            // Past the image bytes a block is zero.
            QCOMPARE(blocks[i].data.mid(imageBytes[i]), QByteArray(kChunkSize - imageBytes[i], '\0'));
            joined += blocks[i].data.left(imageBytes[i]);
        }
        QCOMPARE(joined, image);
    }

    void largestImageFillsTheIndexExactly()
    {
        // 21844 pages and one 250-byte block: 65533 data blocks and the
        // three closing ones number 0..65535.
        const qint64 largest = 21844LL * 512 + 250;
        QVERIFY(BlockStream::fitsBlockIndex(largest));
        QVERIFY(!BlockStream::fitsBlockIndex(largest + 1));
        QVERIFY(!BlockStream::fitsBlockIndex(largest + 100000));

        const QList<StreamedBlock> blocks = streamAll(QByteArray(int(largest), '\x11'));
        QCOMPARE(blocks.size(), 65536);
        QCOMPARE(blocks.last().index, quint16(65535));
        QCOMPARE(blocks.at(blocks.size() - 4).imageBytes, 250);

        // One byte more would need a block index of 65536, which would wrap
        // to 0 and overwrite the firmware's start: the stream stops short.
        QCOMPARE(BlockStream::blockCount(largest + 1), 65537);
        QByteArray over(int(largest + 1), '\x11');
        QBuffer buffer(&over);
        buffer.open(QIODevice::ReadOnly);
        BlockStream stream(&buffer);
        ImageBlock block;
        for (int i = 0; i < 65536; ++i)
            QCOMPARE(stream.next(block), BlockStream::Next::Block);
        QCOMPARE(block.index(), quint16(65535));
        QCOMPARE(stream.next(block), BlockStream::Next::IndexFull);
        QCOMPARE(stream.next(block), BlockStream::Next::IndexFull);
    }

    void readFailureEndsTheStream()
    {
        flashtest::FailingImage device(300);
        BlockStream stream(&device);
        ImageBlock block;
        QCOMPARE(stream.next(block), BlockStream::Next::Block);
        QCOMPARE(block.imageBytes, 250);
        QCOMPARE(stream.next(block), BlockStream::Next::Block);
        QCOMPARE(block.imageBytes, 50);
        QCOMPARE(stream.next(block), BlockStream::Next::ReadFailed);
        QCOMPARE(block.index(), quint16(1));   // the failed read gave no block
    }

    void deviceTable()
    {
        const auto& table = korvflash::deviceTable();
        QCOMPARE(QString(table[0].radioButton), QStringLiteral("RadioButton2"));
        QCOMPARE(QString(table[0].caption), QStringLiteral("Work Bench"));
        QCOMPARE(table[0].vendorId, quint16(0xC251));
        QCOMPARE(table[0].productId, quint16(0x1701));
        QCOMPARE(QString(table[0].imageFile), QStringLiteral("1.tnvd"));
        QCOMPARE(QString(table[1].radioButton), QStringLiteral("RadioButton1"));
        QCOMPARE(QString(table[1].caption), QStringLiteral("CP FM"));
        QCOMPARE(table[1].vendorId, quint16(0x1251));
        QCOMPARE(table[1].productId, quint16(0x5201));
        QCOMPARE(QString(table[1].imageFile), QStringLiteral("1.cpfm"));
        QCOMPARE(QString(table[2].radioButton), QStringLiteral("RadioButton3"));
        QCOMPARE(QString(table[2].caption), QStringLiteral("CP TESTER"));
        QCOMPARE(table[2].vendorId, quint16(0x5631));
        QCOMPARE(table[2].productId, quint16(0x5346));
        QCOMPARE(QString(table[2].imageFile), QStringLiteral("1.cptester"));
    }
};

KORVANE_TEST_MAIN(TestFlashProtocol)
#include "tst_flashprotocol.moc"
