// Takes a screenshot of Korvane's CP TESTER tab as a person sees it, polling
// the simulated stand: run under a real X server with a 1920 x 1080 screen
// (see scripts/screenshot-cptester.sh). The CP tester board's pump turns and
// the panel asks for rail pressure and LP currents, the bench runs, so the
// gauge and the labels show live readings. Writes one PNG to the path given
// as the first argument. With "--run" as the second, the tab shows a
// test-plan run instead: a plan of three steps started from the button, the
// picture taken while the first step measures (about 45 s in), its flow 1
// inside the limits and its flow 2 above them. With "--sweep" the tab shows
// an LP1 check sweep about 48 s in: the LP1 current climbing with
// the duty, and the flow of a metering valve that closes as its current
// rises, drawn scaled onto the current.

#include "app/mainwindow.h"
#include "app/startup.h"
#include "base/messagebox.h"
#include "base/seams.h"
#include "cpfm/cpfm.h"
#include "cptester/cptester.h"
#include "simstand_api.h"
#include "tnvd/tnvd.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

struct Stand {
    decltype(&simstand_plug) plug = nullptr;
    decltype(&simstand_set_input) setInput = nullptr;
};

bool prepareFolder(const QTemporaryDir& dir, Stand& stand, QLibrary& library)
{
    if (!QFile::copy(QStringLiteral(KORVANE_SIM_HIDAPI_PATH), dir.filePath(QStringLiteral("libhidapi.so")))
        || !QFile::copy(QStringLiteral(KORVANE_SOURCE_DIR "/app/style.css"), dir.filePath(QStringLiteral("style.css"))))
        return false;
    setAppDir(dir.path());
    QFile(dir.filePath(QStringLiteral("injectors_bosch.csv"))).open(QIODevice::WriteOnly);
    QSettings ini(dir.filePath(QStringLiteral("config.ini")), QSettings::IniFormat);
    for (const char* key : {"CHECKBOX_ANGL_ON", "CHECKBOX_RPMS_ON", "CHECKBOX_TEMP_ON", "CHECKBOX_TANK_ON",
                            "CHECKBOX_LEVEL_ON", "CHECKBOX_LOWPRESSPUMP_ON"})
        ini.setValue(QStringLiteral("CPTESTER/") + key, true);
    ini.sync();
    library.setFileName(dir.filePath(QStringLiteral("hidapi")));
    stand.plug = reinterpret_cast<decltype(&simstand_plug)>(library.resolve("simstand_plug"));
    stand.setInput = reinterpret_cast<decltype(&simstand_set_input)>(library.resolve("simstand_set_input"));
    return stand.plug && stand.setInput;
}

// Every box of the run is answered Ok at once, as an operator would.
class OkToEverything : public MessageBoxes {
public:
    int show(QWidget*, const MessageRequest&) override { return QMessageBox::Ok; }
};

// A step of a custom plan: `seconds` of measuring at `mpa` MPa, flows
// 10 ± 2 and 5 ± 1 L/h, LP1 1000 Hz at 1.25 A, LP2 0.8 A, 1500 rev/min.
TestPlanStep planStep(const QString& name, int number, int mpa, int seconds)
{
    TestPlanStep step;
    for (int i = 0; i < 120; ++i)
        step << QString();
    const QList<QPair<int, QString>> fields{
        {2, QString::number(number)}, {3, name}, {7, "1500"}, {13, "10"}, {14, "2"}, {15, "0.8"}, {45, "5"},
        {46, "1"}, {48, QString::number(mpa)}, {102, "1000"}, {104, "1.25"}, {106, "12"}, {110, "1"},
        {114, "embeddded"}, {115, "40"}, {116, QString::number(seconds)}, {117, "CP1-0445010"}, {118, "R"}};
    for (const auto& field : fields)
        step[field.first] = field.second;
    return step;
}

// The flow meter's flows reach the CP tester as the main window wires them.
void connectFlowMeter(MainWindow& window)
{
    CPTester* panel = window.cptesterPanel();
    CPFm* flowMeter = window.cpfmPanel();
    QObject::connect(flowMeter, &CPFm::fl1_flow, panel, &CPTester::set_fl1_flow, Qt::UniqueConnection);
    QObject::connect(flowMeter, &CPFm::fl2_flow, panel, &CPTester::set_fl2_flow, Qt::UniqueConnection);
    QObject::connect(flowMeter, &CPFm::fl1_middleflow_in, panel, &CPTester::set_fl1_middleflow,
                     Qt::UniqueConnection);
    QObject::connect(flowMeter, &CPFm::fl2_middleflow_in, panel, &CPTester::set_fl2_middleflow,
                     Qt::UniqueConnection);
}

// Opens a plan of three steps and starts it; the pressure curve and the
// flows come from the stand.
void startRun(MainWindow& window, const Stand& stand, int meter)
{
    CPTester* panel = window.cptesterPanel();
    // 10.8 L/h inside flow 1's limits, 7.2 L/h above flow 2's.
    stand.setInput(meter, "flow1", 180);
    stand.setInput(meter, "flow2", 120);
    stand.setInput(meter, "noise", 0);
    connectFlowMeter(window);
    panel->takePlan({planStep("idle", 1, 80, 30), planStep("rated", 2, 135, 30), planStep("max", 3, 160, 30)},
                    {"\nPart number", "CP1-0445010", "\nTest type", "R", "\nSteps", "3", "\nSwap pressuare, kPa",
                     "450"});
    panel->findChild<QPushButton*>(QStringLiteral("pushButton_start_tp"))->click();
}


// Switches the LP1 check sweep on; while it climbs, the flow meter's flow 1
// follows a metering valve that closes with the LP1 duty (48 L/h open,
// 9.6 L/h at full duty).
void startSweep(MainWindow& window, const Stand& stand, int meter)
{
    CPTester* panel = window.cptesterPanel();
    stand.setInput(meter, "noise", 0);
    stand.setInput(meter, "flow2", 120);
    connectFlowMeter(window);
    auto* valve = new QTimer(panel);
    QObject::connect(valve, &QTimer::timeout, [panel, stand, meter] {
        const double duty = panel->lp1Sweep().duty().back();
        stand.setInput(meter, "flow1", 800 * (1 - 0.8 * std::min(duty, 100.0) / 100));
    });
    valve->start(200);
    panel->findChild<QPushButton*>(QStringLiteral("pushButton_check_lp1"))->click();
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    initKorvaneResources();
    prepareApplication();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("cptester.png");
    const bool run = argc > 2 && QByteArray(argv[2]) == "--run";
    const bool sweep = argc > 2 && QByteArray(argv[2]) == "--sweep";

    QTemporaryDir dir;
    Stand stand;
    QLibrary library;
    if (!prepareFolder(dir, stand, library)) {
        std::fprintf(stderr, "cannot set up the simulated stand\n");
        return 1;
    }
    stand.plug(0xC251, 0x1701, "tnvd");
    const int meter = stand.plug(0x1251, 0x5201, "cpfm");
    const int cpt = stand.plug(CPTester::vendorId, CPTester::productId, "cptester");
    stand.setInput(cpt, "rpm", 1480);
    stand.setInput(cpt, "lag", 0.5);

    MainWindow window;
    window.setLanguage(0);
    window.showMaximized();
    // Without a window manager to maximize it, the window takes the screen.
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    CPTester* panel = window.cptesterPanel();
    Tnvd* bench = window.tnvdPanel();

    OkToEverything answerer;
    if (run) {
        setMessageBoxes(&answerer);
        QTimer::singleShot(1000, [&window, &stand, meter] { startRun(window, stand, meter); });
    }
    // The operator's set points, once the rail shows pressure.
    QTimer::singleShot(1500, [panel, bench, run, sweep] {
        if (run)
            return;
        bench->setRpm(1480);
        bench->startInvertor();
        CPTesterRequest& r = panel->request();
        r.hpPressure = 1350;
        panel->findChild<QSpinBox*>(QStringLiteral("hp_pressure_out"))->setValue(1350);
        r.lp2Duty = 40;
        r.lp2Mode = 0;
        if (!sweep) {
            r.lp1Current = 125;
            r.lp1Mode = 1;
            panel->set_fl1_flow(QStringLiteral("57"));
            panel->set_fl1_middleflow(QStringLiteral("56.8"));
            panel->set_fl2_flow(QStringLiteral("31"));
            panel->set_fl2_middleflow(QStringLiteral("30.9"));
        }
        panel->state_t_temp1(412);
        panel->state_t_temp2(398);
        for (int i = 0; i < 25; ++i) {
            panel->state_t_press1(450);
            panel->state_t_press2(180);
        }
    });
    if (sweep) {
        // The valve's flow settles in the meter's average before the sweep.
        stand.setInput(meter, "flow1", 800);
        QTimer::singleShot(4000, [&window, &stand, meter] { startSweep(window, stand, meter); });
    }
    QTimer::singleShot(run ? 45000 : sweep ? 52000 : 9000, [&app, &out] {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QPixmap shot = screen->grabWindow(0);
        if (!shot.save(out))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        else
            std::printf("%s (%dx%d)\n", qPrintable(out), shot.width(), shot.height());
        app.quit();
    });
    const int result = app.exec();
    setMessageBoxes(nullptr);
    return result;
}
