// The whole program with its three boards on USB, through the simulated
// stand. One board's cable is pulled out: its panel loses the link as a
// serial panel does when its adapter goes (the bench and the flow meter
// once the reopening that follows their failed exchange finds no board,
// the CP tester at its first failed exchange), its readings show as not
// current on its own tab and on the CP TESTER tab, and its partners see it
// go; plugged back in, a click on the link button opens it anew. A board
// pulled out and put back while it may be driving gets the last request as
// the program ends, however briefly it was away; a stop that cannot reach
// it says so at once.

#include "assemblychecks.h"
#include "lostboards.h"
#include "panels/panelchecks.h"
#include "serialstand.h"
#include "support/simstand.h"

#include "cpfm/cpfm.h"
#include "cptester/cptester.h"
#include "link/connection.h"
#include "link/deviceconfig.h"
#include "tnvd/tnvd.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QSlider>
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

const QString kNotReached = QStringLiteral("The last request did not reach %1: it may still be driving. "
                                           "Switch it off at the stand.");

struct UsbStand {
    UsbStand()
        : dir(selection(true, true, true, 0))
    {
        stand = std::make_unique<SimStand>(dir);
        if (!stand->isValid())
            return;
        boards = {stand->plug(Tnvd::vendorId, Tnvd::productId), stand->plug(CPFm::vendorId, CPFm::productId),
                  stand->plug(CPTester::vendorId, CPTester::productId)};
        stand->setInput(boards[Meter], "noise", 0);
        stand->setInput(boards[Meter], "flow1", 600);
        stand->setInput(boards[Tester], "rpm", 1500);
        stand->setInput(boards[Tester], "lag", 0);
        window = std::make_unique<MainWindow>();
        panels = {window->tnvdPanel(), window->cpfmPanel(), window->cptesterPanel()};
        for (DevicePanel* panel : panels)
            panel->exchangeTimer()->setInterval(kNoTicks);
    }

    bool ready() const { return window != nullptr; }

    bool tick(int board) { return lostboards::tick(panels[size_t(board)]); }
    bool tickUntilAnswered(int board) { return lostboards::tickUntilAnswered(panels[size_t(board)], kWaitMs); }

    // The two partner buttons, on the other panels, that show `board`.
    QList<QAbstractButton*> buttonsShowing(int board) const
    {
        return lostboards::buttonsShowing(panels, board);
    }

    // The request `board` received last.
    QByteArray lastRequest(int board)
    {
        const QList<QByteArray> reports = stand->reports(boards[size_t(board)]);
        if (reports.isEmpty())
            return QByteArray();
        return board == Bench ? benchUsbRequest(reports.last()) : testerUsbRequest(reports.last());
    }

    StandFolder dir;
    std::unique_ptr<SimStand> stand;
    std::array<int, 3> boards{};
    std::unique_ptr<MainWindow> window;
    std::array<DevicePanel*, 3> panels{};
};

bool atRest(int board, const QByteArray& request)
{
    return board == Bench ? benchDrive(request) == kBenchAtRest : testerDrive(request) == kTesterAtRest;
}

} // namespace

class TestUsbLost : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        sharedDeviceConfig() = DeviceConfig{};
        DevicePanel::setReconnectPauseMs(0);
    }

    void cleanup() { boxes().clear(); }

    void aBoardPulledOutIsALostLink_data()
    {
        QTest::addColumn<int>("board");
        QTest::addColumn<QString>("reading");     // a label of its panel that shows one of its readings
        QTest::addColumn<QString>("noReading");   // what it shows without a current one
        QTest::addColumn<QString>("onTesterTab");   // a label of the CP TESTER tab that shows one, if any
        QTest::addColumn<QString>("logLine");     // what the log says of the loss, after the panel's tag
        QTest::newRow("test bench") << int(Bench) << "label_rpm" << "--" << "label_rpms" << "[ERR] R_CONNECT!!";
        QTest::newRow("flow meter") << int(Meter) << "fl1_flow_in" << "----" << "fl1_flow_in" << "[ERR] R_CONNECT!!";
        QTest::newRow("CP tester") << int(Tester) << "hp_pressure_in" << "---" << "" << "[ERR] USB link lost";
    }
    void aBoardPulledOutIsALostLink()
    {
        QFETCH(int, board);
        QFETCH(QString, reading);
        QFETCH(QString, noReading);
        QFETCH(QString, onTesterTab);
        QFETCH(QString, logLine);
        UsbStand s;
        QVERIFY2(s.ready(), qPrintable(s.stand->errorString()));
        DevicePanel* lost = s.panels[size_t(board)];
        QLabel* shown = lost->findChild<QLabel*>(reading);
        QVERIFY(shown);
        QLabel* shownThere = onTesterTab.isEmpty() ? nullptr : s.panels[Tester]->findChild<QLabel*>(onTesterTab);

        for (int each : {Bench, Meter, Tester})
            QVERIFY(s.tickUntilAnswered(each));
        VERIFY_CONNECTED(lost);
        QVERIFY2(shown->text() != noReading, qPrintable(shown->text()));
        if (shownThere)
            QVERIFY2(shownThere->text() != CPTester::noReadingText, qPrintable(shownThere->text()));
        for (QAbstractButton* partner : s.buttonsShowing(board))
            QVERIFY(showsOn(partner));

        LogCapture log;
        QVERIFY(s.stand->pullOut(s.boards[size_t(board)], true));
        QVERIFY(s.tick(board));

        // Its own link is down and shown off, its readings are not current,
        // here and on the CP TESTER tab.
        QVERIFY(!lost->connection()->isLinkOpen());
        QVERIFY(!lost->isConnected());
        QVERIFY(showsOff(lost->linkButton()));
        QVERIFY(!lost->exchangeTimer()->isActive());
        QVERIFY(lost->disconnectTimer()->isActive());
        QVERIFY(!lost->dataValid);
        QCOMPARE(shown->text(), noReading);
        if (shownThere)
            QCOMPARE(shownThere->text(), CPTester::noReadingText);
        QCOMPARE(log.count(lost->deviceName() + logLine), 1);
        // Its partners hear it is not connected.
        for (QAbstractButton* partner : s.buttonsShowing(board))
            QTRY_VERIFY_WITH_TIMEOUT(showsOff(partner), kWaitMs);
        QVERIFY(!lost->connection()->isLinkOpen());

        // Plugged back in: one click opens the link anew.
        QVERIFY(s.stand->pullOut(s.boards[size_t(board)], false));
        lost->linkButton()->click();
        VERIFY_CONNECTED(lost);
        QVERIFY(showsOn(lost->linkButton()));
        QVERIFY(s.tickUntilAnswered(board));
        QVERIFY2(shown->text() != noReading, qPrintable(shown->text()));
        if (shownThere)
            QVERIFY2(shownThere->text() != CPTester::noReadingText, qPrintable(shownThere->text()));
    }

    // The board is pulled out while it may be driving and put back before
    // the program ends, before anything has opened its link again: the
    // last request opens the link anew and reaches it, and no box says
    // otherwise.
    void aBoardPutBackGetsTheLastRequest_data()
    {
        QTest::addColumn<int>("board");
        QTest::newRow("CP tester") << int(Tester);
        QTest::newRow("test bench") << int(Bench);
    }
    void aBoardPutBackGetsTheLastRequest()
    {
        QFETCH(int, board);
        UsbStand s;
        QVERIFY2(s.ready(), qPrintable(s.stand->errorString()));
        const QString flasher = s.dir.write("korvflash", "#!/bin/sh\n");
        QFile::setPermissions(flasher, QFile::permissions(flasher) | QFileDevice::ExeOwner);
        DevicePanel* lost = s.panels[size_t(board)];
        for (int each : {Bench, Meter, Tester})
            QVERIFY(s.tickUntilAnswered(each));
        drive(lost, board);
        QVERIFY(s.tickUntilAnswered(board));
        QVERIFY(lost->boardMayBeDriving());
        QVERIFY(!atRest(board, s.lastRequest(board)));

        const int device = s.boards[size_t(board)];
        QVERIFY(s.stand->pullOut(device, true));
        QVERIFY(s.tick(board));
        QVERIFY(s.stand->pullOut(device, false));
        const int reportsBefore = s.stand->reports(device).size();

        exitCodes().clear();
        QAction* reflash = reflashCommand(*s.window);
        QVERIFY(reflash);
        reflash->trigger();
        QCOMPARE(exitCodes(), QList<int>{0});

        QVERIFY(s.stand->reports(device).size() > reportsBefore);
        QVERIFY2(atRest(board, s.lastRequest(board)), qPrintable(s.lastRequest(board).toHex(' ')));
        QVERIFY(!lost->boardMayBeDriving());
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join('\n')));
        QVERIFY(!lost->connection()->isLinkOpen());
    }

    // A stop while the board, left driving, is out of reach: the stop
    // tries to reach it over the link it was driven on and, finding no
    // board, says so at once. Put back, the next stop reaches it.
    void aStopThatCannotReachTheBoardSaysSo_data()
    {
        QTest::addColumn<int>("board");
        QTest::addColumn<QString>("name");
        QTest::newRow("test bench") << int(Bench) << "TEST BENCH";
        QTest::newRow("CP tester") << int(Tester) << "CP TESTER";
    }
    void aStopThatCannotReachTheBoardSaysSo()
    {
        QFETCH(int, board);
        QFETCH(QString, name);
        UsbStand s;
        QVERIFY2(s.ready(), qPrintable(s.stand->errorString()));
        DevicePanel* lost = s.panels[size_t(board)];
        for (int each : {Bench, Meter, Tester})
            QVERIFY(s.tickUntilAnswered(each));
        drive(lost, board);
        QVERIFY(s.tickUntilAnswered(board));
        QVERIFY(lost->boardMayBeDriving());
        const int device = s.boards[size_t(board)];
        QVERIFY(s.stand->pullOut(device, true));
        QVERIFY(s.tick(board));
        QVERIFY(!lost->connection()->isLinkOpen());

        auto* stop = s.panels[Tester]->findChild<QToolButton*>("toolButton_Stop");
        QVERIFY(stop);
        stop->click();
        QTRY_COMPARE_WITH_TIMEOUT(boxTexts(), QStringList{kNotReached.arg(name)}, kWaitMs);
        QCOMPARE(boxes().shown.first().request.title, QStringLiteral("Stand not at rest"));
        QVERIFY(lost->boardMayBeDriving());

        QVERIFY(s.stand->pullOut(device, false));
        const int reportsBefore = s.stand->reports(device).size();
        stop->click();
        QTRY_VERIFY_WITH_TIMEOUT(!lost->boardMayBeDriving(), kWaitMs);
        QVERIFY(s.stand->reports(device).size() > reportsBefore);
        QVERIFY2(atRest(board, s.lastRequest(board)), qPrintable(s.lastRequest(board).toHex(' ')));
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY(!lost->connection()->isLinkOpen());
    }
};

KORVANE_TEST_MAIN(TestUsbLost)
#include "tst_usblost.moc"
