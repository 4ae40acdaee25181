// Korvane's start-up against the simulated stand with all three boards, and
// its memory while it polls them:
//  1. start-up: the program started again and again as a fresh process that
//     does what Korvane's main() does (application, library path and codec,
//     shortcuts, the main window with its three panels, each connecting to
//     its board, shown maximized) and stops at the window's first paint;
//     the time runs from launching the process to that paint. The start-up
//     status message stays on its timer and is not waited for.
//  2. memory: the main window polling all three boards on their own timers
//     for a while; the resident set size and the heap in use are sampled
//     every five seconds (the stand's own log of requests is emptied at each
//     sample, so only Korvane's memory counts).
//
//     bench_startup [starts] [seconds]      (defaults 20 and 60)

#include "../simusb.h"
#include "../timing.h"

#include "app/mainwindow.h"
#include "app/startup.h"
#include "cpfm/cpfm.h"
#include "cptester/cptester.h"
#include "tnvd/tnvd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kChildMode = "--start-once";

// The folder a person's simulated stand would be: the simulated hidapi with
// the three boards plugged, the style sheet, config.ini and the injector
// database (without them boxes would wait for an answer).
bool prepareStand(SimUsbFolder& folder)
{
    for (const char* name : {"/injectors_bosch.csv", "/config.ini"})
        QFile(folder.path() + QLatin1String(name)).open(QIODevice::WriteOnly);
    QFile sheet(folder.path() + QStringLiteral("/style.css"));
    if (sheet.open(QIODevice::WriteOnly))
        sheet.write("QTabWidget::pane { border: 1px solid #8a8a8a; }\n");
    sheet.close();
    return folder.plug(Tnvd::vendorId, Tnvd::productId, "tnvd") && folder.plug(CPFm::vendorId, CPFm::productId, "cpfm")
           && folder.plug(CPTester::vendorId, CPTester::productId, "cptester");
}

// Prints "shown" at the window's first paint and ends the loop.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            std::printf("shown\n");
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    bool m_seen = false;
};

// One start, as main() makes it, in a fresh process.
int startOnce(int argc, char** argv)
{
    prepareQuietBench();
    QApplication app(argc, argv);
    SimUsbFolder folder;
    if (!prepareStand(folder))
        return 1;
    initKorvaneResources();
    prepareApplication();
    createShortcuts(QStringLiteral("Korvane"));
    MainWindow window;
    FirstPaint paint;
    window.installEventFilter(&paint);
    window.showMaximized();
    return app.exec();
}

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

double heapMegabytes()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

bool benchStarts(const QString& self, int starts)
{
    // A home of its own, so the shortcuts never reach a real desktop.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        environment.insert(QLatin1String(name), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    std::vector<double> ms;
    for (int i = 0; i < starts; ++i) {
        QProcess child;
        child.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        child.start(self, {QLatin1String(kChildMode)});
        bool shown = false;
        while (!shown && child.waitForReadyRead(10000))
            shown = child.readAllStandardOutput().contains("shown");
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        child.waitForFinished(10000);
        if (!shown) {
            std::printf("start %d: the window was not shown\n", i + 1);
            return false;
        }
        ms.push_back(elapsed);
    }
    const Timing t = summarize(ms);
    std::printf("start-up, launch to the main window's first paint, %d starts: mean %.0f ms (min %.0f, max %.0f)\n",
                starts, t.meanMs, t.minMs, t.maxMs);
    return true;
}

bool benchMemory(int seconds)
{
    SimUsbFolder folder;
    if (!prepareStand(folder))
        return false;
    initKorvaneResources();
    bool ok = false;
    {
        MainWindow window;
        window.showMaximized();
        std::printf("memory while the three panels poll their boards for %d s:\n", seconds);
        std::vector<double> resident{residentMegabytes()};
        std::vector<double> heap{heapMegabytes()};
        std::printf("  %3d s resident %.1f MB, heap in use %.2f MB\n", 0, resident.back(), heap.back());
        QTimer sampler;
        int elapsed = 0;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            folder.clearLogs();
            elapsed += 5;
            resident.push_back(residentMegabytes());
            heap.push_back(heapMegabytes());
            std::printf("  %3d s resident %.1f MB, heap in use %.2f MB\n", elapsed, resident.back(), heap.back());
            std::fflush(stdout);
            if (elapsed >= seconds)
                qApp->quit();
        });
        sampler.start(5000);
        qApp->exec();
        ok = window.tnvdPanel()->isConnected() && window.cpfmPanel()->isConnected()
             && window.cptesterPanel()->isConnected();
        // The first samples hold what the first exchanges allocate once.
        const size_t settled = std::min<size_t>(2, resident.size() - 1);
        std::printf("  from %d s to the end: resident %+.1f MB, heap in use %+.2f MB; all three boards still "
                    "connected: %s\n",
                    int(settled) * 5, resident.back() - resident.at(settled), heap.back() - heap.at(settled),
                    ok ? "yes" : "no");
    }
    setAppDir(QString());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], kChildMode) == 0)
        return startOnce(argc, argv);
    const int starts = countArgument(argc, argv, 1, 20);
    const int seconds = countArgument(argc, argv, 2, 60);
    prepareQuietBench();
    QApplication app(argc, argv);
    bool ok = benchStarts(QCoreApplication::applicationFilePath(), starts);
    ok = benchMemory(seconds) && ok;
    return ok ? 0 : 1;
}
