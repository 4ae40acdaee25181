// korvflash against the simulated stand: the connection state, every
// command's bytes in order, the image in numbered blocks, and each way a
// reflash can end.

#include "blocktable.h"
#include "failingimage.h"
#include "support/simstand.h"
#include "support/testsupport.h"

#include "flashtestsupport.h"
#include "readiness.h"
#include "unit1.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvanetest;
using namespace flashtest;

namespace {

constexpr quint16 kFmVendor = 0x1251;
constexpr quint16 kFmProduct = 0x5201;
constexpr int kNone = -2;   // an input left unset
// The one serial number of firmware that gives every board the same.
const QString kSharedSerial = QStringLiteral("KV-0001");

// What a report the board received asks for.
QString commandOf(const QByteArray& report)
{
    const quint8 command = quint8(report.at(1));
    const quint8 argument = quint8(report.at(2));
    if (command == 0xFF && argument == 0x01)
        return "poll";
    if (command == 0xFF && argument == 0x04)
        return "start";
    if (command == 0x06)
        return "ready";
    if (command == 0x09)
        return "prepare";
    if (command == 0x03)
        return "block";
    if (command == 0x05)
        return "finish";
    return "unknown";
}

QStringList commandsOf(const QList<QByteArray>& reports)
{
    QStringList commands;
    for (const QByteArray& report : reports)
        commands << commandOf(report);
    return commands;
}

// The commands of a reflash that got through: start, `readyQueries`
// queries, prepare, `blocks` blocks, finish.
QStringList wholeReflash(int readyQueries, int blocks)
{
    QStringList commands{"start"};
    for (int i = 0; i < readyQueries; ++i)
        commands << "ready";
    commands << "prepare";
    for (int i = 0; i < blocks; ++i)
        commands << "block";
    commands << "finish";
    return commands;
}

QByteArray patterned(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + i / 256 + 5) & 0xFF);
    return bytes;
}

// True while this process holds `path` open.
bool isOpenInProcess(const QString& path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == wanted)
            return true;
    }
    return false;
}

// Makes the test's folder the working folder, as Korvane does when it
// starts korvflash, and puts the old one back.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& path) : m_old(QDir::currentPath()) { QDir::setCurrent(path); }
    ~WorkingFolder() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

// Runs `action` once, as soon as `ready` holds, while the form's waits keep
// the event loop turning.
void whenTrue(QObject* context, std::function<bool()> ready, std::function<void()> action)
{
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, ready, action]() {
        if (!ready())
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start(1);
}


// Opens the writing end of a FIFO when its reader is still waiting for one
// after `limit`, so that a reader stuck in its open fails a test instead of
// hanging it. Nothing happens for an empty path or once it is destroyed.
class FifoRelease {
public:
    FifoRelease(const QString& path, std::chrono::milliseconds limit)
    {
        if (!path.isEmpty())
            m_thread = std::thread([this, fifo = QFile::encodeName(path), limit] { watch(fifo, limit); });
    }
    ~FifoRelease()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool released() const { return m_released; }

private:
    void watch(const QByteArray& fifo, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, limit, [this] { return m_done; }))
            return;
        // A writer that does not wait is refused until a reader is there.
        while (!m_done) {
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                m_released = true;
                return;
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_done; });
        }
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_released{false};
};

// One test's stand: a temporary folder with the simulated hidapi, the
// working folder there, and the flasher's window loading hidapi from it.
struct Bench {
    TempAppDir dir;
    SimStand stand{dir};
    WorkingFolder cwd{dir.path()};
    BoxRecorder boxes;
    TForm1 form{dir.path() + "/hidapi"};
    FormWidgets w{&form};

    Bench()
    {
        form.setTimings(quickTimings());
        form.show();
    }

    static korvflash::FlashTimings quickTimings()
    {
        korvflash::FlashTimings quick;
        quick.startWaitMs = 0;
        quick.readyQueryPauseMs = 5;
        quick.prepareWaitMs = 0;
        quick.closeWaitMs = 0;
        return quick;
    }

    // The ready wait gives up after `ms`, asking every 20 ms meanwhile.
    void readyWaitGivesUpAfter(int ms)
    {
        korvflash::FlashTimings timings = quickTimings();
        timings.readyQueryPauseMs = 20;
        timings.readyTimeoutMs = ms;
        form.setTimings(timings);
    }

    int plugBootloader(quint16 vendor = kFmVendor, quint16 product = kFmProduct, int readyAfter = 2)
    {
        const int device = stand.plug(vendor, product, "bootloader");
        stand.setInput(device, "ready_after", readyAfter);
        return device;
    }

    // The flow meter's board in its bootloader with `serial`, chosen in
    // the window: the board the reflash starts.
    int chooseBoardWithSerial(const QString& serial)
    {
        const int device = plugBootloader();
        stand.setSerial(device, serial);
        chooseFlowMeter({device});
        return device;
    }

    // Another board of the flow meter's type with `serial`, in its
    // bootloader already (as one started by someone else comes up).
    int plugLookalike(const QString& serial, int readyAfter = 0)
    {
        const int device = plugBootloader(kFmVendor, kFmProduct, readyAfter);
        stand.setInput(device, "in_bootloader", 1);
        stand.setSerial(device, serial);
        return device;
    }

    // No wait at all, not even inside an exchange: for images of many
    // blocks.
    void withoutWaits()
    {
        korvflash::FlashTimings none;
        none.startWaitMs = none.prepareWaitMs = none.closeWaitMs = 0;
        none.readyQueryPauseMs = 5;
        none.afterSendMs = none.aroundReadMs = none.beforeBlockMs = 0;
        form.setTimings(none);
    }

    // Chooses CP FM and lets one poll find the board; the board's log then
    // starts empty.
    void chooseFlowMeter(std::initializer_list<int> devices)
    {
        w.RadioButton1->setChecked(true);
        form.Timer1Timer();
        for (int device : devices)
            stand.clearLog(device);
    }

    // The board heard nothing since the poll that found it.
    bool nothingSent(int device)
    {
        return stand.reports(device).isEmpty() && value(device, "starts") == 0.0;
    }

    double value(int device, const QString& name)
    {
        return stand.value(device, name.toLatin1().constData()).value_or(-1);
    }

    QByteArray flash(int device)
    {
        QByteArray bytes;
        const int size = int(value(device, "flash_size"));
        for (int i = 0; i < size; ++i)
            bytes += char(int(value(device, QStringLiteral("flash_byte:%1").arg(i))));
        return bytes;
    }
};

} // namespace

class TestKorvflash : public QObject {
    Q_OBJECT

private slots:
    void connectionState_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<int>("position");   // of the board among three devices, -1: absent
        QTest::addColumn<QString>("state");
        QTest::newRow("no choice") << false << 0 << "NOT CONNECTED";
        QTest::newRow("first of three") << true << 0 << "CONNECTED";
        QTest::newRow("second of three") << true << 1 << "CONNECTED";
        QTest::newRow("last of three") << true << 2 << "CONNECTED";
        QTest::newRow("only other devices") << true << -1 << "NOT CONNECTED";
    }

    void connectionState()
    {
        QFETCH(bool, choose);
        QFETCH(int, position);
        QFETCH(QString, state);
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        // Other devices: another board of the stand, and one that shares
        // the vendor but not the product.
        const QList<QPair<quint16, quint16>> others{{0x5631, 0x5346}, {kFmVendor, 0x5202}};
        int board = -1;
        for (int slot = 0, other = 0; slot < 3; ++slot) {
            if (slot == position)
                board = bench.plugBootloader();
            else if (other < others.size()) {
                bench.stand.plug(others[other].first, others[other].second, "echo");
                ++other;
            }
        }
        if (choose)
            bench.w.RadioButton1->setChecked(true);

        bench.form.Timer1Timer();
        QCOMPARE(bench.w.Label60->text(), state);
        if (board > 0) {
            // The board got a poll when chosen, and nothing when not.
            QCOMPARE(commandsOf(bench.stand.reports(board)), choose ? QStringList{"poll"} : QStringList{});
        }
    }

    void timerFollowsPlugAndUnplug()
    {
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        bench.w.RadioButton1->setChecked(true);
        const int board = bench.plugBootloader();
        QTRY_COMPARE_WITH_TIMEOUT(bench.w.Label60->text(), QStringLiteral("CONNECTED"), 10000);
        QVERIFY(bench.stand.unplug(board));
        QTRY_COMPARE_WITH_TIMEOUT(bench.w.Label60->text(), QStringLiteral("NOT CONNECTED"), 10000);
        // Picking another type drops the board too.
        bench.plugBootloader();
        QTRY_COMPARE_WITH_TIMEOUT(bench.w.Label60->text(), QStringLiteral("CONNECTED"), 10000);
        bench.w.RadioButton3->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(bench.w.Label60->text(), QStringLiteral("NOT CONNECTED"), 10000);
    }

    void pollBytes()
    {
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        const int board = bench.plugBootloader();
        bench.w.RadioButton1->setChecked(true);
        bench.form.Timer1Timer();
        const QList<QByteArray> reports = bench.stand.reports(board);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports[0], QByteArray::fromHex("00ff01") + QByteArray(253, '\0'));
        QCOMPARE(bench.stand.readCount(board), 1);
    }

    void imageTravelsInNumberedBlocks_data()
    {
        flashtest::addBlockTableRows();
    }

    void imageTravelsInNumberedBlocks()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, imageBytes);
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        const QByteArray image = patterned(size);
        bench.dir.write("1.cpfm", image);
        const int board = bench.plugBootloader();
        bench.chooseFlowMeter({board});

        bench.form.Button8Click();

        QCOMPARE(bench.boxes.texts(), QStringList{"reflash done"});
        QCOMPARE(bench.boxes.shown[0].title, QStringLiteral("Information"));
        const QList<QByteArray> reports = bench.stand.reports(board);
        QCOMPARE(commandsOf(reports), wholeReflash(3, imageBytes.size()));

        const QList<QByteArray> blocks = reports.mid(5, imageBytes.size());
        QByteArray joined;
        for (int i = 0; i < blocks.size(); ++i) {
            const QByteArray& block = blocks[i];
            QCOMPARE(quint8(block[2]) | quint8(block[3]) << 8, i);
            const QByteArray data = block.mid(4, 250);
            QCOMPARE(data.mid(imageBytes[i]), QByteArray(250 - imageBytes[i], '\0'));
            joined += data.left(imageBytes[i]);
        }
        QCOMPARE(joined, image);

        // The board put the blocks together into its pages: the image,
        // padded with zeros to the end of the last block.
        QCOMPARE(bench.value(board, "protocol_errors"), 0.0);
        const QByteArray flash = bench.flash(board);
        QVERIFY(flash.size() >= image.size());
        QCOMPARE(flash.left(size), image);
        QCOMPARE(flash.mid(size), QByteArray(flash.size() - size, '\0'));
        QVERIFY(bench.w.idle());
    }

    // The operator's way through the window, for each board type with all
    // three plugged: pick the type, wait for the window's own poll to show
    // it connected, press reflash. The chosen board gets its own image byte
    // for byte; the two others get nothing.
    void eachBoardTypeThroughTheWindow_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("chosen");   // row of the boards below
        QTest::newRow("Work Bench") << "RadioButton2" << 0;
        QTest::newRow("CP FM") << "RadioButton1" << 1;
        QTest::newRow("CP TESTER") << "RadioButton3" << 2;
    }

    void eachBoardTypeThroughTheWindow()
    {
        QFETCH(QString, radio);
        QFETCH(int, chosen);
        struct Type {
            quint16 vendor;
            quint16 product;
            const char* image;
            int size;
        };
        const Type types[3] = {{0xC251, 0x1701, "1.tnvd", 1100},
                               {kFmVendor, kFmProduct, "1.cpfm", 700},
                               {0x5631, 0x5346, "1.cptester", 1537}};
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        int boards[3];
        QByteArray images[3];
        for (int i = 0; i < 3; ++i) {
            images[i] = patterned(types[i].size + 3).mid(3);
            images[i][0] = char(0xA0 + i);
            bench.dir.write(types[i].image, images[i]);
            boards[i] = bench.plugBootloader(types[i].vendor, types[i].product);
        }

        auto* button = bench.form.findChild<QRadioButton*>(radio);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        QTRY_COMPARE_WITH_TIMEOUT(bench.w.Label60->text(), QStringLiteral("CONNECTED"), 5000);
        QTest::mouseClick(bench.w.Button8, Qt::LeftButton);

        QCOMPARE(bench.boxes.texts(), QStringList{"reflash done"});
        for (int i = 0; i < 3; ++i) {
            if (i == chosen) {
                QCOMPARE(bench.value(boards[i], "protocol_errors"), 0.0);
                QCOMPARE(bench.flash(boards[i]).left(images[i].size()), images[i]);
            } else {
                QCOMPARE(bench.stand.reports(boards[i]).size(), 0);
            }
        }
        QVERIFY(bench.w.idle());
    }

    void everyCommandsBytesInOrderWithTheRealWaits()
    {
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        bench.form.setTimings(korvflash::FlashTimings());
        const QByteArray image = patterned(600);
        bench.dir.write("1.cpfm", image);
        const int board = bench.plugBootloader(kFmVendor, kFmProduct, 1);
        bench.w.RadioButton1->setChecked(true);
        bench.form.Timer1Timer();
        const int before = int(bench.value(board, "reports"));
        bench.stand.clearLog(board);

        bench.form.Button8Click();

        QCOMPARE(bench.boxes.texts(), QStringList{"reflash done"});
        const QList<QByteArray> reports = bench.stand.reports(board);
        QCOMPARE(commandsOf(reports), wholeReflash(2, 4 + 3));
        // Each report is followed by one read of the reply...
        QCOMPARE(bench.stand.readCount(board), reports.size());
        for (int i = 0; i < reports.size(); ++i) {
            const QByteArray& r = reports[i];
            QCOMPARE(r.size(), 256);
            QCOMPARE(quint8(r[0]), quint8(0));
            QCOMPARE(quint8(r[254]), quint8(0));
            // ...and byte 255 is what the reply to the report before left
            // there: the board numbers its replies.
            QCOMPARE(quint8(r[255]), quint8((before + i) & 0xFF));
            if (commandOf(r) != "block")
                QCOMPARE(r.mid(4, 250), QByteArray(250, '\0'));
        }
        QCOMPARE(reports[0].left(4), QByteArray::fromHex("00ff0400"));
        QCOMPARE(reports[1].left(4), QByteArray::fromHex("00060000"));
        QCOMPARE(reports[2].left(4), QByteArray::fromHex("00060000"));
        QCOMPARE(reports[3].left(4), QByteArray::fromHex("00090000"));
        const QList<QByteArray> expectedHeads{QByteArray::fromHex("00030000"), QByteArray::fromHex("00030100"),
                                              QByteArray::fromHex("00030200"), QByteArray::fromHex("00030300"),
                                              QByteArray::fromHex("00030400"), QByteArray::fromHex("00030500"),
                                              QByteArray::fromHex("00030600")};
        for (int i = 0; i < expectedHeads.size(); ++i)
            QCOMPARE(reports[4 + i].left(4), expectedHeads[i]);
        QCOMPARE(reports[4].mid(4, 250), image.mid(0, 250));
        QCOMPARE(reports[6].mid(4, 250), image.mid(500, 12) + QByteArray(238, '\0'));
        QCOMPARE(reports[7].mid(4, 250), image.mid(512, 88) + QByteArray(162, '\0'));
        QCOMPARE(reports.last().left(4), QByteArray::fromHex("00050000"));

        // The board's clock: at least 2 s from the start to the first ready
        // query, 100 ms between queries, 1 s after the prepare and 0.5 s
        // before the finish.
        auto at = [&](int i) { return bench.value(board, QStringLiteral("report_time:%1").arg(before + i)); };
        QVERIFY2(at(1) - at(0) >= 2.0, qPrintable(QString::number(at(1) - at(0))));
        QVERIFY(at(2) - at(1) >= 0.1);
        QVERIFY(at(4) - at(3) >= 1.0);
        QVERIFY(at(reports.size() - 1) - at(reports.size() - 2) >= 0.5);
    }

    void noReplyToTheFinishIsStillDone()
    {
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        bench.dir.write("1.cpfm", patterned(300));
        const int board = bench.plugBootloader();
        bench.chooseFlowMeter({board});
        // A board may restart as soon as it has the finish command: its
        // reply to it never comes.
        whenTrue(&bench.form, [&] { return commandsOf(bench.stand.reports(board)).count("block") == 5; },
                 [&] { bench.stand.fault(board, SIMSTAND_FAULT_SILENCE, 1); });

        bench.form.Button8Click();

        QCOMPARE(commandsOf(bench.stand.reports(board)), wholeReflash(3, 5));
        QCOMPARE(bench.boxes.texts(), QStringList{"reflash done"});
    }

    void twoBoardsBothGetEveryOperation()
    {
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        bench.dir.write("1.cpfm", patterned(700));
        const int first = bench.plugBootloader();
        bench.stand.plug(0x5631, 0x5346, "echo");
        const int second = bench.plugBootloader();
        bench.chooseFlowMeter({first, second});

        bench.form.Button8Click();

        QCOMPARE(bench.boxes.texts(), QStringList{"reflash done"});
        const QList<QByteArray> one = bench.stand.reports(first);
        const QList<QByteArray> two = bench.stand.reports(second);
        QCOMPARE(commandsOf(one), wholeReflash(3, 4 + 3));
        QCOMPARE(one.size(), two.size());
        for (int i = 0; i < one.size(); ++i)
            QCOMPARE(two[i].left(255), one[i].left(255));
        QCOMPARE(bench.flash(second), bench.flash(first));
    }

    void notConnectedSendsNothing()
    {
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        bench.dir.write("1.cpfm", patterned(100));
        const int other = bench.plugBootloader(0xC251, 0x1701);
        bench.chooseFlowMeter({other});
        QCOMPARE(bench.w.Label60->text(), QStringLiteral("NOT CONNECTED"));

        bench.form.Button8Click();

        QCOMPARE(bench.boxes.texts(), QStringList{"NOT CONNECTED"});
        QCOMPARE(bench.boxes.shown[0].title, QStringLiteral("Error"));
        QVERIFY(bench.stand.reports(other).isEmpty());
        QVERIFY(bench.w.idle());
    }

    void missingImageSendsNothing()
    {
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        bench.dir.write("1.tnvd", patterned(100));   // another board's image
        const int board = bench.plugBootloader();
        bench.chooseFlowMeter({board});
        QCOMPARE(bench.w.Label60->text(), QStringLiteral("CONNECTED"));

        bench.form.Button8Click();

        QCOMPARE(bench.boxes.texts(), QStringList{"file not available"});
        QCOMPARE(bench.boxes.shown[0].title, QStringLiteral("Error"));
        QVERIFY(bench.stand.reports(board).isEmpty());
        QVERIFY(bench.w.idle());
    }

    void tooLargeImageIsRefusedBeforeAnythingIsSent()
    {
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        const QString path = bench.dir.write("1.cpfm", QByteArray());
        QFile file(path);
        QVERIFY(file.resize(21844LL * 512 + 251));   // one byte past the 16-bit index
        const int board = bench.plugBootloader();
        bench.chooseFlowMeter({board});

        bench.form.Button8Click();

        QCOMPARE(bench.boxes.texts(), QStringList{"file too large"});
        QVERIFY(bench.stand.reports(board).isEmpty());
        QVERIFY(!isOpenInProcess(path));
        QVERIFY(bench.w.idle());
    }

    void readyTimeOut()
    {
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        bench.readyWaitGivesUpAfter(300);
        const QString path = bench.dir.write("1.cpfm", patterned(100));
        const int board = bench.plugBootloader(kFmVendor, kFmProduct, -1);
        bench.chooseFlowMeter({board});
        bench.boxes.onShow = [&](const korvflash::FlashBox&) {
            // The box comes with the window restored and the image closed.
            QVERIFY(bench.w.idle());
            QVERIFY(!isOpenInProcess(path));
        };

        bench.form.Button8Click();

        QCOMPARE(bench.boxes.texts(), QStringList{"device not ready: " + bench.stand.path(board)});
        QCOMPARE(bench.boxes.shown[0].title, QStringLiteral("Error"));
        const QStringList commands = commandsOf(bench.stand.reports(board));
        QCOMPARE(commands.first(), QStringLiteral("start"));
        QVERIFY(commands.count("ready") >= 1);
        QCOMPARE(commands.count("ready"), commands.size() - 1);   // no prepare, no block
        QVERIFY(bench.w.idle());
    }

    void cancelDuringTheReadyWait()
    {
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        const QString path = bench.dir.write("1.cpfm", patterned(100));
        const int board = bench.plugBootloader(kFmVendor, kFmProduct, -1);
        bench.chooseFlowMeter({board});
        bool checkedDuringWait = false;
        whenTrue(&bench.form, [&] { return bench.stand.reports(board).size() >= 3; }, [&] {
            // While the board is waited for: WAIT shows, the button offers
            // Cancel, the choice and the window close are locked.
            QVERIFY(bench.w.Label2->isVisible());
            QVERIFY(!bench.w.Timer1->isActive());
            QCOMPARE(bench.w.Button8->text(), QStringLiteral("Cancel"));
            QVERIFY(bench.w.Button8->isEnabled());
            QVERIFY(!bench.form.findChild<QGroupBox*>("GroupBox1")->isEnabled());
            bench.w.RadioButton3->click();
            QVERIFY(bench.w.RadioButton1->isChecked());
            QVERIFY(!bench.form.close());
            QVERIFY(bench.form.isVisible());
            QVERIFY(!isOpenInProcess(path));   // read whole before the start
            checkedDuringWait = true;
            bench.w.Button8->click();
        });

        bench.form.Button8Click();

        QVERIFY(checkedDuringWait);
        QCOMPARE(bench.boxes.texts(), QStringList{"reflash cancelled"});
        const QStringList commands = commandsOf(bench.stand.reports(board));
        QVERIFY(!commands.contains("prepare"));
        QVERIFY(!commands.contains("block"));
        QVERIFY(!isOpenInProcess(path));
        QVERIFY(bench.w.idle());
        QVERIFY(bench.form.close());
    }

    // A start the board refuses ends the reflash; a start whose reply never
    // comes does not: the board may be restarting into its bootloader.
    void theStartCommand_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("done");
        QTest::newRow("send refused") << int(SIMSTAND_FAULT_SEND_FAILS) << false;
        QTest::newRow("no reply") << int(SIMSTAND_FAULT_SILENCE) << true;
    }

    void theStartCommand()
    {
        QFETCH(int, fault);
        QFETCH(bool, done);
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        bench.dir.write("1.cpfm", patterned(100));
        const int board = bench.plugBootloader();
        bench.chooseFlowMeter({board});
        bench.stand.fault(board, fault, 1);

        bench.form.Button8Click();

        if (done) {
            QCOMPARE(bench.boxes.texts(), QStringList{"reflash done"});
            QCOMPARE(commandsOf(bench.stand.reports(board)), wholeReflash(3, 4));
        } else {
            QCOMPARE(bench.boxes.texts(), QStringList{"transfer failed: " + bench.stand.path(board)});
            QVERIFY(bench.stand.reports(board).isEmpty());
        }
        QVERIFY(bench.w.idle());
    }

    void transferFailureAmongTheBlocks()
    {
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        const QString path = bench.dir.write("1.cpfm", patterned(3000));
        const int board = bench.plugBootloader();
        bench.chooseFlowMeter({board});
        whenTrue(&bench.form, [&] { return commandsOf(bench.stand.reports(board)).count("block") >= 2; },
                 [&] { bench.stand.fault(board, SIMSTAND_FAULT_SILENCE, -1); });

        bench.form.Button8Click();

        QCOMPARE(bench.boxes.texts(), QStringList{"transfer failed: " + bench.stand.path(board)});
        const QStringList commands = commandsOf(bench.stand.reports(board));
        // The failed block is the last thing the board received.
        QCOMPARE(commands.last(), QStringLiteral("block"));
        QVERIFY(commands.count("block") < 3 * 6 + 3);
        QVERIFY(!commands.contains("finish"));
        QVERIFY(!isOpenInProcess(path));
        QVERIFY(bench.w.idle());
    }

    void unpluggedBetweenTwoBlocks()
    {
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        bench.dir.write("1.cpfm", patterned(3000));
        const int board = bench.plugBootloader();
        bench.chooseFlowMeter({board});
        whenTrue(&bench.form, [&] { return commandsOf(bench.stand.reports(board)).count("block") >= 2; },
                 [&] { bench.stand.unplug(board); });

        bench.form.Button8Click();

        QCOMPARE(bench.boxes.texts(), QStringList{"device disconnected: " + bench.stand.path(board)});
        QCOMPARE(commandsOf(bench.stand.reports(board)), wholeReflash(3, 2).mid(0, 7));
        QCOMPARE(bench.w.Label60->text(), QStringLiteral("NOT CONNECTED"));
        QVERIFY(bench.w.idle());
    }

    void unpluggedInTheMiddleOfATransfer()
    {
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        bench.dir.write("1.cpfm", patterned(3000));
        const int board = bench.plugBootloader();
        bench.chooseFlowMeter({board});
        // start, 3 ready queries, prepare, 2 blocks; the board vanishes as
        // the 3rd block goes out.
        QVERIFY(bench.stand.unplugAfter(board, 8));

        bench.form.Button8Click();

        QCOMPARE(bench.boxes.texts(), QStringList{"transfer failed: " + bench.stand.path(board)});
        QCOMPARE(commandsOf(bench.stand.reports(board)), wholeReflash(3, 2).mid(0, 7));
        QVERIFY(bench.w.idle());
        bench.form.Timer1Timer();
        QCOMPARE(bench.w.Label60->text(), QStringLiteral("NOT CONNECTED"));
    }

    // With two boards of the chosen type, either one that stops answering
    // ends the reflash with the error box, for that board by name.
    void oneOfTwoBoardsUnplugged_data()
    {
        QTest::addColumn<bool>("first");
        QTest::newRow("the first") << true;
        QTest::newRow("the second") << false;
    }

    void oneOfTwoBoardsUnplugged()
    {
        QFETCH(bool, first);
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        bench.dir.write("1.cpfm", patterned(3000));
        const int one = bench.plugBootloader();
        const int two = bench.plugBootloader();
        const int gone = first ? one : two;
        const int stays = first ? two : one;
        bench.chooseFlowMeter({one, two});
        whenTrue(&bench.form, [&] { return commandsOf(bench.stand.reports(gone)).count("block") >= 2; },
                 [&] { bench.stand.unplug(gone); });

        bench.form.Button8Click();

        QCOMPARE(bench.boxes.texts(), QStringList{"device disconnected: " + bench.stand.path(gone)});
        QCOMPARE(bench.boxes.shown[0].title, QStringLiteral("Error"));
        QVERIFY(!commandsOf(bench.stand.reports(stays)).contains("finish"));
        QVERIFY(bench.w.idle());
    }

    // hidraw lists a board once per top-level usage, under one path: it is
    // still one board and gets each operation once.
    void aBoardListedTwiceIsOneBoard()
    {
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        const QByteArray image = patterned(1000);
        bench.dir.write("1.cpfm", image);
        const int board = bench.plugBootloader();
        QVERIFY(bench.stand.setListings(board, 2));
        bench.chooseFlowMeter({board});

        bench.form.Button8Click();

        QCOMPARE(bench.boxes.texts(), QStringList{"reflash done"});
        QCOMPARE(commandsOf(bench.stand.reports(board)), wholeReflash(3, 8));
        QCOMPARE(bench.value(board, "protocol_errors"), 0.0);
        QCOMPARE(bench.flash(board).left(image.size()), image);
    }

    // During the ready wait a board that restarts into its bootloader is off
    // the bus for a moment, and an exchange may fail: the queries go on.
    void theReadyWaitRidesOutARestart_data()
    {
        QTest::addColumn<int>("restartMs");
        QTest::addColumn<int>("failedReads");
        QTest::addColumn<bool>("newPath");
        QTest::newRow("off the bus after the start") << 250 << 0 << false;
        QTest::newRow("replies lost during the wait") << 0 << 3 << false;
        QTest::newRow("both") << 150 << 2 << false;
        QTest::newRow("back under another path") << 250 << 0 << true;
    }

    void theReadyWaitRidesOutARestart()
    {
        QFETCH(int, restartMs);
        QFETCH(int, failedReads);
        QFETCH(bool, newPath);
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        const QByteArray image = patterned(700);
        bench.dir.write("1.cpfm", image);
        const int board = bench.plugBootloader();
        QVERIFY(bench.stand.setInput(board, "restart_ms", restartMs));
        bench.chooseFlowMeter({board});
        if (failedReads > 0) {
            whenTrue(&bench.form, [&] { return commandsOf(bench.stand.reports(board)).contains("ready"); },
                     [&] { bench.stand.fault(board, SIMSTAND_FAULT_SILENCE, failedReads); });
        }
        // While it is away: it is known by its serial number when it is back.
        if (newPath) {
            whenTrue(&bench.form, [&] { return bench.value(board, "starts") >= 1; },
                     [&] { QVERIFY(bench.stand.newPath(board)); });
        }

        bench.form.Button8Click();

        QCOMPARE(bench.boxes.texts(), QStringList{"reflash done"});
        const QStringList commands = commandsOf(bench.stand.reports(board));
        QCOMPARE(commands.count("start"), 1);
        QVERIFY(commands.count("ready") >= 3);
        QCOMPARE(commands.mid(commands.indexOf("prepare")), wholeReflash(0, 7).mid(1));
        QCOMPARE(bench.value(board, "protocol_errors"), 0.0);
        QCOMPARE(bench.flash(board).left(image.size()), image);
    }

    // The image is read whole before the start command, no further than the
    // 16-bit block index reaches: one that has grown past it since its size
    // was taken is refused before the board hears anything.
    void anImageGrowingWhileReadIsRefusedAtTheIndexLimit()
    {
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        bench.dir.write("1.cpfm", patterned(10));
        bench.form.setImageOpener([](const QString&) -> std::unique_ptr<QIODevice> {
            return std::make_unique<flashtest::GrowingImage>(1000, 21846LL * 512);
        });
        const int board = bench.plugBootloader();
        bench.chooseFlowMeter({board});

        bench.form.Button8Click();

        QCOMPARE(bench.boxes.texts(), QStringList{"file too large"});
        QVERIFY(bench.nothingSent(board));
        QVERIFY(bench.w.idle());
    }

    // The image file changed while the blocks go out (a copy over it in
    // place, a cut, a longer image): the board gets the image as it was
    // when the reflash began, whole, and nothing of the new file.
    void anImageChangedDuringTheTransfer_data()
    {
        QTest::addColumn<int>("newSize");
        QTest::newRow("overwritten with the same size") << 64 * 1024;
        QTest::newRow("cut short") << 1000;
        QTest::newRow("overwritten with a longer image") << 80 * 1024;
    }

    void anImageChangedDuringTheTransfer()
    {
        QFETCH(int, newSize);
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        bench.withoutWaits();
        // Far more than any read buffer of the file holds.
        const QByteArray image = patterned(64 * 1024);
        const QString path = bench.dir.write("1.cpfm", image);
        const int board = bench.plugBootloader();
        bench.chooseFlowMeter({board});
        bool changed = false;
        bool heldOpen = true;
        whenTrue(&bench.form, [&] { return commandsOf(bench.stand.reports(board)).count("block") >= 2; }, [&] {
            heldOpen = isOpenInProcess(path);
            QByteArray other = patterned(newSize);
            for (char& byte : other)
                byte = char(~byte);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));   // in place: the same file, not a new one
            QCOMPARE(file.write(other), qint64(other.size()));
            QVERIFY(file.resize(other.size()));
            changed = true;
        });

        bench.form.Button8Click();

        QVERIFY(changed);
        QCOMPARE(bench.boxes.texts(), QStringList{"reflash done"});
        QCOMPARE(commandsOf(bench.stand.reports(board)), wholeReflash(3, 3 * 128 + 3));
        QCOMPARE(bench.value(board, "protocol_errors"), 0.0);
        const QByteArray flash = bench.flash(board);
        QCOMPARE(flash.size(), image.size() + 512);   // and the three zero blocks' page
        QVERIFY(flash.left(image.size()) == image);
        QCOMPARE(flash.mid(image.size()), QByteArray(512, '\0'));
        QVERIFY(!heldOpen);   // read whole before the first block, then let go
        QVERIFY(bench.w.idle());
    }

    // What cannot be an image ends with its box before the board hears
    // anything: a FIFO (whose opening must not wait for a writer), a
    // device, a folder, an empty file (the board would be erased and get
    // nothing), a file whose reading fails.
    void anImageThatCannotBeFlashedSendsNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("box");
        QTest::newRow("FIFO") << "fifo" << "file not available";
        QTest::newRow("device") << "device" << "file not available";
        QTest::newRow("folder") << "folder" << "file not available";
        QTest::newRow("empty") << "empty" << "file empty";
        QTest::newRow("read fails") << "unreadable" << "file read error";
    }

    void anImageThatCannotBeFlashedSendsNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, box);
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        const QString path = bench.dir.filePath("1.cpfm");
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "device")
            QVERIFY(QFile::link("/dev/null", path));
        else if (kind == "folder")
            QVERIFY(QDir(bench.dir.path()).mkdir("1.cpfm"));
        else if (kind == "empty")
            bench.dir.write("1.cpfm", QByteArray());
        else
            QVERIFY(QFile::link("/proc/self/mem", path));   // reading at 0 fails with EIO
        const int board = bench.plugBootloader();
        bench.chooseFlowMeter({board});

        {
            // A flasher stuck waiting for the FIFO's writer is let go after
            // a while, so that it fails here instead of hanging the suite.
            FifoRelease release(kind == "fifo" ? path : QString(), std::chrono::seconds(10));
            bench.form.Button8Click();
            QVERIFY2(!release.released(), "the window waited for a writer of the FIFO");
        }

        QCOMPARE(bench.boxes.texts(), QStringList{box});
        QCOMPARE(bench.boxes.shown[0].title, QStringLiteral("Error"));
        QVERIFY(bench.nothingSent(board));
        QVERIFY(bench.w.idle());
    }

    // A read that fails part way through the image, or an image file cut
    // short on disk while it is read (its reads end early without an
    // error), is found before the start command, not after the board has
    // been erased: the board would get a part of its firmware.
    void anImageReadEndingEarlySendsNothing_data()
    {
        QTest::addColumn<bool>("cutOnDisk");
        QTest::newRow("read fails part way") << false;
        QTest::newRow("file cut short while read") << true;
    }

    void anImageReadEndingEarlySendsNothing()
    {
        QFETCH(bool, cutOnDisk);
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        const QString path = bench.dir.write("1.cpfm", patterned(5000));
        bench.form.setImageOpener([&](const QString& name) -> std::unique_ptr<QIODevice> {
            if (name != "1.cpfm")
                return nullptr;
            if (cutOnDisk)
                return std::make_unique<flashtest::CutWhileRead>(path, 1200);
            return std::make_unique<flashtest::FailingImage>(600, char(0x3C));
        });
        const int board = bench.plugBootloader();
        bench.chooseFlowMeter({board});

        bench.form.Button8Click();

        QCOMPARE(bench.boxes.texts(), QStringList{"file read error"});
        QVERIFY(bench.nothingSent(board));
        QVERIFY(bench.w.idle());
        if (cutOnDisk)
            QCOMPARE(QFileInfo(path).size(), qint64(1200));   // it was read, and cut
    }

    // Two boards of one type that take unequal times to come back on the
    // bus after the start: the quick one answers ready while the other is
    // still away. Both are waited for, and both get the whole image.
    void twoBoardsRestartingUnevenly_data()
    {
        QTest::addColumn<bool>("firstSlower");
        QTest::newRow("the first slower") << true;
        QTest::newRow("the second slower") << false;
    }

    void twoBoardsRestartingUnevenly()
    {
        QFETCH(bool, firstSlower);
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        const QByteArray image = patterned(1300);
        bench.dir.write("1.cpfm", image);
        const int one = bench.plugBootloader();
        const int two = bench.plugBootloader();
        QVERIFY(bench.stand.setInput(firstSlower ? one : two, "restart_ms", 1000));
        bench.chooseFlowMeter({one, two});

        bench.form.Button8Click();

        QCOMPARE(bench.boxes.texts(), QStringList{"reflash done"});
        for (int board : {one, two}) {
            QCOMPARE(bench.value(board, "starts"), 1.0);
            QCOMPARE(bench.value(board, "prepares"), 1.0);
            QCOMPARE(bench.value(board, "finishes"), 1.0);
            QCOMPARE(bench.value(board, "protocol_errors"), 0.0);
            QCOMPARE(bench.flash(board).left(image.size()), image);
        }
    }

    // A started board vanishes during the ready wait while another board of
    // its type turns up, in its bootloader already and answering ready:
    // that one was never started and gets nothing, and the reflash is not
    // done; the box names the board that was started and never came back.
    void aStartedBoardReplacedByAnotherIsNotDone()
    {
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        bench.readyWaitGivesUpAfter(1000);
        bench.dir.write("1.cpfm", patterned(700));
        const int started = bench.plugBootloader(kFmVendor, kFmProduct, -1);
        bench.chooseFlowMeter({started});
        int other = -1;
        whenTrue(&bench.form, [&] { return bench.value(started, "starts") >= 1; }, [&] {
            QVERIFY(bench.stand.unplug(started));
            other = bench.plugBootloader(kFmVendor, kFmProduct, 1);
            QVERIFY(bench.stand.setInput(other, "in_bootloader", 1));
        });

        bench.form.Button8Click();

        QVERIFY(other > 0);
        QCOMPARE(bench.boxes.texts(), QStringList{"device not ready: " + bench.stand.path(started)});
        QCOMPARE(bench.boxes.shown[0].title, QStringLiteral("Error"));
        QCOMPARE(bench.value(started, "prepares"), 0.0);
        QVERIFY(bench.stand.reports(other).isEmpty());
        QVERIFY(bench.w.idle());
    }

    // Two started boards: one comes back from its restart under another
    // path, the other stays away. The time-out names the one away, not the
    // one back under its new path.
    void theBoardStillAwayIsNamed_data()
    {
        QTest::addColumn<bool>("firstAway");
        QTest::newRow("the first away") << true;
        QTest::newRow("the second away") << false;
    }

    void theBoardStillAwayIsNamed()
    {
        QFETCH(bool, firstAway);
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        bench.readyWaitGivesUpAfter(1000);
        bench.dir.write("1.cpfm", patterned(700));
        const int one = bench.plugBootloader();
        const int two = bench.plugBootloader();
        const int away = firstAway ? one : two;
        const int back = firstAway ? two : one;
        const QString pathAtStart = bench.stand.path(back);
        QVERIFY(bench.stand.setInput(away, "restart_ms", 600000));
        QVERIFY(bench.stand.setInput(back, "restart_ms", 200));
        bench.chooseFlowMeter({one, two});
        whenTrue(&bench.form, [&] { return bench.value(back, "starts") >= 1; },
                 [&] { QVERIFY(bench.stand.newPath(back)); });

        bench.form.Button8Click();

        QVERIFY(bench.stand.path(back) != pathAtStart);
        QCOMPARE(bench.boxes.texts(), QStringList{"device not ready: " + bench.stand.path(away)});
        // The one back answered ready under its new path.
        QVERIFY(commandsOf(bench.stand.reports(back)).count("ready") >= 3);
        for (int board : {one, two})
            QCOMPARE(bench.value(board, "prepares"), 0.0);
        QVERIFY(bench.w.idle());
    }

    // Firmware that gives every board one serial number: a second board
    // with it turns up after the start, listed ahead of the started board,
    // which stays at its path. The board at its path is the started one:
    // it takes the whole reflash, and the newcomer gets nothing.
    void aNewcomerWithItsSerialNumberListedFirstGetsNothing()
    {
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        const QByteArray image = patterned(1000);
        bench.dir.write("1.cpfm", image);
        const int started = bench.chooseBoardWithSerial(kSharedSerial);
        int newcomer = -1;
        whenTrue(&bench.form, [&] { return bench.value(started, "starts") >= 1; }, [&] {
            newcomer = bench.plugLookalike(kSharedSerial);
            QVERIFY(bench.stand.listFirst(newcomer));
        });

        bench.form.Button8Click();

        QVERIFY(newcomer > 0);
        QCOMPARE(bench.boxes.texts(), QStringList{"reflash done"});
        QCOMPARE(commandsOf(bench.stand.reports(started)), wholeReflash(3, 8));
        QCOMPARE(bench.value(started, "protocol_errors"), 0.0);
        QCOMPARE(bench.flash(started).left(image.size()), image);
        QVERIFY(bench.stand.reports(newcomer).isEmpty());
    }

    // The started board drops off the bus among the blocks while another
    // board with its serial number turns up. That one may be the started
    // board back under another path, or another board: either way it never
    // took the erase nor the blocks so far, and gets nothing. The reflash
    // stops naming the board that took them, under the path it took them,
    // which holds part of an image.
    void aBoardAwayAmongTheBlocksWhileItsSerialNumberTurnsUp()
    {
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        bench.dir.write("1.cpfm", patterned(1000));
        const int started = bench.chooseBoardWithSerial(kSharedSerial);
        int newcomer = -1;
        whenTrue(&bench.form, [&] { return bench.value(started, "blocks") >= 1; }, [&] {
            QVERIFY(bench.stand.setAway(started, true));
            newcomer = bench.plugLookalike(kSharedSerial);
        });

        bench.form.Button8Click();

        QVERIFY(newcomer > 0);
        QCOMPARE(bench.boxes.texts(), QStringList{"reflash not done, the board was erased and did not get the whole "
                                                  "image: " + bench.stand.path(started)});
        QCOMPARE(bench.boxes.shown[0].title, QStringLiteral("Error"));
        QVERIFY(bench.stand.reports(newcomer).isEmpty());
        QCOMPARE(bench.value(started, "finishes"), 0.0);
        QVERIFY(bench.w.idle());
    }

    // The started board's path now lists a board with another serial number
    // (or none where it had one, or one where it had none): the started
    // board restarted so, or another board took its path, and korvflash
    // cannot tell which. It stops at once, without waiting for a ready
    // answer that would never come, and names the path; from then on the
    // board hears nothing.
    void anotherSerialNumberAtTheStartedBoardsPathStopsTheReflash_data()
    {
        QTest::addColumn<QString>("serialAtStart");
        QTest::addColumn<QString>("serialThen");
        QTest::addColumn<QString>("changedAt");   // the counter that reached 1 first
        QTest::newRow("another serial number") << kSharedSerial << "KV-0002" << "starts";
        QTest::newRow("none") << kSharedSerial << "" << "starts";
        QTest::newRow("one where it had none") << "" << kSharedSerial << "starts";
        QTest::newRow("among the blocks") << kSharedSerial << "KV-0002" << "blocks";
    }

    void anotherSerialNumberAtTheStartedBoardsPathStopsTheReflash()
    {
        QFETCH(QString, serialAtStart);
        QFETCH(QString, serialThen);
        QFETCH(QString, changedAt);
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        // Long enough that the box about the serial number comes first.
        bench.readyWaitGivesUpAfter(5000);
        bench.dir.write("1.cpfm", patterned(3000));
        const int started = bench.chooseBoardWithSerial(serialAtStart);
        int heardBeforeTheChange = -1;
        whenTrue(&bench.form, [&] { return bench.value(started, changedAt) >= 1; }, [&] {
            QVERIFY(bench.stand.setSerial(started, serialThen));
            heardBeforeTheChange = bench.stand.reports(started).size();
        });

        bench.form.Button8Click();

        QVERIFY(heardBeforeTheChange > 0);
        QCOMPARE(bench.boxes.texts(),
                 QStringList{"reflash stopped, the board at a started board's path now reports another serial number "
                             "(or none) and korvflash cannot tell whether it is the started one: "
                             + bench.stand.path(started)});
        QCOMPARE(bench.boxes.shown[0].title, QStringLiteral("Error"));
        QCOMPARE(bench.stand.reports(started).size(), heardBeforeTheChange);
        QCOMPARE(bench.value(started, "finishes"), 0.0);
        QVERIFY(bench.w.idle());
    }

    // A started board that answered ready and is met under a new path as
    // the erase is due (it restarted once more, and is back under another
    // node) answered nothing there yet: it is asked ready there first, and
    // only then erased and given the image. One that restarted into its
    // bootloader and never answers ready there gets no erase: the wait
    // gives up and names it under its new path.
    void aBoardMetUnderANewPathAsTheEraseIsDueAnswersReadyFirst_data()
    {
        QTest::addColumn<int>("readyAfterMove");   // none: it stays ready
        QTest::addColumn<int>("readyQueriesThere");
        QTest::newRow("still ready there") << kNone << 1;
        QTest::newRow("restarted, ready at the third query there") << 2 << 3;
        QTest::newRow("restarted, never ready there") << -1 << -1;
    }
    void aBoardMetUnderANewPathAsTheEraseIsDueAnswersReadyFirst()
    {
        QFETCH(int, readyAfterMove);
        QFETCH(int, readyQueriesThere);
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        if (readyQueriesThere < 0)
            bench.readyWaitGivesUpAfter(300);
        const QByteArray image = patterned(1000);
        bench.dir.write("1.cpfm", image);
        const int board = bench.plugBootloader();   // ready at the third query
        if (readyAfterMove != kNone)
            QVERIFY(bench.stand.setInput(board, "ready_after_move", readyAfterMove));
        bench.chooseFlowMeter({board});
        const QString pathAtStart = bench.stand.path(board);
        // The start and three queries; the bus is listed again for the erase.
        QVERIFY(bench.stand.newPathAfter(board, 1 + 3));

        bench.form.Button8Click();

        QVERIFY(bench.stand.path(board) != pathAtStart);
        if (readyQueriesThere < 0) {
            QCOMPARE(bench.boxes.texts(), QStringList{"device not ready: " + bench.stand.path(board)});
            QCOMPARE(bench.value(board, "prepares"), 0.0);
            QVERIFY(bench.w.idle());
            return;
        }
        QCOMPARE(bench.boxes.texts(), QStringList{"reflash done"});
        QCOMPARE(commandsOf(bench.stand.reports(board)), wholeReflash(3 + readyQueriesThere, 8));
        QCOMPARE(bench.value(board, "protocol_errors"), 0.0);
        QCOMPARE(bench.flash(board).left(image.size()), image);
    }

    // Two boards that could each be the started one: korvflash never picks
    // one, it stops and names them. Two with its serial number turn up
    // while it is off the bus; or one turns up (and is asked whether it is
    // ready, as the started board back under another path) and then the
    // started board comes back too.
    void boardsThatCouldBeTheStartedOneStopTheReflash_data()
    {
        QTest::addColumn<bool>("startedComesBack");
        QTest::newRow("two turn up while it is away") << false;
        QTest::newRow("one turns up while it is away, then it is back") << true;
    }

    void boardsThatCouldBeTheStartedOneStopTheReflash()
    {
        QFETCH(bool, startedComesBack);
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        bench.dir.write("1.cpfm", patterned(1000));
        const int started = bench.chooseBoardWithSerial(kSharedSerial);
        QList<int> newcomers;
        whenTrue(&bench.form, [&] { return bench.value(started, "starts") >= 1; }, [&] {
            QVERIFY(bench.stand.setAway(started, true));
            // Never ready: the wait goes on until the started board is back.
            newcomers << bench.plugLookalike(kSharedSerial, -1);
            if (!startedComesBack)
                newcomers << bench.plugLookalike(kSharedSerial, -1);
        });
        if (startedComesBack) {
            whenTrue(&bench.form,
                     [&] { return !newcomers.isEmpty() && bench.value(newcomers[0], "ready_queries") >= 1; },
                     [&] { QVERIFY(bench.stand.setAway(started, false)); });
        }

        bench.form.Button8Click();

        const QList<int> alike = startedComesBack ? QList<int>{started, newcomers.value(0)} : newcomers;
        QCOMPARE(alike.size(), 2);
        QStringList names;
        for (int board : alike)
            names << bench.stand.path(board);
        QCOMPARE(bench.boxes.texts(),
                 QStringList{"reflash stopped, two boards could be the started one and korvflash cannot tell which: "
                             + names.join(", ")});
        QCOMPARE(bench.boxes.shown[0].title, QStringLiteral("Error"));
        for (int board : QList<int>{started} + newcomers)
            QCOMPARE(bench.value(board, "prepares"), 0.0);
        QVERIFY(bench.w.idle());
    }

    // With several boards, the time-out names the one that was not ready:
    // one that kept answering "not ready", or one that never came back on
    // the bus after the start.
    void deviceNotReadyNamesTheBoard_data()
    {
        QTest::addColumn<int>("late");    // 0: the first board, 1: the second
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("value");
        QTest::newRow("the first never ready") << 0 << "ready_after" << -1;
        QTest::newRow("the second never ready") << 1 << "ready_after" << -1;
        QTest::newRow("the first gone from the bus") << 0 << "restart_ms" << 600000;
        QTest::newRow("the second gone from the bus") << 1 << "restart_ms" << 600000;
    }

    void deviceNotReadyNamesTheBoard()
    {
        QFETCH(int, late);
        QFETCH(QString, input);
        QFETCH(int, value);
        Bench bench;
        QVERIFY2(bench.stand.isValid(), qPrintable(bench.stand.errorString()));
        bench.readyWaitGivesUpAfter(300);
        bench.dir.write("1.cpfm", patterned(100));
        const int boards[2] = {bench.plugBootloader(), bench.plugBootloader()};
        QVERIFY(bench.stand.setInput(boards[late], input.toLatin1().constData(), value));
        bench.chooseFlowMeter({boards[0], boards[1]});

        bench.form.Button8Click();

        QCOMPARE(bench.boxes.texts(), QStringList{"device not ready: " + bench.stand.path(boards[late])});
        for (int board : boards)
            QCOMPARE(bench.value(board, "prepares"), 0.0);
        QVERIFY(bench.w.idle());
    }
};

KORVANE_TEST_MAIN(TestKorvflash)
#include "tst_korvflash.moc"
