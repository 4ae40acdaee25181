// The simulated stand itself, where later tests lean on it: several boards
// (also with the same IDs) found and opened by path as a flasher does,
// unplugging in the middle of a run, scripted replies, a board back under a
// new path, serial numbers, the listing order, a board away for a moment,
// a cable pulled out and plugged back in, the board list a person's stand
// reads from its folder, and a stand driven from another process.

#include "support/simstand.h"
#include "support/testsupport.h"

#include <hidapi/hidapi.h>

#include <QFile>

#include <optional>

using korvanetest::RemoteStand;
using korvanetest::SimStand;
using korvanetest::TempAppDir;

namespace {
// hidapi as a program loads it at run time.
struct Hid {
    decltype(&hid_enumerate) enumerate = nullptr;
    decltype(&hid_free_enumeration) freeEnumeration = nullptr;
    decltype(&hid_open) open = nullptr;
    decltype(&hid_open_path) openPath = nullptr;
    decltype(&hid_close) close = nullptr;
    decltype(&hid_send_feature_report) send = nullptr;
    decltype(&hid_get_feature_report) get = nullptr;

    explicit Hid(const QString& dir)
    {
        QLibrary library(dir + "/hidapi");
        enumerate = reinterpret_cast<decltype(enumerate)>(library.resolve("hid_enumerate"));
        freeEnumeration = reinterpret_cast<decltype(freeEnumeration)>(library.resolve("hid_free_enumeration"));
        open = reinterpret_cast<decltype(open)>(library.resolve("hid_open"));
        openPath = reinterpret_cast<decltype(openPath)>(library.resolve("hid_open_path"));
        close = reinterpret_cast<decltype(close)>(library.resolve("hid_close"));
        send = reinterpret_cast<decltype(send)>(library.resolve("hid_send_feature_report"));
        get = reinterpret_cast<decltype(get)>(library.resolve("hid_get_feature_report"));
    }
    bool ok() const { return enumerate && freeEnumeration && open && openPath && close && send && get; }

    QStringList paths(unsigned short vendor, unsigned short product)
    {
        QStringList found;
        hid_device_info* list = enumerate(vendor, product);
        for (hid_device_info* info = list; info; info = info->next)
            found << QString::fromLatin1(info->path);
        freeEnumeration(list);
        return found;
    }

    // Sends `report` as it stands (byte 0 the report ID) and reads a reply.
    int sendRaw(hid_device* device, const QByteArray& report)
    {
        if (send(device, reinterpret_cast<const unsigned char*>(report.constData()), size_t(report.size())) < 0)
            return -1;
        QByteArray reply(256, '\0');
        return get(device, reinterpret_cast<unsigned char*>(reply.data()), 256);
    }

    int exchange(hid_device* device, const QByteArray& request, QByteArray& reply)
    {
        QByteArray report(256, '\0');
        report.replace(1, request.size(), request);
        if (send(device, reinterpret_cast<const unsigned char*>(report.constData()), 256) < 0)
            return -1;
        reply = QByteArray(256, '\0');
        return get(device, reinterpret_cast<unsigned char*>(reply.data()), 256);
    }
};
}

class TestSimStand : public QObject {
    Q_OBJECT

private slots:
    void boardsWithTheSameIdsHaveTheirOwnPaths()
    {
        TempAppDir dir;
        SimStand stand(dir);
        QVERIFY(stand.isValid());
        Hid hid(dir.path());
        QVERIFY(hid.ok());
        const int first = stand.plug(0x1234, 0x0001, "echo");
        const int other = stand.plug(0x4321, 0x0002, "echo");
        const int second = stand.plug(0x1234, 0x0001, "echo");
        QCOMPARE(hid.paths(0x1234, 0x0001), QStringList({stand.path(first), stand.path(second)}));
        QCOMPARE(hid.paths(0, 0).size(), 3);
        QVERIFY(stand.path(first) != stand.path(second));

        hid_device* device = hid.openPath(stand.path(second).toLatin1().constData());
        QVERIFY(device);
        QByteArray reply;
        QCOMPARE(hid.exchange(device, QByteArray::fromHex("ff0142"), reply), 256);
        QCOMPARE(stand.reports(second).size(), 1);
        QCOMPARE(stand.reports(first).size(), 0);
        QCOMPARE(stand.reports(other).size(), 0);
        hid.close(device);
        QCOMPARE(stand.openHandles(second), 0);

        QCOMPARE(stand.unplugIds(0x1234, 0x0001), 2);
        QCOMPARE(hid.paths(0, 0), QStringList({stand.path(other)}));
    }

    void unplugInTheMiddleOfARun()
    {
        TempAppDir dir;
        SimStand stand(dir);
        Hid hid(dir.path());
        const int board = stand.plug(0x1234, 0x0001, "echo");
        hid_device* device = hid.openPath(stand.path(board).toLatin1().constData());
        QVERIFY(device);
        QVERIFY(stand.unplugAfter(board, 3));
        QByteArray reply;
        QCOMPARE(hid.exchange(device, "a", reply), 256);
        QCOMPARE(hid.exchange(device, "b", reply), 256);
        QCOMPARE(hid.exchange(device, "c", reply), -1);
        QVERIFY(!stand.isPlugged(board));
        QCOMPARE(stand.reports(board).size(), 2);
        QVERIFY(hid.paths(0x1234, 0x0001).isEmpty());
        hid.close(device);
    }

    void scriptedRepliesGoFirstInOrder()
    {
        TempAppDir dir;
        SimStand stand(dir);
        Hid hid(dir.path());
        const int board = stand.plug(0x1234, 0x0001, "echo");
        hid_device* device = hid.openPath(stand.path(board).toLatin1().constData());
        QVERIFY(stand.queueReply(board, QByteArray::fromHex("0a0b0c")));
        QByteArray raw(7, '\x5e');
        raw[0] = 0;
        QVERIFY(stand.queueReport(board, raw));
        QByteArray reply;
        QCOMPARE(hid.exchange(device, "x", reply), 256);
        QCOMPARE(reply.left(6), QByteArray::fromHex("00010a0b0c00"));
        QCOMPARE(hid.exchange(device, "y", reply), 7);
        QCOMPARE(reply.left(8), raw + QByteArray(1, '\0'));
        QCOMPARE(hid.exchange(device, "z", reply), 256);
        QCOMPARE(reply.mid(2, 4), QByteArray("ECHO"));
        QCOMPARE(stand.value(board, "exchanges"), std::optional<double>(3));
        QVERIFY(!stand.value(board, "no such reading"));
        hid.close(device);
    }

    // The bootloader board counts every report the flasher would never send.
    void theBootloaderChecksWhatItReceives_data()
    {
        QTest::addColumn<QStringList>("reports");   // hex heads, padded with zeros to 256 bytes
        QTest::addColumn<int>("errors");
        const QString start = "00ff04", ready = "000600", prepare = "000900", finish = "000500";
        QTest::newRow("a whole reflash") << QStringList{start, ready, ready, ready, prepare, "00030000", "00030100", finish} << 0;
        QTest::newRow("report ID 1") << QStringList{"01ff04"} << 1;
        QTest::newRow("short report") << QStringList{"short"} << 1;
        QTest::newRow("byte 3 of a command") << QStringList{start, "00060001"} << 1;
        QTest::newRow("data in a command") << QStringList{start + "00000000000055"} << 1;
        QTest::newRow("byte 254 of a block") << QStringList{start, ready, ready, ready, prepare, "block254"} << 1;
        QTest::newRow("block index skips one") << QStringList{start, ready, ready, ready, prepare, "00030000", "00030200"} << 1;
        QTest::newRow("ready query before the start") << QStringList{ready} << 1;
        QTest::newRow("prepare before the ready answer") << QStringList{start, ready, prepare} << 1;
        QTest::newRow("block before the prepare") << QStringList{start, ready, ready, ready, "00030000"} << 1;
        QTest::newRow("finish before the prepare") << QStringList{start, finish} << 1;
    }
    void theBootloaderChecksWhatItReceives()
    {
        QFETCH(QStringList, reports);
        QFETCH(int, errors);
        TempAppDir dir;
        SimStand stand(dir);
        Hid hid(dir.path());
        const int board = stand.plug(0x1251, 0x5201, "bootloader");
        hid_device* device = hid.openPath(stand.path(board).toLatin1().constData());
        QVERIFY(device);
        for (const QString& head : reports) {
            QByteArray report(256, '\0');
            if (head == "short") {
                report = QByteArray::fromHex("00ff04") + QByteArray(252, '\0');
            } else if (head == "block254") {
                report.replace(0, 4, QByteArray::fromHex("00030000"));
                report[254] = 1;
            } else {
                const QByteArray bytes = QByteArray::fromHex(head.toLatin1());
                report.replace(0, bytes.size(), bytes);
            }
            QCOMPARE(hid.sendRaw(device, report), 256);
        }
        QCOMPARE(stand.value(board, "protocol_errors").value_or(-1), double(errors));
        hid.close(device);
    }

    // A board restarting into its bootloader leaves the bus for a moment: it
    // is not listed and transfers to it fail, then it is back.
    void theBootloaderRestartsAfterTheStart()
    {
        TempAppDir dir;
        SimStand stand(dir);
        Hid hid(dir.path());
        const int board = stand.plug(0x1251, 0x5201, "bootloader");
        QVERIFY(stand.setInput(board, "restart_ms", 300));
        hid_device* device = hid.openPath(stand.path(board).toLatin1().constData());
        QByteArray reply;
        QCOMPARE(hid.exchange(device, QByteArray::fromHex("ff01"), reply), 256);
        QVERIFY(hid.send(device, reinterpret_cast<const unsigned char*>(QByteArray::fromHex("00ff04").append(253, '\0').constData()), 256) == 256);
        QVERIFY(hid.get(device, reinterpret_cast<unsigned char*>(reply.data()), 256) < 0);
        QVERIFY(hid.paths(0x1251, 0x5201).isEmpty());
        QVERIFY(stand.isPlugged(board));
        QTRY_COMPARE_WITH_TIMEOUT(hid.paths(0x1251, 0x5201), QStringList{stand.path(board)}, 5000);
        QCOMPARE(hid.exchange(device, QByteArray::fromHex("0600"), reply), 256);
        hid.close(device);
    }

    // hidraw may list a board back from a restart under another node: the
    // board keeps its serial number, and what was opened on the old path is
    // gone.
    void aBoardUnderANewPathKeepsItsSerialNumber()
    {
        TempAppDir dir;
        SimStand stand(dir);
        Hid hid(dir.path());
        const int board = stand.plug(0x1251, 0x5201, "bootloader");
        const QByteArray oldPath = stand.path(board).toLatin1();
        const auto serial = [&] {
            hid_device_info* list = hid.enumerate(0x1251, 0x5201);
            const QString number = list ? QString::fromWCharArray(list->serial_number) : QString();
            hid.freeEnumeration(list);
            return number;
        };
        const QString serialBefore = serial();
        QVERIFY(!serialBefore.isEmpty());
        hid_device* device = hid.openPath(oldPath.constData());
        QVERIFY(device);

        QVERIFY(stand.newPath(board));

        QVERIFY(stand.path(board) != QString::fromLatin1(oldPath));
        QCOMPARE(hid.paths(0x1251, 0x5201), QStringList{stand.path(board)});
        QCOMPARE(serial(), serialBefore);
        QByteArray reply;
        QCOMPARE(hid.exchange(device, QByteArray::fromHex("ff01"), reply), -1);
        hid.close(device);
        QVERIFY(!hid.openPath(oldPath.constData()));
        device = hid.openPath(stand.path(board).toLatin1().constData());
        QVERIFY(device);
        QCOMPARE(hid.exchange(device, QByteArray::fromHex("ff01"), reply), 256);
        hid.close(device);
    }

    // A board that restarts into its bootloader when it moves to a new path
    // counts "ready_after_move" for that restart only: the next start
    // command counts "ready_after" again.
    void aRestartByAMoveCountsItsOwnReadyQueries()
    {
        TempAppDir dir;
        SimStand stand(dir);
        Hid hid(dir.path());
        const int board = stand.plug(0x1251, 0x5201, "bootloader");
        QVERIFY(stand.setInput(board, "ready_after", 2));
        QVERIFY(stand.setInput(board, "ready_after_move", 0));
        QVERIFY(stand.newPath(board));
        hid_device* device = hid.openPath(stand.path(board).toLatin1().constData());
        QVERIFY(device);
        const auto readyAnswers = [&](int queries) {
            QString answers;
            QByteArray reply;
            for (int i = 0; i < queries; ++i)
                answers += hid.exchange(device, QByteArray::fromHex("0600"), reply) == 256 && reply.mid(4, 3) == "RDY"
                    ? 'y' : 'n';
            return answers;
        };
        QCOMPARE(readyAnswers(1), QString("y"));
        QByteArray reply;
        QCOMPARE(hid.exchange(device, QByteArray::fromHex("ff04"), reply), 256);
        QCOMPARE(readyAnswers(3), QString("nny"));
        QCOMPARE(stand.value(board, "protocol_errors").value_or(-1), 0.0);
        hid.close(device);
    }

    // A board that is in its bootloader already answers ready without a
    // start command of its own.
    void aBootloaderAlreadyStarted()
    {
        TempAppDir dir;
        SimStand stand(dir);
        Hid hid(dir.path());
        const int board = stand.plug(0x1251, 0x5201, "bootloader");
        QVERIFY(stand.setInput(board, "ready_after", 0));
        QVERIFY(stand.setInput(board, "in_bootloader", 1));
        hid_device* device = hid.openPath(stand.path(board).toLatin1().constData());
        QVERIFY(device);
        QByteArray reply;
        QCOMPARE(hid.exchange(device, QByteArray::fromHex("0600"), reply), 256);
        QCOMPARE(reply.mid(4, 3), QByteArray("RDY"));
        QCOMPARE(stand.value(board, "starts").value_or(-1), 0.0);
        QCOMPARE(stand.value(board, "protocol_errors").value_or(-1), 0.0);
        hid.close(device);
    }

    void aBoardListedOncePerUsageAndASendThatFails()
    {
        TempAppDir dir;
        SimStand stand(dir);
        Hid hid(dir.path());
        const int board = stand.plug(0x1251, 0x5201, "echo");
        QVERIFY(stand.setListings(board, 2));
        QCOMPARE(hid.paths(0x1251, 0x5201), QStringList({stand.path(board), stand.path(board)}));

        hid_device* device = hid.openPath(stand.path(board).toLatin1().constData());
        QVERIFY(stand.fault(board, SIMSTAND_FAULT_SEND_FAILS, 1));
        QByteArray reply;
        QCOMPARE(hid.exchange(device, "a", reply), -1);
        QVERIFY(stand.reports(board).isEmpty());
        QCOMPARE(hid.paths(0x1251, 0x5201).size(), 2);
        QCOMPARE(hid.exchange(device, "b", reply), 256);
        QCOMPARE(stand.reports(board).size(), 1);
        hid.close(device);
    }

    // Firmware that gives every board one serial number (or none), a board
    // that takes a freed node ahead of those plugged before it, and a board
    // off the bus for a moment that comes back as it was.
    void serialNumbersListingOrderAndAMomentAway()
    {
        TempAppDir dir;
        SimStand stand(dir);
        Hid hid(dir.path());
        const int first = stand.plug(0x1251, 0x5201, "bootloader");
        const int second = stand.plug(0x1251, 0x5201, "bootloader");
        const auto serials = [&] {
            QStringList numbers;
            hid_device_info* list = hid.enumerate(0x1251, 0x5201);
            for (hid_device_info* info = list; info; info = info->next)
                numbers << (info->serial_number ? QString::fromWCharArray(info->serial_number) : QString("none"));
            hid.freeEnumeration(list);
            return numbers;
        };
        QCOMPARE(serials(), QStringList({"SIM" + QString::number(first), "SIM" + QString::number(second)}));
        QVERIFY(stand.setSerial(first, "KV-0001"));
        QVERIFY(stand.setSerial(second, "KV-0001"));
        QCOMPARE(serials(), QStringList({"KV-0001", "KV-0001"}));
        QVERIFY(stand.setSerial(second, QString()));
        QCOMPARE(serials(), QStringList({"KV-0001", "none"}));

        QVERIFY(stand.listFirst(second));
        QCOMPARE(hid.paths(0x1251, 0x5201), QStringList({stand.path(second), stand.path(first)}));

        hid_device* device = hid.openPath(stand.path(first).toLatin1().constData());
        QVERIFY(device);
        QByteArray reply;
        QCOMPARE(hid.exchange(device, QByteArray::fromHex("ff04"), reply), 256);
        QVERIFY(stand.setAway(first, true));
        QCOMPARE(hid.paths(0x1251, 0x5201), QStringList{stand.path(second)});
        QCOMPARE(hid.exchange(device, QByteArray::fromHex("0600"), reply), -1);
        QVERIFY(stand.isPlugged(first));
        QVERIFY(stand.setAway(first, false));
        QCOMPARE(hid.paths(0x1251, 0x5201), QStringList({stand.path(second), stand.path(first)}));
        QCOMPARE(hid.exchange(device, QByteArray::fromHex("0600"), reply), 256);
        QCOMPARE(stand.value(first, "starts").value_or(-1), 1.0);
        QCOMPARE(stand.value(first, "ready_queries").value_or(-1), 1.0);
        hid.close(device);
    }

    // A cable pulled out and plugged back in: while out the board is not
    // listed and cannot be opened, by its IDs or its path; back in, with its state, only a handle
    // opened anew reaches it, as hidraw gives it a new device node.
    void aCablePulledOutAndPluggedBackIn()
    {
        TempAppDir dir;
        SimStand stand(dir);
        Hid hid(dir.path());
        QVERIFY(hid.ok());
        const int board = stand.plug(0x1251, 0x5201, "echo");
        hid_device* before = hid.open(0x1251, 0x5201, nullptr);
        QVERIFY(before);
        QByteArray reply;
        QCOMPARE(hid.exchange(before, "a", reply), 256);

        QVERIFY(stand.pullOut(board, true));
        QVERIFY(hid.paths(0x1251, 0x5201).isEmpty());
        QVERIFY(!hid.open(0x1251, 0x5201, nullptr));
        QVERIFY(!hid.openPath(stand.path(board).toLatin1().constData()));
        QCOMPARE(hid.exchange(before, "b", reply), -1);
        QVERIFY(stand.isPlugged(board));

        QVERIFY(stand.pullOut(board, false));
        QCOMPARE(hid.paths(0x1251, 0x5201), QStringList{stand.path(board)});
        QCOMPARE(hid.exchange(before, "c", reply), -1);
        hid_device* after = hid.open(0x1251, 0x5201, nullptr);
        QVERIFY(after);
        QCOMPARE(hid.exchange(after, "d", reply), 256);
        QCOMPARE(stand.value(board, "exchanges").value_or(-1), 2.0);
        QCOMPARE(stand.reports(board).size(), 2);
        QCOMPARE(stand.reports(board).last().mid(1, 1), QByteArray("d"));
        hid.close(before);
        hid.close(after);
    }

    // A board away for a moment and one whose cable is pulled out are two
    // things: either keeps it off the bus until both are undone, and a cable
    // pulled out at any time kills the handles opened before, also when the
    // board was away then. The same steps through a remote stand's commands.
    void awayAndAPulledOutCableAreApart_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("listedAfterEach");
        QTest::addColumn<bool>("oldHandleLives");
        const struct {
            const char* name;
            QStringList steps;
            const char* listed;
            bool lives;
        } rows[] = {
            {"away, pulled out, back from away, plugged in", {"away 1", "pull_out 1", "away 0", "pull_out 0"}, "nnny", false},
            {"away, pulled out, plugged in, back from away", {"away 1", "pull_out 1", "pull_out 0", "away 0"}, "nnny", false},
            {"pulled out, away, back from away, plugged in", {"pull_out 1", "away 1", "away 0", "pull_out 0"}, "nnny", false},
            {"away and back", {"away 1", "away 0"}, "ny", true},
        };
        for (bool remote : {false, true})
            for (const auto& row : rows)
                QTest::addRow("%s%s", remote ? "remote: " : "", row.name)
                    << remote << row.steps << QString(row.listed) << row.lives;
    }

    void awayAndAPulledOutCableAreApart()
    {
        QFETCH(bool, remote);
        QFETCH(QStringList, steps);
        QFETCH(QString, listedAfterEach);
        QFETCH(bool, oldHandleLives);
        TempAppDir dir;
        std::optional<SimStand> local;
        const RemoteStand remoteStand(dir.path());
        int board = 1;
        if (remote) {
            QVERIFY(remoteStand.install("usb echo 1251 5201\n"));
        } else {
            local.emplace(dir);
            board = local->plug(0x1251, 0x5201, "echo");
        }
        Hid hid(dir.path());
        QVERIFY(hid.ok());
        hid_device* before = hid.open(0x1251, 0x5201, nullptr);
        QVERIFY(before);
        QByteArray reply;
        QCOMPARE(hid.exchange(before, "a", reply), 256);

        for (int i = 0; i < steps.size(); ++i) {
            const QStringList words = steps.at(i).split(' ');
            const bool on = words.at(1) == "1";
            if (remote)
                QVERIFY(remoteStand.command(words.at(0).toLatin1() + ' ' + QByteArray::number(board) + ' '
                                            + words.at(1).toLatin1()));
            else if (words.at(0) == "away")
                QVERIFY(local->setAway(board, on));
            else
                QVERIFY(local->pullOut(board, on));
            const bool listed = listedAfterEach.at(i) == 'y';
            QCOMPARE(hid.paths(0x1251, 0x5201).size(), listed ? 1 : 0);
        }
        QCOMPARE(hid.exchange(before, "b", reply), oldHandleLives ? 256 : -1);
        hid_device* after = hid.open(0x1251, 0x5201, nullptr);
        QVERIFY(after);
        QCOMPARE(hid.exchange(after, "c", reply), 256);
        hid.close(before);
        hid.close(after);
    }

    // The simstand program lists a person's boards next to the library.
    void aStandConfiguredInItsFolderStartsWithItsBoards()
    {
        TempAppDir dir;
        dir.write("simstand.conf", "# boards\nusb echo c251 1701\nusb echo 1251 5201\nusb nosuchboard\n");
        QVERIFY(QFile::copy(SimStand::builtLibrary(), dir.filePath("libhidapi.so")));
        Hid hid(dir.path());
        QVERIFY(hid.ok());
        QCOMPARE(hid.paths(0xC251, 0x1701).size(), 1);
        QCOMPARE(hid.paths(0x1251, 0x5201).size(), 1);
        QCOMPARE(hid.paths(0, 0).size(), 2);
    }

    // Inputs listed after a board in the folder's list are set on that board
    // (the simstand program writes them for "--usb cptester/rpm=1500").
    void aConfiguredBoardTakesItsInputs()
    {
        TempAppDir dir;
        dir.write("simstand.conf", "input rpm 5\nusb cptester\ninput rpm 1500\ninput nosuch 1\n"
                                   "usb cpfm\ninput flow1 600\ninput flow2\n");
        QVERIFY(QFile::copy(SimStand::builtLibrary(), dir.filePath("libhidapi.so")));
        Hid hid(dir.path());
        QVERIFY(hid.ok());
        QCOMPARE(hid.paths(0, 0).size(), 2);
        QLibrary library(dir.filePath("hidapi"));
        auto value = reinterpret_cast<decltype(&simstand_value)>(library.resolve("simstand_value"));
        QVERIFY(value);
        double got = 0;
        QCOMPARE(value(1, "rpm", &got), 0);
        QCOMPARE(got, 1500.0);
        QCOMPARE(value(2, "flow1", &got), 0);
        QCOMPARE(got, 600.0);
        QCOMPARE(value(2, "flow2", &got), 0);
        QCOMPARE(got, 800.0);
    }

    // A stand driven from another process: each whole line appended to its
    // commands file acts at the library's next call (a line not yet ended
    // waits), and every report a board receives is in its journal, read back
    // by whole lines.
    void aRemoteStandTakesCommandsAndKeepsAJournal()
    {
        TempAppDir dir;
        const RemoteStand remote(dir.path());
        QVERIFY(remote.install("usb echo 1251 5201\nusb echo c251 1701\n"));
        Hid hid(dir.path());
        QVERIFY(hid.ok());
        hid_device* meter = hid.open(0x1251, 0x5201, nullptr);
        QVERIFY(meter);
        QByteArray reply;
        QCOMPARE(hid.exchange(meter, "a", reply), 256);
        QVERIFY(remote.pullOut(1, true));
        QVERIFY(hid.paths(0x1251, 0x5201).isEmpty());
        QCOMPARE(hid.exchange(meter, "b", reply), -1);

        QFile commands(dir.filePath("simstand.commands"));
        QVERIFY(commands.open(QIODevice::WriteOnly | QIODevice::Append));
        commands.write("pull_out 1 0");
        commands.flush();
        QVERIFY(hid.paths(0x1251, 0x5201).isEmpty());
        commands.write("\n");
        commands.close();
        QCOMPARE(hid.paths(0x1251, 0x5201).size(), 1);

        hid_device* again = hid.open(0x1251, 0x5201, nullptr);
        QVERIFY(again);
        QCOMPARE(hid.exchange(again, "c", reply), 256);
        QVERIFY(remote.command("fault 1 " + QByteArray::number(SIMSTAND_FAULT_SEND_FAILS) + " 1"));
        QCOMPARE(hid.exchange(again, "d", reply), -1);
        hid_device* bench = hid.open(0xC251, 0x1701, nullptr);
        QVERIFY(bench);
        QCOMPARE(hid.exchange(bench, "e", reply), 256);

        const QList<QByteArray> reports = remote.reports(1);
        QCOMPARE(reports.size(), 2);
        QCOMPARE(reports.at(0).size(), 256);
        QCOMPARE(reports.at(0).mid(1, 1), QByteArray("a"));
        QCOMPARE(reports.at(1).mid(1, 1), QByteArray("c"));
        QCOMPARE(remote.reports(2).size(), 1);

        // A report the library is writing as the journal is read: its line
        // has no end yet and is not a report.
        QFile journal(dir.filePath("simstand.journal"));
        QVERIFY(journal.open(QIODevice::WriteOnly | QIODevice::Append));
        QVERIFY(journal.write("1 00ff") == 6);
        journal.close();
        QCOMPARE(remote.reports(1).size(), 2);
        for (hid_device* device : {meter, again, bench})
            hid.close(device);
    }
};

KORVANE_TEST_MAIN(TestSimStand)
#include "tst_simstand.moc"
