// The simulated stand's start, as scripts/run.sh --simulated makes it after
// building (scripts/simulated.sh): Korvane starts against the simulated
// boards and leaves nothing in the home of the user who started it, not even
// the launcher it makes at each start; and without a graphical session the
// scripts end with a message instead of Qt's core dump.

#include "support/testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <signal.h>

using namespace korvanetest;

namespace {

QString sourcePath(const QString& relative)
{
    return QStringLiteral(KORVANE_SOURCE_DIR "/") + relative;
}

// A build folder as run.sh leaves it, its programs those of this build.
bool makeBuildFolder(const QString& build)
{
    const QDir dir(build);
    return dir.mkpath(QStringLiteral("bin")) && dir.mkpath(QStringLiteral("sim"))
        && QFile::link(QStringLiteral(KORVANE_BUILT_KORVANE), dir.filePath(QStringLiteral("bin/Korvane")))
        && QFile::link(QStringLiteral(KORVANE_BUILT_SIMSTAND), dir.filePath(QStringLiteral("bin/simstand")))
        && QFile::link(QStringLiteral(KORVANE_BUILT_SIMHIDAPI), dir.filePath(QStringLiteral("sim/libhidapi.so")));
}

// A user's home where a launcher would land: the desktop and the
// applications menu folder both there.
bool makeUserHome(const QString& home)
{
    const QDir dir(home);
    return dir.mkpath(QStringLiteral("Desktop")) && dir.mkpath(QStringLiteral(".local/share/applications"))
        && dir.mkpath(QStringLiteral(".config")) && dir.mkpath(QStringLiteral(".cache"));
}

// Every file (not folder) under `folder`, relative to it.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The session of a user at a desk, without a display: Qt's platform comes
// from `platform` (empty: none named).
QProcessEnvironment userSession(const QString& home, const QString& runtime, const QString& platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "XDG_DESKTOP_DIR",
                             "XDG_STATE_HOME", "SIM_USB_BOARDS", "SIM_SERIAL_BOARDS"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (platform.isEmpty())
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    else
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    return env;
}

// A script run in a process group of its own, so everything it started
// (simstand, and Korvane under it) ends with it, whatever happens.
class ScriptRun {
public:
    ScriptRun(const QString& script, const QProcessEnvironment& env, const QStringList& args = {})
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("setsid"), QStringList{QStringLiteral("sh"), script} + args);
    }
    ~ScriptRun() { end(); }

    bool started() { return m_process.waitForStarted(30000); }

    // Waits up to `ms` for `times` lines equal to `line` in the output.
    bool waitForLines(const QString& line, int times, int ms)
    {
        QDeadlineTimer deadline(ms);
        while (output().split(QLatin1Char('\n')).count(line) < times) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(100);
        }
        return true;
    }

    bool waitForEnd(int ms)
    {
        if (!m_process.waitForFinished(ms))
            return false;
        output();
        return true;
    }

    // Ends the whole group: SIGTERM as a desktop's logout gives it, then
    // SIGKILL for what is left.
    void end()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        const qint64 group = m_process.processId();
        ::kill(-pid_t(group), SIGTERM);
        if (!m_process.waitForFinished(60000)) {
            ::kill(-pid_t(group), SIGKILL);
            m_process.waitForFinished(30000);
        }
        output();
    }

    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }

    QString output()
    {
        m_output += QString::fromLocal8Bit(m_process.readAll());
        return m_output;
    }

private:
    QProcess m_process;
    QString m_output;
};

} // namespace

class TestSimulatedStart : public QObject {
    Q_OBJECT
private slots:
    // Korvane's start makes its launcher and copies it to the desktop and
    // the applications menu of the home it runs in. Started on the
    // simulated stand by a user whose home has both, it gets to its boards
    // and leaves that home as it was.
    void leavesNothingInTheUsersHome()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString build = temp.filePath(QStringLiteral("build"));
        const QString home = temp.filePath(QStringLiteral("home"));
        const QString runtime = temp.filePath(QStringLiteral("runtime"));
        QVERIFY(makeBuildFolder(build));
        QVERIFY(makeUserHome(home));
        QVERIFY(QDir().mkpath(runtime));
        QProcessEnvironment env = userSession(home, runtime, QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KORVANE_BUILD"), build);

        ScriptRun run(sourcePath(QStringLiteral("scripts/simulated.sh")), env);
        QVERIFY(run.started());
        // Each panel connects to its simulated board once the window is built.
        const bool connected = run.waitForLines(QStringLiteral("[Ok] Connect device"), 3, 180000);
        run.end();
        QVERIFY2(connected, qPrintable(run.output()));

        const QString folder = build + QStringLiteral("/simulated");
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Korvane.desktop")));
        QCOMPARE(filesUnder(home), QStringList());
        QCOMPARE(filesUnder(runtime), QStringList());
        // Nothing of the run outside the build folder but the home's
        // folders as they were.
        QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{"build", "home", "runtime"}));

        // What File > Print and a plan run find there.
        for (const char* name : {"template.txt", "config.ini", "style.css", "injectors_bosch.csv",
                                 "testplans_bosch.csv", "custom_tp/bosch/DEMO-CP1.csv"}) {
            QFile laid(folder + QLatin1Char('/') + QLatin1String(name));
            QVERIFY2(laid.open(QIODevice::ReadOnly), name);
            QFile source(sourcePath(QStringLiteral("sim/demo/")) + QLatin1String(name));
            if (source.open(QIODevice::ReadOnly))
                QCOMPARE(laid.readAll(), source.readAll());
        }
        QVERIFY(QFileInfo(folder + QStringLiteral("/testplan_result")).isDir());
    }

    // Without a display Qt would abort with a core dump; the scripts say
    // what is missing before they build or start anything.
    void refusesWithoutAGraphicalSession_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::newRow("run.sh, no display") << "run.sh" << "" << "" << "";
        QTest::newRow("run.sh --simulated, no display") << "run.sh --simulated" << "" << "" << "";
        QTest::newRow("simulated.sh, no display") << "simulated.sh" << "" << "" << "";
        QTest::newRow("xcb named, only a Wayland display") << "simulated.sh" << "xcb" << "" << "wayland-1";
        QTest::newRow("wayland named, only an X display") << "simulated.sh" << "wayland" << ":0" << "";
        QTest::newRow("only unusable platforms listed") << "simulated.sh" << "wayland;xcb" << "" << "";
    }
    void refusesWithoutAGraphicalSession()
    {
        QFETCH(QString, script);
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, waylandDisplay);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString build = temp.filePath(QStringLiteral("build"));
        const QString home = temp.filePath(QStringLiteral("home"));
        const QString runtime = temp.filePath(QStringLiteral("runtime"));
        QVERIFY(makeBuildFolder(build));
        QVERIFY(makeUserHome(home));
        QVERIFY(QDir().mkpath(runtime));
        QProcessEnvironment env = userSession(home, runtime, platform);
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        if (!waylandDisplay.isEmpty())
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
        env.insert(QStringLiteral("KORVANE_BUILD"), build);
        // Should the check let a run through, the package installer and the
        // build it would reach fail at once here instead of working.
        const QString stubs = temp.filePath(QStringLiteral("stubs"));
        QVERIFY(QDir().mkpath(stubs));
        for (const char* tool : {"cmake", "apt-get", "sudo", "dpkg-query"}) {
            QFile stub(stubs + QLatin1Char('/') + QLatin1String(tool));
            QVERIFY(stub.open(QIODevice::WriteOnly));
            stub.write("#!/bin/sh\necho \"stub reached\" >&2\nexit 3\n");
            stub.close();
            QVERIFY(stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner));
        }
        env.insert(QStringLiteral("PATH"), stubs + QLatin1Char(':') + env.value(QStringLiteral("PATH")));

        QStringList words = script.split(QLatin1Char(' '));
        ScriptRun run(sourcePath(QStringLiteral("scripts/") + words.takeFirst()), env, words);
        QVERIFY(run.started());
        QVERIFY(run.waitForEnd(60000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 1);
        QVERIFY2(run.output().contains(QStringLiteral("needs a graphical session")), qPrintable(run.output()));
        QVERIFY(!run.output().contains(QStringLiteral("stub reached")));
        QVERIFY(!QFileInfo::exists(build + QStringLiteral("/simulated")));
        QCOMPARE(filesUnder(home), QStringList());
    }
};

KORVANE_TEST_MAIN(TestSimulatedStart)
#include "tst_simulatedstart.moc"
