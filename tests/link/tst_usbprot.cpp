// The USB link through hidapi loaded at run time from the application folder,
// where the simulated stand's libhidapi.so stands in for the real one.

#include "support/simstand.h"
#include "support/stdoutcapture.h"
#include "support/testsupport.h"

#include "boards/echoboard.h"
#include "link/usbprot.h"

using korvanetest::LogCapture;
using korvanetest::SimStand;
using korvanetest::StdoutCapture;
using korvanetest::TempAppDir;

namespace {
// The stand plugs the echo board under this vendor and product pair. A link built with any other
// pair finds no device.
constexpr uint16_t kVendor = 0x1251;
constexpr uint16_t kProduct = 0x5201;

// Reads the report the link hands out and copies it, since the pointer belongs to the link. A null
// pointer becomes an empty array.
QByteArray report(UsbProt& usb)
{
    const uint8_t* data = nullptr;
    uint16_t length = 0;
    usb.read(data, length);
    return data ? QByteArray(reinterpret_cast<const char*>(data), length) : QByteArray();
}

// The length is narrowed to uint8_t as write takes it. The tests expect 0 for a completed exchange
// and a negative value for a refused one.
int send(UsbProt& usb, const QByteArray& payload)
{
    return usb.write(reinterpret_cast<const uint8_t*>(payload.constData()), uint8_t(payload.size()));
}

// Gives each position a distinct value (i*7+1, so 01 08 0F for the first three bytes, wrapping
// through char). Misplaced or padded bytes then show in a comparison.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 1);
    return bytes;
}

// The number at the end of the last "hid_counter = " line.
int lastCounter(const LogCapture& log)
{
    // Searches from the end so the latest counter wins when several links have opened. Returns -1
    // when no counter line was logged.
    for (int i = log.lines().size() - 1; i >= 0; --i)
        if (log.lines().at(i).startsWith("hid_counter = "))
            return log.lines().at(i).mid(14).toInt();
    return -1;
}
}

class TestUsbProt : public QObject {
    Q_OBJECT

    std::unique_ptr<TempAppDir> dir;
    // Built over dir's folder and destroyed before it in cleanup, so the simulated library is
    // never left without its folder.
    std::unique_ptr<SimStand> stand;
    // plug returns a positive id on success; every stand query below takes it.
    int board = -1;

private slots:
    void init()
    {
        // The temporary folder stands in as the application folder, which is where the link looks
        // for the library.
        dir = std::make_unique<TempAppDir>();
        stand = std::make_unique<SimStand>(*dir);
        QVERIFY2(stand->isValid(), qPrintable(stand->errorString()));
        board = stand->plug(kVendor, kProduct, "echo");
        QVERIFY(board > 0);
    }
    void cleanup()
    {
        stand.reset();
        dir.reset();
    }

    void opensTheDeviceNonBlocking()
    {
        LogCapture log;
        StdoutCapture out;
        UsbProt usb(nullptr, kVendor, kProduct);
        QCOMPARE(usb.open(), 0);
        // A successful open prints "USB connected" and an empty line to stdout. It logs exactly
        // two lines, the library's path and the counter.
        QCOMPARE(out.text(), QByteArray("USB connected\n\n"));
        QCOMPARE(log.lines().size(), 2);
        QVERIFY(log.lines().at(0).startsWith("Lib loaded: " + dir->path()));
        QVERIFY(log.lines().at(1).startsWith("hid_counter = "));
        QCOMPARE(stand->openHandles(board), 1);
        // Only one handle is open, and it was switched to non-blocking mode.
        QVERIFY(stand->isNonblocking(board));
    }

    void sendsTheRequestInOneWholeReport_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("bench request") << 34;
        // 253 is the largest payload: report id 00, then FF 01, then 253 bytes, makes exactly 256.
        QTest::newRow("fills the report") << 253;
    }
    void sendsTheRequestInOneWholeReport()
    {
        QFETCH(int, size);
        UsbProt usb(nullptr, kVendor, kProduct);
        QCOMPARE(usb.open(), 0);
        QCOMPARE(send(usb, pattern(size)), 0);
        const QList<QByteArray> sent = stand->reports(board);
        QCOMPARE(sent.size(), 1);
        // The expected report is 00 FF 01 followed by the payload, zero-padded to 256. For size 0
        // that is 00 FF 01 and 253 zeros.
        QByteArray expected = QByteArray::fromHex("00ff01") + pattern(size);
        expected.append(256 - expected.size(), '\0');
        QCOMPARE(sent.front(), expected);
        // One write is a whole exchange: the link sends the report and then reads the board's
        // reply once.
        QCOMPARE(stand->readCount(board), 1);
    }

    void refusesRequestsLongerThanTheReport_data()
    {
        QTest::addColumn<int>("size");
        // 254 bytes plus the three leading bytes would need 257, so the request is refused before
        // anything is sent or read.
        QTest::newRow("254") << 254;
        QTest::newRow("255") << 255;
    }
    void refusesRequestsLongerThanTheReport()
    {
        QFETCH(int, size);
        UsbProt usb(nullptr, kVendor, kProduct);
        QCOMPARE(usb.open(), 0);
        QVERIFY(send(usb, pattern(size)) < 0);
        QCOMPARE(stand->reports(board).size(), 0);
        QCOMPARE(stand->readCount(board), 0);
    }

    void readHandsOutTheWholeReceivedReport()
    {
        UsbProt usb(nullptr, kVendor, kProduct);
        QCOMPARE(usb.open(), 0);
        const QByteArray request = pattern(34);
        QCOMPARE(send(usb, request), 0);
        sim::Bytes padded(request.begin(), request.end());
        // The board saw the payload zero-padded to 253 bytes, so its status is computed from that
        // padded request.
        padded.resize(253, 0);
        const sim::Bytes status = sim::EchoBoard::statusFor(padded, 1);
        const QByteArray got = report(usb);
        QCOMPARE(got.size(), 256);
        // The status starts at offset 2 of the 256-byte report. Every byte after it is zero.
        QCOMPARE(got.mid(2, int(status.size())), QByteArray(reinterpret_cast<const char*>(status.data()), int(status.size())));
        QCOMPARE(got.mid(2 + int(status.size())), QByteArray(256 - 2 - int(status.size()), '\0'));
    }

    void readBeforeAnyExchangeIsAllZero()
    {
        UsbProt usb(nullptr, kVendor, kProduct);
        // The 256-byte buffer exists and is zeroed from construction, so read hands out zeros even
        // before open.
        QCOMPARE(report(usb), QByteArray(256, '\0'));
        QCOMPARE(usb.open(), 0);
        QCOMPARE(report(usb), QByteArray(256, '\0'));
    }

    void withoutTheLibraryNothingIsCalled()
    {
        // Makes an empty folder the application folder, so the library cannot be found there. The
        // log line names that path.
        TempAppDir empty;
        LogCapture log;
        StdoutCapture out;
        UsbProt usb(nullptr, kVendor, kProduct);
        QCOMPARE(usb.open(), -2);
        QCOMPARE(out.text(), QByteArray("NO USB\n\n"));
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().front().startsWith("LibUsb not loaded: " + empty.path()));
        // Without the library, send returns -1, read still yields the zeroed report and close
        // returns -1.
        QCOMPARE(send(usb, pattern(3)), -1);
        QCOMPARE(report(usb), QByteArray(256, '\0'));
        QCOMPARE(usb.close(), -1);
    }

    void withoutTheDeviceOpenFails()
    {
        stand->unplug(board);
        LogCapture log;
        StdoutCapture out;
        UsbProt usb(nullptr, kVendor, kProduct);
        QCOMPARE(usb.open(), -2);
        QCOMPARE(out.text(), QByteArray("NO USB\n\n"));
        QVERIFY(log.lines().front().startsWith("Lib loaded: "));
        QCOMPARE(send(usb, pattern(3)), -1);
        // send retries the device search and logs it before giving up with -1.
        QVERIFY(log.contains("USB device not found, try to find"));
    }

    // A link whose device was missing at open picks it up at the next exchange.
    void exchangeFindsALatePluggedDevice()
    {
        stand->unplug(board);
        UsbProt usb(nullptr, kVendor, kProduct);
        QCOMPARE(usb.open(), -2);
        // A board plugged after the failed open gets a new id. The exchange below must reach this
        // one.
        const int late = stand->plug(kVendor, kProduct, "echo");
        LogCapture log;
        QCOMPARE(send(usb, pattern(5)), 0);
        // The retry logs only the search line, not the open's library and counter lines.
        QCOMPARE(log.lines(), QStringList({"USB device not found, try to find"}));
        QCOMPARE(stand->reports(late).size(), 1);
        QVERIFY(stand->isNonblocking(late));
    }

    void openTwiceKeepsTheFirstDevice()
    {
        UsbProt usb(nullptr, kVendor, kProduct);
        QCOMPARE(usb.open(), 0);
        LogCapture log;
        // A second open returns -1 without logging and opens no second handle. The first device
        // keeps serving exchanges.
        QCOMPARE(usb.open(), -1);
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(stand->openHandles(board), 1);
        QCOMPARE(send(usb, pattern(2)), 0);
        QCOMPARE(stand->reports(board).size(), 1);
    }

    void eachOpeningCountsTheLibraryOnce()
    {
        LogCapture log;
        UsbProt first(nullptr, kVendor, kProduct);
        QCOMPARE(first.open(), 0);
        const int before = lastCounter(log);
        QVERIFY(before >= 1);
        // A different vendor and product pair makes this open fail with -2. It still raises the
        // counter.
        UsbProt second(nullptr, 0x1111, 0x2222);
        QCOMPARE(second.open(), -2);
        QCOMPARE(lastCounter(log), before + 1);
        // Each counter value is logged once, so the second open did not log the same number again.
        QCOMPARE(log.count("hid_counter = " + QString::number(before)), 1);
    }

    void closeReleasesNothingDestructionDoes()
    {
        auto usb = std::make_unique<UsbProt>(nullptr, kVendor, kProduct);
        // close before open returns 0. After open it returns -1 and the handle stays open; only
        // destroying the link releases it.
        QCOMPARE(usb->close(), 0);
        QCOMPARE(usb->open(), 0);
        QCOMPARE(usb->close(), -1);
        QCOMPARE(stand->openHandles(board), 1);
        usb.reset();
        QCOMPARE(stand->openHandles(board), 0);
    }

    void unpluggedBoardLeavesAZeroedReport()
    {
        UsbProt usb(nullptr, kVendor, kProduct);
        QCOMPARE(usb.open(), 0);
        QCOMPARE(send(usb, pattern(4)), 0);
        QVERIFY(report(usb) != QByteArray(256, '\0'));
        stand->unplug(board);
        // After unplugging, send still reports 0, but read hands out only zeros.
        QCOMPARE(send(usb, pattern(4)), 0);
        QCOMPARE(report(usb), QByteArray(256, '\0'));
    }

    // A feature report that fails to go out or to come in fails the link
    // for good: it stays failed once the board answers again (the handle
    // of a board pulled out stays dead once the board is back), while a
    // link opened anew reaches the board. The result of the exchange stays
    // 0. After a failed send nothing is read (the board's report there
    // would answer an earlier request) and the report is all zeros. A board
    // that answers wrongly has not failed the link.
    void aFailedTransferFailsTheLinkForGood_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("fails");
        QTest::newRow("send refused") << "send fails" << true;
        QTest::newRow("read fails") << "read fails" << true;
        QTest::newRow("cable pulled out") << "pulled out" << true;
        QTest::newRow("bad crc8") << "bad crc8" << false;
        QTest::newRow("zeroed report") << "zeroed" << false;
        QTest::newRow("short report") << "short" << false;
        QTest::newRow("late report") << "late" << false;
    }
    void aFailedTransferFailsTheLinkForGood()
    {
        QFETCH(QString, fault);
        QFETCH(bool, fails);
        // "pulled out" is not in the map because it goes through pullOut rather than a stand
        // fault.
        const QMap<QString, int> faults{{"send fails", SIMSTAND_FAULT_SEND_FAILS},
                                        {"read fails", SIMSTAND_FAULT_SILENCE},
                                        {"bad crc8", SIMSTAND_FAULT_BAD_CRC8},
                                        {"zeroed", SIMSTAND_FAULT_ZEROED},
                                        {"short", SIMSTAND_FAULT_SHORT},
                                        {"late", SIMSTAND_FAULT_LATE}};
        UsbProt usb(nullptr, kVendor, kProduct);
        QCOMPARE(usb.open(), 0);
        QCOMPARE(send(usb, pattern(1)), 0);
        QVERIFY(!usb.failed());
        // Counted so a refused send can be shown to be followed by no read.
        const int readsBefore = stand->readCount(board);
        if (fault == "pulled out")
            QVERIFY(stand->pullOut(board, true));
        else
            QVERIFY(stand->fault(board, faults.value(fault)));

        // The exchange result stays 0 even when the transfer fails. Only failed() tells the
        // difference.
        QCOMPARE(send(usb, pattern(2)), 0);
        QCOMPARE(usb.failed(), fails);
        if (fails)
            QCOMPARE(report(usb), QByteArray(256, '\0'));
        if (fault == "send fails")
            QCOMPARE(stand->readCount(board), readsBefore);

        if (fault == "pulled out")
            QVERIFY(stand->pullOut(board, false));
        // The board answers again here, yet a failed link stays failed, and a pulled-out one still
        // hands out zeros.
        QCOMPARE(send(usb, pattern(3)), 0);
        QCOMPARE(usb.failed(), fails);
        if (fault == "pulled out")
            QCOMPARE(report(usb), QByteArray(256, '\0'));

        // A fresh link opens a new handle and reaches the board. "ECHO" at offset 2 marks a whole
        // reply.
        UsbProt anew(nullptr, kVendor, kProduct);
        QCOMPARE(anew.open(), 0);
        QCOMPARE(send(anew, pattern(4)), 0);
        QVERIFY(!anew.failed());
        QCOMPARE(report(anew).mid(2, 4), QByteArray("ECHO"));
    }

    // What the stand's faults look like through the link; the panels test
    // their own reactions.
    void boardFaultsReachTheReport_data()
    {
        QTest::addColumn<int>("fault");
        // With 0 the whole report is zeros. With a positive count, only that many status bytes and
        // byte 1 survive.
        QTest::addColumn<int>("statusBytesKept");   // -1: the previous report
        QTest::addColumn<bool>("crcBroken");
        QTest::newRow("bad crc8") << int(SIMSTAND_FAULT_BAD_CRC8) << 22 << true;
        QTest::newRow("zeroed") << int(SIMSTAND_FAULT_ZEROED) << 0 << false;
        QTest::newRow("silence") << int(SIMSTAND_FAULT_SILENCE) << 0 << false;
        QTest::newRow("short") << int(SIMSTAND_FAULT_SHORT) << 11 << false;
        QTest::newRow("late") << int(SIMSTAND_FAULT_LATE) << -1 << false;
    }
    void boardFaultsReachTheReport()
    {
        QFETCH(int, fault);
        QFETCH(int, statusBytesKept);
        QFETCH(bool, crcBroken);
        UsbProt usb(nullptr, kVendor, kProduct);
        QCOMPARE(usb.open(), 0);
        QCOMPARE(send(usb, pattern(1)), 0);
        const QByteArray previous = report(usb);
        QVERIFY(stand->fault(board, fault));
        QCOMPARE(send(usb, pattern(2)), 0);
        const QByteArray got = report(usb);

        // Rebuilds what the board saw: the two pattern bytes zero-padded to 253, answered as
        // exchange 2.
        sim::Bytes padded(253, 0);
        padded[0] = uint8_t(pattern(2)[0]);
        padded[1] = uint8_t(pattern(2)[1]);
        const sim::Bytes status = sim::EchoBoard::statusFor(padded, 2);
        QByteArray expected(256, '\0');
        if (statusBytesKept < 0) {
            expected = previous;
        } else if (statusBytesKept > 0) {
            // When status bytes survive, byte 1 of the report is 01 and byte 0 stays zero.
            expected[1] = 0x01;
            for (int i = 0; i < statusBytesKept; ++i)
                expected[2 + i] = char(status[size_t(i)]);
        }
        if (crcBroken)
            expected[2 + 22] = char(status[22] ^ 0xFF);
        QCOMPARE(got, expected);
        // One exchange only: the next is whole again.
        QCOMPARE(send(usb, pattern(2)), 0);
        QCOMPARE(report(usb).mid(2, 4), QByteArray("ECHO"));
    }
};

KORVANE_TEST_MAIN(TestUsbProt)
#include "tst_usbprot.moc"
