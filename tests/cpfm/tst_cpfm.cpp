// The flow meter panel against the simulated stand: what goes out, which
// replies it takes and what follows the others, on a USB link and on a serial
// link over a pseudo-terminal; the calibration write and its acknowledgement;
// the link state through its own receiving slots; and its place in the main
// window.

#include "cpfmfixtures.h"
#include "panels/panelchecks.h"
#include "support/simstand.h"
#include "support/testsupport.h"

#include "app/mainwindow.h"
#include "boards/cpfmboard.h"
#include "cpfm/cpfm.h"
#include "link/connection.h"
#include "link/deviceconfig.h"
#include "serialpeer.h"
#include "tnvd/tnvd.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <memory>

using namespace korvanetest;
using namespace cpfmtest;
using namespace panelcheck;

namespace {

// Long enough that no tick runs but those a test asks for.
constexpr int kNoTicks = 600000;
// Upper bound in milliseconds for every wait on the serial peer or a timer below; it only ends a
// wait that has already failed, so a slow machine does not make a passing test fail.
constexpr int kWaitMs = 20000;



// Copies a QByteArray into the byte vector type the simulated board and the serial peer take,
// element by element over its range.
sim::Bytes toBytes(const QByteArray& bytes)
{
    return sim::Bytes(bytes.begin(), bytes.end());
}

QByteArray fromBytes(const sim::Bytes& bytes)
{
    // The reverse copy for what the peer hands back. The size goes through int because that is the
    // length type this QByteArray constructor takes.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

// A calibration with a value of its own in every word, and how it travels.
CPFmCalibration distinctCalibration()
{
    // Value-initialised first, so no word is left indeterminate before the loop fills all 13.
    CPFmCalibration values{};
    // Each word has distinct high and low bytes: word 0 is 0xA001 and word 12 is 0xAC0D. A word
    // that is swapped, shifted by one place or sent high byte first shows up in the comparison.
    for (int word = 0; word < 13; ++word)
        values[size_t(word)] = uint16_t((0xA0 + word) << 8 | (word + 1));
    return values;
}
// distinctCalibration() as it travels, each word low byte first. Word 0, 0xA001, goes out as 01
// a0, and word 12, 0xAC0D, goes out as 0d ac. That makes 26 bytes, which the tests put after the
// two command bytes.
const QByteArray kCalibrationWireBytes = QByteArray::fromHex("01a0 02a1 03a2 04a3 05a4 06a5 07a6 08a7"
                                                             "09a8 0aa9 0baa 0cab 0dac");

// One call is exactly one exchange, run synchronously on this thread. With the timer stretched by
// makePanel(), the test alone decides how many exchanges happen.
void tick(CPFm& fm)
{
    // The exchange tick is the exchange timer's private slot.
    QVERIFY(QMetaObject::invokeMethod(&fm, "RxTxHandler", Qt::DirectConnection));
}

// True if any captured line carries the panel's error prefix. It lets a row assert that a refused
// or failed reply logged nothing at error level, without naming every line that may appear.
bool hasErrorLine(const LogCapture& log)
{
    for (const QString& line : log.lines())
        if (line.startsWith(QStringLiteral("CPFm[ERR]")))
            return true;
    return false;
}

} // namespace


// Each test gets a fresh temporary application folder and a simulated stand with one flow meter
// board plugged in. cleanup() tears both down, so no config, board state or handle carries from
// one test to the next.
class TestCPFm : public QObject {
    Q_OBJECT

    std::unique_ptr<TempAppDir> dir;
    // The stand is built on *dir, so cleanup() resets it before the folder it depends on.
    std::unique_ptr<SimStand> stand;
    // Handle returned by plug(). It stays -1 until init() plugs the board, and init() requires it
    // to be positive before any test runs.
    int board = -1;



    // Writes the given keys into the TNVD group of config.ini in the temporary folder, as UTF-8.
    // The tests call it before constructing a panel, so the choice is in place when the panel sets
    // up its link.
    void writeConfig(const QMap<QString, QVariant>& keys)
    {
        QSettings ini(dir->filePath("config.ini"), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        ini.beginGroup("TNVD");
        for (auto it = keys.begin(); it != keys.end(); ++it)
            ini.setValue(it.key(), it.value());
        ini.endGroup();
    }

    // Chooses the serial interface for the flow meter and names the pseudo-terminal's slave side
    // as its port, so the panel opens the link the peer is listening on.
    void chooseSerial(const sim::SerialPeer& peer)
    {
        writeConfig({{"CHECKBOX_USB_OR_COM_2", true},
                     {"CHECKBOX_COM_CPFM", QString::fromStdString(peer.slavePath())}});
    }

    // The constructor itself connects and starts the exchange timer (see construction()).
    // Stretching the interval afterwards leaves the link open but keeps the timer from ever firing
    // during a test.
    static std::unique_ptr<CPFm> makePanel()
    {
        auto fm = std::make_unique<CPFm>();
        fm->exchangeTimer()->setInterval(kNoTicks);
        return fm;
    }

    // One exchange over a serial link, with the reply in the port before
    // the read's window opens however loaded the machine is.
    static int serialExchange(CPFm& fm, const sim::SerialPeer& peer)
    {
        // The peer's answer count is taken before the request goes out. Waiting for it to rise
        // guarantees the reply bytes are already in the port when readStatus() opens its read
        // window. If no answer comes within kWaitMs the helper returns 0, a value no row expects.
        const int before = peer.answered();
        fm.sendRequest();
        if (!QTest::qWaitFor([&] { return peer.answered() > before; }, kWaitMs))
            return 0;
        return fm.readStatus();
    }

    static std::unique_ptr<sim::SerialPeer> startPeer()
    {
        // Noise is set to 0 so the board reports fixed readings; flow 2 is 800 in the first block,
        // for example. The function returns null when the pseudo-terminal cannot be started, and
        // every caller checks the result with QVERIFY.
        auto board = std::make_unique<sim::CPFmBoard>();
        board->setInput("noise", 0);
        auto peer = std::make_unique<sim::SerialPeer>(std::move(board));
        if (!peer->start())
            return nullptr;
        return peer;
    }

private slots:
    // The panel writes into the shared device config (construction() reads cpfmInterface back), so
    // the config is reset before every test. A reconnect pause of 0 lets a reconnect inside a tick
    // finish without waiting.
    void init()
    {
        sharedDeviceConfig() = DeviceConfig{};
        DevicePanel::setReconnectPauseMs(0);
        dir = std::make_unique<TempAppDir>();
        stand = std::make_unique<SimStand>(*dir);
        QVERIFY2(stand->isValid(), qPrintable(stand->errorString()));
        // plug() registers the board under the flow meter's USB vendor and product ids, so the
        // panel's USB open finds it.
        board = stand->plug(CPFm::vendorId, CPFm::productId);
        QVERIFY(board > 0);
        // No noise on the stand's board either, so USB reads give the same exact values as serial
        // ones.
        QVERIFY(stand->setInput(board, "noise", 0));
    }

    void cleanup()
    {
        // Stand first, folder second, the reverse of the order init() built them in.
        stand.reset();
        dir.reset();
    }

    // ---- construction ------------------------------------------------------

    void construction_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::newRow("USB") << false;
        QTest::newRow("COM") << true;
    }
    // Built once per interface. The constructor alone must choose the link, open it and set up
    // three timers, two of which are left stopped.
    void construction()
    {
        QFETCH(bool, serial);
        auto peer = startPeer();
        QVERIFY(peer);
        if (serial)
            chooseSerial(*peer);
        // A value no default would produce, so the interval check below proves the link-check
        // timer takes it from the shared config.
        sharedDeviceConfig().connectCheckTimeout = 4321;
        LogCapture log;

        // Constructed directly rather than through makePanel(), so the exchange interval stays the
        // constructor's own 287 ms.
        CPFm fm;

        const QString name = serial ? "COM" : "USB";
        QCOMPARE(sharedDeviceConfig().cpfmInterface, name);
        // The interface line must have a line before it and a line after it, and both must be
        // empty. at > 0 and at + 1 < size keep both neighbours in range.
        const int at = log.indexOf("fm connetion type = " + name);
        QVERIFY(at > 0 && at + 1 < log.lines().size());
        QCOMPARE(log.lines().at(at - 1), QString());
        QCOMPARE(log.lines().at(at + 1), QString());
        QVERIFY(log.contains("[Ok] Connect device"));
        QCOMPARE(fm.connection()->isSerialLinkOpen(), serial);
        // Whichever interface is chosen, the connection reports device index 2.
        QCOMPARE(fm.connection()->deviceIndex(), 2);

        QVERIFY(fm.isConnected());
        QVERIFY(fm.exchangeTimer()->isActive());
        QCOMPARE(fm.exchangeTimer()->interval(), 287);
        QCOMPARE(fm.linkCheckTimer()->interval(), 4321);
        QCOMPARE(fm.disconnectTimer()->interval(), 1500);
        // The constructor's own attempt starts neither of the other timers.
        QVERIFY(!fm.linkCheckTimer()->isActive());
        QVERIFY(!fm.disconnectTimer()->isActive());
        QVERIFY(!fm.linkButton()->isChecked());
        QVERIFY(showsIcon(fm.linkButton(), DevicePanel::powerOnIcon));
        QVERIFY(fm.findChild<QLabel*>("label_14")->isHidden());

        QCOMPARE(fm.deviceName(), QStringLiteral("CPFm"));
        // 28 zero bytes: two command bytes and 13 calibration words of two bytes each. Nothing is
        // pending until requestCalibrationWrite() is called.
        QCOMPARE(fm.request().encode(), QByteArray(28, '\0'));
        QCOMPARE(fm.status().flow2, 0u);
        QCOMPARE(fm.status().calibration, CPFmCalibration{});
        // No block has been read yet, so the data is not valid, even though the link is connected.
        QVERIFY(!fm.dataValid);
    }

    // The board is removed before the panel exists, so the constructor's only connect attempt
    // fails. Neither the exchange timer nor the disconnect timer starts.
    void aMissingBoardLeavesThePanelNeverConnected()
    {
        stand->unplug(board);
        LogCapture log;
        CPFm fm;
        QVERIFY(!fm.isConnected());
        QVERIFY(!fm.exchangeTimer()->isActive());
        QVERIFY(!fm.disconnectTimer()->isActive());
        QVERIFY(log.contains("CPFm[WARN]: _connect() fail."));
    }

    // ---- the request on the wire ---------------------------------------------

    void requestOnTheWire_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::newRow("serial frame") << true;
        QTest::newRow("USB report") << false;
    }
    // After a calibration command: command 1, then the 13 words in order.
    void requestOnTheWire()
    {
        // The same request, a pending calibration write, is compared byte for byte as a serial
        // frame and as a USB report.
        QFETCH(bool, serial);
        auto peer = startPeer();
        QVERIFY(peer);
        if (serial)
            chooseSerial(*peer);
        auto fm = makePanel();
        QVERIFY(fm->isConnected());
        stand->clearLog(board);

        fm->requestCalibrationWrite(distinctCalibration());
        fm->sendRequest();

        // Command 1, low byte first, then the 26 word bytes: 28 bytes in all, the same size as the
        // empty request in construction().
        const QByteArray block = QByteArray::fromHex("0100") + kCalibrationWireBytes;
        if (serial) {
            QTRY_COMPARE_WITH_TIMEOUT(peer->frameCount(), 1, kWaitMs);
            const QByteArray frame = fromBytes(peer->frames().front());
            // serialFrame() adds four bytes to the 28-byte payload. The peer's first frame must
            // equal the simulator's own framing of the same block.
            QCOMPARE(frame.size(), 32);
            QCOMPARE(frame.toHex(' '), fromBytes(sim::serialFrame(toBytes(block))).toHex(' '));
        } else {
            const QList<QByteArray> reports = stand->reports(board);
            QCOMPARE(reports.size(), 1);
            // Three leading bytes as given, the 28-byte block, then 225 zero bytes: 3 + 28 + 225 =
            // 256, the fixed report size.
            const QByteArray expected = QByteArray::fromHex("00ff01") + block + QByteArray(225, '\0');
            QCOMPARE(reports.front().size(), 256);
            QCOMPARE(reports.front().toHex(' '), expected.toHex(' '));
        }
    }

    // ---- status read over a serial link --------------------------------------

    void readStatusOverSerial_data()
    {
        QTest::addColumn<QByteArray>("wire");     // raw bytes; empty: the board's status, `mode` applied
        QTest::addColumn<int>("mode");            // sim::SerialPeer::Reply
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("taken");

        // A hand-made 48-byte block with acknowledgement 0, and a copy whose check byte has every
        // bit flipped, so it can never match.
        const QByteArray status = handMadeStatus(0);
        QByteArray badCheckByte = status;
        badCheckByte[47] = char(badCheckByte.at(47) ^ 0xFF);
        const auto frame = [](const QByteArray& payload) { return fromBytes(sim::serialFrame(toBytes(payload))); };
        const int normal = int(sim::SerialPeer::Reply::Normal);

        // The block plus four framing bytes makes 52. One byte short (51) is refused at -2 with a
        // length error line. Eight trailing bytes (60) are accepted. A bad CRC-8 is still taken on
        // serial. A bad CRC-16 or no reply at all gives -4 and logs no error.
        QTest::newRow("52 bytes") << frame(status) << normal << 1 << QString() << true;
        QTest::newRow("51 bytes") << frame(status.left(47)) << normal << -2 << "CPFm[ERR] indata len" << false;
        QTest::newRow("60 bytes") << frame(status + QByteArray(8, '\x77')) << normal << 1 << QString() << true;
        QTest::newRow("bad CRC-8") << frame(badCheckByte) << normal << 1 << QString() << true;
        QTest::newRow("bad CRC-16") << QByteArray() << int(sim::SerialPeer::Reply::BadCrcLow) << -4 << QString()
                                    << false;
        QTest::newRow("nothing") << QByteArray() << int(sim::SerialPeer::Reply::Silent) << -4 << QString() << false;
    }
    void readStatusOverSerial()
    {
        QFETCH(QByteArray, wire);
        QFETCH(int, mode);
        QFETCH(int, result);
        QFETCH(QString, line);
        QFETCH(bool, taken);
        auto peer = startPeer();
        QVERIFY(peer);
        chooseSerial(*peer);
        auto fm = makePanel();
        QVERIFY(fm->connection()->isSerialLinkOpen());
        // The board's own block first: the one held when a reply is refused.
        QCOMPARE(serialExchange(*fm, *peer), 1);
        QCOMPARE(fm->status().flow2, 800u);
        fm->dataValid = false;

        if (!wire.isEmpty())
            peer->queueRaw(toBytes(wire));
        else
            peer->setReply(sim::SerialPeer::Reply(mode));
        LogCapture log;
        QCOMPARE(serialExchange(*fm, *peer), result);

        QCOMPARE(fm->dataValid, taken);
        if (taken) {
            QCOMPARE(fm->status().flow2, 200000u);
            QCOMPARE(fm->status().temperature1, int16_t(-550));
            QCOMPARE(fm->status().calibration[12], handMadeCalibration(12));
            // The framed block starts two bytes into the wire bytes, so its check byte sits at
            // offset 2 + 47.
            QCOMPARE(fm->status().checkByte, uint8_t(wire.at(2 + 47)));
        } else {
            QCOMPARE(fm->status().flow2, 800u);
            // A refused reply leaves the earlier block whole. Word 12 is still the board's 1000,
            // not the hand-made 0x3C1C.
            QCOMPARE(fm->status().calibration[12], uint16_t(1000));
        }
        if (line.isEmpty())
            QVERIFY(!hasErrorLine(log));
        else
            QCOMPARE(log.count(line), 1);
    }

    // A failed exchange on a serial link is simply tried again next tick.
    void aFailedSerialExchangeChangesNothing()
    {
        auto peer = startPeer();
        QVERIFY(peer);
        chooseSerial(*peer);
        auto fm = makePanel();
        // The peer is made to stay silent. The spy and the log capture below then show that the
        // failed exchange neither reports a code nor closes the port.
        peer->setReply(sim::SerialPeer::Reply::Silent, -1);
        QSignalSpy sent(fm.get(), &DevicePanel::con_state);
        LogCapture log;

        // The panel's own exchange tick, not serialExchange(), so the panel's reaction to a read
        // failure is exercised as well.
        tick(*fm);

        // Waiting on the peer shows the request did go out, so the empty spy reflects a real
        // failed exchange and not a request that was never sent.
        QTRY_COMPARE_WITH_TIMEOUT(peer->answered(), 1, kWaitMs);
        QVERIFY(sent.isEmpty());
        QVERIFY(!hasErrorLine(log));
        QVERIFY(!log.contains("RS232: CLOSED"));
        VERIFY_CONNECTED(fm.get());
        QVERIFY(fm->connection()->isSerialLinkOpen());
    }

    // ---- status read over USB --------------------------------------------------

    void readStatusOverUsb_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("result");
        QTest::addColumn<uint>("heldFlow2");
        // The board's flow 2 is 800 for the first block and 900 after.
        QTest::newRow("good") << int(SIMSTAND_FAULT_NONE) << 1 << 900u;
        QTest::newRow("bad CRC-8") << int(SIMSTAND_FAULT_BAD_CRC8) << -3 << 800u;
        QTest::newRow("zeroed") << int(SIMSTAND_FAULT_ZEROED) << -3 << 800u;
        QTest::newRow("short") << int(SIMSTAND_FAULT_SHORT) << -3 << 800u;
        QTest::newRow("silence") << int(SIMSTAND_FAULT_SILENCE) << -3 << 800u;
        QTest::newRow("late: the previous report") << int(SIMSTAND_FAULT_LATE) << 1 << 800u;
    }
    void readStatusOverUsb()
    {
        QFETCH(int, fault);
        QFETCH(int, result);
        QFETCH(uint, heldFlow2);
        auto fm = makePanel();
        fm->sendRequest();
        // The first exchange is fault-free, so every row starts with a held block of flow 2 = 800.
        QCOMPARE(fm->readStatus(), 1);
        QCOMPARE(fm->status().flow2, 800u);
        QVERIFY(stand->setInput(board, "flow2", 900));
        if (fault != SIMSTAND_FAULT_NONE)
            QVERIFY(stand->fault(board, fault));
        LogCapture log;

        fm->sendRequest();
        QCOMPARE(fm->readStatus(), result);

        QCOMPARE(fm->status().flow2, heldFlow2);
        // Exactly one CRC error line when the read returned -3, and none otherwise, including the
        // late row that returned 1.
        QCOMPARE(log.count("CPFm[ERR] USB packet CRC"), result == -3 ? 1 : 0);
    }

    // What the board reports arrives field by field.
    void theBoardsReadingsArrive()
    {
        // Sensor select 2. The asserts show flow1() then yielding the second sensor's 1480 rather
        // than the first's 1500.
        QVERIFY(stand->setInput(board, "sensor", 2));
        auto fm = makePanel();
        tick(*fm);
        const CPFmStatus& s = fm->status();
        QCOMPARE(s.temperature1, int16_t(2350));
        QCOMPARE(s.temperature2, int16_t(2410));
        QCOMPARE(s.flow1First, 1500u);
        QCOMPARE(s.flow1Second, 1480u);
        QCOMPARE(s.flow1(), 1480u);
        QCOMPARE(s.flow2, 800u);
        QCOMPARE(s.acknowledgement, uint16_t(0));
        for (int word = 0; word < 12; ++word)
            QCOMPARE(s.calibration[size_t(word)], uint16_t(500));
        // Words 0 to 11 read 500 and word 12 reads 1000, as in the fixtures' factoryCalibration().
        QCOMPARE(s.calibration[12], uint16_t(1000));
        QVERIFY(fm->dataValid);
    }

    // A block that fails its CRC-8 on USB: one line, the link closed and
    // opened again (codes 0 then 1), then the reconnect line; the zeroed
    // block held from the start stays.
    void aBadBlockOnUsbReopensTheLink()
    {
        // The fault is set before the first tick, so the only block the panel holds is the zeroed
        // one from construction.
        auto fm = makePanel();
        QVERIFY(stand->fault(board, SIMSTAND_FAULT_BAD_CRC8));
        QSignalSpy sent(fm.get(), &DevicePanel::con_state);
        LogCapture log;

        tick(*fm);

        QCOMPARE(log.count("CPFm[ERR] USB packet CRC"), 1);
        QVERIFY(log.inOrder({"CPFm[ERR] USB packet CRC", "USB: CLOSED", "Try to open usb", "PORT: OPEN",
                             "[Ok] Connect device", "CPFm[ERR] R_CONNECT!!"}));
        // Code 0 when the link is closed, then code 1 when it is open again, nothing more.
        QCOMPARE(codes(sent), (QList<int>{0, 1}));
        VERIFY_CONNECTED(fm.get());
        QVERIFY(fm->linkCheckTimer()->isActive());
        // Exactly one open handle after close and reopen: the old one did not stay open beside the
        // new one.
        QCOMPARE(stand->openHandles(board), 1);
        QVERIFY(!fm->dataValid);
        QCOMPARE(fm->status().acknowledgement, uint16_t(0));
        QCOMPARE(fm->status().calibration, CPFmCalibration{});
        // The failed tick does not count as a refresh, so the refresh counter is still 0.
        QCOMPARE(fm->refreshCount(), 0);

        // The next tick reads a good block, so the fault applied to one exchange only, and the
        // reopened link carries it.
        tick(*fm);
        QVERIFY(fm->dataValid);
        QCOMPARE(fm->status().flow2, 800u);
    }

    // A failed exchange on USB, reopened at once: a block that only failed
    // its check leaves the readings shown; a transfer that failed (no
    // answer, or no board) shows them as not current until a block comes
    // again, over the reopened link, or, with the board gone, not at all.
    void aFailedTransferShowsTheReadingsAsNotCurrent_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stillShown");
        QTest::addColumn<bool>("reopened");
        QTest::newRow("bad CRC-8") << "bad crc8" << true << true;
        QTest::newRow("read fails") << "read fails" << false << true;
        QTest::newRow("cable pulled out") << "pulled out" << false << false;
    }
    void aFailedTransferShowsTheReadingsAsNotCurrent()
    {
        QFETCH(QString, how);
        QFETCH(bool, stillShown);
        QFETCH(bool, reopened);
        auto fm = makePanel();
        tick(*fm);
        // The flow 2 label after one good tick; its text is compared again after the failure.
        QLabel* flow = fm->findChild<QLabel*>("fl2_flow_in");
        const QString shown = flow->text();
        QCOMPARE(shown, QStringLiteral("48"));
        if (how == "pulled out")
            QVERIFY(stand->pullOut(board, true));
        else
            QVERIFY(stand->fault(board, how == "bad crc8" ? SIMSTAND_FAULT_BAD_CRC8 : SIMSTAND_FAULT_SILENCE));

        tick(*fm);
        // A block that only failed its check keeps the old text. A failed transfer replaces it
        // with dashes.
        QCOMPARE(flow->text(), stillShown ? shown : QStringLiteral("----"));
        // A failed read leaves the flag to the link check; a lost link not.
        QCOMPARE(fm->dataValid, stillShown);
        // The reopen succeeds unless the board was pulled out, in which case the link stays closed
        // and the panel disconnected.
        QCOMPARE(fm->connection()->isLinkOpen(), reopened);
        QCOMPARE(fm->isConnected(), reopened);
        if (!reopened)
            return;
        // Only reached when the link was reopened: the first good block afterwards brings back the
        // old text and sets dataValid.
        tick(*fm);
        QCOMPARE(flow->text(), shown);
        QVERIFY(fm->dataValid);
    }

    void aReconnectThatFailsLeavesThePanelDisconnected()
    {
        auto fm = makePanel();
        QSignalSpy sent(fm.get(), &DevicePanel::con_state);
        stand->unplug(board);
        LogCapture log;

        tick(*fm);

        // With the board gone, the read fails and the reopen fails in turn, yet the reconnect line
        // still closes the sequence.
        QVERIFY(log.inOrder({"CPFm[ERR] USB packet CRC", "USB: CLOSED", "Try to open usb",
                             "CPFm[WARN]: _connect() fail.", "CPFm[ERR] R_CONNECT!!"}));
        // Closed for the reconnect, and closed again when it failed: 0, never 1.
        QVERIFY(!sent.isEmpty());
        // Every code sent is Disconnecting: once for the close and once when the reopen fails,
        // never a Connected in between.
        QCOMPARE(codes(sent).count(LinkCode::Disconnecting), sent.size());
        // The disconnect timer runs at 1500 ms after a failed reconnect.
        VERIFY_DISCONNECTED(fm.get(), 1500);
        QVERIFY(!fm->linkButton()->isChecked());
    }

    // ---- which path: the check by the link open, the reconnect by the name ----------

    void theCheckByteFollowsTheLinkOpen_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::newRow("serial link, USB chosen since") << true;
        QTest::newRow("USB link, serial chosen since") << false;
    }
    // A serial frame has passed its CRC-16, a USB report has only its CRC-8:
    // which check a block gets is judged by the link open, whatever the
    // interface choice says meanwhile.
    void theCheckByteFollowsTheLinkOpen()
    {
        // Each row opens one kind of link and then changes the interface choice, so the link open
        // and the choice disagree when the bad block arrives.
        QFETCH(bool, serial);
        auto peer = startPeer();
        QVERIFY(peer);
        if (serial)
            chooseSerial(*peer);
        auto fm = makePanel();
        QCOMPARE(fm->connection()->isSerialLinkOpen(), serial);
        // Changes only the choice. The link opened by the constructor stays as it is, as the row
        // names describe.
        fm->connection()->setInterface(serial);
        LogCapture log;
        if (serial) {
            QByteArray badCheckByte = handMadeStatus(0);
            badCheckByte[47] = char(badCheckByte.at(47) ^ 0xFF);
            peer->queueStatus(toBytes(badCheckByte));
            QCOMPARE(serialExchange(*fm, *peer), 1);
            // Serial link: the block with a bad check byte is still taken (flow 2 of 200000),
            // since the frame has already passed its CRC-16.
            QCOMPARE(fm->status().flow2, 200000u);
        } else {
            QVERIFY(stand->fault(board, SIMSTAND_FAULT_BAD_CRC8));
            tick(*fm);
            QCOMPARE(log.count("CPFm[ERR] USB packet CRC"), 1);
            // USB link: the same kind of fault is refused, and the zeroed block from construction
            // stays (flow 2 of 0).
            QCOMPARE(fm->status().flow2, 0u);
        }
    }

    void aFailedExchangeReconnectsByTheInterfaceName_data()
    {
        QTest::addColumn<bool>("chosenUsb");
        QTest::newRow("chosen USB, moved to the port the bench announced") << true;
        QTest::newRow("chosen serial") << false;
    }
    // The bench's announcement moves the link onto the serial port and
    // leaves the name: a meter chosen on USB is reopened after a failed
    // exchange as on USB, one chosen serial just tries again.
    void aFailedExchangeReconnectsByTheInterfaceName()
    {
        QFETCH(bool, chosenUsb);
        auto peer = startPeer();
        QVERIFY(peer);
        if (!chosenUsb)
            chooseSerial(*peer);
        auto fm = makePanel();
        // The announced port moves the link onto the pseudo-terminal whatever interface was
        // chosen, as the next three lines check.
        fm->changed_com_cp_fm_nums(QString::fromStdString(peer->slavePath()));
        QVERIFY(fm->connection()->isSerialLinkOpen());
        // The type follows the open link (1 for serial), while the name keeps the choice from
        // config.
        QCOMPARE(fm->connection()->interfaceType(), 1);
        QCOMPARE(fm->connection()->interfaceName(), chosenUsb ? QStringLiteral("USB") : QStringLiteral("COM"));

        peer->setReply(sim::SerialPeer::Reply::Silent, -1);
        const int answeredBefore = peer->answered();
        QSignalSpy sent(fm.get(), &DevicePanel::con_state);
        LogCapture log;
        tick(*fm);
        QTRY_COMPARE_WITH_TIMEOUT(peer->answered(), answeredBefore + 1, kWaitMs);

        if (chosenUsb) {
            // Chosen USB but running on serial: the serial port is closed and opened again, with
            // codes 0 and 1, and the link-check timer starts. The joined log is printed if the
            // order is wrong.
            QVERIFY2(log.inOrder({"RS232: CLOSED", "Try to open com", "PORT: OPEN", "[Ok] Connect device",
                                  "CPFm[ERR] R_CONNECT!!"}),
                     qPrintable(log.lines().join('|')));
            QCOMPARE(codes(sent), (QList<int>{0, 1}));
            QVERIFY(fm->linkCheckTimer()->isActive());
        } else {
            // Chosen serial: the failed exchange causes no close, no codes and no reconnect line;
            // it is simply tried again on the next tick.
            QVERIFY(sent.isEmpty());
            QVERIFY(!log.contains("RS232: CLOSED"));
            QVERIFY(!log.contains("CPFm[ERR] R_CONNECT!!"));
        }
        QVERIFY(fm->connection()->isSerialLinkOpen());
        VERIFY_CONNECTED(fm.get());
    }

    // ---- the calibration write -------------------------------------------------

    void aWriteRepeatsUntilAcknowledged()
    {
        // The board does not acknowledge yet, so the write stays pending through the first rounds.
        QVERIFY(stand->setInput(board, "acknowledge", 0));
        auto fm = makePanel();
        stand->clearLog(board);
        const CPFmCalibration values = distinctCalibration();

        fm->requestCalibrationWrite(values);
        // Three ticks make three reports, each repeating command 1 and all 13 words. The board
        // stores nothing while it does not acknowledge.
        for (int round = 0; round < 3; ++round)
            tick(*fm);

        QCOMPARE(fm->request().command, uint16_t(1));
        const QList<QByteArray> reports = stand->reports(board);
        QCOMPARE(reports.size(), 3);
        for (const QByteArray& report : reports)
            QCOMPARE(report.mid(3, 28).toHex(' '), (QByteArray::fromHex("0100") + kCalibrationWireBytes).toHex(' '));
        // value_or(-1) tells a missing value apart from a real count of 0.
        QCOMPARE(stand->value(board, "writes").value_or(-1), 0.0);

        // Once the board acknowledges, the same tick stores all 13 words. The returned block
        // carries acknowledgement 1 and the new words, and the panel clears the command.
        QVERIFY(stand->setInput(board, "acknowledge", 1));
        tick(*fm);
        QCOMPARE(stand->value(board, "writes").value_or(-1), 1.0);
        for (int word = 0; word < 13; ++word) {
            const QByteArray name = "stored" + QByteArray::number(word);
            QCOMPARE(stand->value(board, name.constData()).value_or(-1), double(values[size_t(word)]));
        }
        QCOMPARE(fm->status().acknowledgement, uint16_t(1));
        QCOMPARE(fm->status().calibration, values);
        QCOMPARE(fm->request().command, uint16_t(0));

        // A plain poll again; the words stay in the request.
        tick(*fm);
        // The words stay in the request; only the command goes back to 0, so the board does not
        // store them a second time.
        QCOMPARE(stand->reports(board).last().mid(3, 28).toHex(' '),
                 (QByteArray::fromHex("0000") + kCalibrationWireBytes).toHex(' '));
        QCOMPARE(stand->value(board, "writes").value_or(-1), 1.0);
    }

    // Only the word 1 says the meter took the write: any other value,
    // whichever of its bytes holds a 1, leaves the write pending, and the
    // next request carries it again.
    void anAcknowledgementOtherThanOneLeavesTheWritePending_data()
    {
        QTest::addColumn<int>("acknowledgement");
        QTest::newRow("0") << 0;
        QTest::newRow("2") << 2;
        QTest::newRow("1 in the high byte") << 0x0100;
        QTest::newRow("1 in the low byte, more in the high") << 0x0101;
        QTest::newRow("65535") << 0xFFFF;
    }
    void anAcknowledgementOtherThanOneLeavesTheWritePending()
    {
        QFETCH(int, acknowledgement);
        QVERIFY(stand->setInput(board, "acknowledge", 0));
        auto fm = makePanel();
        fm->requestCalibrationWrite(distinctCalibration());
        // queueReply() puts the hand-made block in place of the board's next reply, so the
        // acknowledgement word is exactly the row's value.
        QVERIFY(stand->queueReply(board, handMadeStatus(uint16_t(acknowledgement))));
        tick(*fm);
        // The value is kept in the status as received, yet only exactly 1 clears the command.
        QCOMPARE(fm->status().acknowledgement, uint16_t(acknowledgement));
        QCOMPARE(fm->request().command, uint16_t(1));

        stand->clearLog(board);
        QVERIFY(stand->queueReply(board, handMadeStatus(1)));
        tick(*fm);
        // The next request still carries the write, which shows the pending write survived the
        // refused acknowledgement.
        QCOMPARE(stand->reports(board).size(), 1);
        QCOMPARE(stand->reports(board).first().mid(3, 28).toHex(' '),
                 (QByteArray::fromHex("0100") + kCalibrationWireBytes).toHex(' '));
        QCOMPARE(fm->request().command, uint16_t(0));
    }

    void anAcknowledgementWithNothingPendingLeavesZero()
    {
        auto fm = makePanel();
        // An acknowledgement of 1 with no write pending is recorded but changes nothing in the
        // request.
        QVERIFY(stand->queueReply(board, handMadeStatus(1)));
        tick(*fm);
        QCOMPARE(fm->status().acknowledgement, uint16_t(1));
        QCOMPARE(fm->request().command, uint16_t(0));
    }

    // The acknowledgement counts only in a block that passed its checks.
    void aDamagedAcknowledgementLeavesTheWritePending()
    {
        auto fm = makePanel();
        fm->requestCalibrationWrite(distinctCalibration());
        QByteArray damaged = handMadeStatus(1);
        // Acknowledgement 1, but with every bit of the check byte flipped, so the block fails on
        // USB.
        damaged[47] = char(damaged.at(47) ^ 0xFF);
        QVERIFY(stand->queueReply(board, damaged));

        tick(*fm);
        QCOMPARE(fm->request().command, uint16_t(1));
        // The refused block leaves the held acknowledgement at 0, as read at construction.
        QCOMPARE(fm->status().acknowledgement, uint16_t(0));

        // The following tick takes the board's own reply. It acknowledges the write and carries
        // the stored words, so the command clears.
        tick(*fm);
        QCOMPARE(fm->request().command, uint16_t(0));
        QCOMPARE(fm->status().calibration, distinctCalibration());
    }

    // ---- link state through the panel's own slots -------------------------------

    void partnerCodes_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("shownOnBefore");
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<QString>("link");   // "connected", "disconnected", "as before"

        struct Row {
            const char* slot;
            int code;
            bool shownOn;
            QList<int> sent;
            const char* link;
        };
        // For tnvd, code 1 echoes 5 and code 3 echoes 6, each only when the button does not
        // already show that state. Code 5 connects and sends 1, code 6 disconnects and sends 0.
        // For cptester the same pattern uses 7 and 8 for the echoes and for connect and
        // disconnect. Every other code is ignored.
        const Row rows[] = {
            {"tnvd", 1, false, {5}, "as before"},
            {"tnvd", 1, true, {}, "as before"},
            {"tnvd", 3, true, {6}, "as before"},
            {"tnvd", 3, false, {}, "as before"},
            {"tnvd", 5, false, {1}, "connected"},
            {"tnvd", 6, false, {0}, "disconnected"},
            {"tnvd", 7, false, {}, "as before"},
            {"tnvd", 8, false, {}, "as before"},
            {"tnvd", 0, false, {}, "as before"},
            {"tnvd", 2, false, {}, "as before"},
            {"tnvd", 4, false, {}, "as before"},
            {"tnvd", 9, false, {}, "as before"},
            {"cptester", 1, false, {7}, "as before"},
            {"cptester", 1, true, {}, "as before"},
            {"cptester", 3, true, {8}, "as before"},
            {"cptester", 7, false, {1}, "connected"},
            {"cptester", 8, false, {0}, "disconnected"},
            {"cptester", 5, false, {}, "as before"},
            {"cptester", 6, false, {}, "as before"},
            {"cptester", 2, false, {}, "as before"},
            {"cptester", 4, false, {}, "as before"},
        };
        // Row names take the form "tnvd sends 3, shown on", so a failing row names its partner,
        // its code and its button state.
        for (const Row& r : rows)
            QTest::addRow("%s sends %d%s", r.slot, r.code, r.shownOn ? ", shown on" : "")
                << QString::fromLatin1(r.slot) << r.code << r.shownOn << r.sent << QString::fromLatin1(r.link);
    }
    // One code from one partner. Nothing else is wired, so each row shows
    // one round: what the panel sends back and what becomes of its link.
    void partnerCodes()
    {
        QFETCH(QString, slot);
        QFETCH(int, code);
        QFETCH(bool, shownOnBefore);
        QFETCH(QList<int>, sent);
        QFETCH(QString, link);
        auto fm = makePanel();
        // Each partner's code drives its own button only; the other button must stay unchecked
        // whatever arrives.
        QAbstractButton* shown = slot == "tnvd" ? fm->partnerButton2() : fm->partnerButton3();
        QAbstractButton* other = slot == "tnvd" ? fm->partnerButton3() : fm->partnerButton2();
        {
            // Blocks the button's signals while its starting state is set, so that setup itself
            // sends nothing and the spy sees only the reaction to the code.
            const QSignalBlocker quiet(shown);
            shown->setChecked(shownOnBefore);
        }
        QSignalSpy spy(fm.get(), &DevicePanel::con_state);

        if (slot == "tnvd")
            fm->tnvd_con_state(code);
        else
            fm->cptester_con_state(code);

        QCOMPARE(codes(spy), sent);
        // For a connected or not-connected code, the button's check state and its icon follow the
        // code. For any other code the button keeps its starting state.
        if (code == LinkCode::Connected || code == LinkCode::NotConnected) {
            const bool on = code == LinkCode::Connected;
            QCOMPARE(shown->isChecked(), on);
            QVERIFY(showsIcon(shown, on ? DevicePanel::powerOnIcon : DevicePanel::powerOffIcon));
        } else {
            QCOMPARE(shown->isChecked(), shownOnBefore);
        }
        QVERIFY(!other->isChecked());
        if (link == "disconnected") {
            VERIFY_DISCONNECTED(fm.get(), 1500);
        } else {
            VERIFY_CONNECTED(fm.get());
            // Only a connect request starts the link-check timer.
            QCOMPARE(fm->linkCheckTimer()->isActive(), link == "connected");
        }
    }

    void theDisconnectTimerRepeatsCodeThree()
    {
        auto fm = makePanel();
        QSignalSpy sent(fm.get(), &DevicePanel::con_state);
        // The disconnect is sent as 0 first. The disconnect timer then repeats NotConnected, and
        // the wait stops once it has appeared twice.
        fm->tnvd_con_state(LinkCode::Partner2Off);
        QTRY_VERIFY_WITH_TIMEOUT(codes(sent).count(LinkCode::NotConnected) >= 2, kWaitMs);
        QCOMPARE(codes(sent).first(), 0);
        QVERIFY(!codes(sent).contains(LinkCode::Connected));

        // Connecting again stops it.
        fm->tnvd_con_state(LinkCode::Partner2On);
        VERIFY_CONNECTED(fm.get());
        QCOMPARE(codes(sent).last(), 1);
    }

    void theFirstTenRefreshesReportTheLink()
    {
        auto fm = makePanel();
        QSignalSpy sent(fm.get(), &DevicePanel::con_state);
        // Thirteen exchanges reach the board, but only the first ten send code 1, and the refresh
        // counter stops at 10.
        for (int round = 0; round < 13; ++round)
            tick(*fm);
        QCOMPARE(stand->value(board, "exchanges").value_or(-1), 13.0);
        QCOMPARE(codes(sent), QVector<int>(10, 1).toList());
        QCOMPARE(fm->refreshCount(), 10);

        // After that only a connect tells the partners.
        sent.clear();
        // A connect starts a new announcement: the next tick sends code 1 again, once.
        fm->connectionToggled(true);
        tick(*fm);
        QCOMPARE(codes(sent), QList<int>{1});
    }

    void linkCheckClearsDataValid()
    {
        auto fm = makePanel();
        tick(*fm);
        QVERIFY(fm->dataValid);
        // The link-check timer is started directly at 10 ms, and when it fires it clears
        // dataValid, which the first tick had set.
        fm->linkCheckTimer()->start(10);
        QTRY_VERIFY(!fm->dataValid);
    }

    void partnerButtonsShowAndHide()
    {
        auto fm = makePanel();
        // The panel must be shown, because isVisible() is false for any widget of a hidden window.
        fm->show();
        fm->setTnvdButtonVisible(false);
        QVERIFY(!fm->partnerButton2()->isVisible());
        QVERIFY(fm->partnerButton3()->isVisible());
        fm->setCpTesterButtonVisible(false);
        QVERIFY(!fm->partnerButton3()->isVisible());
        fm->setTnvdButtonVisible(true);
        fm->setCpTesterButtonVisible(true);
        QVERIFY(fm->partnerButton2()->isVisible());
        QVERIFY(fm->partnerButton3()->isVisible());
    }

    // ---- the port the bench announces -----------------------------------------

    void anAnnouncedPortSwitchesTheLinkToIt()
    {
        auto peer = startPeer();
        QVERIFY(peer);
        auto fm = makePanel();
        // The constructor opened USB, since config names no serial port.
        QVERIFY(fm->connection()->isLinkOpen() && !fm->connection()->isSerialLinkOpen());
        const QString port = QString::fromStdString(peer->slavePath());
        LogCapture log;

        fm->changed_com_cp_fm_nums(port);

        QVERIFY(log.contains("CPFM COM " + port));
        QCOMPARE(fm->connection()->interfaceType(), 1);
        // The link follows the port; the name stays the one chosen.
        QCOMPARE(fm->connection()->interfaceName(), QStringLiteral("USB"));
        QCOMPARE(fm->connection()->comPortCpFm(), port);
        QVERIFY(fm->connection()->isSerialLinkOpen());
        VERIFY_CONNECTED(fm.get());
        // A real exchange over the announced port gives the board's first block.
        QCOMPARE(serialExchange(*fm, *peer), 1);
        QCOMPARE(fm->status().flow2, 800u);
    }

    void anAnnouncedPortThatCannotOpen_data()
    {
        QTest::addColumn<bool>("connectedBefore");
        QTest::newRow("was polling") << true;
        QTest::newRow("never connected") << false;
    }
    // A panel that was polling ends up disconnected rather than ticking on a
    // closed link; one that never connected stays as it was.
    void anAnnouncedPortThatCannotOpen()
    {
        QFETCH(bool, connectedBefore);
        // With the board unplugged, the constructor never connects, so the panel starts without a
        // link.
        if (!connectedBefore)
            stand->unplug(board);
        auto fm = makePanel();
        QSignalSpy sent(fm.get(), &DevicePanel::con_state);
        LogCapture log;

        // A path in the temporary folder that does not exist, so the serial open always fails.
        fm->changed_com_cp_fm_nums(dir->filePath("no-such-port"));

        QVERIFY(log.contains("CPFm[WARN]: _connect() fail."));
        QVERIFY(!fm->connection()->isLinkOpen());
        QVERIFY(!fm->exchangeTimer()->isActive());
        if (connectedBefore) {
            // A panel that was polling sends one code 0 and falls back to disconnected with its
            // 1500 ms timer running. One that never connected sends nothing and starts no timer.
            QCOMPARE(codes(sent), QList<int>{0});
            VERIFY_DISCONNECTED(fm.get(), 1500);
        } else {
            QVERIFY(sent.isEmpty());
            QVERIFY(!fm->disconnectTimer()->isActive());
        }
    }

    // ---- in the main window ------------------------------------------------------

    void theMainWindowShowsAndWiresTheFlowMeter()
    {
        // Both boards are on the stand, so the bench panel and the flow meter panel both connect
        // when the window is built.
        QVERIFY(stand->plug(Tnvd::vendorId, Tnvd::productId) > 0);
        MainWindow w;
        Tnvd* bench = w.tnvdPanel();
        CPFm* fm = w.cpfmPanel();
        QVERIFY(bench && fm);
        QTabWidget* tabs = w.tabWidget();
        // Three tabs, with the flow meter second and the bench third. The window opens on the
        // first tab and gives the flow meter the bench's style and style sheet.
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(1), QStringLiteral("FLOW METER"));
        QCOMPARE(tabs->widget(1), static_cast<QWidget*>(fm));
        QCOMPARE(tabs->tabText(2), QStringLiteral("TEST BENCH"));
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(fm->style(), bench->style());
        QCOMPARE(fm->styleSheet(), bench->styleSheet());
        QVERIFY(bench->isConnected() && fm->isConnected());
        // Both exchange timers are stretched after construction, so no tick in either panel adds
        // codes to the spies.
        fm->exchangeTimer()->setInterval(kNoTicks);
        bench->exchangeTimer()->setInterval(kNoTicks);

        // Each shows the other as connected already, so a code 1 echoes nothing.
        bench->partnerButton2()->setChecked(true);
        fm->partnerButton2()->setChecked(true);
        QSignalSpy fmCodes(fm, &DevicePanel::con_state);
        QSignalSpy benchCodes(bench, &DevicePanel::con_state);

        // The bench's "connect the flow meter" reaches it once...
        emit bench->con_state(LinkCode::Partner2On);
        // The bench's code arrives at the flow meter exactly once, which shows a single connection
        // between the two panels.
        QCOMPARE(codes(fmCodes), QList<int>{1});
        // ...and the flow meter's "connect the bench" reaches the bench once.
        benchCodes.clear();
        emit fm->con_state(LinkCode::Partner2On);
        QCOMPARE(codes(benchCodes), QList<int>{1});

        LogCapture log;
        // The bench's port announcement reaches the flow meter's slot, which logs the port once.
        emit bench->com_cp_fm_nums_changed(QStringLiteral("ttyFM"));
        QCOMPARE(log.count("CPFM COM ttyFM"), 1);
    }
};

// Builds the test's entry point for TestCPFm, which runs every private slot as a test.
KORVANE_TEST_MAIN(TestCPFm)
#include "tst_cpfm.moc"
