// A panel's Connection: which link it opens from "./config.ini", what it logs,
// and the exchange through it, over a pseudo-terminal and the simulated
// libhidapi.so in a temporary application folder.

#include "support/simstand.h"
#include "support/testsupport.h"

#include "base/seams.h"
#include "boards/echoboard.h"
#include "link/connection.h"
#include "serialpeer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>

using korvanetest::LogCapture;
using korvanetest::SimStand;
using korvanetest::TempAppDir;

namespace {
// Vendor and product ID pair of one board, as passed to Connection.
struct DeviceIds {
    uint16_t vendor;
    uint16_t product;
};
// Test bench, flow meter, CP tester, by device index 1..3.
const DeviceIds kIds[] = {{0xC251, 0x1701}, {0x1251, 0x5201}, {0x5631, 0x5346}};
// Config keys holding each row's serial port name, in device index order 1..3, inside the TNVD
// group.
const char* const kPortKeys[] = {"CHECKBOX_COM_TNVD", "CHECKBOX_COM_CPFM", "CHECKBOX_COM_CPTESTER"};
// Log tags each device index writes before trying its serial port; only the flow meter's tag is
// followed by the port name (see eachDeviceIndexPicksItsInterfaceKeyAndPort), hence its trailing
// space.
const char* const kDeviceTags[] = {"TNVD COM", "CP FM COM ", "CP TESTER COM"};

// Builds an unparented Connection for device index 1..3 with that board's IDs; index 1 gives
// 0xC251/0x1701. Any other index would read outside kIds, so the test of index 0 calls the
// constructor itself.
std::unique_ptr<Connection> makeConnection(int index)
{
    const DeviceIds ids = kIds[index - 1];
    return std::make_unique<Connection>(nullptr, ids.vendor, ids.product, index);
}

// Copies what receive hands out; the result is empty when it gives no data or zero length, as a
// closed link does.
QByteArray received(Connection& link)
{
    const uint8_t* data = nullptr;
    uint16_t length = 0;
    link.receive(data, length);
    return length && data ? QByteArray(reinterpret_cast<const char*>(data), length) : QByteArray();
}

// Object names of the three rows' port lists, in device index order.
const char* const kPortBoxes[] = {"portBox_tnvd", "portBox_cpfm", "portBox_cp_tester"};

// Returns null if the dialog has no child of that name and type; checkBox below does the same.
QComboBox* combo(Connection& link, const char* name)
{
    return link.findChild<QComboBox*>(name);
}

QCheckBox* checkBox(Connection& link, const char* name)
{
    return link.findChild<QCheckBox*>(name);
}

// The checked states of the three rows' buttons named `stem` 1..3.
QList<bool> rowChoices(Connection& link, const QString& stem)
{
    QList<bool> checked;
    for (int row = 1; row <= 3; ++row)
        checked << link.findChild<QRadioButton*>(stem + QString::number(row))->isChecked();
    return checked;
}

// As the operator picks a port from a row's list with the arrow keys: the
// list holds the name (a port seen by an earlier scan) and is activated on it.
void choosePort(Connection& link, const char* list, const QString& name)
{
    QComboBox* box = combo(link, list);
    // A name not yet listed is appended, as if an earlier scan had found it.
    if (box->findText(name) < 0)
        box->addItem(name);
    const int target = box->findText(name);
    // Start one item off the target and step onto it with one key, so the list's own key handling
    // makes the choice: target 0 starts at 1 and presses Up, target 3 starts at 2 and presses
    // Down.
    const bool fromAbove = target > 0;
    box->setCurrentIndex(fromAbove ? target - 1 : target + 1);
    QTest::keyClick(box, fromAbove ? Qt::Key_Down : Qt::Key_Up);
    // Fails the calling test if the key did not land on the name.
    QCOMPARE(box->currentIndex(), target);
}

// The lines of one INI group as the file holds them.
QStringList groupLines(const QByteArray& ini, const QString& group)
{
    QStringList lines;
    bool inside = false;
    for (const QString& line : QString::fromUtf8(ini).split('\n')) {
        // A header line sets the state: only the exact [group] header turns it on, and any other
        // header turns it off.
        if (line.startsWith('['))
            inside = line == '[' + group + ']';
        else if (inside && !line.isEmpty())
            lines << line;
    }
    return lines;
}
}

class TestConnection : public QObject {
    Q_OBJECT

    std::unique_ptr<TempAppDir> dir;

    // Writes the given keys into the TNVD group of the folder's config.ini; QSettings writes them
    // to disk when the object goes out of scope at the end.
    void writeConfig(const QMap<QString, QVariant>& tnvd)
    {
        QSettings ini(dir->filePath("config.ini"), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        ini.beginGroup("TNVD");
        for (auto it = tnvd.begin(); it != tnvd.end(); ++it)
            ini.setValue(it.key(), it.value());
        ini.endGroup();
    }

private slots:
    // init and cleanup run around every test, so each one gets a fresh temporary application
    // folder and no config.ini carries over.
    void init() { dir = std::make_unique<TempAppDir>(); }
    void cleanup() { dir.reset(); }

    void isTheDialogCon()
    {
        // The IDs 1 and 2 are arbitrary; only what the constructor sets up is checked.
        Connection link(nullptr, 1, 2, 2);
        QCOMPARE(link.windowTitle(), QStringLiteral("Con"));
        QVERIFY(!link.isVisible());
    }

    void closingTheDialogReopensTheLink()
    {
        SimStand stand(*dir);
        // plug returns a handle that is used below to count the board's open handles.
        const int bench = stand.plug(kIds[0].vendor, kIds[0].product, "echo");
        auto link = makeConnection(1);
        link->show();
        QVERIFY(QTest::qWaitForWindowExposed(link.get()));
        // The capture starts after show, so its first line comes from the close.
        LogCapture log;
        QVERIFY(link->close());
        QVERIFY(!link->isVisible());
        QCOMPARE(log.lines().front(), QStringLiteral("Try to open usb"));
        QVERIFY(link->isLinkOpen());
        // The close opened exactly one handle and left no earlier one open.
        QCOMPARE(stand.openHandles(bench), 1);
    }

    void withoutConfigEveryLinkIsUsbWithoutPorts_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("test bench") << 1;
        QTest::newRow("flow meter") << 2;
        QTest::newRow("CP tester") << 3;
    }
    void withoutConfigEveryLinkIsUsbWithoutPorts()
    {
        // Without config.ini every index falls back to USB with no port names, cycles on, angle
        // off and 1024 encoder impulses, and hides the cycles and pump boxes. Reading these
        // defaults does not create the file.
        QFETCH(int, index);
        auto link = makeConnection(index);
        QCOMPARE(link->interfaceName(), QStringLiteral("USB"));
        QCOMPARE(link->interfaceType(), 0);
        QCOMPARE(link->comPortTnvd(), QString());
        QCOMPARE(link->comPortCpFm(), QString());
        QCOMPARE(link->comPortCpTester(), QString());
        QVERIFY(link->settings()->cyclesOn);
        QVERIFY(!link->settings()->angleOn);
        QCOMPARE(link->settings()->encoderImpulses, uint16_t(1024));
        QVERIFY(link->findChild<QCheckBox*>("checkBox_cycles")->isHidden());
        QVERIFY(link->findChild<QCheckBox*>("checkBox_pump")->isHidden());
        QVERIFY(!dir->exists("config.ini"));
    }

    void usbWithoutIdsLeavesHidapiAlone()
    {
        SimStand stand(*dir);
        QVERIFY(stand.isValid());
        Connection link(nullptr, 0, 0x1701, 1);
        LogCapture log;
        // Vendor 0 gives -1 before any library call, so the only log line is the attempt itself.
        // Compare -2 when the IDs are set but no library or device answers, and -3 when a serial
        // port fails.
        QCOMPARE(link.openLink(), -1);
        QCOMPARE(log.lines(), QStringList({"Try to open usb"}));
        QVERIFY(!link.isLinkOpen());
        Connection noProduct(nullptr, 0xC251, 0, 1);
        // A zero product ID fails the same way.
        QCOMPARE(noProduct.openLink(), -1);
    }

    void usbWithoutDeviceOrLibraryFails_data()
    {
        QTest::addColumn<bool>("library");
        QTest::newRow("no library") << false;
        QTest::newRow("no device") << true;
    }
    void usbWithoutDeviceOrLibraryFails()
    {
        QFETCH(bool, library);
        std::unique_ptr<SimStand> stand;
        // Without a SimStand the folder has no simulated library; with one, the library loads but
        // nothing is plugged in.
        if (library)
            stand = std::make_unique<SimStand>(*dir);
        auto link = makeConnection(2);
        LogCapture log;
        QCOMPARE(link->openLink(), -2);
        QVERIFY(!link->isLinkOpen());
        QCOMPARE(log.lines().front(), QStringLiteral("Try to open usb"));
        // Neither case reaches PORT: OPEN, and a send on the unopened link returns -1.
        QVERIFY(!log.contains("PORT: OPEN"));
        QCOMPARE(link->send(QByteArray("x")), -1);
    }

    void usbExchangeCarriesBlocks()
    {
        SimStand stand(*dir);
        const int meter = stand.plug(kIds[1].vendor, kIds[1].product, "echo");
        auto link = makeConnection(2);
        LogCapture log;
        QCOMPARE(link->openLink(), 1);
        QCOMPARE(log.lines().last(), QStringLiteral("PORT: OPEN"));
        // A USB send returns 0 on success, while a serial send returns the block size plus 4 (see
        // below).
        QCOMPARE(link->send(QByteArray(28, '\x3c')), 0);
        const QByteArray reply = received(*link);
        // Every USB reply is one 256-byte report; the echo board puts ECHO at bytes 2..5.
        QCOMPARE(reply.size(), 256);
        QCOMPARE(reply.mid(2, 4), QByteArray("ECHO"));
        // The board saw the 28 bytes starting at byte 3 of the report it received.
        QCOMPARE(stand.reports(meter).front().mid(3, 28), QByteArray(28, '\x3c'));
    }

    // A USB link whose transfer failed (here its board's cable pulled out)
    // is lost: it says so, and tells it once, also when the board is back,
    // for its handle reaches nothing any more. Opened anew, it is not lost
    // and reaches the board again.
    void aUsbLinkWhoseTransferFailedIsLost()
    {
        SimStand stand(*dir);
        const int meter = stand.plug(kIds[1].vendor, kIds[1].product, "echo");
        auto link = makeConnection(2);
        QCOMPARE(link->openLink(), 1);
        QSignalSpy lost(link.get(), &Connection::linkLost);
        const QByteArray block(28, '\x3c');
        QCOMPARE(link->send(block), 0);
        QVERIFY(!link->isLinkLost());

        QVERIFY(stand.pullOut(meter, true));
        // After the pull, send still returns 0; isLinkLost and the single linkLost signal are the
        // only signs of the failure.
        QCOMPARE(link->send(block), 0);
        QVERIFY(link->isLinkLost());
        QCOMPARE(lost.size(), 1);
        // receive on the lost link hands out 256 zero bytes.
        QCOMPARE(received(*link), QByteArray(256, '\0'));
        QVERIFY(stand.pullOut(meter, false));
        QCOMPARE(link->send(block), 0);
        QVERIFY(link->isLinkLost());
        QCOMPARE(lost.size(), 1);
        // Still one report: the send made after plugging back in never reached the board.
        QCOMPARE(stand.reports(meter).size(), 1);

        // Reopening gets a new handle, clears the lost state, and lets the second report through.
        QCOMPARE(link->openLink(), 1);
        QVERIFY(!link->isLinkLost());
        QCOMPARE(link->send(block), 0);
        QCOMPARE(received(*link).mid(2, 4), QByteArray("ECHO"));
        QCOMPARE(stand.reports(meter).size(), 2);
        QVERIFY(!link->isLinkLost());
        QCOMPARE(lost.size(), 1);
    }

    void eachDeviceIndexPicksItsInterfaceKeyAndPort_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("test bench") << 1;
        QTest::newRow("flow meter") << 2;
        QTest::newRow("CP tester") << 3;
    }
    void eachDeviceIndexPicksItsInterfaceKeyAndPort()
    {
        QFETCH(int, index);
        sim::SerialPeer peer;
        QVERIFY(peer.start());
        const QString port = QString::fromStdString(peer.slavePath());
        QMap<QString, QVariant> keys;
        // Only the tested row is marked serial, and every row gets a port, with nonexistent paths
        // for the others, so a link that read another row's key would fail to open.
        for (int row = 1; row <= 3; ++row) {
            keys[QStringLiteral("CHECKBOX_USB_OR_COM_%1").arg(row)] = row == index;
            keys[kPortKeys[row - 1]] = row == index ? port : QStringLiteral("/dev/korvane-wrong-%1").arg(row);
        }
        writeConfig(keys);

        // Each index reads its own CHECKBOX_USB_OR_COM_n: only the tested one comes up as COM with
        // type 1.
        for (int other = 1; other <= 3; ++other) {
            auto link = makeConnection(other);
            QCOMPARE(link->interfaceName(), other == index ? QStringLiteral("COM") : QStringLiteral("USB"));
            QCOMPARE(link->interfaceType(), other == index ? 1 : 0);
        }
        auto link = makeConnection(index);
        // Pseudo-terminals are not among the scanned ports; the name counts
        // all the same, and the row's list shows it.
        QCOMPARE(combo(*link, kPortBoxes[index - 1])->currentText(), port);
        LogCapture log;
        QCOMPARE(link->openLink(), 1);
        // Expected tag line: for index 2 the port path follows "CP FM COM "; for 1 and 3 the tag
        // stands alone.
        const QString tag = QString::fromLatin1(kDeviceTags[index - 1]) + (index == 2 ? port : QString());
        QCOMPARE(log.lines(), QStringList({"Try to open com", tag, "Try to open COM port: " + port, "PORT: OPEN"}));

        const QByteArray block = QByteArray::fromHex("a1b2c3");
        // A serial send returns the block size plus 4, so these 3 bytes give 7.
        QCOMPARE(link->send(block), block.size() + 4);
        // Waits up to 10 s for the peer to answer one frame.
        QTRY_COMPARE_WITH_TIMEOUT(peer.answered(), 1, 10000);
        // The expected reply is the echo board's status for this block wrapped by serialFrame;
        // receive hands out the whole frame in one piece.
        const sim::Bytes status = sim::EchoBoard::statusFor(sim::Bytes(block.begin(), block.end()), 1);
        const sim::Bytes frame = sim::serialFrame(status);
        QCOMPARE(received(*link), QByteArray(reinterpret_cast<const char*>(frame.data()), int(frame.size())));
    }

    void unopenablePortFailsWithItsName_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("absent") << QStringLiteral("/dev/korvane-no-such-port");
        QTest::newRow("empty") << QString();
    }
    void unopenablePortFailsWithItsName()
    {
        // An absent path and an empty name both give -3 and log the name they tried; for the empty
        // one, nothing follows the colon.
        QFETCH(QString, port);
        writeConfig({{"CHECKBOX_USB_OR_COM_2", true}, {"CHECKBOX_COM_CPFM", port}});
        auto link = makeConnection(2);
        LogCapture log;
        QCOMPARE(link->openLink(), -3);
        QCOMPARE(log.lines(), QStringList({"Try to open com", "CP FM COM " + port, "Try to open COM port: " + port,
                                           "COM port error opening: " + port}));
        QVERIFY(!link->isLinkOpen());
    }

    void otherDeviceIndexOpensAnUnnamedPort()
    {
        writeConfig({{"CHECKBOX_USB_OR_COM_1", true}, {"CHECKBOX_COM_TNVD", "/dev/null"}});
        // Index 0 is none of the three rows, so the row-1 serial setting is not read and the link
        // starts as USB. Switched to serial, it tries a port with no name and gets -3.
        Connection link(nullptr, 0xC251, 0x1701, 0);
        QCOMPARE(link.interfaceName(), QStringLiteral("USB"));
        link.setInterface(false);
        LogCapture log;
        QCOMPARE(link.openLink(), -3);
        QCOMPARE(log.lines(), QStringList({"Try to open com", "Try to open COM port: ", "COM port error opening: "}));
    }

    void reopeningClosesFirst_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::newRow("usb") << false;
        QTest::newRow("serial") << true;
    }
    void reopeningClosesFirst()
    {
        QFETCH(bool, serial);
        SimStand stand(*dir);
        const int meter = stand.plug(kIds[1].vendor, kIds[1].product, "echo");
        sim::SerialPeer peer;
        QVERIFY(peer.start());
        auto link = makeConnection(2);
        // In the serial row the flow meter is pointed at the pseudo-terminal; the simulated USB
        // board is plugged in for both rows.
        if (serial) {
            link->setInterface(false);
            link->setComPortCpFm(QString::fromStdString(peer.slavePath()));
        }
        QCOMPARE(link->openLink(), 1);
        // The capture starts after the first open, so the second open's log begins with the close
        // it does first.
        LogCapture log;
        QCOMPARE(link->openLink(), 1);
        const QString closed = serial ? "RS232: CLOSED" : "USB: CLOSED";
        const QString trying = serial ? "Try to open com" : "Try to open usb";
        QCOMPARE(log.lines().mid(0, 2), QStringList({closed, trying}));
        // Over USB the reopen leaves one handle, not two.
        if (!serial)
            QCOMPARE(stand.openHandles(meter), 1);
        log.clear();
        // Destroying the Connection closes the link once and releases the USB handle.
        link.reset();
        QCOMPARE(log.lines(), QStringList({closed}));
        QCOMPARE(stand.openHandles(meter), 0);
    }

    void closedLinkSendsAndReceivesNothing()
    {
        auto link = makeConnection(3);
        LogCapture log;
        // On a link that was never opened, closeLink logs nothing, send returns -1, and receive
        // sets the length to 0 and leaves the caller's pointer where it was.
        link->closeLink();
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(link->send(QByteArray(54, '\1')), -1);
        const uint8_t marker = 0;
        const uint8_t* data = &marker;
        uint16_t length = 99;
        link->receive(data, length);
        QCOMPARE(length, uint16_t(0));
        QCOMPARE(data, &marker);
    }

    void blocksAbove255BytesAreRefusedWhole_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::newRow("usb") << false;
        QTest::newRow("serial") << true;
    }
    void blocksAbove255BytesAreRefusedWhole()
    {
        QFETCH(bool, serial);
        SimStand stand(*dir);
        const int tester = stand.plug(kIds[2].vendor, kIds[2].product, "echo");
        sim::SerialPeer peer;
        QVERIFY(peer.start());
        auto link = makeConnection(3);
        if (serial) {
            // setInterfaceType(1) alone is enough to open serial here; other tests use
            // setInterface(false).
            link->setInterfaceType(1);
            link->setComPortCpTester(QString::fromStdString(peer.slavePath()));
        }
        QCOMPARE(link->openLink(), 1);
        // 257 would go out as a 1-byte block if only its low 8 bits counted.
        QVERIFY(link->send(QByteArray(257, '\x55')) < 0);
        // 256 is refused as well, so the largest block that goes out is 255 bytes.
        QVERIFY(link->send(QByteArray(256, '\x55')) < 0);
        // The wait gives any frame that did slip out time to reach the peer.
        QTest::qWait(50);
        QCOMPARE(peer.frameCount(), 0);
        QCOMPARE(stand.reports(tester).size(), 0);
        // A 5-byte block still goes: 5 plus 4 is returned over serial, 0 over USB.
        QCOMPARE(link->send(QByteArray(5, '\x55')), serial ? 9 : 0);
    }

    // The type picks the link openLink opens; the name stays what it was,
    // so a panel that reads it keeps treating failures as it did.
    void theTypeAloneLeavesTheName_data()
    {
        QTest::addColumn<bool>("usbBefore");
        QTest::addColumn<int>("type");
        QTest::newRow("USB, then serial") << true << 1;
        QTest::newRow("USB, then another serial code") << true << 7;
        QTest::newRow("serial, then USB") << false << 0;
        QTest::newRow("serial, then serial") << false << 1;
    }
    void theTypeAloneLeavesTheName()
    {
        QFETCH(bool, usbBefore);
        QFETCH(int, type);
        auto link = makeConnection(2);
        // setInterface sets both name and type; setInterfaceType below changes the type only.
        link->setInterface(usbBefore);
        const QString name = link->interfaceName();
        QCOMPARE(name, usbBefore ? QStringLiteral("USB") : QStringLiteral("COM"));
        link->setInterfaceType(type);
        QCOMPARE(link->interfaceType(), type);
        QCOMPARE(link->interfaceName(), name);
        LogCapture log;
        // Only the first log line is checked: type 0 opens USB, and each other value tried here, 1
        // or 7, opens serial. The return value is not checked.
        link->openLink();
        QCOMPARE(log.lines().front(), type == 0 ? QStringLiteral("Try to open usb") : QStringLiteral("Try to open com"));
    }

    void loadSettingsFillsTheDialog()
    {
        // Rows 1 and 3 are set to serial and row 2 is left out, so the flow meter (index 2) stays
        // USB.
        writeConfig({{"CHECKBOX_ANGLE_ON", true},
                     {"CHECKBOX_CYCLES_ON", false},
                     {"CHECKBOX_PUMP_ON", true},
                     {"CHECKBOX_COM_CPFM", "COM1"},
                     {"CHECKBOX_COM_TNVD", "ttyKORVANE9"},
                     {"CHECKBOX_USB_OR_COM_1", true},
                     {"CHECKBOX_USB_OR_COM_3", true}});
        auto link = makeConnection(2);
        link->loadSettings("./config.ini");
        // Each checkbox and the settings field behind it agree; cycles stays checked and on
        // although the file holds false.
        QVERIFY(checkBox(*link, "checkBox_angle")->isChecked() && link->settings()->angleOn);
        QVERIFY(checkBox(*link, "checkBox_cycles")->isChecked() && link->settings()->cyclesOn);
        QVERIFY(checkBox(*link, "checkBox_pump")->isChecked() && link->settings()->pumpOn);
        QCOMPARE(combo(*link, "portBox_cpfm")->currentText(), QStringLiteral("COM1"));
        // Not listed by the scan: shown all the same, and the name is taken.
        QCOMPARE(combo(*link, "portBox_tnvd")->currentText(), QStringLiteral("ttyKORVANE9"));
        QCOMPARE(link->comPortTnvd(), QStringLiteral("ttyKORVANE9"));
        // Row choices follow CHECKBOX_USB_OR_COM_n: rs232 for rows 1 and 3, USB for the unset row
        // 2.
        QCOMPARE(rowChoices(*link, "rb_rs232_"), (QList<bool>{true, false, true}));
        QCOMPARE(rowChoices(*link, "rb_USB_"), (QList<bool>{false, true, false}));
        QCOMPARE(link->interfaceName(), QStringLiteral("USB"));
    }

    void saveSettingsWritesTheNineKeys()
    {
        // A top-level key, another group and an extra TNVD key, none of them the dialog's, must
        // all survive the save.
        dir->write("config.ini", "STYLE=Fusion\n\n[SETTING_FOR_ALL]\nLANGUAGE_SET=2\n\n[TNVD]\nSEND_TIMEOUT=150\n");
        writeConfig({{"CHECKBOX_ANGLE_ON", true}, {"CHECKBOX_COM_CPFM", "COM2"}, {"CHECKBOX_USB_OR_COM_3", true}});
        auto link = makeConnection(1);
        link->loadSettings("./config.ini");
        choosePort(*link, "portBox_tnvd", "ttyS4");
        // rb_rs232_2 makes row 2 serial; row 1 was never set, so it saves false, and row 3 keeps
        // true from the file.
        link->findChild<QRadioButton*>("rb_rs232_2")->click();
        QVERIFY(link->saveSettings("./config.ini"));

        const QStringList tnvd = groupLines(dir->read("config.ini"), "TNVD");
        // Cycles saves its default true, pump saves false, and the unset CP tester port saves an
        // empty value.
        const QStringList expected = {"CHECKBOX_ANGLE_ON=true",   "CHECKBOX_CYCLES_ON=true",   "CHECKBOX_PUMP_ON=false",
                                      "CHECKBOX_COM_TNVD=ttyS4",  "CHECKBOX_COM_CPFM=COM2",    "CHECKBOX_COM_CPTESTER=",
                                      "CHECKBOX_USB_OR_COM_1=false", "CHECKBOX_USB_OR_COM_2=true", "CHECKBOX_USB_OR_COM_3=true"};
        for (const QString& line : expected)
            QVERIFY2(tnvd.contains(line), qPrintable(line + " missing from: " + tnvd.join(" | ")));
        // The nine keys plus SEND_TIMEOUT, and nothing else.
        QCOMPARE(tnvd.size(), expected.size() + 1);
        QVERIFY(tnvd.contains("SEND_TIMEOUT=150"));
        QCOMPARE(groupLines(dir->read("config.ini"), "SETTING_FOR_ALL"), QStringList({"LANGUAGE_SET=2"}));
        QCOMPARE(QSettings(dir->filePath("config.ini"), QSettings::IniFormat).value("STYLE").toString(),
                 QStringLiteral("Fusion"));
    }

    // A config.ini QSettings cannot read leaves the dialog as it is; the
    // save keeps it aside whole and writes the choices into a fresh file.
    void unreadableConfigIsKeptAside()
    {
        // The two keys before the unreadable line must not be picked up either.
        const QByteArray file = "[TNVD]\nCHECKBOX_PUMP_ON=true\nCHECKBOX_USB_OR_COM_1=true\n" + korvanetest::unreadableIniLine();
        dir->write("config.ini", file);
        auto link = makeConnection(1);
        link->loadSettings("./config.ini");
        // Nothing from the file reaches the dialog: pump stays unchecked and no row is serial.
        QVERIFY(!checkBox(*link, "checkBox_pump")->isChecked());
        QCOMPARE(rowChoices(*link, "rb_rs232_"), (QList<bool>{false, false, false}));
        QVERIFY(link->saveSettings("./config.ini"));
        // The old file is kept byte for byte as config.ini.unreadable.
        QCOMPARE(dir->read("config.ini.unreadable"), file);
        QSettings saved(dir->filePath("config.ini"), QSettings::IniFormat);
        // The fresh file holds the dialog's state, so both keys read false.
        QCOMPARE(saved.value("TNVD/CHECKBOX_PUMP_ON").toString(), QStringLiteral("false"));
        QCOMPARE(saved.value("TNVD/CHECKBOX_USB_OR_COM_1").toString(), QStringLiteral("false"));
    }

    // While the dialog shows, its clicks and port picks make a choice only:
    // the link, opened anew meanwhile (as a reconnect opens it), goes where
    // it was, and the panels tell its kind by what it is. Closing the dialog
    // opens it where the choice says; closed by an end signal, it stays
    // where it was.
    void theDialogHoldsTheLinkUntilItCloses_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("endSignal");
        QTest::newRow("USB clicked, closed") << "USB" << false;
        QTest::newRow("USB clicked, closed by an end signal") << "USB" << true;
        QTest::newRow("another line picked, closed") << "other line" << false;
        QTest::newRow("another line picked, closed by an end signal") << "other line" << true;
    }
    void theDialogHoldsTheLinkUntilItCloses()
    {
        QFETCH(QString, choice);
        QFETCH(bool, endSignal);
        SimStand stand(*dir);
        QVERIFY2(stand.isValid(), qPrintable(stand.errorString()));
        const int usbBench = stand.plug(kIds[0].vendor, kIds[0].product, "echo");
        sim::SerialPeer line;
        sim::SerialPeer otherLine;
        QVERIFY(line.start() && otherLine.start());
        const QString path = QString::fromStdString(line.slavePath());
        const QString otherPath = QString::fromStdString(otherLine.slavePath());
        // Config puts the test bench on the first pseudo-terminal, while a USB board with the same
        // IDs is plugged in as well.
        writeConfig({{"CHECKBOX_USB_OR_COM_1", true}, {"CHECKBOX_COM_TNVD", path}});
        auto link = makeConnection(1);
        QCOMPARE(link->openLink(), 1);
        // The place the link is driven on: serial, at path.
        const Connection::Place drivenOn = link->linkPlace();
        QVERIFY(!drivenOn.usb);
        QCOMPARE(drivenOn.port, path);

        link->show();
        QVERIFY(QTest::qWaitForWindowExposed(link.get()));
        if (choice == QLatin1String("USB"))
            link->findChild<QRadioButton*>("rb_USB_1")->click();
        else
            choosePort(*link, "portBox_tnvd", otherPath);
        // The click or pick changes chosenPlace only; the link place, the USB flag and a reopen
        // all stay on the first line, and no USB handle gets opened.
        QVERIFY(link->chosenPlace() != drivenOn);
        QVERIFY(link->linkPlace() == drivenOn);
        QVERIFY(!link->usesUsbLink());
        QCOMPARE(link->openLink(), 1);
        QCOMPARE(link->openPortName(), path);
        QCOMPARE(stand.openHandles(usbBench), 0);

        // setClosingForEndSignal is global; the scope guard resets it so later tests close
        // normally even when a check here fails and returns early.
        setClosingForEndSignal(endSignal);
        const auto noEnd = qScopeGuard([] { setClosingForEndSignal(false); });
        QVERIFY(link->close());
        if (endSignal) {
            QCOMPARE(link->openPortName(), path);
            QVERIFY(link->linkPlace() == drivenOn);
        } else {
            QVERIFY(link->linkPlace() == link->chosenPlace());
            QCOMPARE(link->usesUsbLink(), choice == QLatin1String("USB"));
            QCOMPARE(link->openPortName(), choice == QLatin1String("USB") ? QString() : otherPath);
        }
        // There is one USB handle only when USB was chosen and the close was a normal one.
        QCOMPARE(stand.openHandles(usbBench), !endSignal && choice == QLatin1String("USB") ? 1 : 0);
    }

    // What one run saves, the next run's Connection reads back.
    void savedChoicesComeBack()
    {
        // Both Connections read and write ./config.ini in the same folder within this one test.
        auto bench = makeConnection(1);
        checkBox(*bench, "checkBox_angle")->setChecked(true);
        choosePort(*bench, "portBox_cp_tester", "ttyUSB3");
        bench->findChild<QRadioButton*>("rb_rs232_3")->click();
        // Saved from the test bench (index 1): row 3 serial with ttyUSB3, and angle on.
        QVERIFY(bench->saveSettings("./config.ini"));

        // A Connection for index 3 made afterwards has the choices back from construction alone,
        // without a loadSettings call.
        auto tester = makeConnection(3);
        QCOMPARE(tester->interfaceName(), QStringLiteral("COM"));
        QCOMPARE(tester->comPortCpTester(), QStringLiteral("ttyUSB3"));
        QVERIFY(tester->settings()->angleOn);
    }
};

KORVANE_TEST_MAIN(TestConnection)
#include "tst_connection.moc"
