// The whole program against the simulated stand with all three boards: each
// of the 33 links between the panels carries its value from one end to the
// other, from the sending board or control to the receiving panel's display
// or to the receiving board's request on the wire; and the CP tester's
// bench temperature box showing what the bench is sent.

#include "assemblychecks.h"
#include "support/simstand.h"

#include "boards/cpfmboard.h"
#include "boards/cptesterboard.h"
#include "boards/tnvdboard.h"
#include "cpfm/cpfm.h"
#include "cptester/cptester.h"
#include "link/connection.h"
#include "link/deviceconfig.h"
#include "serialpeer.h"
#include "tnvd/tnvd.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <functional>
#include <memory>

using namespace korvanetest;
using namespace assembly;

namespace {

// 600000 ms is ten minutes, far longer than any case runs, so no panel's exchange timer fires by
// itself during a case.
constexpr int kNoTicks = 600000;

// The program on the simulated stand: the three boards on USB, or with
// `serial` the bench on a serial line whose settings name the ports of the
// flow meter's and the CP tester's serial lines (their own settings keep
// them on USB until the bench announces the ports).
struct Stand {
    // Members are built in declaration order, so `dir`, with its `selection`, exists before `sim`
    // is made from it. The boards are plugged and any serial settings are written before
    // `MainWindow` is created, so the window's panels find them from their first moment. An empty
    // `selection` is passed to `StandFolder` as it stands.
    explicit Stand(bool serial = false, const QByteArray& selection = QByteArray())
        : dir(selection)
        , sim(dir)
    {
        // `plug` hands back the id that `setInput`, `value` and the other `SimStand` calls take
        // for that board.
        bench = sim.plug(Tnvd::vendorId, Tnvd::productId);
        meter = sim.plug(CPFm::vendorId, CPFm::productId);
        tester = sim.plug(CPTester::vendorId, CPTester::productId);
        // These inputs are set before the window exists, so even the first exchanges see them.
        sim.setInput(meter, "noise", 0);
        sim.setInput(bench, "temperatureRate", 0);
        // The serial lines and the settings that name them must be in place before the window is
        // constructed below.
        if (serial)
            startSerialLines();
        // The panels belong to the window; `b`, `f` and `t` stay valid only as long as `window`
        // lives.
        window = std::make_unique<MainWindow>();
        b = window->tnvdPanel();
        f = window->cpfmPanel();
        t = window->cptesterPanel();
        // Every exchange from here on is one the case asks for.
        for (DevicePanel* p : std::initializer_list<DevicePanel*>{b, f, t})
            p->exchangeTimer()->setInterval(kNoTicks);
    }

    // Each `SerialPeer` carries its own simulated board, separate from the USB boards in `sim`. A
    // `QVERIFY` failure here returns only from this helper: the failure is recorded, but the
    // constructor goes on and builds the window.
    void startSerialLines()
    {
        benchLine = std::make_unique<sim::SerialPeer>(std::make_unique<sim::TnvdBoard>());
        meterLine = std::make_unique<sim::SerialPeer>(std::make_unique<sim::CPFmBoard>());
        testerLine = std::make_unique<sim::SerialPeer>(std::make_unique<sim::CPTesterBoard>());
        QVERIFY(benchLine->start() && meterLine->start() && testerLine->start());
        // Turns a line's `slavePath` into a `QByteArray`, so it can be joined to the settings text
        // below.
        auto path = [](const sim::SerialPeer& line) { return QByteArray::fromStdString(line.slavePath()); };
        // The `[TNVD]` section is appended to what config.ini already holds, so the selection
        // written by the folder stays. The first flag is on and the other two are off, and each
        // line's `slavePath` goes under its own key.
        dir.write("config.ini", dir.read("config.ini") + "[TNVD]\nCHECKBOX_USB_OR_COM_1=true\nCHECKBOX_USB_OR_COM_2=false\n"
                                "CHECKBOX_USB_OR_COM_3=false\nCHECKBOX_COM_TNVD=" +
                                    path(*benchLine) + "\nCHECKBOX_COM_CPFM=" + path(*meterLine) +
                                    "\nCHECKBOX_COM_CPTESTER=" + path(*testerLine) + "\n");
    }

    // Each pass calls the panel's `RxTxHandler` directly, in place of the timer that `kNoTicks`
    // keeps silent, so one pass is one exchange.
    void tickBench(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            b->RxTxHandler();
    }
    // The meter's handler is called by name through the meta-object, with `Qt::DirectConnection`.
    // The call is synchronous, so, as with the other two panels, each pass has finished when
    // `invokeMethod` returns.
    void tickMeter(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QMetaObject::invokeMethod(f, "RxTxHandler", Qt::DirectConnection);
    }
    // Same as `tickBench`, for the CP tester's panel.
    void tickTester(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            t->RxTxHandler();
    }
    // What the board read in the last request it was sent.
    double wire(int board, const char* field) { return sim.value(board, field).value_or(-1); }
    // Looks the label up by object name on every call and reads its current text.
    QString testerLabel(const char* name) { return t->findChild<QLabel*>(QLatin1String(name))->text(); }
    // `findChild` returns `nullptr` when no child has that name and type.
    template <class W>
    W* testerWidget(const char* name)
    {
        return t->findChild<W*>(QLatin1String(name));
    }
    // Same lookup as `testerWidget`, on the bench's panel.
    template <class W>
    W* benchWidget(const char* name)
    {
        return b->findChild<W*>(QLatin1String(name));
    }

    // Must stay declared before `sim`, which is built from it.
    StandFolder dir;
    SimStand sim;
    // The board ids are -1 until the constructor plugs the boards.
    int bench = -1;
    int meter = -1;
    int tester = -1;
    // The three lines are set only with `serial`; otherwise they stay null, and only the cases
    // marked `serial` touch them.
    std::unique_ptr<sim::SerialPeer> benchLine;
    std::unique_ptr<sim::SerialPeer> meterLine;
    std::unique_ptr<sim::SerialPeer> testerLine;
    // Members are destroyed in reverse order: the window and its panels go first, then the serial
    // lines, then `sim` and the folder.
    std::unique_ptr<MainWindow> window;
    // These are non-owning pointers into `window`.
    Tnvd* b = nullptr;
    CPFm* f = nullptr;
    CPTester* t = nullptr;
};

// On failure, `CHECK` returns from the enclosing function, which must return `QString`, with the
// condition's source text and the detail. For example, a failing `CHECK(x == 1, "run byte")`
// returns "x == 1 (run byte)". The do/while wrapper makes the macro act as one statement after an
// `if`.
#define CHECK(condition, what)                                                                                         \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            return QStringLiteral("%1 (%2)").arg(QLatin1String(#condition), what);                                     \
    } while (false)

// One link: how it is set going, and what shows that its value arrived.
// The case returns what went wrong, or nothing.
struct Case {
    // `signal` and `slot` are normalized signatures, compared with `qstrcmp` against the
    // `wiring::links` table, so their spelling must match it exactly.
    const char* signal;
    const char* slot;
    wiring::Panel sender;
    wiring::Panel receiver;
    // Chooses whether `Stand` starts the serial lines for this case.
    bool serial;
    // `run` returns an empty string when the value arrived, and `CHECK`'s text otherwise.
    std::function<QString(Stand&)> run;
};

using P = wiring::Panel;

// A flow reading goes from the meter board to the CP tester's display: the
// text the meter sends is the text the CP tester shows.
QString flowReaches(Stand& s, const char* flowInput, double mlPerMinute, const char* signal, const char* label)
{
    // The input is set on the simulated meter board; it reaches the panel only through the
    // exchanges below.
    s.sim.setInput(s.meter, flowInput, mlPerMinute);
    // The string form of `QSignalSpy` needs the prefix that `SIGNAL()` would add, so
    // `QSIGNAL_CODE` is put in front of the signature here at run time.
    QSignalSpy sent(s.f, QByteArray(QByteArray::number(QSIGNAL_CODE) + signal).constData());
    // Three exchanges; the spy keeps every emission, and only the last one is compared.
    s.tickMeter(3);
    CHECK(!sent.isEmpty(), QStringLiteral("the meter sent nothing"));
    const QString text = sent.last().at(0).toString();
    // An empty or "0" text is refused, so that a label still showing nothing, or zero, cannot pass
    // the comparison by chance.
    CHECK(!text.isEmpty() && text != QLatin1String("0"), text);
    // The CP tester's label must show exactly the text of the meter's last emission.
    CHECK(s.testerLabel(label) == text, s.testerLabel(label) + " shown for " + text);
    return QString();
}

// A link-state code 1 from a panel's first refresh checks the partner's
// button for it.
QString firstRefreshChecks(std::function<void()> tick, QAbstractButton* button)
{
    // The button is unchecked first, so that a check afterwards can only come from this tick.
    button->setChecked(false);
    // One exchange of the sending panel, its first refresh in the case.
    tick();
    CHECK(button->isChecked(), QStringLiteral("partner button not checked"));
    return QString();
}

// A module pressure set on the bench comes back in its status and reaches
// the CP tester's display, averaged: 350 on the wire, 250 above the zero.
QString modulePressureReaches(Stand& s, void (Tnvd::*set)(int), const char* label)
{
    (s.b->*set)(350);
    // Thirty exchanges give the averaged display time to reach the steady value that is checked.
    s.tickBench(30);
    CHECK(s.testerLabel(label) == QLatin1String("250"), s.testerLabel(label));
    return QString();
}

// `everyLinkHasItsCase` matches rows to links by their content, not by position, so the order of
// rows here is free.
const Case kCases[] = {
    // ---- the CP tester drives the bench and the flow meter ----
    {"cpt_start()", "startInvertor()", P::CpTester, P::Tnvd, false,
     [](Stand& s) {
         // The run byte is read once before the signal, so the 1 read afterwards is caused by
         // `cpt_start`.
         s.tickBench();
         CHECK(s.wire(s.bench, "run") == 0, QStringLiteral("running before"));
         emit s.t->cpt_start();
         s.tickBench();
         CHECK(s.wire(s.bench, "run") == 1, QStringLiteral("run byte"));
         return QString();
     }},
    {"cpt_stop()", "stopInvertor()", P::CpTester, P::Tnvd, false,
     [](Stand& s) {
         // The bench is started directly on its panel, so that the stop has something to undo.
         s.b->startInvertor();
         s.tickBench();
         CHECK(s.wire(s.bench, "run") == 1, QStringLiteral("not running"));
         emit s.t->cpt_stop();
         s.tickBench();
         CHECK(s.wire(s.bench, "run") == 0, QStringLiteral("run byte"));
         return QString();
     }},
    {"cpt_temperature(double)", "cpt_temp(double)", P::CpTester, P::Tnvd, false,
     [](Stand& s) {
         // Here the signal is not emitted by the test: setting the CP tester's box is what sets
         // the link going.
         s.testerWidget<QDoubleSpinBox>("doubleSpinBox_temp_tnvd")->setValue(47);
         s.tickBench();
         CHECK(s.wire(s.bench, "temperatureSetpoint") == 47, QString::number(s.wire(s.bench, "temperatureSetpoint")));
         return QString();
     }},
    {"cpt_dirction_rpm(bool)", "cpt_direction_r(bool)", P::CpTester, P::Tnvd, false,
     [](Stand& s) {
         // True must reach the wire as direction 0, and false as 1.
         emit s.t->cpt_dirction_rpm(true);
         s.tickBench();
         CHECK(s.wire(s.bench, "direction") == 0, QStringLiteral("left"));
         emit s.t->cpt_dirction_rpm(false);
         s.tickBench();
         CHECK(s.wire(s.bench, "direction") == 1, QStringLiteral("right"));
         return QString();
     }},
    {"cpt_pump_on(bool)", "cpt_pump(bool)", P::CpTester, P::Tnvd, false,
     [](Stand& s) {
         // Both states are sent in turn, so a byte stuck at one value fails one of the two checks.
         emit s.t->cpt_pump_on(true);
         s.tickBench();
         CHECK(s.wire(s.bench, "fuelPump") == 1, QStringLiteral("on"));
         emit s.t->cpt_pump_on(false);
         s.tickBench();
         CHECK(s.wire(s.bench, "fuelPump") == 0, QStringLiteral("off"));
         return QString();
     }},
    {"con_state(int)", "cptester_con_state(int)", P::CpTester, P::Tnvd, false,
     [](Stand& s) { return firstRefreshChecks([&s] { s.tickTester(); }, s.b->partnerButton3()); }},
    {"con_state(int)", "cptester_con_state(int)", P::CpTester, P::CpFm, false,
     [](Stand& s) { return firstRefreshChecks([&s] { s.tickTester(); }, s.f->partnerButton3()); }},
    {"rpmChanged(int)", "setRpm(int)", P::CpTester, P::Tnvd, false,
     [](Stand& s) {
         // No exchange of the CP tester is needed: the emission goes straight to the bench panel,
         // and one bench exchange puts it on the wire.
         emit s.t->rpmChanged(1750);
         s.tickBench();
         CHECK(s.wire(s.bench, "rpmSetpoint") == 1750, QString::number(s.wire(s.bench, "rpmSetpoint")));
         return QString();
     }},
    {"fl1_reset()", "resetMiddleVal()", P::CpTester, P::CpFm, false,
     [](Stand& s) {
         // Three meter exchanges fill its histories first. Both reset signals go to the same
         // `resetMiddleVal`, so either one must empty both histories.
         s.tickMeter(3);
         CHECK(s.f->history1().size() > 0, QStringLiteral("no readings"));
         emit s.t->fl1_reset();
         CHECK(s.f->history1().size() == 0 && s.f->history2().size() == 0, QStringLiteral("kept"));
         return QString();
     }},
    {"fl2_reset()", "resetMiddleVal()", P::CpTester, P::CpFm, false,
     [](Stand& s) {
         s.tickMeter(3);
         CHECK(s.f->history2().size() > 0, QStringLiteral("no readings"));
         emit s.t->fl2_reset();
         CHECK(s.f->history1().size() == 0 && s.f->history2().size() == 0, QStringLiteral("kept"));
         return QString();
     }},
    {"set_t_press(int)", "t_press_set(int)", P::CpTester, P::Tnvd, false,
     [](Stand& s) {
         // These are distinct values for the two pressures, so a crossed link shows up in the
         // other case.
         emit s.t->set_t_press(321);
         s.tickBench();
         CHECK(s.wire(s.bench, "pressure1") == 321, QString::number(s.wire(s.bench, "pressure1")));
         return QString();
     }},
    {"set_t_press2(int)", "t_press_set2(int)", P::CpTester, P::Tnvd, false,
     [](Stand& s) {
         emit s.t->set_t_press2(432);
         s.tickBench();
         CHECK(s.wire(s.bench, "pressure2") == 432, QString::number(s.wire(s.bench, "pressure2")));
         return QString();
     }},
    // ---- the flow meter tells the CP tester ----
    {"fl1_flow(QString)", "set_fl1_flow(QString)", P::CpFm, P::CpTester, false,
     [](Stand& s) { return flowReaches(s, "flow1", 1500, "fl1_flow(QString)", "fl1_flow_in"); }},
    {"fl2_flow(QString)", "set_fl2_flow(QString)", P::CpFm, P::CpTester, false,
     [](Stand& s) { return flowReaches(s, "flow2", 700, "fl2_flow(QString)", "fl2_flow_in"); }},
    {"fl1_middleflow_in(QString)", "set_fl1_middleflow(QString)", P::CpFm, P::CpTester, false,
     [](Stand& s) { return flowReaches(s, "flow1", 1500, "fl1_middleflow_in(QString)", "fl1_middleflow_in"); }},
    {"fl2_middleflow_in(QString)", "set_fl2_middleflow(QString)", P::CpFm, P::CpTester, false,
     [](Stand& s) { return flowReaches(s, "flow2", 700, "fl2_middleflow_in(QString)", "fl2_middleflow_in"); }},
    {"con_state(int)", "cpfm_con_state(int)", P::CpFm, P::CpTester, false,
     [](Stand& s) { return firstRefreshChecks([&s] { s.tickMeter(); }, s.t->partnerButton3()); }},
    {"con_state(int)", "cpfm_con_state(int)", P::CpFm, P::Tnvd, false,
     [](Stand& s) { return firstRefreshChecks([&s] { s.tickMeter(); }, s.b->partnerButton2()); }},
    // ---- the bench tells the CP tester and the others ----
    {"rpmChanged(int)", "setRpm(int)", P::Tnvd, P::CpTester, false,
     [](Stand& s) {
         // `setValue` alone does not emit `editingFinished`, so the test emits it itself. No
         // exchange runs before the CP tester's box is read.
         auto* speed = s.benchWidget<QSpinBox>("spinBox_Rpm");
         speed->setValue(1234);
         emit speed->editingFinished();
         const int shown = s.testerWidget<QSpinBox>("rpm")->value();
         CHECK(shown == 1234, QString::number(shown));
         return QString();
     }},
    {"rpm_setpoint(int)", "setpoint_rpm(int)", P::Tnvd, P::CpTester, false,
     [](Stand& s) {
         // A rate of 1e6 is set before the start, so the speed the bench reports within four
         // exchanges is above zero, as checked below.
         s.sim.setInput(s.bench, "rpmRate", 1e6);
         s.b->setRpm(1500);
         s.b->startInvertor();
         // The last averaged value emitted must equal both the CP tester's graph value and its
         // `label_rpms` text.
         QSignalSpy averaged(s.b, &Tnvd::rpm_setpoint);
         s.tickBench(4);
         CHECK(!averaged.isEmpty(), QStringLiteral("no refresh"));
         const int speed = averaged.last().at(0).toInt();
         CHECK(speed > 0, QString::number(speed));
         CHECK(s.t->graphRpm() == speed, QString::number(s.t->graphRpm()));
         CHECK(s.testerLabel("label_rpms") == QString::number(speed), s.testerLabel("label_rpms"));
         return QString();
     }},
    {"temp_setpoint(double)", "setpoint_temp(double)", P::Tnvd, P::CpTester, false,
     [](Stand& s) {
         // No exchange is run: the CP tester's box must follow the bench's spin box at once.
         s.benchWidget<QSpinBox>("spinBox_Temperat")->setValue(33);
         const double shown = s.testerWidget<QDoubleSpinBox>("doubleSpinBox_temp_tnvd")->value();
         CHECK(shown == 33, QString::number(shown));
         return QString();
     }},
    {"con_state(int)", "tnvd_con_state(int)", P::Tnvd, P::CpTester, false,
     [](Stand& s) { return firstRefreshChecks([&s] { s.tickBench(); }, s.t->partnerButton2()); }},
    {"con_state(int)", "tnvd_con_state(int)", P::Tnvd, P::CpFm, false,
     [](Stand& s) { return firstRefreshChecks([&s] { s.tickBench(); }, s.f->partnerButton2()); }},
    {"temp_real(int)", "real_temp(int)", P::Tnvd, P::CpTester, false,
     [](Stand& s) {
         // The board's temperature input reaches the CP tester's label after one bench exchange.
         s.sim.setInput(s.bench, "temperature", 37);
         s.tickBench();
         CHECK(s.testerLabel("label_temperat_2") == QLatin1String("37"), s.testerLabel("label_temperat_2"));
         return QString();
     }},
    {"tank_full(int)", "full_tank(int)", P::Tnvd, P::CpTester, false,
     [](Stand& s) {
         // Both states are driven in turn, and each must give its own two-line label text.
         s.sim.setInput(s.bench, "tankMinimum", 1);
         s.tickBench();
         CHECK(s.testerLabel("label_tank_empty") == QString::fromUtf8("Уровень\nминимум"),
               s.testerLabel("label_tank_empty"));
         s.sim.setInput(s.bench, "tankMinimum", 0);
         s.tickBench();
         CHECK(s.testerLabel("label_tank_empty") == QString::fromUtf8("Уровень\nнормальный"),
               s.testerLabel("label_tank_empty"));
         return QString();
     }},
    {"hot_cold_state(uint)", "state_hot_cold(uint)", P::Tnvd, P::CpTester, false,
     [](Stand& s) {
         // `isHidden` is used rather than `isVisible`, because the window is never shown, and
         // `isVisible` would be false for both labels either way.
         auto* heat = s.testerWidget<QLabel>("label_tank_heat");
         auto* cold = s.testerWidget<QLabel>("label_tank_cold");
         s.sim.setInput(s.bench, "temperature", 10);
         s.tickBench();
         CHECK(!heat->isHidden() && cold->isHidden(), QStringLiteral("heating"));
         s.sim.setInput(s.bench, "temperature", 70);
         s.tickBench();
         CHECK(heat->isHidden() && !cold->isHidden(), QStringLiteral("cooling"));
         return QString();
     }},
    {"t_temp1_state(uint)", "state_t_temp1(uint)", P::Tnvd, P::CpTester, false,
     [](Stand& s) {
         // 456 shows as "45", and 333 below shows as "33": both fit dividing by ten and dropping
         // the remainder.
         s.sim.setInput(s.bench, "module1Temperature", 456);
         s.tickBench();
         CHECK(s.testerLabel("label_t_temp1") == QLatin1String("45"), s.testerLabel("label_t_temp1"));
         return QString();
     }},
    {"t_press1_state(uint)", "state_t_press1(uint)", P::Tnvd, P::CpTester, false,
     [](Stand& s) { return modulePressureReaches(s, &Tnvd::t_press_set, "label_t_press1"); }},
    {"t_temp2_state(uint)", "state_t_temp2(uint)", P::Tnvd, P::CpTester, false,
     [](Stand& s) {
         s.sim.setInput(s.bench, "module2Temperature", 333);
         s.tickBench();
         CHECK(s.testerLabel("label_t_temp2") == QLatin1String("33"), s.testerLabel("label_t_temp2"));
         return QString();
     }},
    {"t_press2_state(uint)", "state_t_press2(uint)", P::Tnvd, P::CpTester, false,
     [](Stand& s) { return modulePressureReaches(s, &Tnvd::t_press_set2, "label_t_press2"); }},
    {"stop_inv(bool)", "inv_stop(bool)", P::Tnvd, P::CpTester, false,
     [](Stand& s) {
         // The box is set to 500 first, so finding 0 afterwards shows that the stop cleared it,
         // both on screen and in the next request.
         auto* hp = s.testerWidget<QSpinBox>("hp_pressure_out");
         hp->setValue(500);
         LogCapture log;
         s.sim.setInput(s.bench, "stop", 1);
         s.tickBench();
         CHECK(log.count(QStringLiteral("Cp tester stop pressed")) == 1, log.lines().join('|'));
         CHECK(hp->value() == 0, QString::number(hp->value()));
         CHECK(s.t->request().hpPressure == 0, QString::number(s.t->request().hpPressure));
         return QString();
     }},
    {"com_cp_fm_nums_changed(QString)", "changed_com_cp_fm_nums(QString)", P::Tnvd, P::CpFm, true,
     [](Stand& s) {
         // The bench announced the port at start-up, so the meter must already be on its serial
         // line when the case begins.
         CHECK(s.f->connection()->isSerialLinkOpen(), QStringLiteral("the meter stayed on USB"));
         const int before = s.meterLine->answered();
         s.tickMeter();
         // `qWaitFor` keeps processing events for up to 5000 ms, until the peer's answer count
         // grows past its value before the tick.
         CHECK(QTest::qWaitFor([&] { return s.meterLine->answered() > before; }, 5000), QStringLiteral("no answer"));
         CHECK(s.f->connection()->comPortCpFm() == QString::fromStdString(s.meterLine->slavePath()),
               s.f->connection()->comPortCpFm());
         return QString();
     }},
    {"com_cp_tester_nums_changed(QString)", "changed_com_cp_tester_nums(QString)", P::Tnvd, P::CpTester, true,
     [](Stand& s) {
         // The same check for the CP tester; its port name is not compared.
         CHECK(s.t->connection()->isSerialLinkOpen(), QStringLiteral("the CP tester stayed on USB"));
         const int before = s.testerLine->answered();
         s.tickTester();
         CHECK(QTest::qWaitFor([&] { return s.testerLine->answered() > before; }, 5000), QStringLiteral("no answer"));
         return QString();
     }},
};
// The number of rows is taken from the array itself; `everyLinkHasItsCase` requires it to equal
// `wiring::linkCount`.
constexpr int kCaseCount = int(sizeof(kCases) / sizeof(kCases[0]));

// Gives readable panel names for the test rows' names.
QString panelName(wiring::Panel p)
{
    switch (p) {
    case P::CpTester:
        return QStringLiteral("CP tester");
    case P::CpFm:
        return QStringLiteral("flow meter");
    case P::Tnvd:
        return QStringLiteral("bench");
    }
    // This line is reached only by a value outside the three enumerators.
    return QString();
}

// For example, the first row's name is "CP tester cpt_start() -> bench startInvertor()". The two
// `con_state` rows from one sender differ only in the receiver's name.
QString caseName(const Case& c)
{
    return QStringLiteral("%1 %2 -> %3 %4")
        .arg(panelName(c.sender), QLatin1String(c.signal), panelName(c.receiver), QLatin1String(c.slot));
}

} // namespace

class TestWiring : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function: no message boxes are left over from the last one, the shared
    // settings start from their defaults, and reconnecting has no pause.
    void init()
    {
        boxes().clear();
        sharedDeviceConfig() = DeviceConfig{};
        DevicePanel::setReconnectPauseMs(0);
    }

    // Each link of the table has its case here, and nothing else does.
    void everyLinkHasItsCase()
    {
        // 33 is written out here, so a link added to or removed from the table without this file
        // being touched makes this check fail.
        QCOMPARE(wiring::linkCount, 33);
        QCOMPARE(kCaseCount, wiring::linkCount);
        for (int i = 0; i < wiring::linkCount; ++i) {
            const wiring::Link& link = wiring::links[i];
            // A `bool` added to an `int` counts as 0 or 1. A count other than 1 means the link has
            // no case, or has more than one.
            int found = 0;
            for (const Case& c : kCases)
                found += c.sender == link.sender && c.receiver == link.receiver &&
                         qstrcmp(c.signal, link.signal) == 0 && qstrcmp(c.slot, link.slot) == 0;
            QVERIFY2(found == 1, link.signal);
        }
    }

    // Gives one row per case, named with `caseName`; the row holds only the case's index.
    void linkCarriesItsValue_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < kCaseCount; ++i)
            QTest::newRow(qPrintable(caseName(kCases[i]))) << i;
    }
    void linkCarriesItsValue()
    {
        QFETCH(int, index);
        const Case& c = kCases[index];
        // Each row gets a new stand: the program and the boards start afresh for every case.
        Stand stand(c.serial);
        QVERIFY2(stand.sim.isValid(), qPrintable(stand.sim.errorString()));
        // All three panels must be connected before the case runs, or a failed case could just
        // mean a missing board.
        for (DevicePanel* p : std::initializer_list<DevicePanel*>{stand.b, stand.f, stand.t})
            QVERIFY2(p->isConnected(), qPrintable(p->deviceName()));
        // `run` returns an empty string when the value arrived.
        const QString failure = c.run(stand);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // With its sender switched off the same case finds nothing arriving: the
    // value travelled by the link and by nothing else. (The ports are told
    // while the program starts, before the selection applies, so the two
    // port links are left out here.)
    void valueNeedsTheLink_data() { linkCarriesItsValue_data(); }
    void valueNeedsTheLink()
    {
        QFETCH(int, index);
        const Case& c = kCases[index];
        if (c.serial)
            QSKIP("announced at start-up, before the selection applies");
        // Each panel is selected except the sender. For a sender that is the CP tester, this gives
        // `tnvd` true, `cpfm` true and `cptester` false.
        const bool tnvd = c.sender != wiring::Panel::Tnvd;
        const bool cpfm = c.sender != wiring::Panel::CpFm;
        const bool cptester = c.sender != wiring::Panel::CpTester;
        Stand stand(false, selection(tnvd, cpfm, cptester));
        // The log lines of this run go into this capture.
        LogCapture quiet;
        // The case must now fail; an empty string would mean the value arrived some other way.
        QVERIFY2(!c.run(stand).isEmpty(), "arrived without the link");
    }

    // The CP tester's bench temperature box shows what the bench is sent:
    // it holds the bench's 5 to 60 degC, also when the bench, already at
    // an end of its range, has nothing to echo back. Each change here goes
    // past the range, so the box, the wire and the bench's panel keep the
    // value they had.
    void theBenchTemperatureShownIsTheOneSent_data()
    {
        // `from` is 60 or 5, the ends of the bench's range, or 47, which lies inside it.
        QTest::addColumn<double>("from");
        QTest::addColumn<QString>("how");
        QTest::newRow("Up five times from 60") << 60.0 << "up";
        QTest::newRow("Down five times from 5") << 5.0 << "down";
        QTest::newRow("1 set at 5") << 5.0 << "set 1";
        QTest::newRow("75 set at 60") << 60.0 << "set 75";
        QTest::newRow("1 typed at 5") << 5.0 << "type 1";
        QTest::newRow("1 typed at 47") << 47.0 << "type 1";
    }
    void theBenchTemperatureShownIsTheOneSent()
    {
        QFETCH(double, from);
        QFETCH(QString, how);
        Stand stand;
        QVERIFY2(stand.sim.isValid(), qPrintable(stand.sim.errorString()));
        auto* box = stand.testerWidget<QDoubleSpinBox>("doubleSpinBox_temp_tnvd");
        // One exchange confirms that the starting value is the one on the wire.
        box->setValue(from);
        stand.tickBench();
        QCOMPARE(stand.wire(stand.bench, "temperatureSetpoint"), from);
        // Five steps past an end of the range must leave the box at that end.
        if (how == QLatin1String("up") || how == QLatin1String("down")) {
            for (int i = 0; i < 5; ++i)
                box->stepBy(how == QLatin1String("up") ? 1 : -1);
        } else if (how.startsWith(QLatin1String("set"))) {
            // For "set 75", `mid(4)` gives "75".
            box->setValue(how.mid(4).toDouble());
        } else {
            // All of the line edit's text is selected, so the typed digits replace it; for "type
            // 1", `mid(5)` gives "1", and Return ends the edit.
            box->findChild<QLineEdit*>()->selectAll();
            QTest::keyClicks(box, how.mid(5));
            QTest::keyClick(box, Qt::Key_Return);
        }
        stand.tickBench();
        // The box, the wire and the bench's spin box must all still hold `from`. The bench's box
        // holds whole numbers, hence the `int(from)` in the last comparison.
        QCOMPARE(box->value(), from);
        QCOMPARE(stand.wire(stand.bench, "temperatureSetpoint"), from);
        QCOMPARE(stand.benchWidget<QSpinBox>("spinBox_Temperat")->value(), int(from));
    }
};

KORVANE_TEST_MAIN(TestWiring)
#include "tst_wiring.moc"
