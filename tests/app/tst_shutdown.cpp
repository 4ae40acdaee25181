// However Korvane ends, the stand is left at rest: the bench's motor stopped
// with no speed set point, the CP tester's HP set point, LP currents, duties
// and PWM frequencies at 0, each in a last request that reached the board
// before its link closed. The window's close button and File > Exit end a
// real program in a child process, with the bench and the CP tester on
// serial lines whose far ends this process holds, so what the boards last
// received is read here after the child has gone. The reflash command and
// the bench's settings command end the program at once; they are followed
// in this process, over the simulated USB stand, with the exit recorded.
// The system's end signals and a lost X display end a child too: one that
// runs the main window as main() does, under an X server of its own where
// the display is taken away.

#include "assemblychecks.h"
#include "lostboards.h"
#include "serialstand.h"
#include "app/settingsforall.h"
#include "app/startup.h"
#include "base/seams.h"
#include "cptester/runrig.h"
#include "support/ownxserver.h"
#include "support/simstand.h"

#include "cpfm/cpfm.h"
#include "cptester/cptester.h"
#include "link/connection.h"
#include "link/deviceconfig.h"
#include "tnvd/tnvd.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace korvanetest;
using namespace assembly;

namespace {

constexpr int kNoTicks = 600000;
constexpr int kWaitMs = 30000;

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

// The boards were driven (`drive` as the child's), and the last request
// each received has its driving outputs off.
void verifyDrivenThenAtRest(const SerialStand& stand, const QString& drive)
{
    const QList<QByteArray> benchRequests = payloads(stand.bench);
    const QList<QByteArray> testerRequests = payloads(stand.tester);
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
    QCOMPARE(testerDrive(testerRequests.last()).toHex(' '), kTesterAtRest.toHex(' '));
}

// Each panel saved its settings group into the config.ini at `path`.
void verifyEveryPanelSaved(const QString& path)
{
    QSettings config(path, QSettings::IniFormat);
    for (const char* key : {"TNVD/CHECKBOX_ANGLE_ON", "CPFM/FLOW1_IMP", "CPTESTER/CHECKBOX_ANGL_ON"})
        QVERIFY2(config.contains(QLatin1String(key)), key);
}

// ---- the child process ---------------------------------------------------------

// Drives the stand from the window's CP tester panel once both boards
// answer (`drive` "run": a test plan measuring; "hand": by hand) and waits
// for the boards' own answers to show it. 0, or the child's exit code for
// where it did not get.
int driveStand(MainWindow& window, const QString& drive)
{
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
    return 0;
}

// Korvane as main() runs it, its bench and CP tester on the serial lines
// given: the stand is driven (`drive` "run": a test plan measuring; "hand":
// by hand), then the window is closed (`ending` "close": as its close
// button does; "exit": File > Exit). Returns what main() returns.
int runExitChild(const QString& ending, const QString& drive, const QString& benchLine, const QString& testerLine)
{
    installSeams();
    StandFolder dir;
    dir.write("config.ini", serialStandConfig(benchLine, testerLine));
    MainWindow window;
    window.show();
    if (const int notDriven = driveStand(window, drive))
        return notDriven;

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

// ---- the system ending the program -----------------------------------------------

// What an ended child says once the stand is driven: it may be ended now.
constexpr char kDrivenMarker[] = "<<the stand is driven>>";

// Runs `act` on the main window once the event loop runs.
void whenTheWindowRuns(const std::function<void(MainWindow&)>& act)
{
    QTimer::singleShot(0, qApp, [act] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<MainWindow*>(widget)) {
                act(*window);
                return;
            }
        }
        whenTheWindowRuns(act);
    });
}

void sayDriven()
{
    std::printf("%s\n", kDrivenMarker);
    std::fflush(stdout);
}

// The output and the debug log go on into a pipe whose reader has gone, as
// when the terminal's Ctrl+C has ended the reader of `korvane | tee log` too.
void loseTheLogReader()
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return;
    ::close(pipeEnds[0]);
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::dup2(pipeEnds[1], STDERR_FILENO);
    ::close(pipeEnds[1]);
}

// The program's own boxes, immediate exit and file opener, in place of the
// test's recorders: from here on nothing of the program is replaced.
void restoreTheProgramsSeams()
{
    setMessageBoxes(nullptr);
    setExitFunction({});
    setFileOpener({});
}

// What was still due in the event loop's last pass when an end signal
// brought the stand to rest (an HP key's delayed click, the exchange after
// it) comes after the rest: the rail's set point raised, and one exchange.
void raiseTheRailLate(CPTester& tester)
{
    auto* rail = tester.findChild<QSpinBox*>("hp_pressure_out");
    rail->setValue(1000);
    emit rail->editingFinished();
    tester.sendRequest();
    tester.readStatus();
}

// Korvane as main() runs it (runMainWindow) in the application folder
// `folder`. Once the stand is driven (`drive` as for runExitChild) and, with
// `dialog` ("settings": "Settings > Configuration", a dialog of the
// window's; "calibration": "Settings > CP TESTER", one of a panel's;
// "bench": "Settings > TEST BENCH", the bench's settings command;
// "bench to USB": the same, with the bench's USB button clicked in it;
// "late": none, and a drive still due after the loop's last pass;
// "print": "File > Print", one with no parent; "-": none), while
// that dialog is open over it, it says so; what ends it then is the test's:
// a signal, or its X display taken away. The drive answers the run's boxes
// as the test's recorder; from then on the program's own boxes and exit
// are in place, as an operator's program has them.
// With `again` a signal number, that signal comes once more while the
// window is being destroyed and its panels save their settings. With
// `logReaderGone`, nobody reads its output from then on.
int runEndChild(const QString& drive, const QString& dialog, int again, bool logReaderGone, const QString& folder)
{
    // As from a terminal, however the tests themselves were started; a
    // signal not caught ends it without a core file.
    for (int number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT})
        std::signal(number, SIG_DFL);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    installSeams();
    setAppDir(folder);
    whenTheWindowRuns([drive, dialog, again, logReaderGone](MainWindow& window) {
        if (const int notDriven = driveStand(window, drive)) {
            QCoreApplication::exit(notDriven);
            return;
        }
        restoreTheProgramsSeams();
        if (again)
            QObject::connect(window.tnvdPanel(), &QObject::destroyed, [again] { std::raise(again); });
        if (dialog == QLatin1String("late")) {
            CPTester* tester = window.cptesterPanel();
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, tester, [tester] { raiseTheRailLate(*tester); });
        }
        if (dialog == QLatin1String("-") || dialog == QLatin1String("late")) {
            sayDriven();
            if (logReaderGone)
                loseTheLogReader();
            return;
        }
        // The operator types a calibration value into the CP tester's
        // dialog, one the board must never get without a button, or clicks
        // the bench's USB button.
        const bool clickUsb = dialog == QLatin1String("bench to USB");
        const ModalHook shown = whenModalShown([clickUsb](QWidget* shownDialog) {
            if (auto* point = shownDialog->findChild<QSpinBox*>("pressure_cal_dot_p1")) {
                point->setValue(4321);
                emit point->editingFinished();
            }
            if (clickUsb)
                shownDialog->findChild<QRadioButton*>("rb_USB_1")->click();
            sayDriven();
        });
        if (dialog == QLatin1String("print"))
            menuAction(window, 0, 2)->trigger();
        else if (dialog == QLatin1String("calibration"))
            menuAction(window, 1, 2)->trigger();
        else if (dialog == QLatin1String("bench") || clickUsb)
            menuAction(window, 1, 0)->trigger();
        else
            menuAction(window, 1, 3)->trigger();
    });
    return runMainWindow();
}

// How long an ended child may take to end: at shutdown a kill follows an
// end signal within seconds, and nobody is at the screen to answer a box.
constexpr int kEndsWithinMs = 20000;

// Runs an ended child with `arguments` in `environment`, and `end`s it once
// it says the stand is driven; it must be gone within kEndsWithinMs.
ChildRun runEndedChild(const QStringList& arguments, const std::function<void(QProcess&)>& end,
                       const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList{"--end-child"} + arguments);
    QByteArray output;
    const QDeadlineTimer deadline(180000);
    while (!output.contains(kDrivenMarker) && child.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        child.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        output += child.readAll();
    }
    bool endedInTime = true;
    if (output.contains(kDrivenMarker)) {
        end(child);
        endedInTime = child.waitForFinished(kEndsWithinMs);
    }
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    }
    output += child.readAll();
    if (!endedInTime)
        output.prepend("[the child was still running 20 s after it was ended, and was killed]\n");
    ChildRun run;
    run.exitCode = child.exitCode();
    run.status = child.exitStatus();
    run.output = QString::fromLocal8Bit(output);
    if (!output.contains(kDrivenMarker))
        run.output.prepend(QStringLiteral("[the child never said the stand was driven]\n"));
    return run;
}

// ---- the program ending at once ------------------------------------------------------

// The main window in this process with the bench and the CP tester on
// serial lines, polling on their own timers as in the program.
struct SerialDesk {
    explicit SerialDesk(bool benchConfirms = true)
        : lines(benchConfirms)
    {
    }

    StandFolder dir;
    // An empty USB stand: a link moved onto USB finds no board there.
    SimStand usb{dir};
    SerialStand lines;
    std::unique_ptr<MainWindow> window;

    bool start()
    {
        if (!usb.isValid() || !lines.start())
            return false;
        dir.write("config.ini", serialStandConfig(lines.benchLine(), lines.testerLine()));
        window = std::make_unique<MainWindow>();
        return driveStand(*window, QStringLiteral("hand")) == 0;
    }
};

// Whether `requests`, once no longer driving after they drove, drive
// again: the first request that drives nothing after one that drove is the
// stop.
bool drivenAgainAfterRest(const QList<QByteArray>& requests, const std::function<bool(const QByteArray&)>& drives)
{
    int lastDriving = -1;
    int stop = -1;
    for (int i = 0; i < requests.size(); ++i) {
        if (drives(requests.at(i)))
            lastDriving = i;
        else if (lastDriving >= 0 && stop < 0)
            stop = i;
    }
    return stop >= 0 && lastDriving > stop;
}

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

    QByteArray lastBench() { return benchUsbRequest(sim.reports(bench).last()); }
    QByteArray lastTester() { return testerUsbRequest(sim.reports(tester).last()); }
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
        SerialStand stand;
        QVERIFY(stand.start());

        const ChildRun run = runChild({ending, drive, stand.benchLine(), stand.testerLine()});
        QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0,
                 qPrintable(QStringLiteral("exit %1\n").arg(run.exitCode) + run.output));
        verifyDrivenThenAtRest(stand, drive);
    }

    // The reflash command and the bench's settings command end the program
    // at once: the boards get their last requests, and the panels save
    // their settings, before the exit, also with a test plan measuring.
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
        QCOMPARE(testerDrive(stand.lastTester()).toHex(' '), kTesterAtRest.toHex(' '));
        // The window is never destroyed on this way out: every panel saved
        // its settings before the exit.
        verifyEveryPanelSaved(stand.dir.filePath("config.ini"));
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
        SerialDesk desk;
        QVERIFY(desk.start());
        sim::SerialPeer otherLine(SerialStand::testerBoard());
        QVERIFY(otherLine.start());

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
        LogCapture log;
        menuAction(*desk.window, 1, 0)->trigger();
        QCOMPARE(exitCodes(), QList<int>{0});

        // Each board's last request, on the line it was driven on, is at rest.
        sim::SerialPeer& testerLine = desk.lines.tester;
        QVERIFY(QTest::qWaitFor([&] { return testerLine.answered() == testerLine.frameCount(); }));
        const QList<QByteArray> bench = payloads(desk.lines.bench);
        const QList<QByteArray> tester = payloads(testerLine);
        QCOMPARE(benchDrive(bench.last()).toHex(' '), kBenchAtRest.toHex(' '));
        QCOMPARE(testerDrive(tester.last()).toHex(' '), kTesterAtRest.toHex(' '));
        // The change did take: the moved link went where it was pointed.
        if (change == QLatin1String("bench to USB"))
            QVERIFY(!desk.window->tnvdPanel()->connection()->isSerialLinkOpen());
        else
            QVERIFY(QTest::qWaitFor([&] { return otherLine.frameCount() > 0; }, kWaitMs));
        // Both answered their last request: nobody is told otherwise.
        QVERIFY2(!log.lines().join('\n').contains(QLatin1String("may still be driving")),
                 qPrintable(log.lines().join('\n')));
    }

    // Once the bench's settings command has brought the stand to rest as
    // its dialog closes, nothing the window offers drives it again before
    // the end. The bench never confirms the calibration; while Korvane
    // waits for it, the operator clicks a start.
    void nothingDrivesTheStandAfterTheSettingsRest_data()
    {
        QTest::addColumn<QString>("start");
        QTest::newRow("the bench's Start") << "bench";
        QTest::newRow("the CP tester's Start") << "tester";
        QTest::newRow("Start test") << "run";
    }
    void nothingDrivesTheStandAfterTheSettingsRest()
    {
        QFETCH(QString, start);
        SerialDesk desk(false);
        QVERIFY(desk.start());
        CPTester& tester = *desk.window->cptesterPanel();
        Tnvd& bench = *desk.window->tnvdPanel();
        QAbstractButton* button = nullptr;
        if (start == QLatin1String("bench")) {
            button = bench.findChild<QToolButton*>("toolButton_Start");
        } else if (start == QLatin1String("tester")) {
            button = tester.findChild<QToolButton*>("toolButton_Start");
        } else {
            tester.takePlan(oneStep(), runfixtures::info());
            button = tester.findChild<QPushButton*>("pushButton_start_tp");
        }
        QVERIFY(button);

        // The click comes at the bench's first exchange after the close,
        // while Korvane waits for the confirmation.
        QObject clicker;
        bool clicked = false;
        const ModalHook edit = whenModal<Connection>([&](Connection* dialog) {
            QObject::connect(bench.exchangeTimer(), &QTimer::timeout, &clicker, [&] {
                if (clicked)
                    return;
                clicked = true;
                QTest::mouseClick(button, Qt::LeftButton);
            });
            dialog->close();
        });
        menuAction(*desk.window, 1, 0)->trigger();
        QCOMPARE(exitCodes(), QList<int>{0});
        QVERIFY(clicked);

        for (sim::SerialPeer* line : {&desk.lines.bench, &desk.lines.tester})
            QVERIFY(QTest::qWaitFor([line] { return line->answered() == line->frameCount(); }, kWaitMs));
        const QList<QByteArray> benchRequests = payloads(desk.lines.bench);
        const QList<QByteArray> testerRequests = payloads(desk.lines.tester);
        QVERIFY(!drivenAgainAfterRest(benchRequests, benchDrives));
        QVERIFY(!drivenAgainAfterRest(testerRequests, testerDrives));
        QCOMPARE(benchDrive(benchRequests.last()).toHex(' '), kBenchAtRest.toHex(' '));
        QCOMPARE(testerDrive(testerRequests.last()).toHex(' '), kTesterAtRest.toHex(' '));
        // The bench was asked for the calibration all the while, and never
        // confirmed it.
        QCOMPARE(uint8_t(benchRequests.last().at(16)), uint8_t(1));
    }

    // A bench whose link went down while it was driven is reached once more
    // at the settings command's rest over the link it was driven on, though
    // the dialog has moved the bench's choice elsewhere meanwhile: a USB
    // bench plugged back in gets its last request over USB, and the rest of
    // a serial bench whose adapter is gone goes to no board that happens to
    // answer on USB.
    void theSettingsRestGoesOverTheLinkTheBenchWasDrivenOn_data()
    {
        QTest::addColumn<bool>("onUsb");
        QTest::newRow("a USB bench plugged back, moved to RS232") << true;
        QTest::newRow("a serial bench whose adapter is gone, moved to USB") << false;
    }
    void theSettingsRestGoesOverTheLinkTheBenchWasDrivenOn()
    {
        QFETCH(bool, onUsb);
        std::unique_ptr<UsbStand> usbStand;
        std::unique_ptr<SerialDesk> serialDesk;
        int benchAgain = -1;
        SimStand* usb = nullptr;
        MainWindow* window = nullptr;
        if (onUsb) {
            usbStand = std::make_unique<UsbStand>();
            QVERIFY2(usbStand->sim.isValid(), qPrintable(usbStand->sim.errorString()));
            usbStand->poll(2);
            driveByHand(*usbStand->window->cptesterPanel());
            usbStand->poll(3);
            QCOMPARE(usbStand->lastBench().at(0), char(1));
            QVERIFY(usbStand->sim.unplug(usbStand->bench));
            usbStand->poll(1);
            benchAgain = usbStand->sim.plug(Tnvd::vendorId, Tnvd::productId);
            usb = &usbStand->sim;
            window = usbStand->window.get();
        } else {
            serialDesk = std::make_unique<SerialDesk>();
            QVERIFY(serialDesk->start());
            serialDesk->lines.bench.setReply(sim::SerialPeer::Reply::Vanish);
            window = serialDesk->window.get();
            Connection* link = window->tnvdPanel()->connection();
            QVERIFY(QTest::qWaitFor([link] { return !link->isLinkOpen(); }, kWaitMs));
            // Some other bench answers on USB.
            benchAgain = serialDesk->usb.plug(Tnvd::vendorId, Tnvd::productId);
            usb = &serialDesk->usb;
        }
        Tnvd& bench = *window->tnvdPanel();
        QVERIFY(!bench.connection()->isLinkOpen());
        QVERIFY(bench.boardMayBeDriving());

        int usbRequestsAtTheBox = -1;
        boxes().onShow = [&](const ShownBox& box) {
            if (box.request.text.contains(QLatin1String("TEST BENCH")))
                usbRequestsAtTheBox = usb->reports(benchAgain).size();
        };
        const ModalHook edit = whenModal<Connection>([onUsb](Connection* dialog) {
            dialog->findChild<QRadioButton*>(onUsb ? "rb_rs232_1" : "rb_USB_1")->click();
            dialog->close();
        });
        menuAction(*window, 1, 0)->trigger();
        QCOMPARE(exitCodes(), QList<int>{0});
        const QStringList texts = lostboards::boxTexts();
        if (onUsb) {
            QVERIFY2(!usb->reports(benchAgain).isEmpty(), qPrintable(texts.join('\n')));
            QCOMPARE(benchDrive(benchUsbRequest(usb->reports(benchAgain).first())).toHex(' '), kBenchAtRest.toHex(' '));
            QVERIFY2(!texts.join('\n').contains(QLatin1String("TEST BENCH")), qPrintable(texts.join('\n')));
        } else {
            // The bench cannot be reached where it was driven: it is named,
            // and the board on USB had heard nothing by then.
            QVERIFY2(texts.join('\n').contains(QLatin1String("TEST BENCH")), qPrintable(texts.join('\n')));
            QCOMPARE(usbRequestsAtTheBox, 0);
        }
    }

    // While the bench's settings dialog is open its interface and port
    // clicks are a choice only: every exchange, reconnect and last request
    // goes over the link the bench was driven on until the stand has been
    // brought to rest as the dialog closes; only then does the link go where
    // the dialog points. A serial bench that falls silent for a moment, or
    // answers once with a bad CRC-16, after USB was clicked: the bench that
    // answers on USB hears nothing before the rest. A USB bench pulled out
    // and plugged back after RS232 and another bench's line were picked:
    // the rest reaches it, and the other bench hears nothing before. The
    // calibration read from the bench goes to no board on the new link, and
    // a box says so.
    void theDialogsChoiceMovesNoLinkBeforeItCloses_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("fault");
        QTest::newRow("serial bench, USB clicked, silent for 0.6 s") << "USB" << "silent";
        QTest::newRow("serial bench, USB clicked, a reply with a bad CRC-16") << "USB" << "bad CRC";
        QTest::newRow("serial bench, another line picked, silent for 0.6 s") << "other line" << "silent";
        QTest::newRow("USB bench, RS232 and another line picked, pulled out and plugged back")
            << "RS232" << "pulled out";
    }
    void theDialogsChoiceMovesNoLinkBeforeItCloses()
    {
        QFETCH(QString, change);
        QFETCH(QString, fault);
        const bool onUsb = change == QLatin1String("RS232");
        std::unique_ptr<UsbStand> usbStand;
        std::unique_ptr<SerialDesk> desk;
        MainWindow* window = nullptr;
        if (onUsb) {
            usbStand = std::make_unique<UsbStand>();
            QVERIFY2(usbStand->sim.isValid(), qPrintable(usbStand->sim.errorString()));
            usbStand->poll(2);
            driveByHand(*usbStand->window->cptesterPanel());
            usbStand->poll(3);
            QCOMPARE(usbStand->lastBench().at(0), char(1));
            window = usbStand->window.get();
        } else {
            desk = std::make_unique<SerialDesk>();
            QVERIFY(desk->start());
            window = desk->window.get();
        }
        window->setLanguage(0);
        // The other bench the dialog points at: on USB, or on another line.
        sim::SerialPeer otherLine(SerialStand::benchBoard());
        QVERIFY(otherLine.start());
        const int otherUsb = onUsb ? -1 : desk->usb.plug(Tnvd::vendorId, Tnvd::productId);
        if (!onUsb)
            QVERIFY(otherUsb > 0);
        const auto otherRequests = [&] {
            QList<QByteArray> requests = payloads(otherLine);
            if (!onUsb)
                for (const QByteArray& report : desk->usb.reports(otherUsb))
                    requests << benchUsbRequest(report);
            return requests;
        };
        int benchAgain = -1;
        bool faultPlayed = false;
        int elsewhereWhileOpen = -1;
        const ModalHook edit = whenModal<Connection>([&](Connection* dialog) {
            if (change != QLatin1String("other line"))
                dialog->findChild<QRadioButton*>(onUsb ? "rb_rs232_1" : "rb_USB_1")->click();
            if (change != QLatin1String("USB")) {
                auto* ports = dialog->findChild<QComboBox*>("portBox_tnvd");
                ports->addItem(QString::fromStdString(otherLine.slavePath()));
                QTest::keyClick(ports, Qt::Key_End);
            }
            if (onUsb) {
                // Its exchange fails on the dead handle; it comes back under
                // the same IDs.
                faultPlayed = usbStand->sim.unplug(usbStand->bench);
                usbStand->poll(1);
                benchAgain = usbStand->sim.plug(Tnvd::vendorId, Tnvd::productId);
            } else {
                sim::SerialPeer& bench = desk->lines.bench;
                const int before = bench.frameCount();
                if (fault == QLatin1String("bad CRC")) {
                    bench.setReply(sim::SerialPeer::Reply::BadCrcLow);
                    faultPlayed = QTest::qWaitFor(
                        [&] { return bench.answered() >= before + 2 || !otherRequests().isEmpty(); }, kWaitMs);
                } else {
                    faultPlayed = silenceAMoment(bench, [&] { return !otherRequests().isEmpty(); }, kWaitMs);
                }
            }
            elsewhereWhileOpen = otherRequests().size();
            dialog->close();
        });
        menuAction(*window, 1, 0)->trigger();
        QCOMPARE(exitCodes(), QList<int>{0});
        QCOMPARE(elsewhereWhileOpen, 0);
        QVERIFY(faultPlayed);

        // The bench driven got its rest, over the link it was driven on.
        if (onUsb) {
            const QList<QByteArray> reports = usbStand->sim.reports(benchAgain);
            QVERIFY(!reports.isEmpty());
            QCOMPARE(benchDrive(benchUsbRequest(reports.last())).toHex(' '), kBenchAtRest.toHex(' '));
        } else {
            sim::SerialPeer& bench = desk->lines.bench;
            QVERIFY(QTest::qWaitFor([&] { return bench.answered() == bench.frameCount(); }, kWaitMs));
            QCOMPARE(benchDrive(payloads(bench).last()).toHex(' '), kBenchAtRest.toHex(' '));
        }
        // What reached the other bench once the dialog had closed drives
        // nothing and stores no calibration.
        QVERIFY(QTest::qWaitFor([&] { return otherLine.answered() == otherLine.frameCount(); }, kWaitMs));
        for (const QByteArray& request : otherRequests()) {
            QVERIFY(!benchDrives(request));
            QCOMPARE(word(request, kBenchCalibrationWrite), 0);
        }
        const QStringList texts = lostboards::boxTexts();
        QVERIFY2(texts.contains("The device was moved to another link: its calibration, read over the old one, "
                                "was not sent."),
                 qPrintable(texts.join('\n')));
        QVERIFY2(!texts.join('\n').contains(QLatin1String("TEST BENCH")), qPrintable(texts.join('\n')));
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
        const QStringList texts = lostboards::boxTexts();
        if (pluggedBack) {
            QCOMPARE(stand.sim.reports(benchAgain).size(), 1);
            QCOMPARE(benchDrive(benchUsbRequest(stand.sim.reports(benchAgain).last())).toHex(' '),
                     kBenchAtRest.toHex(' '));
            QVERIFY(!bench.connection()->isLinkOpen());
            QVERIFY2(texts.isEmpty(), qPrintable(texts.join('\n')));
        } else {
            QCOMPARE(texts, QStringList{"The last request did not reach TEST BENCH: it may still be driving. "
                                        "Switch it off at the stand."});
            QVERIFY(!exitedBeforeTheBox);
        }
        // The CP tester, on its link all along, rests as ever.
        QCOMPARE(testerDrive(stand.lastTester()).toHex(' '), kTesterAtRest.toHex(' '));
    }

    // SIGTERM, SIGHUP, SIGINT and SIGQUIT (shutdown, logout, Ctrl+C,
    // Ctrl+\) while the stand is driven, also with a dialog open over it,
    // with a second signal while the window goes, or with the bench fallen
    // silent: the child ends as File > Exit ends it, with status 0, the
    // boards at rest and every panel's settings saved. Nobody need be at the
    // screen: what would be a box goes to the log, and the end comes within
    // seconds. A calibration dialog the signal closes writes nothing into
    // the board: the CP tester's, with a value typed into it, neither.
    void theSystemsEndSignalsLeaveTheStandAtRest_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("again");
        QTest::addColumn<bool>("logReaderGone");
        QTest::addColumn<bool>("benchSilent");
        QTest::newRow("SIGTERM, a run measuring") << int(SIGTERM) << "run" << "-" << 0 << false << false;
        QTest::newRow("SIGHUP, driven by hand") << int(SIGHUP) << "hand" << "-" << 0 << false << false;
        QTest::newRow("SIGINT, driven by hand") << int(SIGINT) << "hand" << "-" << 0 << false << false;
        // Ctrl+\ in a terminal.
        QTest::newRow("SIGQUIT, driven by hand") << int(SIGQUIT) << "hand" << "-" << 0 << false << false;
        QTest::newRow("SIGTERM, driven by hand, File > Print open")
            << int(SIGTERM) << "hand" << "print" << 0 << false << false;
        QTest::newRow("SIGINT, a run measuring, Settings > Configuration open")
            << int(SIGINT) << "run" << "settings" << 0 << false << false;
        QTest::newRow("SIGTERM, driven by hand, Settings > CP TESTER open")
            << int(SIGTERM) << "hand" << "calibration" << 0 << false << false;
        // The bench's settings command ends the program at once when its
        // dialog closes; closed by the signal, the close under way ends it.
        QTest::newRow("SIGTERM, driven by hand, Settings > TEST BENCH open")
            << int(SIGTERM) << "hand" << "bench" << 0 << false << false;
        QTest::newRow("SIGTERM, a run measuring, Settings > TEST BENCH open")
            << int(SIGTERM) << "run" << "bench" << 0 << false << false;
        // USB clicked there while another bench answers on USB, and the
        // bench silent for a moment before the signal: the click moved no
        // link, so the other bench gets nothing, the driven one its rest.
        QTest::newRow("SIGTERM, driven by hand, Settings > TEST BENCH open, USB clicked, the bench silent a moment")
            << int(SIGTERM) << "hand" << "bench to USB" << 0 << false << false;
        QTest::newRow("SIGTERM, the rail raised in the loop's last pass")
            << int(SIGTERM) << "hand" << "late" << 0 << false << false;
        QTest::newRow("SIGHUP, and again as the window goes")
            << int(SIGHUP) << "hand" << "-" << int(SIGHUP) << false << false;
        // Ctrl+C ends the pipe's reader too (korvane | tee log): the debug
        // log of the close goes into a pipe nobody reads.
        QTest::newRow("SIGINT, the log's reader gone") << int(SIGINT) << "run" << "-" << 0 << true << false;
        // The bench's last request goes unanswered: it is named, in the log.
        QTest::newRow("SIGTERM, the bench fallen silent") << int(SIGTERM) << "hand" << "-" << 0 << false << true;
    }
    void theSystemsEndSignalsLeaveTheStandAtRest()
    {
        QFETCH(int, number);
        QFETCH(QString, drive);
        QFETCH(QString, dialog);
        QFETCH(int, again);
        QFETCH(bool, logReaderGone);
        QFETCH(bool, benchSilent);
        SerialStand stand;
        QVERIFY(stand.start());
        StandFolder dir;
        dir.write("config.ini", serialStandConfig(stand.benchLine(), stand.testerLine()));
        // A moment's silence of the bench while a dialog may have moved its
        // link; silent to the end otherwise.
        const bool silentAMoment = dialog == QLatin1String("bench to USB");
        // Another bench alone on the child's USB stand (board 1), whose
        // requests this process reads.
        const RemoteStand otherBench(dir.path());
        if (silentAMoment)
            QVERIFY(otherBench.install("usb tnvd\n"));

        bool silenced = !silentAMoment;
        const auto sendSignal = [number, benchSilent, silentAMoment, &silenced, &stand, &otherBench](QProcess& child) {
            if (silentAMoment) {
                silenced = silenceAMoment(stand.bench, [&] { return !otherBench.reports(1).isEmpty(); }, kWaitMs);
            } else if (benchSilent) {
                stand.bench.setReply(sim::SerialPeer::Reply::Silent, -1);
            }
            // Never 0: that would signal this whole process group.
            if (child.processId() > 0)
                ::kill(pid_t(child.processId()), number);
        };
        const QString log = logReaderGone ? "gone" : "-";
        const ChildRun run = runEndedChild({drive, dialog, QString::number(again), log, dir.path()}, sendSignal);
        QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0,
                 qPrintable(QStringLiteral("exit %1\n").arg(run.exitCode) + run.output));
        if (silentAMoment)
            QCOMPARE(otherBench.reports(1).size(), 0);
        QVERIFY(silenced);
        verifyDrivenThenAtRest(stand, drive);
        if (QTest::currentTestFailed())
            return;
        for (const QByteArray& request : payloads(stand.tester))
            QCOMPARE(word(request, kTesterCalibrationWrite), 0);
        double writes = -1;
        QVERIFY(stand.tester.board().value("writes", writes));
        QCOMPARE(writes, 0.0);
        verifyEveryPanelSaved(dir.filePath("config.ini"));
        QSettings config(dir.filePath("config.ini"), QSettings::IniFormat);
        QCOMPARE(config.value("TNVD/CHECKBOX_COM_TNVD").toString(), stand.benchLine());
        // Nothing asked anybody: the bench that did not answer is named, and
        // the bench's settings command, its dialog closed by the signal,
        // neither sent a calibration nobody confirmed nor asked for a
        // restart.
        const QRegularExpression box("\\[BOX\\] [^\n]*");
        const QRegularExpressionMatch firstBox = box.match(run.output);
        QVERIFY2(firstBox.hasMatch() == benchSilent, qPrintable(firstBox.captured() + QLatin1Char('\n') + run.output));
        if (benchSilent)
            QVERIFY2(firstBox.captured().contains(QLatin1String("TEST BENCH")), qPrintable(run.output));
    }

    // The X display goes while the stand is driven: Qt's X11 platform ends
    // the process with exit(1), and the boards get their last requests and
    // every panel saves its settings before it ends.
    void theLostDisplayLeavesTheStandAtRest_data()
    {
        QTest::addColumn<QString>("drive");
        QTest::newRow("a run measuring") << "run";
        QTest::newRow("driven by hand") << "hand";
    }
    void theLostDisplayLeavesTheStandAtRest()
    {
        QFETCH(QString, drive);
        SerialStand stand;
        QVERIFY(stand.start());
        StandFolder dir;
        dir.write("config.ini", serialStandConfig(stand.benchLine(), stand.testerLine()));
        OwnXServer server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));

        const ChildRun run = runEndedChild({drive, "-", "0", "-", dir.path()}, [&server](QProcess&) { server.stop(); },
                                           x11Environment(server.display()));
        QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 1,
                 qPrintable(QStringLiteral("exit %1\n").arg(run.exitCode) + run.output));
        // Ended by the lost display (Qt's own line, or Xlib's).
        QVERIFY2(run.output.contains(QRegularExpression("X11 connection broke|XIO: +fatal IO error")),
                 qPrintable(run.output));
        verifyDrivenThenAtRest(stand, drive);
        verifyEveryPanelSaved(dir.filePath("config.ini"));
    }
};

int main(int argc, char** argv)
{
    korvanetest::isolateEnvironment();
    QApplication app(argc, argv);
    if (argc == 6 && QByteArray(argv[1]) == "--exit-child")
        return runExitChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    if (argc == 7 && QByteArray(argv[1]) == "--end-child")
        return runEndChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]),
                           QByteArray(argv[5]) == "gone", QString::fromLocal8Bit(argv[6]));
    korvanetest::installSeams();
    TestShutdown tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_shutdown.moc"
