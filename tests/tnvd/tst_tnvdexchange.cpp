// The test bench's exchange through real links: the request it sends, the
// status it accepts or rejects on USB (the simulated libhidapi.so in a
// temporary application folder) and on serial (a pseudo-terminal), what a
// failed exchange leads to on each, the last request tried again until it
// is answered, the stop and tank inputs, the speed's running mean, the
// escaped exception's end, and the bench in the main window.

#include "panels/throwingpanel.h"
#include "support/simstand.h"
#include "support/testsupport.h"

#include "app/mainwindow.h"
#include "boards/tnvdboard.h"
#include "link/connection.h"
#include "link/deviceconfig.h"
#include "link/uartprot.h"
#include "serialpeer.h"
#include "simcrc.h"
#include "tnvd/tnvd.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <stdexcept>
#include <sys/resource.h>

using namespace korvanetest;
using sim::Bytes;

namespace {

constexpr int kWaitMs = 15000;

QByteArray toQ(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

Bytes fromQ(const QByteArray& bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

// A status of `size` bytes (90 is a whole one) filled with a pattern, the
// speed at bytes 2-3, the device's set point at 87-88, and a right check
// byte unless asked otherwise.
QByteArray statusBlock(int size, int rpm, int deviceSetPoint = 55, bool rightCheckByte = true, int fill = 0x5A)
{
    QByteArray s(size, char(fill));
    if (size < 90)
        return s;
    s[2] = char(rpm & 0xFF);
    s[3] = char(rpm >> 8);
    s[57] = 1;   // tank at normal level
    s[58] = 1;   // stop not pressed
    s[87] = char(deviceSetPoint & 0xFF);
    s[88] = char((deviceSetPoint >> 8) & 0xFF);
    const uint8_t crc = sim::crc8(reinterpret_cast<const uint8_t*>(s.constData()), 89);
    s[89] = char(rightCheckByte ? crc : crc ^ 0xFF);
    return s;
}

// What the tests compare to tell one held status from another.
QString fingerprint(const TnvdStatus& s)
{
    QStringList words;
    words << QString::number(s.rpm) << QString::number(s.cycles) << QString::number(s.temperatureTenths)
          << QString::number(s.angle) << QString::number(s.deviceTemperatureSetPoint) << QString::number(s.heatCool)
          << QString::number(s.checkByte);
    for (uint16_t word : s.storedCalibration)
        words << QString::number(word);
    return words.join(' ');
}

QStringList benchLines(const LogCapture& log)
{
    QStringList out;
    for (const QString& line : log.lines())
        if (line.startsWith("Tnvd") || line.startsWith("TNVD") || line == "Stop button triggered")
            out << line;
    return out;
}

QList<int> ints(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& call : spy)
        out << call.at(0).toInt();
    return out;
}

// The bench on one link to its simulated board.
struct Rig {
    TempAppDir dir;
    std::unique_ptr<SimStand> stand;
    int board = -1;
    std::unique_ptr<sim::SerialPeer> peer;
    std::unique_ptr<Tnvd> bench;

    explicit Rig(bool serial, bool plugged = true)
    {
        QSettings ini(dir.filePath("config.ini"), QSettings::IniFormat);
        ini.beginGroup("TNVD");
        // No tick runs but those a test asks for.
        ini.setValue("SEND_TIMEOUT", 60000);
        if (serial) {
            peer = std::make_unique<sim::SerialPeer>(std::make_unique<sim::TnvdBoard>());
            if (!peer->start())
                return;
            ini.setValue("CHECKBOX_USB_OR_COM_1", true);
            ini.setValue("CHECKBOX_COM_TNVD", QString::fromStdString(peer->slavePath()));
        } else {
            stand = std::make_unique<SimStand>(dir);
            if (!stand->isValid())
                return;
            if (plugged)
                board = stand->plug(Tnvd::vendorId, Tnvd::productId);
        }
        ini.endGroup();
        ini.sync();
        bench = std::make_unique<Tnvd>();
    }
    bool serial() const { return peer != nullptr; }

    // Every request payload the board received, in order.
    QList<QByteArray> requests()
    {
        QList<QByteArray> out;
        if (serial()) {
            for (const Bytes& frame : peer->frames())
                out << toQ(frame).mid(2, int(frame.size()) - 4);
        } else {
            for (const QByteArray& report : stand->reports(board))
                out << report.mid(3);
        }
        return out;
    }

    // The next reply, as it stands on the wire (serial) or as the status (USB).
    void queue(const QByteArray& status)
    {
        if (serial())
            peer->queueStatus(fromQ(status));
        else
            stand->queueReply(board, status);
    }

    // One exchange with the reply surely in the port before the read
    // window opens: the tick's own steps, split where the peer is awaited.
    int exchangeAndRead()
    {
        const int before = serial() ? peer->answered() : 0;
        bench->sendRequest();
        if (serial() && !QTest::qWaitFor([&] { return peer->answered() > before; }, kWaitMs))
            return 0;
        return bench->readStatus();
    }

    // exchangeAndRead() and, for an accepted block, the refresh.
    int tick()
    {
        const int result = exchangeAndRead();
        if (result == 1)
            bench->refreshView(bench->dataValid);
        return result;
    }
};

// The bench with a refresh that throws, to see an exception escape the tick.
using ThrowingTnvd = ThrowingPanel<Tnvd>;

// Starts the child without a core file: it is meant to abort.
class NoCoreProcess : public QProcess {
protected:
    void setupChildProcess() override
    {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    }
};

} // namespace

class TestTnvdExchange : public QObject {
    Q_OBJECT

    QStringList fatalLines;

private slots:
    void init()
    {
        sharedDeviceConfig() = DeviceConfig{};
        DevicePanel::setReconnectPauseMs(0);
        fatalLines.clear();
        DevicePanel::setFatalHandler([this](const QString& line) { fatalLines << line; });
    }

    void cleanup() { DevicePanel::setFatalHandler({}); }

    void goldenRequestAfterScriptedSetPoints_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::newRow("USB") << false;
        QTest::newRow("serial") << true;
    }
    void goldenRequestAfterScriptedSetPoints()
    {
        QFETCH(bool, serial);
        Rig rig(serial);
        QVERIFY(rig.bench && rig.bench->isConnected());
        Tnvd& bench = *rig.bench;
        bench.setRpm(2000);
        bench.setRpm(1500);
        bench.cpt_temp(45.9);
        bench.cpt_direction_r(true);
        bench.cpt_direction_r(false);
        bench.cpt_pump(true);
        bench.t_press_set(0x1234);
        bench.t_press_set2(3000);
        bench.startInvertor();
        QCOMPARE(rig.tick(), 1);

        const QByteArray golden = QByteArray::fromHex("01 01 dc 05 00 00 00 00 2d 00 00 01 34 12 b8 0b"
                                                      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                                      "2d 00");
        const QList<QByteArray> requests = rig.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.front().left(34).toHex(' '), golden.toHex(' '));
        if (serial)
            QCOMPARE(requests.front().size(), 34);
        else
            QCOMPARE(requests.front().mid(34), QByteArray(253 - 34, '\0'));
    }

    void theSetPointsCopyTravelsInEveryRequest()
    {
        Rig rig(false);
        auto* temperature = rig.bench->findChild<QSpinBox*>("spinBox_Temperat");
        QVERIFY(temperature);
        for (int degrees : {5, 60, 33}) {
            temperature->setValue(degrees);
            QCOMPARE(rig.tick(), 1);
        }
        rig.bench->cpt_temp(300.7);   // beyond the bench's range: 60 goes out, never a wrapped byte
        QCOMPARE(rig.tick(), 1);
        QCOMPARE(temperature->value(), 60);
        QStringList sent;
        for (const QByteArray& request : rig.requests()) {
            QCOMPARE(request.mid(32, 2), request.mid(8, 2));
            sent << QString::number(uint8_t(request.at(8)));
        }
        QCOMPARE(sent.join(' '), QStringLiteral("5 60 33 60"));
    }

    void serialReplyLength_data()
    {
        QTest::addColumn<int>("statusSize");
        QTest::addColumn<bool>("rightCheckByte");
        QTest::addColumn<int>("expected");
        // The frame is the status and four bytes around it.
        QTest::newRow("93 bytes") << 89 << true << -2;
        QTest::newRow("94 bytes") << 90 << true << 1;
        QTest::newRow("94 bytes, wrong CRC-8") << 90 << false << 1;
        QTest::newRow("95 bytes") << 91 << true << -2;
        QTest::newRow("50 bytes") << 46 << true << -2;
    }
    void serialReplyLength()
    {
        QFETCH(int, statusSize);
        QFETCH(bool, rightCheckByte);
        QFETCH(int, expected);
        Rig rig(true);
        QVERIFY(rig.bench && rig.bench->isConnected());
        QCOMPARE(rig.exchangeAndRead(), 1);
        const QString before = fingerprint(rig.bench->status());

        rig.queue(statusBlock(90, 4321, 55, rightCheckByte).leftJustified(statusSize, '\x11', true));
        LogCapture log;
        QCOMPARE(rig.exchangeAndRead(), expected);
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join('|')));
        if (expected == 1) {
            QCOMPARE(rig.bench->status().rpm, uint16_t(4321));
            QCOMPARE(rig.bench->status().deviceTemperatureSetPoint, int16_t(55));
        } else {
            QCOMPARE(fingerprint(rig.bench->status()), before);
        }
    }

    // The length is judged by the link really open, whatever the interface
    // choice says meanwhile: a short serial frame is never read past its end.
    void lengthFollowsTheOpenLink()
    {
        Rig serial(true);
        QVERIFY(serial.bench && serial.bench->isConnected());
        serial.bench->connection()->setInterface(true);
        QCOMPARE(serial.bench->connection()->interfaceName(), QStringLiteral("USB"));
        serial.queue(statusBlock(46, 4321));
        QCOMPARE(serial.exchangeAndRead(), -2);
        serial.queue(statusBlock(90, 4321, 55, false));
        QCOMPARE(serial.exchangeAndRead(), 1);

        Rig usb(false);
        QVERIFY(usb.bench && usb.bench->isConnected());
        usb.bench->connection()->setInterface(false);
        usb.queue(statusBlock(90, 1234));
        QCOMPARE(usb.exchangeAndRead(), 1);
        QCOMPARE(usb.bench->status().rpm, uint16_t(1234));
        usb.queue(statusBlock(90, 999, 55, false));
        QCOMPARE(usb.exchangeAndRead(), -3);
        QCOMPARE(usb.bench->status().rpm, uint16_t(1234));
    }

    void aFailedUsbReadKeepsTheHeldBlockAndReconnects_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("queued block with a wrong CRC-8") << int(SIMSTAND_FAULT_NONE);
        QTest::newRow("CRC-8 inverted") << int(SIMSTAND_FAULT_BAD_CRC8);
        QTest::newRow("zeroed report") << int(SIMSTAND_FAULT_ZEROED);
        QTest::newRow("half a report") << int(SIMSTAND_FAULT_SHORT);
        QTest::newRow("silence") << int(SIMSTAND_FAULT_SILENCE);
    }
    void aFailedUsbReadKeepsTheHeldBlockAndReconnects()
    {
        QFETCH(int, fault);
        Rig rig(false);
        QVERIFY(rig.bench && rig.bench->isConnected());
        Tnvd& bench = rig.bench.operator*();
        QCOMPARE(rig.tick(), 1);
        const QString before = fingerprint(bench.status());
        auto injectFault = [&] {
            if (fault == SIMSTAND_FAULT_NONE)
                rig.queue(statusBlock(90, 4321, 55, false));
            else
                rig.stand->fault(rig.board, fault);
        };

        injectFault();
        QCOMPARE(rig.exchangeAndRead(), -3);
        QCOMPARE(fingerprint(bench.status()), before);

        injectFault();
        QSignalSpy codes(&bench, &DevicePanel::con_state);
        QSignalSpy speeds(&bench, &Tnvd::rpm_setpoint);
        LogCapture log;
        bench.RxTxHandler();

        const QString reconnectLine = bench.deviceName() + QStringLiteral("[ERR] R_CONNECT!!");
        QCOMPARE(reconnectLine, QStringLiteral("Tnvd[ERR] R_CONNECT!!"));
        QVERIFY2(log.inOrder({"TNVD old crc8 ERROR", reconnectLine, "USB: CLOSED", "Try to open usb", "PORT: OPEN",
                              "[Ok] Connect device"}),
                 qPrintable(log.lines().join('|')));
        QCOMPARE(log.count(reconnectLine), 1);
        QCOMPARE(fingerprint(bench.status()), before);
        QCOMPARE(ints(codes), (QList<int>{0, 1}));
        QVERIFY(speeds.isEmpty());
        QVERIFY(bench.isConnected());
        QVERIFY(bench.exchangeTimer()->isActive());
        QVERIFY(!bench.disconnectTimer()->isActive());
        QCOMPARE(rig.stand->openHandles(rig.board), 1);

        rig.stand->clearFault(rig.board);
        QCOMPARE(rig.tick(), 1);
    }

    void nothingReceived_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::newRow("serial, no reply") << true;
        QTest::newRow("USB, link closed") << false;
    }
    void nothingReceived()
    {
        QFETCH(bool, serial);
        Rig rig(serial, false);
        QVERIFY(rig.bench);
        if (serial)
            rig.peer->setReply(sim::SerialPeer::Reply::Silent);
        else
            QVERIFY(!rig.bench->connection()->isLinkOpen());
        LogCapture log;
        QCOMPARE(rig.exchangeAndRead(), -4);
        QCOMPARE(benchLines(log), QStringList());
        QVERIFY(!rig.bench->dataValid);
    }

    // A link that announces bytes but hands out no buffer: -1 with its own
    // log line, and the held status stays.
    void bytesWithoutABuffer()
    {
        Rig rig(false);
        QVERIFY(rig.bench && rig.bench->isConnected());
        QCOMPARE(rig.tick(), 1);
        const QString before = fingerprint(rig.bench->status());
        LogCapture log;
        QCOMPARE(rig.bench->takeStatus(nullptr, 90), -1);
        QCOMPARE(log.lines(), QStringList{"TNVD read data is zero lengh ERROR"});
        QCOMPARE(fingerprint(rig.bench->status()), before);
    }

    void aFailedSerialExchangeDoesNothingMore_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("statusSize");
        QTest::newRow("no reply") << int(sim::SerialPeer::Reply::Silent) << 90;
        QTest::newRow("bad CRC-16") << int(sim::SerialPeer::Reply::BadCrcLow) << 90;
        QTest::newRow("93 bytes") << int(sim::SerialPeer::Reply::Normal) << 89;
        QTest::newRow("95 bytes") << int(sim::SerialPeer::Reply::Normal) << 91;
    }
    void aFailedSerialExchangeDoesNothingMore()
    {
        QFETCH(int, mode);
        QFETCH(int, statusSize);
        Rig rig(true);
        QVERIFY(rig.bench && rig.bench->isConnected());
        Tnvd& bench = *rig.bench;
        rig.peer->setReply(sim::SerialPeer::Reply(mode));
        if (statusSize != 90)
            rig.queue(statusBlock(90, 4321).leftJustified(statusSize, '\x11', true));
        QSignalSpy codes(&bench, &DevicePanel::con_state);
        QSignalSpy speeds(&bench, &Tnvd::rpm_setpoint);
        LogCapture log;

        bench.RxTxHandler();

        QCOMPARE(benchLines(log), QStringList());
        QVERIFY(!log.contains("PORT: OPEN"));
        QVERIFY(codes.isEmpty());
        QVERIFY(speeds.isEmpty());
        QVERIFY(bench.isConnected());
        QVERIFY(bench.connection()->isLinkOpen());
        QVERIFY(bench.exchangeTimer()->isActive());
        QVERIFY(!bench.disconnectTimer()->isActive());
    }

    void stopAndTankInputs_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("tankMinimum");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("tankText");
        QTest::newRow("English, minimum") << 0 << true << false << "Minimum\nlevel";
        QTest::newRow("English, normal") << 0 << false << false << "Normal\nlevel";
        QTest::newRow("Russian, minimum, stop") << 1 << true << true << "Уровень\nминимум";
        QTest::newRow("Russian, normal") << 1 << false << false << "Уровень\nнорм";
        QTest::newRow("Italian, minimum") << 2 << true << false << "Livelo\nminimo";
        QTest::newRow("Italian, normal, stop") << 2 << false << true << "Livelo\nnormale";
        QTest::newRow("other code keeps the text") << 3 << true << true << "---";
    }
    void stopAndTankInputs()
    {
        QFETCH(int, language);
        QFETCH(bool, tankMinimum);
        QFETCH(bool, stop);
        QFETCH(QString, tankText);
        Rig rig(false);
        QVERIFY(rig.bench && rig.bench->isConnected());
        Tnvd& bench = *rig.bench;
        bench.setLanguage(language);
        rig.stand->setInput(rig.board, "tankMinimum", tankMinimum ? 1 : 0);
        rig.stand->setInput(rig.board, "stop", stop ? 1 : 0);
        bench.startInvertor();
        auto* speed = bench.findChild<QSpinBox*>("spinBox_Rpm");
        auto* tank = bench.findChild<QLabel*>("label_tank_empty");
        QVERIFY(speed && tank);
        speed->setValue(1200);
        QSignalSpy tankLevels(&bench, &Tnvd::tank_full);
        QSignalSpy stops(&bench, &Tnvd::stop_inv);
        LogCapture log;

        bench.RxTxHandler();

        QCOMPARE(ints(tankLevels), QList<int>{tankMinimum ? 0 : 1});
        QCOMPARE(tank->text(), tankText);
        QCOMPARE(tank->styleSheet(), tankMinimum ? QStringLiteral("QLabel#label_tank_empty{background-color: rgb(241, 0, 0);} ")
                                                 : QStringLiteral("QLabel#label_tank_empty{background-color: rgb(0, 241, 0);} "));
        QCOMPARE(log.count("Stop button triggered"), stop ? 1 : 0);
        QCOMPARE(stops.size(), stop ? 1 : 0);
        if (stop)
            QCOMPARE(stops.front().at(0).toBool(), true);
        QCOMPARE(bench.request().run, uint8_t(stop ? 0 : 1));
        QCOMPARE(speed->value(), stop ? 0 : 1200);
        QCOMPARE(bench.request().rpm, uint16_t(stop ? 0 : 1200));
        QCOMPARE(rig.stand->value(rig.board, "run").value_or(-1), 1.0);
        rig.tick();
        QCOMPARE(rig.stand->value(rig.board, "run").value_or(-1), stop ? 0.0 : 1.0);
    }

    void speedMeanFollowsTheLink_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::addColumn<int>("window");
        QTest::newRow("USB") << false << 25;
        QTest::newRow("serial") << true << 5;
    }
    void speedMeanFollowsTheLink()
    {
        QFETCH(bool, serial);
        QFETCH(int, window);
        Rig rig(serial);
        QVERIFY(rig.bench && rig.bench->isConnected());
        QSignalSpy speeds(rig.bench.get(), &Tnvd::rpm_setpoint);
        for (int i = 0; i < window + 1; ++i) {
            rig.queue(statusBlock(90, 1000));
            QCOMPARE(rig.tick(), 1);
        }
        const QList<int> shown = ints(speeds);
        QCOMPARE(shown.front(), 1000 / window);
        QCOMPARE(shown.at(window - 2), 1000 - 1000 / window);
        QCOMPARE(shown.at(window - 1), 1000);
        QCOMPARE(shown.last(), 1000);
        QCOMPARE(rig.bench->findChild<QLabel*>("label_rpm")->text(), QStringLiteral("1000"));
    }

    // The last request before the end goes again until a status that
    // passes its checks answers it: a reply that missed its read window on
    // a busy machine, or came damaged, is no bench that did not hear the
    // rest. A bench that never answers is tried for about a second, then
    // named as one that may still be driving.
    void theLastRequestIsTriedAgainUntilAnswered_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("answered");
        QTest::newRow("serial, the reply late for its read") << true << "late" << true;
        QTest::newRow("serial, the reply split, its rest late") << true << "split" << true;
        QTest::newRow("serial, the reply with a bad CRC-16") << true << "bad CRC" << true;
        QTest::newRow("serial, no reply at all") << true << "silent" << false;
        // A reply to a driving request, come too late for its own read, is
        // no answer to the rest.
        QTest::newRow("serial, no reply, an earlier one waiting in the port") << true << "stale" << false;
        QTest::newRow("USB, a report with a bad CRC-8") << false << "bad CRC" << true;
        // The failed transfer lost the link: the bench is reached over it
        // opened anew.
        QTest::newRow("USB, one report that could not be read") << false << "silent once" << true;
        QTest::newRow("USB, no report at all") << false << "silent" << false;
    }
    void theLastRequestIsTriedAgainUntilAnswered()
    {
        QFETCH(bool, serial);
        QFETCH(QString, fault);
        QFETCH(bool, answered);
        Rig rig(serial);
        QVERIFY(rig.bench && rig.bench->isConnected());
        Tnvd& bench = *rig.bench;
        bench.startInvertor();
        bench.setRpm(1200);
        QCOMPARE(rig.tick(), 1);
        QVERIFY(bench.boardMayBeDriving());
        if (fault == "stale") {
            rig.peer->setReply(sim::SerialPeer::Reply::Late);
            const int answeredBefore = rig.peer->answered();
            bench.sendRequest();
            QVERIFY(QTest::qWaitFor([&] { return rig.peer->answered() > answeredBefore; }, kWaitMs));
            const auto writtenBefore = rig.peer->lastWriteTime();
            rig.peer->releaseHeld();
            QVERIFY(QTest::qWaitFor([&] { return rig.peer->lastWriteTime() > writtenBefore; }, kWaitMs));
        }
        bench.takeOutputsOff();

        if (serial) {
            // Held back this long from the request, a reply (or its rest)
            // comes after the read's window has closed, unless the machine
            // kept the program from reading for longer than that.
            rig.peer->setHoldMs(2 * UartProt::replyWindowMs);
            if (fault == "late")
                rig.peer->setReply(sim::SerialPeer::Reply::Late);
            else if (fault == "split")
                rig.peer->setReply(sim::SerialPeer::Reply::Split, 1, 40);
            else if (fault == "bad CRC")
                rig.peer->setReply(sim::SerialPeer::Reply::BadCrcLow);
            else
                rig.peer->setReply(sim::SerialPeer::Reply::Silent, -1);
        } else {
            rig.stand->fault(rig.board, fault == "bad CRC" ? SIMSTAND_FAULT_BAD_CRC8 : SIMSTAND_FAULT_SILENCE,
                             fault == "silent" ? -1 : 1);
        }
        const int before = rig.requests().size();
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(bench.sendLastRequest(), answered);
        const qint64 took = clock.elapsed();

        const QList<QByteArray> requests = rig.requests();
        // Sent again after the first went unanswered. A reply held back may
        // still be taken as the answer to the first: read after its read
        // window, or, on a loaded machine, whole within it...
        const int leastSent = fault == "late" || fault == "split" ? 1 : 2;
        QVERIFY2(requests.size() >= before + leastSent, qPrintable(QString::number(requests.size() - before)));
        // ...every time at rest...
        for (int i = before; i < requests.size(); ++i) {
            QCOMPARE(requests.at(i).at(0), char(0));
            QCOMPARE(uint8_t(requests.at(i).at(2)) | uint8_t(requests.at(i).at(3)) << 8, 0);
        }
        QCOMPARE(bench.boardMayBeDriving(), !answered);
        // ...and not for long when nothing answers: the end waits for it.
        if (!answered)
            QVERIFY2(took < 10000, qPrintable(QString::number(took)));
    }

    // Each connect sends the spin box's set point and has the next refresh
    // tell the partners the set point the device itself holds, once.
    void theDevicesSetPointIsToldOnceAfterEachConnect()
    {
        Rig rig(false);
        QVERIFY(rig.bench && rig.bench->isConnected());
        Tnvd& bench = *rig.bench;
        QCOMPARE(rig.tick(), 1);
        bench.findChild<QSpinBox*>("spinBox_Temperat")->setValue(33);
        QSignalSpy told(&bench, &Tnvd::temp_setpoint);
        bench.connectionToggled(true);
        QCOMPARE(bench.request().temperature, uint16_t(33));
        rig.queue(statusBlock(90, 0, 50));
        QCOMPARE(rig.tick(), 1);
        QCOMPARE(rig.tick(), 1);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.front().at(0).toDouble(), 50.0);
        QCOMPARE(uint8_t(rig.requests().last().at(8)), uint8_t(33));
    }

    void anEscapedExceptionEndsTheProgram_data()
    {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("line");
        QTest::newRow("standard exception") << true << "Error 1";
        QTest::newRow("any other") << false << "Error 2";
    }
    void anEscapedExceptionEndsTheProgram()
    {
        QFETCH(bool, standard);
        QFETCH(QString, line);
        TempAppDir dir;
        SimStand stand(dir);
        stand.plug(Tnvd::vendorId, Tnvd::productId);
        ThrowingTnvd bench(standard);
        QVERIFY(bench.isConnected());
        bench.RxTxHandler();
        QCOMPARE(fatalLines, QStringList{line});
    }

    // The real end: Qt's fatal message, and the process is gone.
    void theFatalLineEndsTheProcess()
    {
        NoCoreProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KORVANE_FATAL_CHILD", "1");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"fatalChild"});
        QVERIFY(child.waitForFinished(120000));
        // The test runner shows a fatal message as "QFATAL : <test> <line>".
        const QString output = QString::fromLocal8Bit(child.readAll());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(output.contains(QRegularExpression("QFATAL +: \\S+ Error 1\n")), qPrintable(output));
        QVERIFY(!output.contains("fatal line returned"));
    }
    void fatalChild()
    {
        if (!qEnvironmentVariableIsSet("KORVANE_FATAL_CHILD"))
            QSKIP("runs as the child of theFatalLineEndsTheProcess");
        DevicePanel::setFatalHandler({});
        TempAppDir dir;
        SimStand stand(dir);
        stand.plug(Tnvd::vendorId, Tnvd::productId);
        ThrowingTnvd bench(true);
        bench.RxTxHandler();
        std::puts("fatal line returned");
    }

    void theMainWindowPollsTheBenchFromTheStart()
    {
        sharedDeviceConfig() = DeviceConfig{};
        TempAppDir dir;
        dir.write("style.css", "QLabel { color: rgb(1, 2, 3); }");
        SimStand stand(dir);
        const int board = stand.plug(Tnvd::vendorId, Tnvd::productId);
        MainWindow window;
        Tnvd* bench = window.tnvdPanel();
        QVERIFY(bench);
        QTabWidget* tabs = window.tabWidget();
        const int at = tabs->indexOf(bench);
        QCOMPARE(at, tabs->count() - 1);   // TEST BENCH comes last
        QCOMPARE(tabs->tabText(at), QStringLiteral("TEST BENCH"));
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(bench->parent());
        QCOMPARE(bench->styleSheet(), QStringLiteral("QLabel { color: rgb(1, 2, 3); }"));
        // Beneath the sheets (its own and the central widget's) lies the
        // style set on the panel itself.
        QCOMPARE(window.centralWidget()->styleSheet(), bench->styleSheet());
        window.centralWidget()->setStyleSheet(QString());
        bench->setStyleSheet(QString());
        QVERIFY(bench->style()->inherits("QFusionStyle"));
        QCOMPARE(bench->exchangeTimer()->interval(), 150);
        QCOMPARE(bench->languageCode(), window.language());
        QTRY_VERIFY_WITH_TIMEOUT(stand.reports(board).size() >= 3, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(bench->dataValid, kWaitMs);
    }
};

KORVANE_TEST_MAIN(TestTnvdExchange)
#include "tst_tnvdexchange.moc"
