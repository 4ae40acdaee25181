// Takes screenshots of the FLOW METER tab as a person sees it, with the
// panel polling the simulated flow meter for half a minute while its flows
// swing, so the values, averages and graph are live, and of its calibration
// dialog with the meter's words: run under a real X server at 1920 x 1080
// (see scripts/screenshot-flowmeter.sh). Writes flowmeter-en.png,
// flowmeter-it.png, cpfmsettings-en.png and cpfmsettings-ru.png into the
// folder given as the first argument.

#include "app/mainwindow.h"
#include "base/seams.h"
#include "cpfm/cpfm.h"
#include "cpfm/cpfmsettings.h"
#include "support/simstand.h"
#include "support/testsupport.h"
#include "screensave.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <cmath>
#include <cstdio>

using namespace korvanetest;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ShotArguments arguments = startShotTool(argc, argv, 30);
    const QString folder = arguments.folder;
    const int seconds = arguments.seconds;

    TempAppDir dir;   // Korvane's folder: config.ini and the stand go here
    QFile::copy(QStringLiteral(KORVANE_STYLE_SHEET), dir.filePath(QStringLiteral("style.css")));
    dir.addStandFiles();   // no start-up box about a missing file stops the tool
    SimStand stand(dir);
    if (!stand.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(stand.errorString()));
        return 1;
    }
    stand.plug(0xC251, 0x1701);
    const int meter = stand.plug(CPFm::vendorId, CPFm::productId);

    MainWindow window;
    window.setLanguage(0);
    window.setGeometry(window.screen()->geometry());
    window.show();
    QTabWidget* tabs = window.tabWidget();
    tabs->setCurrentWidget(window.cpfmPanel());

    // Two flows that rise and fall, the second sensor of flow 1 taking over
    // halfway, and the temperatures drifting.
    QElapsedTimer clock;
    clock.start();
    QTimer swing;
    QObject::connect(&swing, &QTimer::timeout, [&] {
        const double t = clock.elapsed() / 1000.0;
        stand.setInput(meter, "flow1", 1500 + 700 * std::sin(t / 3));
        stand.setInput(meter, "flow1Second", 1400 + 700 * std::sin(t / 3));
        stand.setInput(meter, "sensor", t > seconds / 2.0 ? 1 : 0);
        stand.setInput(meter, "flow2", 800 + 350 * std::sin(t / 4.5 + 1));
        stand.setInput(meter, "temperature1", 23.5 + t / 20);
        stand.setInput(meter, "temperature2", -2.25 + t / 40);
    });
    swing.start(100);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    swing.stop();
    window.cpfmPanel()->exchangeTimer()->stop();

    bool ok = saveScreen(window, folder, QStringLiteral("flowmeter-en.png"));
    window.setLanguage(2);
    ok = saveScreen(window, folder, QStringLiteral("flowmeter-it.png")) && ok;

    // The dialog as the calibration command fills it, shown without its
    // modal loop so the tool need not close it.
    CPFm* panel = window.cpfmPanel();
    CPFmSettings* dialog = panel->settingsDialog();
    const CPFmCalibration words = panel->status().calibration;
    std::copy(words.begin(), words.end(), dialog->settingsRecord());
    dialog->loadSettings(QString());
    for (int language : {0, 1}) {
        panel->setLanguage(language);
        dialog->show();
        QApplication::processEvents();
        const QString name = language == 0 ? QStringLiteral("cpfmsettings-en.png") : QStringLiteral("cpfmsettings-ru.png");
        const QString path = QDir(folder).filePath(name);
        ok = dialog->grab().save(path) && ok;
        std::printf("%s\n", qPrintable(path));
    }
    return ok ? 0 : 1;
}
