// Takes screenshots of the whole main window as a person sees it after
// start-up, with all three panels polling the simulated stand: run under a
// real X server at 1920 x 1080 (see scripts/screenshot-mainwindow.sh). The
// bench turns, the CP tester's pump builds rail pressure, the flow meter
// measures, so every tab shows live readings. Writes mainwindow-cptester.png,
// mainwindow-flowmeter.png and mainwindow-testbench.png (each with its tab
// current) into the folder given as the first argument.

#include "app/mainwindow.h"
#include "cpfm/cpfm.h"
#include "cptester/cptester.h"
#include "support/simstand.h"
#include "support/testsupport.h"
#include "screensave.h"
#include "tnvd/tnvd.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

using namespace korvanetest;

namespace {

// Lets the panels poll for `ms` before the next picture.
void waitMs(int ms)
{
    QTimer::singleShot(ms, qApp, &QCoreApplication::quit);
    qApp->exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ShotArguments arguments = startShotTool(argc, argv, 10);
    const QString folder = arguments.folder;
    const int seconds = arguments.seconds;

    TempAppDir dir;   // Korvane's folder, as scripts/run.sh --simulated fills it
    QFile::copy(QStringLiteral(KORVANE_STYLE_SHEET), dir.filePath(QStringLiteral("style.css")));
    dir.addStandFiles();
    SimStand stand(dir);
    if (!stand.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(stand.errorString()));
        return 1;
    }
    const int bench = stand.plug(Tnvd::vendorId, Tnvd::productId);
    const int meter = stand.plug(CPFm::vendorId, CPFm::productId);
    const int tester = stand.plug(CPTester::vendorId, CPTester::productId);
    stand.setInput(bench, "temperature", 36.5);
    stand.setInput(meter, "flow1", 950);
    stand.setInput(meter, "flow2", 410);
    stand.setInput(meter, "temperature1", 24.5);
    stand.setInput(meter, "temperature2", 23);
    stand.setInput(tester, "rpm", 1200);

    MainWindow window;
    window.showMaximized();
    // Without a window manager to maximize it, the window takes the screen.
    window.setGeometry(window.screen()->availableGeometry());

    // The operator starts the bench, and asks for rail pressure once the
    // pump shows its baseline (no HP set point goes out before).
    QTimer::singleShot(500, [&window] {
        window.tnvdPanel()->setRpm(1200);
        window.tnvdPanel()->startInvertor();
    });
    QTimer::singleShot(3000, [&window] {
        window.cptesterPanel()->findChild<QSpinBox*>(QStringLiteral("hp_pressure_out"))->setValue(800);
        window.cptesterPanel()->request().hpPressure = 800;
    });
    waitMs(seconds * 1000);

    bool ok = saveScreen(window, folder, QStringLiteral("mainwindow-cptester.png"));
    window.tabWidget()->setCurrentWidget(window.cpfmPanel());
    waitMs(1500);
    ok = saveScreen(window, folder, QStringLiteral("mainwindow-flowmeter.png")) && ok;
    window.tabWidget()->setCurrentWidget(window.tnvdPanel());
    waitMs(1500);
    ok = saveScreen(window, folder, QStringLiteral("mainwindow-testbench.png")) && ok;
    return ok ? 0 : 1;
}
