// Takes screenshots of the TEST BENCH tab and of its connection dialog as a
// person sees them, with readings from the simulated bench: run under a real
// X server (see scripts/screenshot-bench.sh). Writes PNGs into the folder
// given as the only argument.

#include "app/mainwindow.h"
#include "app/startup.h"
#include "base/seams.h"
#include "link/connection.h"
#include "simstand_api.h"
#include "tnvd/tnvd.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Runs the event loop by hand for ms milliseconds, in slices of at most 20 ms, so the panels'
// timers and the simulated board's replies are handled while main waits; no quit timer or nested
// exec is needed.
void waitMs(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Grabs the widget as it is drawn now and writes it to folder/name, printing the path, or an error
// if the write fails; main ANDs each result into its exit code.
bool save(QWidget& widget, const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    if (!widget.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    initKorvaneResources();
    prepareApplication();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    // This temporary folder becomes Korvane's folder: it holds the simulated hidapi library, the
    // style sheet and config.ini, and is deleted when dir goes out of scope.
    QTemporaryDir dir;
    setAppDir(dir.path());
    QFile::copy(QStringLiteral(KORVANE_SIM_HIDAPI_PATH), dir.filePath("libhidapi.so"));
    QFile::copy(QStringLiteral(KORVANE_STYLE_SHEET), dir.filePath("style.css"));
    {
        // The block ends ini's life so its values are on disk before MainWindow reads config.ini.
        QSettings ini(dir.filePath("config.ini"), QSettings::IniFormat);
        ini.setValue("STYLE", "Fusion");
        ini.setValue("TNVD/CHECKBOX_ANGLE_ON", true);
        ini.setValue("TNVD/CHECKBOX_COM_CPFM", "COM1");
    }
    // The stand's injector database: without one the CP tester stops the
    // start-up with a "No db file" box that nobody here closes.
    {
        QFile database(dir.filePath("injectors_bosch.csv"));
        database.open(QIODevice::WriteOnly);
    }
    // The copied simulated library is loaded by base name; without simstand_plug and
    // simstand_set_input no board can be plugged or given readings, so the tool stops with exit
    // code 1.
    QLibrary stand(dir.filePath("hidapi"));
    auto plug = reinterpret_cast<decltype(&simstand_plug)>(stand.resolve("simstand_plug"));
    auto setInput = reinterpret_cast<decltype(&simstand_set_input)>(stand.resolve("simstand_set_input"));
    if (!plug || !setInput) {
        std::fprintf(stderr, "no simulated stand\n");
        return 1;
    }
    const int board = plug(Tnvd::vendorId, Tnvd::productId, "tnvd");
    // The twelve PZ inputs take these values in order, so PZ1 gets 1234 and PZ12 gets 1231.
    const double angles[] = {1234, 1250, 1187, 1302, 1221, 1276, 1240, 1199, 1263, 1288, 1215, 1231};
    for (int channel = 1; channel <= 12; ++channel)
        setInput(board, qPrintable(QStringLiteral("PZ%1").arg(channel)), angles[channel - 1]);
    const char* const stored[] = {"stored0", "stored1", "stored2", "stored3", "stored4", "stored5", "stored6"};
    const double words[] = {1024, 1, 120, 2300, 880, 4100, 2};
    // stored0 to stored6 get the seven words in order, so stored2 is 120.
    for (int i = 0; i < 7; ++i)
        setInput(board, stored[i], words[i]);
    setInput(board, "temperature", 31.4);
    setInput(board, "angle", 12345);
    setInput(board, "tankMinimum", 0);

    MainWindow window;
    window.setLanguage(0);
    window.showMaximized();
    // Without a window manager nothing maximizes: take the screen by hand.
    window.setGeometry(QApplication::primaryScreen()->availableGeometry());
    Tnvd* bench = window.tnvdPanel();
    window.tabWidget()->setCurrentWidget(bench);
    // Zero entries are skipped, so glasses 9 to 12 stay empty; glass 1 writes 182 into
    // lineEdit_01, the number padded to two digits.
    const int glasses[] = {182, 176, 190, 185, 171, 188, 179, 183, 0, 0, 0, 0};
    for (int glass = 1; glass <= 12; ++glass)
        if (glasses[glass - 1])
            bench->findChild<QLineEdit*>(QStringLiteral("lineEdit_%1").arg(glass, 2, 10, QLatin1Char('0')))
                ->setText(QString::number(glasses[glass - 1]));
    bench->cpt_temp(35);
    waitMs(3000);
    bool ok = save(window, out, "test_bench_still.png");
    // After three seconds of polling at rest, the bench is started at 1200 rpm and given five
    // seconds before the running shot.
    bench->startInvertor();
    bench->setRpm(1200);
    waitMs(5000);
    ok = save(window, out, "test_bench_running.png") && ok;

    Connection* dialog = bench->connection();
    // The dialog takes the calibration words the bench reported before loading the rest of its
    // fields from config.ini.
    dialog->settings()->setCalibrationWords(bench->status().storedCalibration);
    dialog->loadSettings("./config.ini");
    dialog->setLanguage(0);
    dialog->show();
    waitMs(1000);
    ok = save(*dialog, out, "connection_dialog.png") && ok;
    dialog->hide();
    // The app folder is cleared before dir removes the temporary folder.
    setAppDir(QString());
    return ok ? 0 : 1;
}
