// The whole program with its three boards on serial lines, each line's port
// named by a link that a test can point at a new line, as udev's
// /dev/serial/by-id links do. One board's line dies in the middle of an
// exchange, as an adapter pulled from its socket: that panel loses its link
// as a USB panel does when its board stops answering, its partners see it
// go, and a click on its link button brings it back once the board is there
// again under the same name. A last request that comes before the loss has
// reached the panel, to a board left driving, finds the link taken down all
// the same.

#include "assemblychecks.h"
#include "lostboards.h"
#include "panels/panelchecks.h"

#include "boards/cpfmboard.h"
#include "boards/cptesterboard.h"
#include "boards/tnvdboard.h"
#include "cpfm/cpfm.h"
#include "cptester/cptester.h"
#include "link/connection.h"
#include "link/deviceconfig.h"
#include "serialpeer.h"
#include "tnvd/tnvd.h"

#include <QAbstractButton>
#include <QAction>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSerialPort>
#include <QSlider>
#include <QThread>
#include <QToolButton>
#include <array>
#include <memory>

using namespace korvanetest;
using namespace assembly;
using namespace panelcheck;
using namespace lostboards;

namespace {

// Long enough that no tick runs but those a test asks for.
constexpr int kNoTicks = 600000;
// The partners hear code 3 within the disconnect period (3000 ms at most).
constexpr int kWaitMs = 20000;

std::unique_ptr<sim::SerialPeer> startLine(int board)
{
    std::unique_ptr<sim::Board> model;
    if (board == Bench)
        model = std::make_unique<sim::TnvdBoard>();
    else if (board == Meter)
        model = std::make_unique<sim::CPFmBoard>();
    else
        model = std::make_unique<sim::CPTesterBoard>();
    auto line = std::make_unique<sim::SerialPeer>(std::move(model));
    return line->start() ? std::move(line) : nullptr;
}

struct SerialStand {
    SerialStand()
        : dir(selection(true, true, true, 0))
    {
        for (int board : {Bench, Meter, Tester}) {
            lines[size_t(board)] = startLine(board);
            if (!lines[size_t(board)] || !pointPortAtLine(board))
                return;
        }
        dir.write("config.ini", dir.read("config.ini")
                                    + "[TNVD]\nCHECKBOX_USB_OR_COM_1=true\nCHECKBOX_USB_OR_COM_2=true\n"
                                      "CHECKBOX_USB_OR_COM_3=true\nCHECKBOX_COM_TNVD="
                                    + portName(Bench).toUtf8() + "\nCHECKBOX_COM_CPFM=" + portName(Meter).toUtf8()
                                    + "\nCHECKBOX_COM_CPTESTER=" + portName(Tester).toUtf8() + "\n");
        window = std::make_unique<MainWindow>();
        panels = {window->tnvdPanel(), window->cpfmPanel(), window->cptesterPanel()};
        for (DevicePanel* panel : panels)
            panel->exchangeTimer()->setInterval(kNoTicks);
    }

    bool ready() const { return window != nullptr; }

    // The port's name stays; the line behind it changes. The folder's own
    // name in it keeps the port's lock file apart from other tests'.
    QString portName(int board) const
    {
        static const char* const names[] = {"Bench", "Meter", "Tester"};
        return dir.filePath(QStringLiteral("tty%1%2").arg(QFileInfo(dir.path()).fileName(), names[board]));
    }
    bool pointPortAtLine(int board)
    {
        QFile::remove(portName(board));
        return QFile::link(QString::fromStdString(lines[size_t(board)]->slavePath()), portName(board));
    }

    bool tick(int board) { return lostboards::tick(panels[size_t(board)]); }
    bool tickUntilAnswered(int board) { return lostboards::tickUntilAnswered(panels[size_t(board)], kWaitMs); }

    // The two partner buttons, on the other panels, that show `board`.
    QList<QAbstractButton*> buttonsShowing(int board) const
    {
        return lostboards::buttonsShowing(panels, board);
    }

    StandFolder dir;
    std::array<std::unique_ptr<sim::SerialPeer>, 3> lines;
    std::unique_ptr<MainWindow> window;
    std::array<DevicePanel*, 3> panels{};
};

// Runs `act` once `panel`'s port has been closed for its far end having
// gone away, before the loss reaches the panel: as when the program's end
// was already on its way. The port's own handler, connected first, asks
// for the close before `act` is asked for, and the close asks for the
// panel's handling of the loss after it.
class WhenThePortIsClosed : public QObject {
public:
    WhenThePortIsClosed(DevicePanel* panel, std::function<void()> act)
    {
        auto* port = panel->connection()->findChild<QSerialPort*>();
        if (!port)
            return;
        hooked = true;
        connect(port, &QSerialPort::errorOccurred, this, [this, act](QSerialPort::SerialPortError error) {
            if (posted || (error != QSerialPort::ReadError && error != QSerialPort::ResourceError))
                return;
            posted = true;
            QMetaObject::invokeMethod(this, [this, act] { act(); ran = true; }, Qt::QueuedConnection);
        });
    }
    bool hooked = false;
    bool posted = false;
    bool ran = false;
};

} // namespace

class TestSerialLost : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        sharedDeviceConfig() = DeviceConfig{};
        DevicePanel::setReconnectPauseMs(0);
    }

    void cleanup() { boxes().clear(); }

    void aLineThatDiesMidExchangeIsALostLink_data()
    {
        QTest::addColumn<int>("board");
        QTest::addColumn<QString>("reading");     // a label that shows one of its readings
        QTest::addColumn<QString>("noReading");   // what it shows without a current one
        QTest::addColumn<bool>("switchedOn");     // the operator switched the link on before
        QTest::addColumn<QString>("onTesterTab");   // a label of the CP TESTER tab that shows one, if any
        QTest::newRow("test bench") << int(Bench) << "label_rpm" << "--" << false << "label_temperat_2";
        QTest::newRow("flow meter") << int(Meter) << "fl1_flow_in" << "----" << false << "fl2_flow_in";
        QTest::newRow("CP tester") << int(Tester) << "hp_pressure_in" << "---" << false << "";
        QTest::newRow("flow meter, switched on") << int(Meter) << "fl1_flow_in" << "----" << true << "fl1_flow_in";
    }
    void aLineThatDiesMidExchangeIsALostLink()
    {
        QFETCH(int, board);
        QFETCH(QString, reading);
        QFETCH(QString, noReading);
        QFETCH(bool, switchedOn);
        QFETCH(QString, onTesterTab);
        SerialStand s;
        QVERIFY(s.ready());
        DevicePanel* lost = s.panels[size_t(board)];
        QLabel* shown = lost->findChild<QLabel*>(reading);
        QVERIFY(shown);
        QLabel* shownThere = onTesterTab.isEmpty() ? nullptr : s.panels[Tester]->findChild<QLabel*>(onTesterTab);

        if (switchedOn)
            lost->linkButton()->click();
        // Every panel exchanges until it has an answer: its partners then
        // show it connected.
        for (int each : {Bench, Meter, Tester})
            QVERIFY(s.tickUntilAnswered(each));
        VERIFY_CONNECTED(lost);
        QCOMPARE(lost->linkButton()->isChecked(), switchedOn);
        QVERIFY(lost->dataValid);
        QVERIFY2(shown->text() != noReading, qPrintable(shown->text()));
        if (shownThere)
            QVERIFY2(shownThere->text() != CPTester::noReadingText, qPrintable(shownThere->text()));
        for (QAbstractButton* partner : s.buttonsShowing(board))
            QVERIFY(showsOn(partner));

        LogCapture log;
        s.lines[size_t(board)]->setReply(sim::SerialPeer::Reply::Vanish);
        QVERIFY(s.tick(board));
        QTRY_VERIFY_WITH_TIMEOUT(s.lines[size_t(board)]->vanished(), kWaitMs);

        // Its own link is down and shown off, its readings are not current.
        QTRY_VERIFY_WITH_TIMEOUT(!lost->connection()->isLinkOpen(), kWaitMs);
        QVERIFY(!lost->isConnected());
        QVERIFY(showsOff(lost->linkButton()));
        QVERIFY(!lost->exchangeTimer()->isActive());
        QVERIFY(lost->disconnectTimer()->isActive());
        QVERIFY(!lost->dataValid);
        QCOMPARE(shown->text(), noReading);
        // The CP TESTER tab shows its readings as not current too.
        if (shownThere)
            QCOMPARE(shownThere->text(), CPTester::noReadingText);
        // Its partners hear it is not connected.
        for (QAbstractButton* partner : s.buttonsShowing(board))
            QTRY_VERIFY_WITH_TIMEOUT(showsOff(partner), kWaitMs);
        // One line in the log names the port, with the panel's tag.
        QStringList naming;
        for (const QString& line : log.lines())
            if (line.contains(s.portName(board)))
                naming << line;
        QCOMPARE(naming, QStringList{lost->deviceName() + "[ERR] COM port lost: " + s.portName(board)});

        // The board is back under the same name: one click opens the link.
        s.lines[size_t(board)] = startLine(board);
        QVERIFY(s.lines[size_t(board)] && s.pointPortAtLine(board));
        lost->linkButton()->click();
        VERIFY_CONNECTED(lost);
        QVERIFY(showsOn(lost->linkButton()));
        for (QAbstractButton* partner : s.buttonsShowing(board))
            QVERIFY(showsOn(partner));
        QVERIFY(s.tickUntilAnswered(board));
        QVERIFY2(shown->text() != noReading, qPrintable(shown->text()));
        if (shownThere)
            QVERIFY2(shownThere->text() != CPTester::noReadingText, qPrintable(shownThere->text()));
        QVERIFY(s.lines[size_t(board)]->frameCount() > 0);
    }

    // The board's line dies while the board may be driving, and the program
    // ends before the loss has reached the panel: the last request opens
    // the link anew (the board back under its name) or finds no board, and
    // either way the panel takes its link down as a loss does. It polls no
    // more, shows the link off, and its partners hear code 3.
    void aLastRequestBeforeTheLossReachesThePanel_data()
    {
        QTest::addColumn<int>("board");
        QTest::addColumn<bool>("boardBack");   // another line under the port's name before the end
        QTest::newRow("test bench, back under its name") << int(Bench) << true;
        QTest::newRow("test bench, still gone") << int(Bench) << false;
        QTest::newRow("CP tester, back under its name") << int(Tester) << true;
    }
    void aLastRequestBeforeTheLossReachesThePanel()
    {
        QFETCH(int, board);
        QFETCH(bool, boardBack);
        SerialStand s;
        QVERIFY(s.ready());
        const QString flasher = s.dir.write("korvflash", "#!/bin/sh\n");
        QFile::setPermissions(flasher, QFile::permissions(flasher) | QFileDevice::ExeOwner);
        QAction* reflash = reflashCommand(*s.window);
        QVERIFY(reflash);
        DevicePanel* lost = s.panels[size_t(board)];
        for (int each : {Bench, Meter, Tester})
            QVERIFY(s.tickUntilAnswered(each));
        drive(lost, board);
        QVERIFY(s.tickUntilAnswered(board));
        QVERIFY(lost->boardMayBeDriving());
        VERIFY_CONNECTED(lost);
        for (QAbstractButton* partner : s.buttonsShowing(board))
            QVERIFY(showsOn(partner));

        LogCapture log;
        exitCodes().clear();
        WhenThePortIsClosed end(lost, [reflash] { reflash->trigger(); });
        QVERIFY(end.hooked);
        s.lines[size_t(board)]->setReply(sim::SerialPeer::Reply::Vanish);
        QVERIFY(s.tick(board));
        // No turn of the event loop until the new line is in place: the end
        // comes in the first turn after the port is closed.
        const QDeadlineTimer deadline(kWaitMs);
        while (!s.lines[size_t(board)]->vanished() && !deadline.hasExpired())
            QThread::msleep(5);
        QVERIFY(s.lines[size_t(board)]->vanished());
        if (boardBack) {
            s.lines[size_t(board)] = startLine(board);
            QVERIFY(s.lines[size_t(board)] && s.pointPortAtLine(board));
        } else {
            // An adapter pulled out takes its device name with it. The name
            // must not lead on to the pseudo-terminal the line had: the
            // system hands its number to the next one opened, maybe another
            // test's board.
            QVERIFY(QFile::remove(s.portName(board)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(end.ran, kWaitMs);
        QCOMPARE(exitCodes(), QList<int>{0});

        // The link the last request opened is closed again, and the panel
        // no longer polls it, nor shows it up.
        QTRY_VERIFY_WITH_TIMEOUT(!lost->exchangeTimer()->isActive(), kWaitMs);
        QVERIFY(!lost->connection()->isLinkOpen());
        QVERIFY(!lost->isConnected());
        QVERIFY(showsOff(lost->linkButton()));
        QVERIFY(lost->disconnectTimer()->isActive());
        for (QAbstractButton* partner : s.buttonsShowing(board))
            QTRY_VERIFY_WITH_TIMEOUT(showsOff(partner), kWaitMs);
        QVERIFY(log.lines().contains(lost->deviceName() + "[ERR] COM port lost: " + s.portName(board)));

        const QStringList texts = boxTexts();
        if (boardBack) {
            // The board answered a request at rest on the new line.
            QVERIFY(s.lines[size_t(board)]->answered() > 0);
            QVERIFY(!lost->boardMayBeDriving());
            QVERIFY2(texts.isEmpty(), qPrintable(texts.join('\n')));
        } else {
            QVERIFY(lost->boardMayBeDriving());
            QCOMPARE(texts, QStringList{"The last request did not reach TEST BENCH: it may still be driving. "
                                        "Switch it off at the stand."});
        }
    }
};

KORVANE_TEST_MAIN(TestSerialLost)
#include "tst_seriallost.moc"
