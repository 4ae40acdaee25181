// The serial link over a real serial port: a pseudo-terminal whose far end is
// the simulated stand's serial peer.

#include "support/testsupport.h"

#include "boards/echoboard.h"
#include "link/uartprot.h"
#include "serialpeer.h"
#include "simcrc.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <chrono>
#include <limits>
#include <thread>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

using sim::Bytes;
using sim::SerialPeer;

namespace {
constexpr int kWaitMs = 10000;

QByteArray toQ(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

Bytes fromQ(const QByteArray& bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

QByteArray handedOut(const uint8_t* data, uint16_t length)
{
    return data ? QByteArray(reinterpret_cast<const char*>(data), length) : QByteArray();
}

// CPU time this process has used, user and system, in seconds.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

const QStringList kLengthError = {"--------------------------------", "CRC error", "  error lengh "};
}

class TestUartProt : public QObject {
    Q_OBJECT

    std::unique_ptr<SerialPeer> peer;
    std::unique_ptr<UartProt> uart;

    QString portName() const { return QString::fromStdString(peer->slavePath()); }

    // Sends `payload` and waits until the peer has dealt with it, so its reply
    // is in the port before the 30 ms window starts, however loaded the machine.
    void sendAndWait(const QByteArray& payload)
    {
        const int before = peer->answered();
        QCOMPARE(uart->write(reinterpret_cast<const uint8_t*>(payload.constData()), uint8_t(payload.size())),
                 payload.size() + 4);
        QTRY_COMPARE_WITH_TIMEOUT(peer->answered(), before + 1, kWaitMs);
    }

    QByteArray readReply()
    {
        const uint8_t* data = reinterpret_cast<const uint8_t*>(this);
        uint16_t length = 77;
        uart->read(data, length);
        if (!data)
            return length == 0 ? QByteArray() : QByteArray("length without data");
        return handedOut(data, length);
    }

private slots:
    void init()
    {
        peer = std::make_unique<SerialPeer>();
        QVERIFY(peer->start());
        uart = std::make_unique<UartProt>();
        QCOMPARE(uart->open(portName()), 0);
    }

    void cleanup()
    {
        uart.reset();
        peer.reset();
    }

    void opensAt115200With8N1AndNoFlowControl()
    {
        termios line{};
        QVERIFY(peer->lineSettings(line));
        QCOMPARE(cfgetospeed(&line), speed_t(B115200));
        QCOMPARE(cfgetispeed(&line), speed_t(B115200));
        QCOMPARE(line.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
        QCOMPARE(line.c_iflag & (IXON | IXOFF), tcflag_t(0));
    }

    void opensBySystemNameOrPath()
    {
        uart.reset();
        UartProt byName;
        QVERIFY(portName().startsWith("/dev/"));
        QCOMPARE(byName.open(portName().mid(5)), 0);
    }

    void refusesPortsThatCannotOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty name") << QString();
        QTest::newRow("absent device") << QStringLiteral("/dev/korvane-no-such-port");
        QTest::newRow("not a serial port") << QStringLiteral("/dev/null");
    }
    void refusesPortsThatCannotOpen()
    {
        QFETCH(QString, name);
        UartProt other;
        QCOMPARE(other.open(name), -2);
        QCOMPARE(other.write(reinterpret_cast<const uint8_t*>("x"), 1), -1);
        const uint8_t* data = reinterpret_cast<const uint8_t*>(this);
        uint16_t length = 5;
        other.read(data, length);
        QVERIFY(!data);
        QCOMPARE(length, uint16_t(0));
    }

    void framesEachRequest_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("empty") << QByteArray() << QByteArray::fromHex("ff0102ff");
        QByteArray request(34, '\0');
        for (int i = 0; i < request.size(); ++i)
            request[i] = char(0xA0 + i);
        QTest::newRow("34-byte bench request") << request << toQ(sim::serialFrame(fromQ(request)));
        QTest::newRow("255 bytes") << QByteArray(255, '\x7e') << toQ(sim::serialFrame(Bytes(255, 0x7e)));
    }
    void framesEachRequest()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, frame);
        sendAndWait(payload);
        QCOMPARE(peer->frameCount(), 1);
        QCOMPARE(toQ(peer->frames().front()), frame);
        QCOMPARE(frame.size(), payload.size() + 4);
    }

    void handsOutTheWholeAcceptedFrame()
    {
        const QByteArray request = QByteArray::fromHex("0102030405");
        sendAndWait(request);
        const QByteArray expected = toQ(sim::serialFrame(sim::EchoBoard::statusFor(fromQ(request), 1)));
        QCOMPARE(readReply(), expected);
    }

    void rejectsRepliesTooShortForACrc_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("one byte") << QByteArray::fromHex("ff");
        QTest::newRow("two bytes") << QByteArray::fromHex("ff01");
    }
    void rejectsRepliesTooShortForACrc()
    {
        QFETCH(QByteArray, reply);
        if (reply.isEmpty())
            peer->setReply(SerialPeer::Reply::Silent);
        else
            peer->queueRaw(fromQ(reply));
        sendAndWait(QByteArray(3, '\x11'));
        korvanetest::LogCapture log;
        QCOMPARE(readReply(), QByteArray());
        QCOMPARE(log.lines(), kLengthError);
    }

    // Lead bytes are the panels' business; only the CRC decides here.
    void acceptsFramesWhateverTheirLeadBytes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("empty frame") << QByteArray::fromHex("ff0102ff");
        Bytes odd{0x00, 0x00, 0x5a, 0xa5};
        const uint16_t crc = sim::crc16(odd.data(), odd.size());
        odd.push_back(uint8_t(crc >> 8));
        odd.push_back(uint8_t(crc));
        QTest::newRow("lead bytes 00 00") << toQ(odd);
        QTest::newRow("three bytes") << toQ([] {
            Bytes three{0x42};
            const uint16_t c = sim::crc16(three.data(), 1);
            three.push_back(uint8_t(c >> 8));
            three.push_back(uint8_t(c));
            return three;
        }());
    }
    void acceptsFramesWhateverTheirLeadBytes()
    {
        QFETCH(QByteArray, reply);
        peer->queueRaw(fromQ(reply));
        sendAndWait(QByteArray());
        korvanetest::LogCapture log;
        QCOMPARE(readReply(), reply);
        QVERIFY(log.lines().isEmpty());
    }

    // The CRC of FF 01 is 02 FF: its bytes show the hex has no leading zeros.
    void rejectsAWrongCrcByte_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expect");
        QTest::addColumn<QString>("coming");
        QTest::newRow("high byte wrong") << QByteArray::fromHex("ff01fdff") << "2" << "fd";
        QTest::newRow("low byte wrong") << QByteArray::fromHex("ff010200") << "ff" << "0";
        QTest::newRow("both wrong: high reported") << QByteArray::fromHex("ff01b107") << "2" << "b1";
        QTest::newRow("low byte 7 for ff") << QByteArray::fromHex("ff010207") << "ff" << "7";
    }
    void rejectsAWrongCrcByte()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, expect);
        QFETCH(QString, coming);
        peer->queueRaw(fromQ(reply));
        sendAndWait(QByteArray());
        korvanetest::LogCapture log;
        QCOMPARE(readReply(), QByteArray());
        QCOMPARE(log.lines(), QStringList({"--------------------------------", "CRC error", "  Expect: " + expect,
                                           "  Comming: " + coming}));
    }

    void rejectsTheBoardsDamagedCrc_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("position");   // from the frame's end
        QTest::newRow("high") << int(SerialPeer::Reply::BadCrcHigh) << 2;
        QTest::newRow("low") << int(SerialPeer::Reply::BadCrcLow) << 1;
    }
    void rejectsTheBoardsDamagedCrc()
    {
        QFETCH(int, mode);
        QFETCH(int, position);
        const QByteArray request("bench");
        const Bytes good = sim::serialFrame(sim::EchoBoard::statusFor(fromQ(request), 1));
        const uint8_t right = good[good.size() - size_t(position)];
        peer->setReply(SerialPeer::Reply(mode));
        sendAndWait(request);
        korvanetest::LogCapture log;
        QCOMPARE(readReply(), QByteArray());
        QCOMPARE(log.lines().mid(2), QStringList({"  Expect: " + QString::number(right, 16),
                                                  "  Comming: " + QString::number(uint8_t(right ^ 0xFF), 16)}));
        // The next good reply goes through again.
        sendAndWait(request);
        QCOMPARE(readReply(), toQ(sim::serialFrame(sim::EchoBoard::statusFor(fromQ(request), 2))));
    }

    // A reply still arriving when the window closes fails; its rest waits in
    // the port and comes first in the next read. Here the rest and the next
    // reply together make a good frame, which shows exactly that.
    void splitReplyRestComesFirstInTheNextRead()
    {
        peer->setReply(SerialPeer::Reply::Split, 1, 10);
        const QByteArray first("first");
        sendAndWait(first);
        QVERIFY(peer->holding());
        korvanetest::LogCapture log;
        QCOMPARE(readReply(), QByteArray());
        QVERIFY(log.inOrder({"--------------------------------", "CRC error"}));

        const Bytes whole = sim::serialFrame(sim::EchoBoard::statusFor(fromQ(first), 1));
        Bytes joined(whole.begin() + 10, whole.end());
        const Bytes tail{0x99, 0x98};
        joined.insert(joined.end(), tail.begin(), tail.end());
        const uint16_t crc = sim::crc16(joined.data(), joined.size());
        Bytes second = tail;
        second.push_back(uint8_t(crc >> 8));
        second.push_back(uint8_t(crc));
        joined.push_back(uint8_t(crc >> 8));
        joined.push_back(uint8_t(crc));

        peer->releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(!peer->holding(), kWaitMs);
        peer->queueRaw(second);
        sendAndWait("second");
        QCOMPARE(readReply(), toQ(joined));
    }

    // USB-serial adapters deliver a frame in pieces: every piece that comes
    // within the window belongs to the reply. Only the first piece is in the
    // port when the read begins, so a read that returned at the first bytes
    // would hand out nothing. The window is the read's own 30 ms: on a
    // machine so loaded that the peer's thread delivers the last piece only
    // after it, the attempt proves nothing and another is made.
    void aReplyInPiecesWithinTheWindowIsReadWhole()
    {
        using Clock = std::chrono::steady_clock;
        const QByteArray request("in pieces");
        for (int exchange = 1; exchange <= 20; ++exchange) {
            peer->setHoldMs(5);
            peer->setReply(SerialPeer::Reply::Pieces, 1, 4);
            QCOMPARE(uart->write(reinterpret_cast<const uint8_t*>(request.constData()), uint8_t(request.size())),
                     request.size() + 4);
            // The first piece is watched for closely: the others follow it
            // within milliseconds.
            QDeadlineTimer firstPiece(kWaitMs);
            while (peer->answered() < exchange && !firstPiece.hasExpired())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            QCOMPARE(peer->answered(), exchange);
            korvanetest::LogCapture log;
            const Clock::time_point readStart = Clock::now();
            const QByteArray reply = readReply();
            QTRY_VERIFY_WITH_TIMEOUT(!peer->holding(), kWaitMs);
            const Clock::time_point lastPiece = peer->lastWriteTime();
            if (lastPiece > readStart && lastPiece < readStart + std::chrono::milliseconds(UartProt::replyWindowMs)) {
                QCOMPARE(reply, toQ(sim::serialFrame(sim::EchoBoard::statusFor(fromQ(request), exchange))));
                QVERIFY(log.lines().isEmpty());
                return;
            }
            readReply();   // a late rest, gone before the next attempt
        }
        QFAIL("the peer never delivered a reply's pieces within a read's window");
    }

    // The read gathers for its whole window even when the reply is complete
    // long before, and returns soon after it.
    // A loaded machine may stretch any one read; a read that waits too long
    // stretches every one, so the shortest of a few is held to the limit.
    void theReadWaitsItsWindow()
    {
        const QByteArray request("window");
        qint64 shortest = std::numeric_limits<qint64>::max();
        for (int exchange = 1; exchange <= 3; ++exchange) {
            sendAndWait(request);
            QElapsedTimer took;
            took.start();
            QCOMPARE(readReply(), toQ(sim::serialFrame(sim::EchoBoard::statusFor(fromQ(request), exchange))));
            const qint64 ms = took.elapsed();
            QVERIFY2(ms >= UartProt::replyWindowMs, qPrintable(QString::number(ms)));
            shortest = std::min(shortest, ms);
        }
        QVERIFY2(shortest < UartProt::replyWindowMs + 250, qPrintable(QString::number(shortest)));
        QCOMPARE(UartProt::replyWindowMs, 30);
    }

    void lateReplyIsReadByTheNextRead()
    {
        peer->setReply(SerialPeer::Reply::Late);
        const QByteArray request("late");
        sendAndWait(request);
        korvanetest::LogCapture log;
        QCOMPARE(readReply(), QByteArray());
        QCOMPARE(log.lines(), kLengthError);
        peer->releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(!peer->holding(), kWaitMs);
        QCOMPARE(readReply(), toQ(sim::serialFrame(sim::EchoBoard::statusFor(fromQ(request), 1))));
    }

    void acceptedFrameOutlivesTheEventLoopUntilTheNextRead()
    {
        const QByteArray request("keep");
        sendAndWait(request);
        const uint8_t* data = nullptr;
        uint16_t length = 0;
        uart->read(data, length);
        QVERIFY(data);
        const QByteArray expected = toQ(sim::serialFrame(sim::EchoBoard::statusFor(fromQ(request), 1)));
        QTest::qWait(50);
        QCOMPARE(handedOut(data, length), expected);
    }

    // The far end goes away for good, as an adapter pulled from its socket
    // does: the port keeps reporting read errors. The event loop between two
    // exchanges must not spin on them, and the link sends and reads nothing.
    void aPortThatVanishesLeavesTheEventLoopIdle()
    {
        sendAndWait("before");
        readReply();
        peer.reset();
        QTest::qWait(100);
        const double cpuBefore = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        for (int tick = 0; tick < 5; ++tick) {
            uart->write(reinterpret_cast<const uint8_t*>("gone"), 4);
            QCOMPARE(readReply(), QByteArray());
            QTest::qWait(100);
        }
        const double busy = (cpuSeconds() - cpuBefore) / (double(wall.elapsed()) / 1000.0);
        QVERIFY2(busy < 0.3, qPrintable(QStringLiteral("CPU busy %1 of the time").arg(busy)));
    }

    void closedPortSendsAndReadsNothing()
    {
        sendAndWait("x");
        uart->close();
        QCOMPARE(uart->write(reinterpret_cast<const uint8_t*>("y"), 1), -1);
        QCOMPARE(readReply(), QByteArray());
        QCOMPARE(peer->frameCount(), 1);
    }

    // A process that still holds the serial lock of an earlier terminal of
    // the number a new simulated line would get (its port left open after
    // its own line went away) would keep the host from opening the new one:
    // the line takes another number, and opens.
    void aNewLinePassesOverANumberAnotherProcessHoldsLocked()
    {
        uart.reset();
        const std::string freed = peer->slavePath();
        peer.reset();
        QVERIFY(QString::fromStdString(freed).startsWith("/dev/pts/"));
        const QString lockPath = QStringLiteral("/tmp/LCK..") + QString::fromStdString(freed).mid(5).replace('/', '_');
        QVERIFY2(!QFileInfo::exists(lockPath), qPrintable(lockPath));
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        const auto removeLock = qScopeGuard([&] { lock.remove(); });
        // The test's parent lives as long as the test does.
        lock.write(QByteArray::number(qint64(getppid())) + "\nholder\nhost\n");
        lock.close();

        peer = std::make_unique<SerialPeer>();
        QVERIFY(peer->start());
        QVERIFY(peer->slavePath() != freed);
        uart = std::make_unique<UartProt>();
        QCOMPARE(uart->open(portName()), 0);
        const QByteArray request("z");
        sendAndWait(request);
        QCOMPARE(readReply(), toQ(sim::serialFrame(sim::EchoBoard::statusFor(fromQ(request), 1))));
    }
};

KORVANE_TEST_MAIN(TestUartProt)
#include "tst_uartprot.moc"
