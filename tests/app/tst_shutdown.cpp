// However Korvane ends, the stand is left at rest: the bench's motor stopped
// with no speed set point, the CP tester's HP set point, LP currents, duties
// and PWM frequencies at 0, each in a last request that reached the board
// before its link closed. The window's close button and File > Exit end a
// real program in a child process, with the bench and the CP tester on
// serial lines whose far ends this process holds, so what the boards last
// received is read here after the child has gone. The reflash command and
// the bench's settings command end the program at once; they are followed
// in this process, over the simulated USB stand, with the exit recorded.

#include "assemblychecks.h"
#include "app/settingsforall.h"
#include "cptester/runrig.h"
#include "support/simstand.h"

#include "boards/cptesterboard.h"
#include "boards/tnvdboard.h"
#include "cpfm/cpfm.h"
#include "cptester/cptester.h"
#include "link/connection.h"
#include "link/deviceconfig.h"
#include "serialpeer.h"
#include "tnvd/tnvd.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <memory>

using namespace korvanetest;
using namespace assembly;

namespace {

constexpr int kNoTicks = 600000;
constexpr int kWaitMs = 30000;

QByteArray wireBytes(const sim::Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

// The payloads a board received on its serial line, in order (the frame
// without its lead bytes and CRC-16).
QList<QByteArray> payloads(const sim::SerialPeer& line)
{
    QList<QByteArray> out;
    for (const sim::Bytes& frame : line.frames())
        out << wireBytes(frame).mid(2, int(frame.size()) - 4);
    return out;
}

int word(const QByteArray& request, int at)
{
    return uint8_t(request.at(at)) | uint8_t(request.at(at + 1)) << 8;
}

// What the bench drives: run (byte 0), speed set point (bytes 2, 3), fuel
// pump (11) and the two pressure modules' set points (12 to 15).
QByteArray benchDrive(const QByteArray& request)
{
    return request.left(1) + request.mid(2, 2) + request.mid(11, 5);
}

// The bench as every stop leaves it: the motor stopped with no speed set
// point, the fuel pump off, both pressure modules at 100, their set point
// for no pressure.
const QByteArray kBenchAtRest = QByteArray::fromHex("000000" "00" "6400" "6400");

// The CP tester's outputs: HP set point and PWM (bytes 0 to 5), LP1 PWM,
// duty and current (6 to 13), LP2 PWM, duty and current (16 to 23).
QByteArray testerDrive(const QByteArray& request)
{
    return request.mid(0, 14) + request.mid(16, 8);
}

QAction* menuAction(MainWindow& window, int menu, int entry)
{
    const QList<QAction*> actions = window.menuBar()->actions().at(menu)->menu()->actions();
    return actions.at(entry < 0 ? actions.size() + entry : entry);
}

// The operator drives the stand by hand from the CP tester's panel: the
// bench's motor at 1500 rev/min with the first pressure module at 300 bar
// (set point 400), the rail at 1000 bar, LP1 at 1.25 A and 1000 Hz.
void driveByHand(CPTester& panel)
{
    panel.findChild<QToolButton*>("toolButton_Start")->click();
    auto* module1 = panel.findChild<QDoubleSpinBox*>("doubleSpinBox_t_temp1");
    module1->setValue(300);
    emit module1->editingFinished();
    auto* speed = panel.findChild<QSpinBox*>("rpm");
    speed->setValue(1500);
    emit speed->editingFinished();
    auto* frequency = panel.findChild<QSpinBox*>("edit_freq");
    frequency->setValue(1000);
    emit frequency->editingFinished();
    panel.findChild<QSlider*>("lp1_current_out")->setValue(125);
    auto* rail = panel.findChild<QSpinBox*>("hp_pressure_out");
    rail->setValue(1000);
    emit rail->editingFinished();
}

// A step without flow limits (no flow meter in these stands): 160 MPa,
// 1500 rev/min, LP1 1.25 A at 1000 Hz, LP2 0.8 A, for a minute.
TestPlanSteps oneStep()
{
    return {runrig::customStep("step", 1, 60, {{13, "0"}, {14, "0"}, {45, "0"}, {46, "0"}})};
}

// Starts the plan and plays it into its measuring; the boxes are answered
// as an operator carrying on would (a check failing while the rail is
// still rising is passed over).
bool runIntoMeasuring(CPTester& panel, const std::function<void(int)>& standRuns)
{
    boxes().decide = [](const ShownBox& box) -> std::optional<int> {
        if (box.request.title == QLatin1String("Error"))
            return QMessageBox::Cancel;
        return std::nullopt;
    };
    panel.takePlan(oneStep(), runfixtures::info());
    panel.findChild<QPushButton*>("pushButton_start_tp")->click();
    runrig::RunClock clock(panel);
    clock.standRuns = standRuns;
    return clock.runUntilState(TestRun::Measuring) && clock.next() && panel.testRun().measuringStarted;
}

// ---- the child process ---------------------------------------------------------

// Korvane as main() runs it, its bench and CP tester on the serial lines
// given: the stand is driven (`drive` "run": a test plan measuring; "hand":
// by hand), then the window is closed (`ending` "close": as its close
// button does; "exit": File > Exit). Returns what main() returns.
int runExitChild(const QString& ending, const QString& drive, const QString& benchLine, const QString& testerLine)
{
    installSeams();
    StandFolder dir;
    dir.write("config.ini", "[TNVD]\nCHECKBOX_USB_OR_COM_1=true\nCHECKBOX_USB_OR_COM_2=false\n"
                            "CHECKBOX_USB_OR_COM_3=true\nCHECKBOX_COM_TNVD=" + benchLine.toUtf8() +
                                "\nCHECKBOX_COM_CPTESTER=" + testerLine.toUtf8() + "\n");
    MainWindow window;
    window.show();
    CPTester& tester = *window.cptesterPanel();
    Tnvd& bench = *window.tnvdPanel();
    if (!QTest::qWaitFor([&] { return tester.dataValid && bench.dataValid; }, kWaitMs))
        return 3;

    if (drive == QLatin1String("run")) {
        if (!runIntoMeasuring(tester, [](int) { QTest::qWait(20); }))
            return 4;
    } else {
        driveByHand(tester);
    }
    // The boards' own answers show them driven.
    const int rail = drive == QLatin1String("run") ? 1600 : 1000;
    if (!QTest::qWaitFor([&] { return bench.status().rpm > 0 && tester.status().railPressure >= rail; }, kWaitMs))
        return 5;

    QTimer::singleShot(0, &window, [&window, ending] {
        if (ending == QLatin1String("exit"))
            menuAction(window, 0, -1)->trigger();
        else
            window.close();
    });
    return QApplication::exec();
}

struct ChildRun {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString output;
};

ChildRun runChild(const QStringList& arguments)
{
    ChildRun run;
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList{"--exit-child"} + arguments);
    if (!child.waitForFinished(180000)) {
        child.kill();
        child.waitForFinished();
    }
    run.exitCode = child.exitCode();
    run.status = child.exitStatus();
    run.output = QString::fromLocal8Bit(child.readAll());
    return run;
}

// ---- the program ending at once ------------------------------------------------------

// The boards of the serial tests: a bench that takes its set speed at once,
// a CP tester whose pump turns, so its rail shows pressure and takes its
// set point at once.
std::unique_ptr<sim::Board> benchBoard()
{
    auto board = std::make_unique<sim::TnvdBoard>();
    board->setInput("rpmRate", 1e9);
    return board;
}

std::unique_ptr<sim::Board> testerBoard()
{
    auto board = std::make_unique<sim::CPTesterBoard>();
    board->setInput("lag", 0);
    board->setInput("ripple", 0);
    board->setInput("rpm", 1500);
    board->setInput("baseline", 100);
    return board;
}

// The main window in this process with the bench and the CP tester on
// serial lines, polling on their own timers as in the program.
struct SerialStand {
    StandFolder dir;
    // An empty USB stand: a link moved onto USB finds no board there.
    SimStand usb{dir};
    sim::SerialPeer benchLine{benchBoard()};
    sim::SerialPeer testerLine{testerBoard()};
    std::unique_ptr<MainWindow> window;

    bool start()
    {
        if (!usb.isValid() || !benchLine.start() || !testerLine.start())
            return false;
        dir.write("config.ini", "[TNVD]\nCHECKBOX_USB_OR_COM_1=true\nCHECKBOX_USB_OR_COM_2=false\n"
                                "CHECKBOX_USB_OR_COM_3=true\nCHECKBOX_COM_TNVD="
                                    + QByteArray::fromStdString(benchLine.slavePath())
                                    + "\nCHECKBOX_COM_CPTESTER=" + QByteArray::fromStdString(testerLine.slavePath())
                                    + "\n");
        window = std::make_unique<MainWindow>();
        CPTester& tester = *window->cptesterPanel();
        Tnvd& bench = *window->tnvdPanel();
        return QTest::qWaitFor([&] { return tester.dataValid && bench.dataValid; }, kWaitMs);
    }

    // Driven by hand until the boards' own answers show it.
    bool driveByHand()
    {
        ::driveByHand(*window->cptesterPanel());
        const Tnvd& bench = *window->tnvdPanel();
        const CPTester& tester = *window->cptesterPanel();
        return QTest::qWaitFor(
            [&] { return bench.status().rpm > 0 && tester.status().railPressure >= 1000; }, kWaitMs);
    }
};

// The main window over the simulated USB stand; the panels poll only when
// the test asks.
struct UsbStand {
    StandFolder dir;
    SimStand sim{dir};
    int bench = -1;
    int tester = -1;
    std::unique_ptr<MainWindow> window;

    UsbStand()
    {
        bench = sim.plug(Tnvd::vendorId, Tnvd::productId);
        tester = sim.plug(CPTester::vendorId, CPTester::productId);
        sim.setInput(tester, "lag", 0);
        sim.setInput(tester, "rpm", 1500);
        sim.setInput(tester, "baseline", 100);
        window = std::make_unique<MainWindow>();
        for (DevicePanel* p : std::initializer_list<DevicePanel*>{window->tnvdPanel(), window->cptesterPanel(),
                                                                  window->cpfmPanel()})
            p->exchangeTimer()->setInterval(kNoTicks);
    }

    void poll(int times)
    {
        CPTester* t = window->cptesterPanel();
        for (int i = 0; i < times; ++i) {
            window->tnvdPanel()->RxTxHandler();
            if (t->sendRequest() >= 0 && t->readStatus() == 1)
                t->refreshView(t->dataValid);
        }
    }

    QByteArray lastBench() { return sim.reports(bench).last().mid(3, 34); }
    QByteArray lastTester() { return sim.reports(tester).last().mid(3, 54); }
};

} // namespace

class TestShutdown : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        sharedDeviceConfig() = DeviceConfig{};
        DevicePanel::setReconnectPauseMs(0);
        boxes().clear();
        exitCodes().clear();
    }

    // The window closed while the stand is driven, by a test plan's
    // measuring or by hand: the child ends normally, and the last request
    // each board received has its driving outputs off.
    void theWindowClosedLeavesTheStandAtRest_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("drive");
        QTest::newRow("close button, a run measuring") << "close" << "run";
        QTest::newRow("close button, driven by hand") << "close" << "hand";
        QTest::newRow("File > Exit, a run measuring") << "exit" << "run";
        QTest::newRow("File > Exit, driven by hand") << "exit" << "hand";
    }
    void theWindowClosedLeavesTheStandAtRest()
    {
        QFETCH(QString, ending);
        QFETCH(QString, drive);
        auto benchBoard = std::make_unique<sim::TnvdBoard>();
        benchBoard->setInput("rpmRate", 1e9);
        auto testerBoard = std::make_unique<sim::CPTesterBoard>();
        testerBoard->setInput("lag", 0);
        testerBoard->setInput("ripple", 0);
        // The pump turns: the rail shows pressure at once and takes its set point.
        testerBoard->setInput("rpm", 1500);
        testerBoard->setInput("baseline", 100);
        sim::SerialPeer benchLine(std::move(benchBoard));
        sim::SerialPeer testerLine(std::move(testerBoard));
        QVERIFY(benchLine.start() && testerLine.start());

        const ChildRun run = runChild({ending, drive, QString::fromStdString(benchLine.slavePath()),
                                       QString::fromStdString(testerLine.slavePath())});
        QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0,
                 qPrintable(QStringLiteral("exit %1\n").arg(run.exitCode) + run.output));

        const QList<QByteArray> benchRequests = payloads(benchLine);
        const QList<QByteArray> testerRequests = payloads(testerLine);
        QVERIFY(!benchRequests.isEmpty() && !testerRequests.isEmpty());
        // Driven before the end...
        const int rail = drive == QLatin1String("run") ? 1600 : 1000;
        QVERIFY(std::any_of(benchRequests.begin(), benchRequests.end(), [&drive](const QByteArray& r) {
            return r.at(0) == 1 && word(r, 2) == 1500 && (drive != QLatin1String("hand") || word(r, 12) == 400);
        }));
        QVERIFY(std::any_of(testerRequests.begin(), testerRequests.end(), [rail](const QByteArray& r) {
            return word(r, 0) == rail && word(r, 12) == 125 && word(r, 6) == 1000;
        }));
        // ...and at rest in the last request each board received.
        QCOMPARE(benchDrive(benchRequests.last()).toHex(' '), kBenchAtRest.toHex(' '));
        QCOMPARE(testerDrive(testerRequests.last()).toHex(' '), QByteArray(22, '\0').toHex(' '));
    }

    // The reflash command and the bench's settings command end the program
    // at once: the boards get their last requests before the exit, also
    // with a test plan measuring.
    void anImmediateExitLeavesTheStandAtRest_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("drive");
        QTest::newRow("reflash, driven by hand") << "reflash" << "hand";
        QTest::newRow("reflash, a run measuring") << "reflash" << "run";
        QTest::newRow("the bench's settings, driven by hand") << "settings" << "hand";
        // Its panel switched off, the CP tester no longer reaches the bench:
        // the bench is brought to rest on its own.
        QTest::newRow("reflash, driven by hand, then the CP TESTER panel switched off") << "reflash"
                                                                                        << "hand, panel off";
    }
    void anImmediateExitLeavesTheStandAtRest()
    {
        QFETCH(QString, command);
        QFETCH(QString, drive);
        UsbStand stand;
        QVERIFY2(stand.sim.isValid(), qPrintable(stand.sim.errorString()));
        const QString flasher = stand.dir.write("korvflash", "#!/bin/sh\n");
        QFile::setPermissions(flasher, QFile::permissions(flasher) | QFileDevice::ExeOwner);
        CPTester& tester = *stand.window->cptesterPanel();
        stand.poll(2);
        if (drive == QLatin1String("run"))
            QVERIFY(runIntoMeasuring(tester, [&stand](int) { stand.poll(1); }));
        else
            driveByHand(tester);
        if (drive == QLatin1String("hand, panel off")) {
            stand.window->globalSettings()->cptesterWindowOn = false;
            stand.window->applyDeviceSelection();
        }
        stand.poll(3);
        QCOMPARE(stand.lastBench().at(0), char(1));
        if (drive != QLatin1String("run"))
            QCOMPARE(word(stand.lastBench(), 12), 400);
        QVERIFY(word(stand.lastTester(), 0) > 0);

        const int before = stand.sim.reports(stand.tester).size();
        if (command == QLatin1String("reflash")) {
            menuAction(*stand.window, 3, 1)->trigger();
        } else {
            const ModalHook closer = whenModal<Connection>([](Connection* dialog) { dialog->close(); });
            menuAction(*stand.window, 1, 0)->trigger();
        }
        QCOMPARE(exitCodes(), QList<int>{0});
        QVERIFY(!tester.isRunOn());
        QCOMPARE(stand.sim.reports(stand.tester).size(), before + 1);
        QCOMPARE(benchDrive(stand.lastBench()).toHex(' '), kBenchAtRest.toHex(' '));
        QCOMPARE(testerDrive(stand.lastTester()).toHex(' '), QByteArray(22, '\0').toHex(' '));
    }

    // The bench's settings command with a link changed in its dialog: the
    // last requests go over the links the boards were driven on, before
    // the dialog's close points them elsewhere.
    void theBenchsSettingsWithAChangedLink_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("the bench moved onto USB, where there is none") << "bench to USB";
        QTest::newRow("the CP tester moved to another serial line") << "CP tester to another line";
    }
    void theBenchsSettingsWithAChangedLink()
    {
        QFETCH(QString, change);
        SerialStand stand;
        QVERIFY(stand.start());
        sim::SerialPeer otherLine(testerBoard());
        QVERIFY(otherLine.start());
        QVERIFY(stand.driveByHand());

        const ModalHook edit = whenModal<Connection>([&](Connection* dialog) {
            if (change == QLatin1String("bench to USB")) {
                dialog->findChild<QRadioButton*>("rb_USB_1")->click();
            } else {
                auto* ports = dialog->findChild<QComboBox*>("portBox_cp_tester");
                const QString other = QString::fromStdString(otherLine.slavePath());
                // Picked as an operator picks it: the last entry, by key.
                ports->addItem(other);
                QTest::keyClick(ports, Qt::Key_End);
                QCOMPARE(ports->currentText(), other);
            }
            dialog->close();
        });
        menuAction(*stand.window, 1, 0)->trigger();
        QCOMPARE(exitCodes(), QList<int>{0});

        // Each board's last request, on the line it was driven on, is at rest.
        QVERIFY(QTest::qWaitFor([&] { return stand.testerLine.answered() == stand.testerLine.frameCount(); }));
        const QList<QByteArray> bench = payloads(stand.benchLine);
        const QList<QByteArray> tester = payloads(stand.testerLine);
        QCOMPARE(benchDrive(bench.last()).toHex(' '), kBenchAtRest.toHex(' '));
        QCOMPARE(testerDrive(tester.last()).toHex(' '), QByteArray(22, '\0').toHex(' '));
        // The change did take: the moved link went where it was pointed.
        if (change == QLatin1String("bench to USB"))
            QVERIFY(!stand.window->tnvdPanel()->connection()->isSerialLinkOpen());
        else
            QVERIFY(QTest::qWaitFor([&] { return otherLine.frameCount() > 0; }, kWaitMs));
        QVERIFY(boxes().shown.size() > 0);
        QVERIFY(std::none_of(boxes().shown.begin(), boxes().shown.end(), [](const ShownBox& box) {
            return box.request.text.contains(QLatin1String("may still be driving"));
        }));
    }

    // A USB bench pulled out while its motor runs: its panel shows it gone
    // and its link closed. Plugged back in, it is reached once more as the
    // program ends; still missing, the operator is told before the end that
    // it may still be driving.
    void aBenchLostWhileDrivingIsReachedOnceMore_data()
    {
        QTest::addColumn<bool>("pluggedBack");
        QTest::newRow("plugged back before the end") << true;
        QTest::newRow("still missing at the end") << false;
    }
    void aBenchLostWhileDrivingIsReachedOnceMore()
    {
        QFETCH(bool, pluggedBack);
        UsbStand stand;
        QVERIFY2(stand.sim.isValid(), qPrintable(stand.sim.errorString()));
        const QString flasher = stand.dir.write("korvflash", "#!/bin/sh\n");
        QFile::setPermissions(flasher, QFile::permissions(flasher) | QFileDevice::ExeOwner);
        stand.window->setLanguage(0);
        stand.poll(2);
        driveByHand(*stand.window->cptesterPanel());
        stand.poll(3);
        QCOMPARE(stand.lastBench().at(0), char(1));

        QVERIFY(stand.sim.unplug(stand.bench));
        stand.poll(1);
        Tnvd& bench = *stand.window->tnvdPanel();
        QVERIFY(!bench.connection()->isLinkOpen());
        QVERIFY(bench.boardMayBeDriving());
        const int benchAgain = pluggedBack ? stand.sim.plug(Tnvd::vendorId, Tnvd::productId) : -1;

        bool exitedBeforeTheBox = false;
        boxes().onShow = [&](const ShownBox&) { exitedBeforeTheBox = exitedBeforeTheBox || !exitCodes().isEmpty(); };
        menuAction(*stand.window, 3, 1)->trigger();
        QCOMPARE(exitCodes(), QList<int>{0});
        QStringList texts;
        for (const ShownBox& box : boxes().shown)
            texts << box.request.text;
        if (pluggedBack) {
            QCOMPARE(stand.sim.reports(benchAgain).size(), 1);
            QCOMPARE(benchDrive(stand.sim.reports(benchAgain).last().mid(3, 34)).toHex(' '), kBenchAtRest.toHex(' '));
            QVERIFY(!bench.connection()->isLinkOpen());
            QVERIFY2(texts.isEmpty(), qPrintable(texts.join('\n')));
        } else {
            QCOMPARE(texts, QStringList{"The last request did not reach TEST BENCH: it may still be driving. "
                                        "Switch it off at the stand."});
            QVERIFY(!exitedBeforeTheBox);
        }
        // The CP tester, on its link all along, rests as ever.
        QCOMPARE(testerDrive(stand.lastTester()).toHex(' '), QByteArray(22, '\0').toHex(' '));
    }
};

int main(int argc, char** argv)
{
    korvanetest::isolateEnvironment();
    QApplication app(argc, argv);
    if (argc == 6 && QByteArray(argv[1]) == "--exit-child")
        return runExitChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    korvanetest::installSeams();
    TestShutdown tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_shutdown.moc"
