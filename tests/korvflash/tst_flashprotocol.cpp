// The flasher's pure parts: the bytes of each command, the readiness answer,
// the transfer length, how an image is cut into numbered blocks, and how a
// started board is known again.

#include "blocktable.h"
#include "failingimage.h"
#include "support/testsupport.h"

#include "blockstream.h"
#include "devicetable.h"
#include "featurereport.h"
#include "imagefile.h"
#include "readiness.h"
#include "startedboards.h"

#include <QBuffer>

using namespace korvflash;

namespace {

// Each byte depends on its position: byte 0 is 1 and byte 1 is 8, and the i / 251 term adds one
// more to each step after every 251 bytes, so byte 251 is (1757 + 1 + 1) & 0xFF = 223. A block
// taken from the wrong offset, or repeated, then shows up as different bytes.
QByteArray patterned(int size)
{
    // Uninitialized skips zero-filling, since the loop below writes every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251 + 1) & 0xFF);
    return bytes;
}

// Boards as "path/serial".
QList<BoardIdentity> identities(const QStringList& boards)
{
    // "a/1" becomes path "a" and serial "1", "a/" gives an empty serial, and "/" gives both empty.
    // section('/', 1) takes everything after the first slash.
    QList<BoardIdentity> list;
    for (const QString& board : boards)
        list << BoardIdentity{board.section('/', 0, 0), board.section('/', 1)};
    return list;
}

// One block as the stream gave it: its index, how many of its bytes came from the image, and its
// whole chunk, padding included.
struct StreamedBlock {
    quint16 index;
    int imageBytes;
    QByteArray data;
};

// Every block the stream gives for `image`, until it says it is finished.
QList<StreamedBlock> streamAll(const QByteArray& image)
{
    // The same ImageBlock is filled again on each next() call, so each chunk is copied out before
    // the loop asks for the following block.
    BlockStream stream(image);
    QList<StreamedBlock> blocks;
    ImageBlock block;
    while (stream.next(block)) {
        // All kChunkSize bytes are copied, not only the image bytes, so the tests can also check
        // that the padding after the image bytes is zero.
        blocks << StreamedBlock{block.index(), block.imageBytes,
                                QByteArray(reinterpret_cast<const char*>(block.data.data()), kChunkSize)};
    }
    return blocks;
}

// An image in memory, opened for reading as its file would be.
struct ImageFileOf {
    // bytes is declared before buffer, so the buffer is built over a member that already exists.
    // The constructor stores the image before it opens the buffer.
    QByteArray bytes;
    QBuffer buffer{&bytes};
    explicit ImageFileOf(const QByteArray& image) : bytes(image) { buffer.open(QIODevice::ReadOnly); }
};

// An image that gives fewer bytes than the size it tells, as a file cut
// short while it is read does.
class ShrinkingImage : public QIODevice {
public:
    // The size it reports is sizeAtOpen, but its reads hand out only `left` bytes of 0x42 and then
    // return 0, which is end of data and not an error. With (5000, 3000) the reader is told 5000
    // bytes and gets 3000.
    ShrinkingImage(qint64 sizeAtOpen, qint64 left) : m_sizeAtOpen(sizeAtOpen), m_left(left)
    {
        // Unbuffered, so every read reaches readData and the count in m_left is exact.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // Not sequential, so a reader may trust size() to plan its reads. That is the size this device
    // gets wrong.
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_sizeAtOpen; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, m_left);
        std::fill(data, data + n, '\x42');
        m_left -= n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_sizeAtOpen;
    qint64 m_left;
};

} // namespace

// Lets QList<int> serve as a column type and a QFETCH target in the rows below.
Q_DECLARE_METATYPE(QList<int>)

class TestFlashProtocol : public QObject {
    Q_OBJECT

private slots:
    // None of these heads holds the 0x1234 that the test passes to fillRequest. Only a data block
    // carries its index.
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
        // The report starts as 0xEE everywhere, so any byte that clearForTransfer and fillRequest
        // leave untouched still reads 0xEE.
        ReportBytes report;
        report.fill(0xEE);
        ChunkBytes chunk;
        chunk.fill(0x77);   // a command other than a data block carries no data

        FeatureReport::clearForTransfer(report);
        FeatureReport::fillRequest(report, Operation(op), 0x1234, chunk);

        // After the four-byte head, bytes 4 to 254 (251 bytes) must be zero even though the chunk
        // held 0x77, and byte 255 must still be 0xEE.
        const QByteArray bytes(reinterpret_cast<const char*>(report.data()), kReportSize);
        QCOMPARE(bytes.left(4), head);
        QCOMPARE(bytes.mid(4, 251), QByteArray(251, '\0'));
        QCOMPARE(quint8(bytes[255]), quint8(0xEE));
    }

    // The index goes low byte first after the 00 03 head: 0x1234 is sent as 34 12, and 0xFE as fe
    // 00.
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
        // The chunk holds 1, 2, 3 and so on, never 0, so a chunk left out or shifted would show as
        // zeros or as values out of order.
        for (int i = 0; i < kChunkSize; ++i)
            chunk[i] = quint8(i + 1);

        FeatureReport::clearForTransfer(report);
        FeatureReport::fillRequest(report, Operation::DataBlock, quint16(index), chunk);

        const QByteArray bytes(reinterpret_cast<const char*>(report.data()), kReportSize);
        // The chunk starts at byte 4 and fills kChunkSize bytes, which ends before byte 254. Byte
        // 254 must be zero and byte 255 must be left as it was.
        QCOMPARE(bytes.left(4), head);
        QCOMPARE(bytes.mid(4, kChunkSize), QByteArray(reinterpret_cast<const char*>(chunk.data()), kChunkSize));
        QCOMPARE(quint8(bytes[254]), quint8(0));
        QCOMPARE(quint8(bytes[255]), quint8(0xEE));
    }

    // The answer spans three bytes and counts only at offset 4. A reply length of 7 still covers
    // bytes 4 to 6, so it is enough, while 6 stops one byte short and -1 stands for a failed read.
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
        // The reply is zeroed first, so only the copied answer at `at` can match.
        ReportBytes reply{};
        std::copy(std::begin(kReadinessAnswer), std::end(kReadinessAnswer), reply.begin() + at);
        QCOMPARE(FeatureReport::hasReadinessAnswer(reply, replyLength), ready);
    }

    void partOfTheAnswerIsNotReady()
    {
        // Each of the three answer bytes in turn has its low bit flipped. One wrong byte is enough
        // to make the answer not ready.
        for (int wrong = 0; wrong < 3; ++wrong) {
            ReportBytes reply{};
            std::copy(std::begin(kReadinessAnswer), std::end(kReadinessAnswer), reply.begin() + kReadinessOffset);
            reply[kReadinessOffset + wrong] ^= 0x01;
            QVERIFY(!FeatureReport::hasReadinessAnswer(reply, kReportSize));
        }
    }

    // The transfer length is the device's feature length capped at 256, and 0 for zero or negative
    // lengths: 300 and 65536 give 256, 64 stays 64, and -5 gives 0.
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

    // These rows come on top of the shared table. One byte gives one block of 1, 251 bytes give
    // 250 and 1, and 505 bytes give 250, 250 and 5, each followed by the three zero blocks.
    void blockTable_data()
    {
        flashtest::addBlockTableRows();
        QTest::newRow("1 byte") << 1 << QList<int>{1, 0, 0, 0};
        QTest::newRow("251") << 251 << QList<int>{250, 1, 0, 0, 0};
        QTest::newRow("505") << 505 << QList<int>{250, 250, 5, 0, 0, 0};
    }

    // For 1000 bytes the blocks carry 250, 250 and 12 (one page of 512), then 250 and 238, which
    // sums to 1000, then three closing blocks: 8 in all.
    void blockTable()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, imageBytes);
        const QByteArray image = patterned(size);

        const QList<StreamedBlock> blocks = streamAll(image);

        QCOMPARE(blocks.size(), imageBytes.size());
        // blockCount must agree with the number of blocks the stream actually gives.
        QCOMPARE(BlockStream::blockCount(size), qint64(imageBytes.size()));
        QByteArray joined;
        for (int i = 0; i < blocks.size(); ++i) {
            QCOMPARE(blocks[i].index, quint16(i));
            QCOMPARE(blocks[i].imageBytes, imageBytes[i]);
            // Past the image bytes a block is zero.
            QCOMPARE(blocks[i].data.mid(imageBytes[i]), QByteArray(kChunkSize - imageBytes[i], '\0'));
            // Gluing the image bytes of each block together must give back the image exactly, so
            // no byte is lost, repeated or moved.
            joined += blocks[i].data.left(imageBytes[i]);
        }
        QCOMPARE(joined, image);
    }

    // The block stream of an empty image, though the flasher never sends one.
    void emptyImageIsOnlyTheClosingBlocks()
    {
        // An empty image still ends with the three closing blocks, numbered 0 to 2 and all zero.
        const QList<StreamedBlock> blocks = streamAll(QByteArray());
        QCOMPARE(blocks.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(blocks[i].index, quint16(i));
            QCOMPARE(blocks[i].data, QByteArray(kChunkSize, '\0'));
        }
    }

    // 21844 pages of three blocks each make 65532 blocks; the extra 250 bytes add one more, giving
    // 65533, and the three closing blocks bring the total to 65536, indexed 0 to 65535.
    void largestImageFillsTheIndexExactly()
    {
        // 21844 pages and one 250-byte block: 65533 data blocks and the
        // three closing ones number 0..65535.
        const qint64 largest = 21844LL * 512 + 250;
        QCOMPARE(BlockStream::largestImage(), largest);
        QVERIFY(BlockStream::fitsBlockIndex(largest));
        QVERIFY(!BlockStream::fitsBlockIndex(largest + 1));
        QVERIFY(!BlockStream::fitsBlockIndex(largest + 100000));
        // One byte more needs a further block: 65537, one more than a 16-bit index can number.
        QCOMPARE(BlockStream::blockCount(largest + 1), 65537);

        // About 11 MB of 0x11, streamed whole.
        const QList<StreamedBlock> blocks = streamAll(QByteArray(int(largest), '\x11'));
        QCOMPARE(blocks.size(), 65536);
        QCOMPARE(blocks.last().index, quint16(65535));
        // The fourth block from the end is the last one holding image bytes, 250 of them, because
        // the three after it are the closing blocks.
        QCOMPARE(blocks.at(blocks.size() - 4).imageBytes, 250);
    }

    // The image is read whole, up to the largest the index can number: one
    // byte more would need a block index of 65536, which would wrap to 0
    // and overwrite the firmware's start.
    void readImageWhole_data()
    {
        // The size is a qint64 because the too-large rows go past the largest image, and the
        // problem is stored as an int to fit a test column.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("problem");
        QTest::newRow("one byte") << qint64(1) << int(FirmwareImage::Problem::None);
        QTest::newRow("pages") << qint64(3 * 512 + 7) << int(FirmwareImage::Problem::None);
        QTest::newRow("larger than one read") << qint64(300 * 1024 + 3) << int(FirmwareImage::Problem::None);
        QTest::newRow("the largest") << BlockStream::largestImage() << int(FirmwareImage::Problem::None);
        QTest::newRow("one byte too large") << BlockStream::largestImage() + 1 << int(FirmwareImage::Problem::TooLarge);
        QTest::newRow("far too large") << BlockStream::largestImage() + 100000 << int(FirmwareImage::Problem::TooLarge);
        QTest::newRow("empty") << qint64(0) << int(FirmwareImage::Problem::Empty);
    }

    void readImageWhole()
    {
        QFETCH(qint64, size);
        QFETCH(int, problem);
        // Even the far-too-large row fits in an int here, at roughly 11 MB plus 100000 bytes.
        const QByteArray bytes = patterned(int(size));
        ImageFileOf file(bytes);

        const FirmwareImage image = readImage(file.buffer);

        QCOMPARE(int(image.problem), problem);
        // On any problem the image comes back with no bytes, so a caller cannot flash part of a
        // file.
        if (image.problem == FirmwareImage::Problem::None)
            QVERIFY(image.bytes == bytes);
        else
            QVERIFY(image.bytes.isEmpty());
        // Never more read than one byte past the largest image.
        QVERIFY(file.buffer.pos() <= BlockStream::largestImage() + 1);
    }

    // Kind 0 fails on its first read, kind 1 after 70000 good bytes, kind 2 reports 5000 bytes but
    // gives only 3000, and kind 3 reports 1000 bytes but keeps giving more.
    void readImageFails_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("read fails at once") << 0;
        QTest::newRow("read fails part way") << 1;
        QTest::newRow("ends before its size") << 2;
        QTest::newRow("grows past the largest") << 3;
    }

    void readImageFails()
    {
        QFETCH(int, kind);
        // Each of these devices opens itself in its constructor, so readImage gets them ready to
        // read.
        std::unique_ptr<QIODevice> file;
        FirmwareImage::Problem expected = FirmwareImage::Problem::ReadFailed;
        if (kind == 0)
            file = std::make_unique<flashtest::FailingImage>(0);
        else if (kind == 1)
            file = std::make_unique<flashtest::FailingImage>(70000);
        else if (kind == 2)
            file = std::make_unique<ShrinkingImage>(5000, 3000);
        else {
            // The size told at open, 1000 bytes, does not limit the read: the bytes that actually
            // arrive run past the largest image, so the expected problem is TooLarge rather than
            // ReadFailed.
            file = std::make_unique<flashtest::GrowingImage>(1000, BlockStream::largestImage() + 512);
            expected = FirmwareImage::Problem::TooLarge;
        }

        const FirmwareImage image = readImage(*file);

        QCOMPARE(int(image.problem), int(expected));
        QVERIFY(image.bytes.isEmpty());
    }

    // Boards as "path/serial": which started board each listed one is met
    // as in one enumeration (-1: none), which started boards it missed,
    // which listed boards could be one started board, and which stand at
    // the path of a started board met nowhere with another serial number.
    // A round lists `earlier` before (the started boards, unless given), so
    // a board met under a new path there is known by it.
    void startedBoardsAreKnownAsThemselves_data()
    {
        // `met` holds, for each listed board in order, the index of the started board it is taken
        // to be, or -1.
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<QStringList>("earlier");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QList<int>>("met");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("alike");
        QTest::addColumn<QStringList>("otherSerial");
        const QStringList asStarted;
        const QStringList none;
        QTest::newRow("at their paths") << QStringList{"a/1", "b/2"} << asStarted << QStringList{"b/2", "a/1"}
                                        << QList<int>{1, 0} << none << none << none;
        // The only started board with serial 1 is a, so c/1 is a back under a new path, and b, not
        // listed, is missing.
        QTest::newRow("back under another path") << QStringList{"a/1", "b/2"} << asStarted << QStringList{"c/1"}
                                                 << QList<int>{0} << QStringList{"b"} << none << none;
        QTest::newRow("another board") << QStringList{"a/1"} << asStarted << QStringList{"b/2"} << QList<int>{-1}
                                       << QStringList{"a"} << none << none;
        QTest::newRow("no serial number, another path") << QStringList{"a/"} << asStarted << QStringList{"b/"}
                                                        << QList<int>{-1} << QStringList{"a"} << none << none;
        QTest::newRow("two without a name") << QStringList{"/", "/"} << asStarted << QStringList{"/", "/", "/"}
                                            << QList<int>{0, 1, -1} << none << none << none;
        // The path comes first, wherever the board with its serial number
        // is listed.
        QTest::newRow("its serial number listed after it") << QStringList{"a/1"} << asStarted
                                                           << QStringList{"a/1", "b/1"} << QList<int>{0, -1}
                                                           << none << none << none;
        QTest::newRow("its serial number listed before it") << QStringList{"a/1"} << asStarted
                                                            << QStringList{"b/1", "a/1"} << QList<int>{-1, 0}
                                                            << none << none << none;
        QTest::newRow("one serial number, one back elsewhere") << QStringList{"a/1", "b/1"} << asStarted
                                                               << QStringList{"c/1", "b/1"} << QList<int>{0, 1}
                                                               << none << none << none;
        QTest::newRow("two swap paths") << QStringList{"a/1", "b/2"} << asStarted << QStringList{"a/2", "b/1"}
                                        << QList<int>{1, 0} << none << none << none;
        // Never a guess between two.
        QTest::newRow("two with its serial number, it away") << QStringList{"a/1"} << asStarted
                                                             << QStringList{"b/1", "c/1"} << QList<int>{-1, -1}
                                                             << QStringList{"a"} << QStringList{"b", "c"} << none;
        QTest::newRow("one serial number, both away, one back") << QStringList{"a/1", "b/1"} << asStarted
                                                                << QStringList{"c/1"} << QList<int>{-1}
                                                                << QStringList{"a", "b"} << QStringList{"c"} << none;
        // The earlier round met a at path c. Now both a/1 and c/1 are listed, and either could be
        // it, so neither is chosen.
        QTest::newRow("back elsewhere, and its old path too") << QStringList{"a/1"} << QStringList{"c/1"}
                                                              << QStringList{"a/1", "c/1"} << QList<int>{-1, -1}
                                                              << none << QStringList{"a", "c"} << none;
        QTest::newRow("back elsewhere, and a third") << QStringList{"a/1"} << QStringList{"c/1"}
                                                     << QStringList{"d/1", "c/1"} << QList<int>{-1, -1}
                                                     << none << QStringList{"d", "c"} << none;
        // Met as c before and now listed only as d/1, the one board with its serial is still taken
        // as board 0.
        QTest::newRow("back elsewhere twice") << QStringList{"a/1"} << QStringList{"c/1"} << QStringList{"d/1"}
                                              << QList<int>{0} << none << none << none;
        QTest::newRow("back elsewhere, another serial number beside") << QStringList{"a/1"} << QStringList{"c/1"}
                                                                      << QStringList{"c/1", "a/2"}
                                                                      << QList<int>{0, -1} << none << none << none;
        // Nor a guess whether the board at its path is it: a bootloader may
        // report another serial number, or none, than the firmware did, and
        // another board may have taken the path.
        QTest::newRow("another serial number at its path") << QStringList{"a/1"} << asStarted << QStringList{"a/2"}
                                                           << QList<int>{-1} << QStringList{"a"} << none
                                                           << QStringList{"a"};
        QTest::newRow("none at its path") << QStringList{"a/1", "b/2"} << asStarted << QStringList{"b/2", "a/"}
                                          << QList<int>{1, -1} << QStringList{"a"} << none << QStringList{"a"};
        QTest::newRow("one at its path where it had none") << QStringList{"a/"} << asStarted << QStringList{"a/1"}
                                                           << QList<int>{-1} << QStringList{"a"} << none
                                                           << QStringList{"a"};
        QTest::newRow("at the path it was back under") << QStringList{"a/1"} << QStringList{"c/1"}
                                                       << QStringList{"c/"} << QList<int>{-1} << QStringList{"c"}
                                                       << none << QStringList{"c"};
        // Met by its serial number elsewhere, it is not the board at its path.
        QTest::newRow("its serial number elsewhere, another at its path")
            << QStringList{"a/1"} << asStarted << QStringList{"a/2", "c/1"} << QList<int>{-1, 0} << none << none
            << none;
    }

    void startedBoardsAreKnownAsThemselves()
    {
        QFETCH(QStringList, started);
        QFETCH(QStringList, earlier);
        QFETCH(QStringList, listed);
        QFETCH(QList<int>, met);
        QFETCH(QStringList, missing);
        QFETCH(QStringList, alike);
        QFETCH(QStringList, otherSerial);
        // The earlier round is met first so that the round under test sees the paths under which
        // each board was last met.
        StartedBoards boards(identities(started));
        // A round before counts for nothing in the next but the names.
        boards.meetRound(identities(earlier.isEmpty() ? started : earlier));

        const StartedBoards::Round round = boards.meetRound(identities(listed));

        QCOMPARE(round.boards, met);
        QCOMPARE(boards.missing(), missing);
        QCOMPARE(round.alike, alike);
        QCOMPARE(round.otherSerial, otherSerial);
    }

    // A board answered ready only where it was when it did: met under a
    // new path since, it has not, until it answers there.
    void startedBoardsAnswerReadyWhereTheyAreMet()
    {
        // Both boards are met at their own paths and neither has answered yet, so both are named
        // by path.
        StartedBoards boards(identities({"a/1", "b/2"}));
        boards.meetRound(identities({"a/1", "b/2"}));
        QCOMPARE(boards.notReadyWhereMet(), (QStringList{"a", "b"}));
        // answeredReady takes the index of the started board, not its position in the round's
        // list.
        boards.answeredReady(0);
        boards.answeredReady(1);
        QCOMPARE(boards.notReadyWhereMet(), QStringList{});

        // At its path again it still has; away it is not asked about.
        boards.meetRound(identities({"b/2"}));
        QCOMPARE(boards.notReadyWhereMet(), QStringList{});

        // c/1 is board a met under a new path, so its earlier answer at a does not count and it is
        // named by its new path, c, until it answers again.
        boards.meetRound(identities({"c/1", "b/2"}));
        QCOMPARE(boards.notReadyWhereMet(), QStringList{"c"});
        boards.answeredReady(0);
        QCOMPARE(boards.notReadyWhereMet(), QStringList{});
    }

    // Round after round, every board met takes the step; a board has taken
    // every step only when it was met as itself in each round.
    void startedBoardsTakeEveryStep_data()
    {
        // Each row lists the rounds in order. `behind` names the boards, by the path of their
        // first step, that missed at least one step.
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<QList<QStringList>>("rounds");
        QTest::addColumn<QStringList>("behind");
        const QStringList both{"a/1", "b/2"};
        QTest::newRow("every board every step") << both << QList<QStringList>{both, {"b/2", "a/1"}, both}
                                                << QStringList{};
        QTest::newRow("one away for a step") << both << QList<QStringList>{both, {"a/1"}, both}
                                             << QStringList{"b"};
        // Named by the path it took its first step under, which holds it:
        // under the new one it has missed that step.
        QTest::newRow("one back under another path") << both << QList<QStringList>{both, {"c/1", "b/2"}, {"c/1", "b/2"}}
                                                     << QStringList{"a"};
        QTest::newRow("one back under another path before any step")
            << both << QList<QStringList>{{"c/1", "b/2"}, {"c/1", "b/2"}} << QStringList{};
        QTest::newRow("its serial number listed before it")
            << QStringList{"a/1"} << QList<QStringList>{{"a/1"}, {"x/1", "a/1"}, {"x/1", "a/1"}} << QStringList{};
    }

    void startedBoardsTakeEveryStep()
    {
        QFETCH(QStringList, started);
        QFETCH(QList<QStringList>, rounds);
        QFETCH(QStringList, behind);
        StartedBoards boards(identities(started));
        // Before any round no step is required, so no board is behind.
        QCOMPARE(boards.behind(0), QStringList{});

        // After each round, every board index that the round met takes one step.
        for (const QStringList& listed : rounds) {
            for (int board : boards.meetRound(identities(listed)).boards)
                boards.took(board);
        }

        QCOMPARE(boards.behind(rounds.size()), behind);
        // No board can have taken one more step than there were rounds, so asking for that many
        // names every started board.
        QCOMPARE(boards.behind(rounds.size() + 1).size(), started.size());
    }

    void deviceTable()
    {
        // The table's order is not the buttons' numbering: entry 0 belongs to RadioButton2 and
        // entry 1 to RadioButton1. Each entry ties a button and caption to a USB vendor and
        // product id and to an image file name.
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
