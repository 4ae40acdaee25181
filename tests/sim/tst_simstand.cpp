// The simulated stand itself, where later tests lean on it: several boards
// (also with the same IDs) found and opened by path as a flasher does,
// unplugging in the middle of a run, scripted replies, and the board list a
// person's stand reads from its folder.

#include "support/simstand.h"
#include "support/testsupport.h"

#include <hidapi/hidapi.h>

#include <QFile>

using korvanetest::SimStand;
using korvanetest::TempAppDir;

namespace {
// hidapi as a program loads it at run time.
struct Hid {
    decltype(&hid_enumerate) enumerate = nullptr;
    decltype(&hid_free_enumeration) freeEnumeration = nullptr;
    decltype(&hid_open_path) openPath = nullptr;
    decltype(&hid_close) close = nullptr;
    decltype(&hid_send_feature_report) send = nullptr;
    decltype(&hid_get_feature_report) get = nullptr;

    explicit Hid(const QString& dir)
    {
        QLibrary library(dir + "/hidapi");
        enumerate = reinterpret_cast<decltype(enumerate)>(library.resolve("hid_enumerate"));
        freeEnumeration = reinterpret_cast<decltype(freeEnumeration)>(library.resolve("hid_free_enumeration"));
        openPath = reinterpret_cast<decltype(openPath)>(library.resolve("hid_open_path"));
        close = reinterpret_cast<decltype(close)>(library.resolve("hid_close"));
        send = reinterpret_cast<decltype(send)>(library.resolve("hid_send_feature_report"));
        get = reinterpret_cast<decltype(get)>(library.resolve("hid_get_feature_report"));
    }
    bool ok() const { return enumerate && freeEnumeration && openPath && close && send && get; }

    QStringList paths(unsigned short vendor, unsigned short product)
    {
        QStringList found;
        hid_device_info* list = enumerate(vendor, product);
        for (hid_device_info* info = list; info; info = info->next)
            found << QString::fromLatin1(info->path);
        freeEnumeration(list);
        return found;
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
};

KORVANE_TEST_MAIN(TestSimStand)
#include "tst_simstand.moc"
