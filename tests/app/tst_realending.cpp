// Korvane itself, the executable as built, ended while an operator drives
// the stand from its window: by an end signal, by its X display going away
// and by the bench's settings command; and a test-plan run it ends itself
// when the bench goes away. Nothing of the program is replaced
// here (no recorder for its immediate exit, no scripted boxes), so a box
// that would hold a real program holds this one too, and an end that skips
// the panels' destructors leaves their config.ini groups unwritten.
//
// The program runs from an application folder of its own (a copy of it,
// its style sheet, an empty injector database, config.ini, the folder for
// result reports and the simulated libhidapi.so with no board on its USB
// stand, where the flow meter looks),
// with a home of its own, under an X server of the test's own where xdotool
// plays the operator with real key presses. The bench and the CP tester are
// on serial lines whose far ends this process holds, or all three boards on
// the simulated USB stand in the program's folder, which this process
// drives through the files its library watches (a cable pulled out and
// plugged back in): what each board last received is read here after the
// program has gone, with the config.ini it left.

#include "serialstand.h"
#include "support/ownxserver.h"
#include "support/simstand.h"
#include "support/testsupport.h"
#include "../cptester/runfixtures.h"
#include "cptester/reportchecks.h"

#include "cptester/cptesterlayout.h"
#include "testplan/planfile.h"
#include "ui_cptester.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <optional>
#include <signal.h>
#include <sys/resource.h>

using namespace korvanetest;

namespace {

// How long one step of the operator may take on a loaded machine: the
// program starting under the sanitizers, its window shown, the boards
// answering, a dialog coming up.
constexpr int kStepMs = 60000;
// An end asked for (a signal, the display gone, the last box answered) is
// over within this: nobody is there to answer a box that would hold it. It
// takes a second or two; the margin is for a sanitized program on a machine
// whose every core is busy with a parallel build.
constexpr int kEndMs = 40000;
// One xdotool command: it only looks at windows or presses keys.
constexpr int kCommandMs = 20000;

const QString kMainWindow = QStringLiteral("^Korvane ver");
// The box naming a board a last request did not reach.
const QString kNotAtRestBox = QStringLiteral("^Stand not at rest$");

// The boards of the USB stand, numbered as its simstand.conf lists them.
constexpr int kUsbBench = 1;
constexpr int kUsbTester = 3;
const QByteArray kUsbBoards = "usb tnvd\ninput rpmRate 1e9\nusb cpfm\n"
                              "usb cptester\ninput lag 0\ninput ripple 0\ninput rpm 1500\ninput baseline 100\n";
const QString kConnectionDialog = QStringLiteral("^Con$");
const QString kTesterCalibrationDialog = QStringLiteral("^CPTester$");
// The boxes the bench's settings command may show on its way out: the
// calibration's (in English here) and the restart box.
const QString kSettingsBoxes = QStringLiteral("^(Calibrations|Конфигурация)$");

// The operator at the test's X server, through xdotool. Keys go through the
// XTEST extension to the window holding the input focus; there is no window
// manager, so the focus is set on the window itself first.
class Operator {
public:
    explicit Operator(const QString& display)
        : m_display(display)
    {
    }

    // xdotool's output, or nothing when it failed or did not end in time.
    std::optional<QByteArray> xdotool(const QStringList& arguments) const
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("xdotool"), arguments);
        if (!tool.waitForFinished(kCommandMs)) {
            tool.kill();
            tool.waitForFinished();
            return std::nullopt;
        }
        if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return std::nullopt;
        return tool.readAllStandardOutput();
    }

    // The windows on the screen whose title matches `title`.
    QStringList windows(const QString& title) const
    {
        const std::optional<QByteArray> found = xdotool({"search", "--onlyvisible", "--name", title});
        return found ? QString::fromLatin1(*found).split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    }

    // The first window whose title matches, once there is one; empty when
    // none came within `limitMs`.
    QString waitForWindow(const QString& title, int limitMs) const
    {
        QString window;
        const bool found = QTest::qWaitFor(
            [&] {
                window = windows(title).value(0);
                return !window.isEmpty();
            },
            limitMs);
        return found ? window : QString();
    }

    bool waitUntilGone(const QString& title, int limitMs) const
    {
        return QTest::qWaitFor([&] { return windows(title).isEmpty(); }, limitMs);
    }

    // Gives `window` the input focus and presses `keys`, one after another.
    bool press(const QString& window, const QStringList& keys) const
    {
        return xdotool(QStringList{"windowfocus", "--sync", window, "key", "--delay", "60"} + keys).has_value();
    }

    // Clicks the left button at `x`, `y` inside `window`.
    bool click(const QString& window, int x, int y) const
    {
        return xdotool({"mousemove", "--window", window, "--sync", QString::number(x), QString::number(y), "click",
                        "1"})
            .has_value();
    }

private:
    QString m_display;
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool anyDriven(const QList<QByteArray>& requests, bool (*driven)(const QByteArray&))
{
    return std::any_of(requests.begin(), requests.end(), driven);
}

// Korvane as started from a terminal: the end signals at their default
// actions, and a signal it does not catch ends it without a core file.
class TerminalProcess : public QProcess {
protected:
    void setupChildProcess() override
    {
        for (int number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT})
            ::signal(number, SIG_DFL);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
    }
};

// Korvane, copied into an application folder of its own with the bench and
// the CP tester on serial lines, under an X server of the test's own. What
// it started (the program, the X server) is ended when it goes, whatever
// the test did meanwhile.
class RealKorvane {
public:
    SerialStand stand;
    OwnXServer server;
    // The boards on the USB stand in the program's folder, not on the
    // serial lines.
    bool usb = false;
    // Another test bench, one nobody drives, alone on the USB stand in the
    // program's folder, besides the boards on the serial lines.
    bool anotherBenchOnUsb = false;

    ~RealKorvane()
    {
        killProgram();
        server.stop();
    }

    // The serial lines, the X server and the application folder, with
    // `benchKeys` added to the bench's config.ini group. An empty text, or
    // what is missing.
    QString prepare(const QByteArray& benchKeys = QByteArray())
    {
        if (!m_root.isValid() || (!usb && !stand.start()))
            return QStringLiteral("no temporary folder or serial lines");
        if (!server.start())
            return QStringLiteral("no X server: ") + server.errorText();
        const QString app = appFolder();
        // With the folder for result reports, which the build puts beside
        // the program (Korvane never makes it).
        QDir().mkpath(app + QStringLiteral("/testplan_result"));
        const QString program = app + QStringLiteral("/Korvane");
        // A copy, not a link: the program finds its folder through its own
        // executable's path.
        if (!QFile::copy(QStringLiteral(KORVANE_EXECUTABLE), program) ||
            !QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner) ||
            !QFile::copy(SimStand::builtLibrary(), app + QStringLiteral("/libhidapi.so")) ||
            !QFile::copy(QStringLiteral(KORVANE_STYLE_SHEET), app + QStringLiteral("/style.css")))
            return QStringLiteral("cannot fill the application folder ") + app;
        write(app + QStringLiteral("/injectors_bosch.csv"), QByteArray());
        if ((usb && !usbStand().install(kUsbBoards)) || (anotherBenchOnUsb && !usbStand().install("usb tnvd\n")))
            return QStringLiteral("cannot set the USB stand up in ") + app;
        const QByteArray links = usb ? QByteArray("[TNVD]\n") : serialStandConfig(stand.benchLine(), stand.testerLine());
        write(configPath(), links + benchKeys +
                                "[SETTING_FOR_ALL]\nTNVD_WINDOW_ON=true\nCPTESTER_WINDOW_ON=true\n"
                                "CPFM_WINDOW_ON=true\nLANGUAGE_SET=0\n");
        return QString();
    }

    RemoteStand usbStand() const { return RemoteStand(appFolder()); }

    // The requests each board received, in order.
    QList<QByteArray> benchRequests() const
    {
        return usb ? usbRequests(kUsbBench, benchUsbRequest) : payloads(stand.bench);
    }
    QList<QByteArray> testerRequests() const
    {
        return usb ? usbRequests(kUsbTester, testerUsbRequest) : payloads(stand.tester);
    }
    // The requests the bench nobody drives received on the USB stand.
    QList<QByteArray> otherBenchRequests() const { return usbRequests(kUsbBench, benchUsbRequest); }
    // Both boards have answered at least once.
    bool boardsAnswered() const
    {
        if (usb)
            return !benchRequests().isEmpty() && !testerRequests().isEmpty();
        return stand.bench.answered() > 0 && stand.tester.answered() > 0;
    }
    // Until the serial lines' far ends have taken in every frame that
    // reached them: the last request is then among the frames read. A USB
    // board has its reports the moment it receives them.
    bool waitForTheBoardsToSettle()
    {
        return usb || QTest::qWaitFor([&] {
                   return stand.bench.answered() == stand.bench.frameCount() &&
                          stand.tester.answered() == stand.tester.frameCount();
               });
    }

    // Starts the program from another folder than its own, in a home of its
    // own: the launcher it makes at each start lands there.
    bool start()
    {
        const QString home = m_root.filePath(QStringLiteral("home"));
        QProcessEnvironment environment = x11Environment(server.display());
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_DESKTOP_DIR"), home + QStringLiteral("/Desktop"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/.runtime"));
        QDir().mkpath(home + QStringLiteral("/.runtime"));
        QFile::setPermissions(home + QStringLiteral("/.runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A report the program writes is shown by a stand-in for the
        // desktop's opener, first on its PATH: nothing opens on the machine,
        // and the test reads which file it was given.
        const QString tools = m_root.filePath(QStringLiteral("tools"));
        if (!writeOpener(tools))
            return false;
        environment.insert(QStringLiteral("PATH"),
                           tools + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        m_program.setProcessEnvironment(environment);
        m_program.setWorkingDirectory(m_root.path());
        // Into a file: a pipe nobody reads while the test waits would fill
        // up and hold the program's log.
        m_program.setStandardOutputFile(logPath());
        m_program.setStandardErrorFile(logPath(), QIODevice::Append);
        m_program.start(appFolder() + QStringLiteral("/Korvane"), QStringList());
        return m_program.waitForStarted(kStepMs);
    }

    Operator hands() const { return Operator(server.display()); }

    bool waitForEnd(int limitMs) { return m_program.waitForFinished(limitMs); }
    bool isRunning() const { return m_program.state() != QProcess::NotRunning; }
    bool endedWith(int code) const
    {
        return !isRunning() && m_program.exitStatus() == QProcess::NormalExit && m_program.exitCode() == code;
    }
    void sendSignal(int number) const
    {
        // Never 0: that would signal this whole process group.
        if (m_program.processId() > 0)
            ::kill(pid_t(m_program.processId()), number);
    }

    // How it ended, and the last different lines of what it wrote (the
    // exchange's complaints about a silent board come at every tick), for
    // a failure's message.
    QString report() const
    {
        const QString how = isRunning() ? QStringLiteral("still running")
                                        : QStringLiteral("exit status %1%2")
                                              .arg(m_program.exitCode())
                                              .arg(m_program.exitStatus() == QProcess::CrashExit ? " (crashed)" : "");
        const QStringList lines = output().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList last;
        for (auto line = lines.rbegin(); line != lines.rend() && last.size() < 60; ++line)
            if (!last.contains(*line))
                last.prepend(*line);
        return how + QStringLiteral("\n--- windows on the screen: ") + windowTitles().join(QStringLiteral(" | ")) +
               QStringLiteral("\n--- the last different lines it wrote:\n") + last.join(QLatin1Char('\n'));
    }
    // The titles of the windows on the test's screen (a box holding the
    // program shows here).
    QStringList windowTitles() const
    {
        const std::optional<QByteArray> titles =
            hands().xdotool({"search", "--onlyvisible", "--name", ".", "getwindowname", "%@"});
        return titles ? QString::fromUtf8(*titles).split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    }
    QString output() const { return QString::fromLocal8Bit(fileBytes(logPath())); }

    QString configPath() const { return appFolder() + QStringLiteral("/config.ini"); }

    // Puts `bytes` into the application folder at `relativePath`, making
    // the folders on its way.
    bool addFile(const QString& relativePath, const QByteArray& bytes) const
    {
        const QString path = appFolder() + QLatin1Char('/') + relativePath;
        QFile file(path);
        return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    }
    // The files the desktop's opener was asked to show, in order.
    QStringList openedFiles() const
    {
        return QString::fromLocal8Bit(fileBytes(openerRecord())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The program killed if it still runs.
    void killProgram()
    {
        if (!isRunning())
            return;
        m_program.kill();
        m_program.waitForFinished(kCommandMs);
    }

private:
    QString appFolder() const { return m_root.filePath(QStringLiteral("app")); }
    QList<QByteArray> usbRequests(int board, QByteArray (*request)(const QByteArray& report)) const
    {
        QList<QByteArray> out;
        for (const QByteArray& report : usbStand().reports(board))
            out << request(report);
        return out;
    }
    QString logPath() const { return m_root.filePath(QStringLiteral("output.log")); }
    QString openerRecord() const { return m_root.filePath(QStringLiteral("opened.txt")); }

    // An xdg-open in `folder` that adds each file it is given to the
    // record, one line each.
    bool writeOpener(const QString& folder) const
    {
        const QByteArray text = "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + QFile::encodeName(openerRecord()) + "'\n";
        QFile script(folder + QStringLiteral("/xdg-open"));
        if (!QDir().mkpath(folder) || !script.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            script.write(text) != text.size())
            return false;
        script.close();
        return script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }

    QTemporaryDir m_root;
    TerminalProcess m_program;
};

// The program started, its window shown and both boards answering it.
bool startUntilPolled(RealKorvane& korvane, QString& mainWindow)
{
    if (!korvane.start())
        return false;
    mainWindow = korvane.hands().waitForWindow(kMainWindow, kStepMs);
    return !mainWindow.isEmpty() && QTest::qWaitFor([&] { return korvane.boardsAnswered(); }, kStepMs);
}

QByteArray lastOf(const QList<QByteArray>& requests)
{
    return requests.isEmpty() ? QByteArray() : requests.last();
}

// Presses `key` once and waits until the boards' last requests show what it
// does. One key at a time: a tool button's shortcut clicks it a moment
// later, and a second press of it within that moment makes no second click,
// as a program held up on a loaded machine takes queued keys at once.
bool pressAndSee(RealKorvane& korvane, const QString& window, const QString& key,
                 const std::function<bool(const QByteArray& bench, const QByteArray& tester)>& seen)
{
    if (!korvane.hands().press(window, {key}))
        return false;
    return QTest::qWaitFor(
        [&] {
            const QByteArray bench = lastOf(korvane.benchRequests());
            const QByteArray tester = lastOf(korvane.testerRequests());
            return !bench.isEmpty() && !tester.isEmpty() && seen(bench, tester);
        },
        kStepMs);
}

// The operator drives the stand from the CP tester's tab, the first: Start
// (F2) runs the bench's motor, RPM + (F4) twice sets its speed to 20 rev/min
// and HP + (F6) twice the rail's set point to 20. Each key's effect is seen
// in the boards' requests before the next, so no key still waits in the
// program's queue when the test goes on to end it.
bool driveByKeys(RealKorvane& korvane, const QString& window)
{
    using Requests = const QByteArray&;
    return pressAndSee(korvane, window, "F2", [](Requests bench, Requests) { return bench.at(0) == 1; }) &&
           pressAndSee(korvane, window, "F4", [](Requests bench, Requests) { return word(bench, 2) == 10; }) &&
           pressAndSee(korvane, window, "F4", [](Requests bench, Requests) { return word(bench, 2) == 20; }) &&
           pressAndSee(korvane, window, "F6", [](Requests, Requests tester) { return word(tester, 0) == 10; }) &&
           pressAndSee(korvane, window, "F6", [](Requests, Requests tester) { return word(tester, 0) == 20; });
}

// Settings > TEST BENCH through the menu bar's keys; the dialog's window,
// or empty when it did not come.
QString openBenchSettings(RealKorvane& korvane, const QString& mainWindow)
{
    if (!korvane.hands().press(mainWindow, {"alt+s", "t"}))
        return QString();
    return korvane.hands().waitForWindow(kConnectionDialog, kStepMs);
}

// Settings > CP TESTER, the menu's third entry, through its keys; the
// dialog's window, or empty when it did not come.
QString openTesterCalibration(RealKorvane& korvane, const QString& mainWindow)
{
    if (!korvane.hands().press(mainWindow, {"alt+s", "Down", "Down", "Return"}))
        return QString();
    return korvane.hands().waitForWindow(kTesterCalibrationDialog, kStepMs);
}

// The bench's USB button in the dialog "Con", where its form puts it (the
// first row's frame in the connection group), clicked until the program
// says the choice was made.
bool clickTheBenchsUsbButton(RealKorvane& korvane, const QString& dialog)
{
    return korvane.hands().click(dialog, 54, 86) &&
           QTest::qWaitFor([&] { return korvane.output().contains(QLatin1String("USB test bench")); }, kStepMs);
}

// The bench's line silent for a moment (0.6 s, and three requests at
// least, unless the bench on USB gets one meanwhile), then answering again.
bool silenceTheBenchAMoment(RealKorvane& korvane)
{
    return silenceAMoment(korvane.stand.bench, [&] { return !korvane.otherBenchRequests().isEmpty(); }, kStepMs);
}

// ---- a test-plan run from the CP TESTER tab

const QString kPlanChooser = QStringLiteral("^TestPlan$");
const QString kRunStartBox = QStringLiteral("^Test start$");
const QString kStepErrorBox = QStringLiteral("^Error$");
const QString kAllStepsBox = QStringLiteral("^All steps completed$");
// The boxes of a run that is on: a failed check or a lost board, its end.
const QString kRunBoxes = QStringLiteral("^(Error|All steps completed)$");
// The boxes after a run's end: the stop that did not reach a board, the
// report's question and its answer.
const QString kRunEndBoxes = QStringLiteral("^(Stand not at rest|Print result\\?|Results were printed)$");

// A custom plan of the Bosch tab's User page, one step: 1200 rev/min, LP1
// 1.25 A, LP2 0.8 A and the rail at 160 MPa (1600 bar on the wire),
// measuring for 30 s, without flow limits (the flow meter is not its
// subject). The chooser marks it as a custom plan's step when it takes it.
const QString kPlanFile = QStringLiteral("custom_tp/bosch/BENCHWATCH.csv");
constexpr int kPlanRpm = 1200;
constexpr int kPlanRailBar = 1600;
QByteArray benchWatchPlan()
{
    const TestPlanStep step = runfixtures::runStep(
        QStringLiteral("bench watch"), 1,
        {{7, QString::number(kPlanRpm)}, {13, QString()}, {14, QString()}, {45, QString()}, {46, QString()},
         {116, QStringLiteral("30")}, {117, QStringLiteral("BENCHWATCH")}, {118, QStringLiteral("CP1 R")}});
    return PlanFile::serialize({step});
}
// From the rail's set point on the wire to the step's measuring: the run's
// 15 s for the rail and 1 s for its check (Qt's timers keep them within
// 5 %), then 4 s more, well inside the step's 30 s. The run's report
// shows whether the measuring had begun when the bench went.
constexpr int kIntoMeasuringMs = 20000;
// From "Test start" to the rail's set point: the run's stages take 23 s.
constexpr int kStepSetUpMs = 23000 + kStepMs;

// Where "Open test plan" is in the main window. The CP TESTER page lays out
// its test-plan column against the screen, whatever the window's size, and
// the form puts the button into the column. The page begins below the menu
// bar and the tab bar, 12 and 63 pixels into the window here: fonts that
// make the bars a little higher or lower still leave the click inside the
// button's 41 pixels.
QPoint openPlanButton()
{
    const QPoint pageInWindow(12, 63);
    QWidget page;
    Ui::CPTester form;
    form.setupUi(&page);
    const CPTesterLayout layout =
        layOutCPTester({OwnXServer::screenSize(), form.frame_buttons->geometry(), form.frame_tp->size(),
                        form.cp_tester_frame->size(), form.frame_t->size(), form.frame_f_buttons->size()});
    return pageInWindow + layout.frameTp + form.pushButton_open_tp->geometry().center();
}

// "Open test plan" clicked, and the plan taken in the chooser by its keys:
// from the maker tabs, which have the focus when it opens, Tab to the page
// tabs, Right to User, Tab into the list (its first file becomes current),
// Tab past New and Edit to OK, Space presses it (Return does not). True
// once the chooser has read the file and gone.
bool openThePlan(RealKorvane& korvane, const QString& mainWindow)
{
    const Operator hands = korvane.hands();
    const QPoint button = openPlanButton();
    if (!hands.click(mainWindow, button.x(), button.y()))
        return false;
    const QString chooser = hands.waitForWindow(kPlanChooser, kStepMs);
    return !chooser.isEmpty() && hands.press(chooser, {"Tab", "Right", "Tab", "Tab", "Tab", "Tab", "space"}) &&
           hands.waitUntilGone(kPlanChooser, kStepMs) && QTest::qWaitFor([&] {
               return korvane.output().contains(kPlanFile + QStringLiteral("\nOpened"));
           }, kStepMs);
}

// From "Open test plan", which has the focus again once the chooser has
// gone, the form's order of keys: eight Tabs to "auto test" (past Close,
// Protocol, Customer info, Start, Stop, Previous and Next), Space ticks it,
// four back to "Start test", Space presses it; then OK (Return) in the box
// "Test start".
bool startTheRun(RealKorvane& korvane, const QString& mainWindow)
{
    const Operator hands = korvane.hands();
    QStringList keys;
    for (int tab = 0; tab < 8; ++tab)
        keys << "Tab";
    keys << "space";
    for (int tab = 0; tab < 4; ++tab)
        keys << "shift+Tab";
    keys << "space";
    if (!hands.press(mainWindow, keys))
        return false;
    const QString box = hands.waitForWindow(kRunStartBox, kStepMs);
    return !box.isEmpty() && hands.press(box, {"Return"}) && hands.waitUntilGone(kRunStartBox, kStepMs);
}

// The step's set points on the wire: the bench's motor run at the plan's
// speed, and the rail's set point, which the run sends last before it
// measures.
bool stepOnTheWire(const RealKorvane& korvane)
{
    const QByteArray bench = lastOf(korvane.benchRequests());
    const QByteArray tester = lastOf(korvane.testerRequests());
    return !bench.isEmpty() && !tester.isEmpty() && bench.at(0) == 1 && word(bench, 2) == kPlanRpm &&
           word(tester, 0) == kPlanRailBar;
}

// Until `seen` holds or a box of the run shows, looking four times a
// second (each look at the stand reads its whole journal).
bool waitForTheRun(const RealKorvane& korvane, const std::function<bool()>& seen, int limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    while (!deadline.hasExpired()) {
        if (seen() || !korvane.hands().windows(kRunBoxes).isEmpty())
            return true;
        QTest::qWait(250);
    }
    return false;
}

// The boxes after a run's end answered with Return (OK, and Yes to "Print
// result?"), until the report was handed to the desktop's opener and no
// box is left. False when "All steps completed" shows, or time runs out.
bool answerTheRunsEnd(const RealKorvane& korvane)
{
    const Operator hands = korvane.hands();
    const QDeadlineTimer deadline(kStepMs);
    while (!deadline.hasExpired() && hands.windows(kAllStepsBox).isEmpty()) {
        const QStringList boxes = hands.windows(kRunEndBoxes);
        if (boxes.isEmpty() && !korvane.openedFiles().isEmpty())
            return true;
        for (const QString& box : boxes)
            hands.press(box, {"Return"});
        QTest::qWait(250);
    }
    return false;
}

// Each board was driven, and the last request it received has its driving
// outputs off. The CP tester was never asked to store calibration words:
// nobody confirmed any.
void verifyDrivenThenAtRest(RealKorvane& korvane)
{
    QVERIFY(korvane.waitForTheBoardsToSettle());
    const QList<QByteArray> bench = korvane.benchRequests();
    const QList<QByteArray> tester = korvane.testerRequests();
    QVERIFY(anyDriven(bench, benchDrives));
    QVERIFY(anyDriven(tester, testerDrives));
    QCOMPARE(benchDrive(bench.last()).toHex(' '), kBenchAtRest.toHex(' '));
    QCOMPARE(testerDrive(tester.last()).toHex(' '), kTesterAtRest.toHex(' '));
    for (const QByteArray& request : tester)
        QCOMPARE(word(request, kTesterCalibrationWrite), 0);
}

// config.ini holds each of `keys`, and the bench's line as it was.
void verifyGroupsSaved(const RealKorvane& korvane, const QStringList& keys)
{
    QSettings config(korvane.configPath(), QSettings::IniFormat);
    const QString text = QString::fromUtf8(fileBytes(korvane.configPath()));
    for (const QString& key : keys)
        QVERIFY2(config.contains(key), qPrintable(key + QStringLiteral(" is not in config.ini:\n") + text));
    if (korvane.usb)
        QCOMPARE(config.value("TNVD/CHECKBOX_USB_OR_COM_1").toBool(), false);
    else
        QCOMPARE(config.value("TNVD/CHECKBOX_COM_TNVD").toString(), korvane.stand.benchLine());
}

// The program prepared (with `benchKeys` in its config.ini's group TNVD),
// started and driven by keys from `mainWindow`; empty, or what went wrong.
QString startAndDrive(RealKorvane& korvane, QString& mainWindow, const QByteArray& benchKeys = QByteArray())
{
    const QString notReady = korvane.prepare(benchKeys);
    if (!notReady.isEmpty())
        return notReady;
    if (!startUntilPolled(korvane, mainWindow) || !driveByKeys(korvane, mainWindow))
        return korvane.report();
    return QString();
}

} // namespace

class TestRealEnding : public QObject {
    Q_OBJECT

private slots:
    // SIGTERM while the operator drives the stand: the program ends as
    // File > Exit ends it, with status 0 and soon, each board's last request
    // at rest and every panel's group in config.ini. Also with the bench's
    // settings dialog open, and with the bench fallen silent, where nobody
    // must be waited for: what did not reach the bench goes to the log.
    void anEndSignalLeavesTheStandAtRest_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("number");
        QTest::newRow("driven") << "driven" << int(SIGTERM);
        QTest::newRow("driven, Ctrl+\\ (SIGQUIT)") << "driven" << int(SIGQUIT);
        QTest::newRow("Settings > TEST BENCH open") << "settings open" << int(SIGTERM);
        // Closed by the signal, the CP tester's calibration dialog writes
        // nothing into the board.
        QTest::newRow("Settings > CP TESTER open") << "calibration open" << int(SIGTERM);
        QTest::newRow("the bench's line fallen silent") << "bench silent" << int(SIGTERM);
    }
    void anEndSignalLeavesTheStandAtRest()
    {
        QFETCH(QString, situation);
        QFETCH(int, number);
        RealKorvane korvane;
        QString mainWindow;
        const QString notDriven = startAndDrive(korvane, mainWindow);
        QVERIFY2(notDriven.isEmpty(), qPrintable(notDriven));

        if (situation == QLatin1String("settings open")) {
            QVERIFY2(!openBenchSettings(korvane, mainWindow).isEmpty(), qPrintable(korvane.report()));
        } else if (situation == QLatin1String("calibration open")) {
            QVERIFY2(!openTesterCalibration(korvane, mainWindow).isEmpty(), qPrintable(korvane.report()));
        } else if (situation == QLatin1String("bench silent")) {
            sim::SerialPeer& bench = korvane.stand.bench;
            const int before = bench.frameCount();
            bench.setReply(sim::SerialPeer::Reply::Silent, -1);
            // Requests go on unanswered for a while before the end.
            QVERIFY2(QTest::qWaitFor([&] { return bench.frameCount() >= before + 3; }, kStepMs),
                     qPrintable(korvane.report()));
        }
        korvane.sendSignal(number);
        QVERIFY2(korvane.waitForEnd(kEndMs), qPrintable(QStringLiteral("not ended %1 s after signal %2: ")
                                                             .arg(kEndMs / 1000)
                                                             .arg(number) +
                                                         korvane.report()));
        QVERIFY2(korvane.endedWith(0), qPrintable(korvane.report()));
        if (situation == QLatin1String("bench silent"))
            QVERIFY2(korvane.output().contains(QRegularExpression("may still be driving.*TEST BENCH|"
                                                                  "TEST BENCH.*may still be driving")),
                     qPrintable(korvane.report()));
        verifyDrivenThenAtRest(korvane);
        if (QTest::currentTestFailed())
            return;
        double calibrationWrites = -1;
        QVERIFY(korvane.stand.tester.board().value("writes", calibrationWrites));
        QCOMPARE(calibrationWrites, 0.0);
        verifyGroupsSaved(korvane, {"TNVD/CHECKBOX_ANGLE_ON", "CPFM/FLOW1_IMP", "CPTESTER/CHECKBOX_ANGL_ON"});
    }

    // Settings > TEST BENCH open over a serial bench the operator drives,
    // USB clicked in it, and the bench silent for a moment, while another
    // bench answers on USB: the dialog's click is a choice only, so the
    // exchange that failed reconnects nothing onto USB. Ended by SIGTERM,
    // the program sends the bench on USB nothing at all, and the driven
    // bench its rest. Closed with its button, the dialog brings the stand to
    // rest over the serial line before the link goes onto USB, where the
    // bench gets nothing that drives it and no calibration read from the
    // other.
    void theBenchsDialogMovesNoLinkBeforeItCloses_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("then SIGTERM") << true;
        QTest::newRow("then the dialog closed, its boxes answered") << false;
    }
    void theBenchsDialogMovesNoLinkBeforeItCloses()
    {
        QFETCH(bool, bySignal);
        RealKorvane korvane;
        korvane.anotherBenchOnUsb = true;
        QString mainWindow;
        const QString notDriven = startAndDrive(korvane, mainWindow);
        QVERIFY2(notDriven.isEmpty(), qPrintable(notDriven));
        const Operator hands = korvane.hands();
        const QString dialog = openBenchSettings(korvane, mainWindow);
        QVERIFY2(!dialog.isEmpty(), qPrintable(korvane.report()));
        QVERIFY2(clickTheBenchsUsbButton(korvane, dialog), qPrintable(korvane.report()));
        QVERIFY2(silenceTheBenchAMoment(korvane), qPrintable(korvane.report()));
        // The failed exchanges reconnected nothing onto USB.
        QVERIFY2(korvane.otherBenchRequests().isEmpty(), qPrintable(korvane.report()));

        if (bySignal) {
            korvane.sendSignal(SIGTERM);
            QVERIFY2(korvane.waitForEnd(kEndMs), qPrintable(korvane.report()));
        } else {
            QVERIFY2(hands.press(dialog, {"Escape"}), qPrintable(korvane.report()));
            const QDeadlineTimer deadline(kStepMs);
            while (korvane.isRunning() && !deadline.hasExpired()) {
                for (const QString& box : hands.windows(kSettingsBoxes))
                    hands.press(box, {"Return"});
                korvane.waitForEnd(100);
            }
        }
        QVERIFY2(korvane.endedWith(0), qPrintable(korvane.report()));
        verifyDrivenThenAtRest(korvane);
        const QList<QByteArray> other = korvane.otherBenchRequests();
        if (bySignal)
            QVERIFY2(other.isEmpty(), qPrintable(korvane.report()));
        for (const QByteArray& request : other) {
            QVERIFY(!benchDrives(request));
            QCOMPARE(word(request, kBenchCalibrationWrite), 0);
        }
    }

    // The X display goes while the operator drives the stand: Qt's X11
    // platform ends the program with status 1, and each board has had its
    // last request at rest before; no destructor runs, yet every panel's
    // group is in config.ini.
    void aLostDisplayLeavesTheStandAtRest()
    {
        RealKorvane korvane;
        QString mainWindow;
        const QString notDriven = startAndDrive(korvane, mainWindow);
        QVERIFY2(notDriven.isEmpty(), qPrintable(notDriven));

        korvane.server.stop();
        QVERIFY2(korvane.waitForEnd(kEndMs), qPrintable(QStringLiteral("not ended %1 s after the display went: ")
                                                             .arg(kEndMs / 1000) +
                                                         korvane.report()));
        QVERIFY2(korvane.endedWith(1), qPrintable(korvane.report()));
        // Ended by the lost display (Qt's own line, or Xlib's).
        QVERIFY2(korvane.output().contains(QRegularExpression("X11 connection broke|XIO: +fatal IO error")),
                 qPrintable(korvane.report()));
        verifyDrivenThenAtRest(korvane);
        if (QTest::currentTestFailed())
            return;
        verifyGroupsSaved(korvane, {"TNVD/CHECKBOX_ANGLE_ON", "CPFM/FLOW1_IMP", "CPTESTER/CHECKBOX_ANGL_ON"});
    }

    // Settings > TEST BENCH while the operator drives the stand, the dialog
    // closed and the restart box answered: the program ends with status 0,
    // the boards at rest and every panel's group written. With a bench that
    // never confirms the calibration, the operator presses Start while the
    // program waits for that: nothing drives the stand after the command
    // has brought it to rest.
    void theBenchsSettingsCommandLeavesTheStandAtRest_data()
    {
        QTest::addColumn<bool>("startWhileWaiting");
        QTest::newRow("dialog closed, restart box answered") << false;
        QTest::newRow("Start pressed while the bench's confirmation is awaited") << true;
    }
    void theBenchsSettingsCommandLeavesTheStandAtRest()
    {
        QFETCH(bool, startWhileWaiting);
        RealKorvane korvane;
        QByteArray benchKeys;
        if (startWhileWaiting) {
            korvane.stand.bench.board().setInput("acknowledge", 0);
            // A slower exchange: the wait for the confirmation lasts some
            // seconds, long enough for the operator's key to land in it.
            benchKeys = "SEND_TIMEOUT=500\n";
        }
        QString mainWindow;
        const QString notDriven = startAndDrive(korvane, mainWindow, benchKeys);
        QVERIFY2(notDriven.isEmpty(), qPrintable(notDriven));

        const Operator hands = korvane.hands();
        const QString dialog = openBenchSettings(korvane, mainWindow);
        QVERIFY2(!dialog.isEmpty(), qPrintable(korvane.report()));
        QVERIFY2(hands.press(dialog, {"Escape"}), qPrintable(korvane.report()));
        if (startWhileWaiting) {
            QVERIFY2(hands.waitUntilGone(kConnectionDialog, kStepMs), qPrintable(korvane.report()));
            QVERIFY2(hands.press(mainWindow, {"F2", "F2", "F2"}), qPrintable(korvane.report()));
            // The keys went in before the wait was over.
            QVERIFY2(hands.windows(kSettingsBoxes).isEmpty(), "Start came only after the wait");
        }
        // Every box on the way out answered with Return, until the end.
        const QDeadlineTimer deadline(kStepMs);
        while (korvane.isRunning() && !deadline.hasExpired()) {
            for (const QString& box : hands.windows(kSettingsBoxes))
                hands.press(box, {"Return"});
            korvane.waitForEnd(100);
        }
        QVERIFY2(korvane.endedWith(0), qPrintable(korvane.report()));
        verifyDrivenThenAtRest(korvane);
        if (QTest::currentTestFailed())
            return;
        verifyGroupsSaved(korvane, {"TNVD/CHECKBOX_ANGLE_ON", "CPFM/FLOW1_IMP", "CPTESTER/CHECKBOX_ANGL_ON"});
    }

    // All three boards on USB, one pulled out while the operator drives the
    // stand. The CP tester out for 3 s and plugged back in, then SIGTERM:
    // its link was lost at its first failed exchange, and the end opens it
    // anew, so the rest reaches it and nothing says it may still be
    // driving. The bench out (its one reopening finds no board), then Stop
    // (F1): a box says at once that the bench may still be driving; plugged
    // back in, File > Exit (Ctrl+Q) reaches it.
    void aBoardPulledOutAndPutBackIsReachedAtTheEnd_data()
    {
        QTest::addColumn<int>("board");
        QTest::newRow("the CP tester out for 3 s, then SIGTERM") << kUsbTester;
        QTest::newRow("the bench out, Stop, back, then File > Exit") << kUsbBench;
    }
    void aBoardPulledOutAndPutBackIsReachedAtTheEnd()
    {
        QFETCH(int, board);
        RealKorvane korvane;
        korvane.usb = true;
        QString mainWindow;
        const QString notDriven = startAndDrive(korvane, mainWindow);
        QVERIFY2(notDriven.isEmpty(), qPrintable(notDriven));
        const RemoteStand usb = korvane.usbStand();
        const QString failedExchange = board == kUsbTester ? QStringLiteral("CPTester[ERR] USB packet CRC")
                                                           : QStringLiteral("Tnvd[ERR] R_CONNECT!!");
        QVERIFY(!korvane.output().contains(failedExchange));

        QVERIFY(usb.pullOut(board, true));
        QVERIFY2(QTest::qWaitFor([&] { return korvane.output().contains(failedExchange); }, kStepMs),
                 qPrintable(korvane.report()));
        const Operator hands = korvane.hands();
        int requestsBack = -1;
        if (board == kUsbTester) {
            QVERIFY2(QTest::qWaitFor([&] { return korvane.output().contains("CPTester[ERR] USB link lost"); },
                                     kStepMs),
                     qPrintable(korvane.report()));
            // Out for 3 s, as long as the partners may take to hear of the
            // loss, while the program runs on with the link down.
            QTest::qWait(3000);
            QVERIFY(usb.pullOut(board, false));
            requestsBack = korvane.testerRequests().size();
            // Back for a second before the end, with the panel's timers
            // running: whatever reaches the board from now on is at rest.
            QTest::qWait(1000);
            korvane.sendSignal(SIGTERM);
        } else {
            QVERIFY2(hands.press(mainWindow, {"F1"}), qPrintable(korvane.report()));
            const QString box = hands.waitForWindow(kNotAtRestBox, kStepMs);
            QVERIFY2(!box.isEmpty(), qPrintable(korvane.report()));
            QVERIFY2(korvane.output().contains("may still be driving: TEST BENCH"), qPrintable(korvane.report()));
            QVERIFY2(hands.press(box, {"Return"}), qPrintable(korvane.report()));
            QVERIFY2(hands.waitUntilGone(kNotAtRestBox, kStepMs), qPrintable(korvane.report()));
            QVERIFY(usb.pullOut(board, false));
            QVERIFY2(hands.press(mainWindow, {"ctrl+q"}), qPrintable(korvane.report()));
        }
        QVERIFY2(korvane.waitForEnd(kEndMs), qPrintable(QStringLiteral("not ended %1 s after the end asked for: ")
                                                             .arg(kEndMs / 1000) +
                                                         korvane.report()));
        QVERIFY2(korvane.endedWith(0), qPrintable(korvane.report()));
        QCOMPARE(korvane.output().count("may still be driving"), board == kUsbTester ? 0 : 1);
        if (board == kUsbTester) {
            const QList<QByteArray> sinceBack = korvane.testerRequests().mid(requestsBack);
            QVERIFY2(!sinceBack.isEmpty(), qPrintable(korvane.report()));
            for (const QByteArray& request : sinceBack)
                QCOMPARE(testerDrive(request).toHex(' '), kTesterAtRest.toHex(' '));
        }
        verifyDrivenThenAtRest(korvane);
        if (QTest::currentTestFailed())
            return;
        verifyGroupsSaved(korvane, {"TNVD/CHECKBOX_ANGLE_ON", "CPFM/FLOW1_IMP", "CPTESTER/CHECKBOX_ANGL_ON"});
    }

    // All three boards on USB, a one-step custom plan opened through the
    // chooser and run with "auto test" ticked, and the bench pulled out for
    // good while the step measures. The run ends as for a lost CP tester:
    // the box "Error" (its text, "Link lost: TEST BENCH", is the result
    // line of the report written then), and the stop that cannot reach the
    // bench says so at once; "All steps completed" shows nowhere. The bench
    // plugged back in, File > Exit (Ctrl+Q) leaves both boards the run
    // drove at rest.
    void aBenchPulledOutWhileAStepMeasuresEndsTheRun()
    {
        RealKorvane korvane;
        korvane.usb = true;
        const QString notReady = korvane.prepare();
        QVERIFY2(notReady.isEmpty(), qPrintable(notReady));
        QVERIFY(korvane.addFile(kPlanFile, benchWatchPlan()));
        QString mainWindow;
        QVERIFY2(startUntilPolled(korvane, mainWindow), qPrintable(korvane.report()));
        QVERIFY2(openThePlan(korvane, mainWindow), qPrintable(korvane.report()));
        QVERIFY2(startTheRun(korvane, mainWindow), qPrintable(korvane.report()));

        const Operator hands = korvane.hands();
        QVERIFY2(waitForTheRun(korvane, [&] { return stepOnTheWire(korvane); }, kStepSetUpMs),
                 qPrintable(korvane.report()));
        QVERIFY2(hands.windows(kRunBoxes).isEmpty(), qPrintable(korvane.report()));
        // Every check of the step passed on the way into its measuring.
        QTest::qWait(kIntoMeasuringMs);
        QVERIFY2(hands.windows(kRunBoxes).isEmpty(), qPrintable(korvane.report()));

        const RemoteStand usb = korvane.usbStand();
        QVERIFY(usb.pullOut(kUsbBench, true));
        QVERIFY2(!hands.waitForWindow(kRunBoxes, kStepMs).isEmpty(), qPrintable(korvane.report()));
        const QString error = hands.windows(kStepErrorBox).value(0);
        QVERIFY2(!error.isEmpty(), qPrintable(korvane.report()));
        QVERIFY2(hands.press(error, {"Return"}), qPrintable(korvane.report()));
        QVERIFY2(answerTheRunsEnd(korvane), qPrintable(korvane.report()));
        QVERIFY2(korvane.output().contains("may still be driving: TEST BENCH"), qPrintable(korvane.report()));
        const QStringList opened = korvane.openedFiles();
        QCOMPARE(opened.size(), 1);
        const QString report = reportchecks::layoutText(opened.first());
        QVERIFY2(reportchecks::hasText(report, QStringLiteral("Link lost: TEST BENCH")), qPrintable(report));
        QVERIFY2(!reportchecks::hasText(report, QStringLiteral("All steps completed")), qPrintable(report));
        // The step's block holds its HP reading: only the measuring's ticks
        // take one, each after the check of the boards' links, so the
        // measuring had begun before the bench went. Pulled out before, the
        // bench would have left the step "Not measured".
        QVERIFY2(!reportchecks::hasText(report, QStringLiteral("Not measured")), qPrintable(report));
        QVERIFY2(report.contains(QRegularExpression("\\bHP\\s+[0-9]")), qPrintable(report));

        QVERIFY(usb.pullOut(kUsbBench, false));
        QVERIFY2(hands.press(mainWindow, {"ctrl+q"}), qPrintable(korvane.report()));
        QVERIFY2(korvane.waitForEnd(kEndMs), qPrintable(QStringLiteral("not ended %1 s after File > Exit: ")
                                                             .arg(kEndMs / 1000) +
                                                         korvane.report()));
        QVERIFY2(korvane.endedWith(0), qPrintable(korvane.report()));
        QCOMPARE(korvane.output().count("may still be driving"), 1);
        verifyDrivenThenAtRest(korvane);
        if (QTest::currentTestFailed())
            return;
        verifyGroupsSaved(korvane, {"TNVD/CHECKBOX_ANGLE_ON", "CPFM/FLOW1_IMP", "CPTESTER/CHECKBOX_ANGL_ON"});
    }
};

KORVANE_TEST_MAIN(TestRealEnding)

#include "tst_realending.moc"
