#include "cptester/cptester.h"
#include "ui_cptester.h"

#include "base/log.h"
#include "base/messagebox.h"
#include "base/seams.h"
#include "cptester/cptesterlayout.h"
#include "cptester/cptesterreadings.h"
#include "cptester/cptestersettings.h"
#include "cptester/cptestertexts.h"
#include "cptester/lpcontrols.h"
#include "cptester/runtexts.h"
#include "link/connection.h"
#include "link/deviceconfig.h"
#include "testplan/cpgraph.h"
#include "testplan/testplan.h"
#include "tnvd/tnvdblocks.h"
#include "widgets/manometer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cmath>

namespace {

using Widgets = std::initializer_list<QWidget*>;

// The board wants a moment between two exchanges, and a serial link a
// moment more before a curve page has come whole.
constexpr int kPauseBeforeSerialPageMs = 30;
// The graph-mode ticks that fetch the curve's two pages.
constexpr int kFirstPageTick = 10;
constexpr int kSecondPageTick = 11;

// The running means follow the link: a USB link polls faster than a serial one.
constexpr int kUsbAverageWindow = 35;
constexpr int kSerialAverageWindow = 7;
constexpr int kUsbModuleWindow = 25;
constexpr int kSerialModuleWindow = 5;
// The pressure modules report their pressure 100 above the gauge's zero.
constexpr int kModulePressureOffset = 100;

constexpr int kGaugeSide = 163;
constexpr double kGaugeMaximumKbar = 2.5;
constexpr int kFunctionKeysHeight = 81;

const QString kConfigFile = QStringLiteral("./config.ini");
const QString kSpinBoxArrows = QStringLiteral(
    "QSpinBox::up-arrow {  width: 15px;  height: 20px; }QSpinBox::down-arrow {  width: 15px;  height: 20px; }");
const QString kDoubleSpinBoxArrows = QStringLiteral("QDoubleSpinBox::up-arrow {  width: 15px;  height: 20px; }"
                                                    "QDoubleSpinBox::down-arrow {  width: 15px;  height: 20px; }");
const QString kTankGreyStyle = QStringLiteral("QLabel#label_tank_empty{background-color: rgb(201, 201, 201);} ");

// The tank level display by level: its colour and its text in English,
// Russian and Italian.
struct TankLevel {
    const char* style;
    const char* texts[3];
};
const TankLevel kTankLevels[] = {
    {"QLabel#label_tank_empty{background-color: rgb(241, 0, 0);} ",
     {"Minimum\nlevel", "Уровень\nминимум", "Levelo\n minimo"}},
    {"QLabel#label_tank_empty{background-color: rgb(0, 241, 0);} ",
     {"Normal\nlevel", "Уровень\nнормальный", "Levelo\n normale"}},
    {"QLabel#label_tank_empty{background-color: rgb(241, 241, 0);} ", {"Alarm\nstop", "Авария\nостанов", "Alarm\nstop"}},
};

// The box for a calibration the board cannot give, by language.
struct Refusal {
    const char* title;
    const char* text;
};
const Refusal kRefusals[] = {
    {"Calibrations", "Can't read data, please plug in device"},
    {"Калибровки", "Устройство не подключено, не могу считать калибровки"},
    {"Calibrazione", "Non posso leggere i dati, per favore collegare dispositivo"},
};

const char* const kClientInfo[] = {"<b>Client info</b><p>", "<br> ", "<b>Name</b>  ...<br> ", "<b>Plate</b> ...<br>"};
const char* const kNotes[] = {"<b>Notes</b><p>", "<br>", "...", "<br>"};

} // namespace

CPTester::CPTester(QWidget* parent)
    : DevicePanel(parent, disconnectPeriodMs)
    , ui(new Ui::CPTester)
{
    ui->setupUi(this);

    for (QSpinBox* box : {ui->hp_pressure_out, ui->rpm, ui->spinBox_tp_timer})
        box->setStyleSheet(kSpinBoxArrows);
    for (QDoubleSpinBox* box : {ui->doubleSpinBox_temp_tnvd, ui->doubleSpinBox_t_temp1, ui->doubleSpinBox_t_temp2})
        box->setStyleSheet(kDoubleSpinBoxArrows);

    m_gauge = new ManoMeter(ui->frame_angle);
    m_gauge->setValueFont(font());
    m_gauge->resize(kGaugeSide, kGaugeSide);
    m_gauge->show();
    m_gauge->move(255, 5);
    m_gauge->setMinimum(0);
    m_gauge->setMaximum(kGaugeMaximumKbar);

    // The run's timers, stopped until a run starts; each state of a step
    // sets the wait before the next tick.
    m_tpTimer.setInterval(1000);
    connect(&m_tpTimer, &QTimer::timeout, this, &CPTester::tp_timeout);
    m_tpBackTimer.setInterval(TestRun::kCountdownTickMs);
    connect(&m_tpBackTimer, &QTimer::timeout, this, &CPTester::tp_back_timeout);
    m_linkClock.start();

    connect(exchangeTimer(), &QTimer::timeout, this, &CPTester::RxTxHandler);
    setExchangePeriod(exchangePeriodMs);
    // The bench panel has read "./config.ini" into the shared record by now.
    setLinkCheckPeriod(sharedDeviceConfig().connectCheckTimeout);
    m_run.testerLink.setExchangePeriod(exchangePeriodMs);
    setLinkButtons(ui->buttConnect, ui->buttConnect_2, ui->buttConnect_3);

    // The interface and port come from the group TNVD of "./config.ini".
    auto* link = new Connection(this, vendorId, productId, linkDeviceIndex);
    setConnection(link);
    sharedDeviceConfig().cptesterInterface = link->interfaceName();
    logLine(QString());
    logLine(QStringLiteral("cp tester connetion type = ") + link->interfaceName());
    logLine(QString());

    connectManualControls();

    m_request = CPTesterRequest{};
    m_status = CPTesterStatus{};
    source1Changed();
    source2Changed();

    m_settingsDialog = new CPTesterSettings(this);
    m_settingsDialog->loadSettings(kConfigFile);
    applyVisibility();

    m_graphDialog = new CPGraph(this);
    m_graphDialog->setWindowFlag(Qt::Window);
    m_graphDialog->resize(700, 600);
    m_graphDialog->hide();

    for (QPlainTextEdit* box : {ui->plainTextEdit_client, ui->plainTextEdit_prot_tp}) {
        box->resize(400, 500);
        box->move(10, 100);
    }
    for (const char* html : kClientInfo)
        ui->plainTextEdit_client->appendHtml(QString::fromUtf8(html));
    for (const char* html : kNotes)
        ui->plainTextEdit_prot_tp->appendHtml(QString::fromUtf8(html));
    ui->plainTextEdit_client->hide();
    ui->plainTextEdit_prot_tp->hide();

    tryConnect();

    m_measuredHp = 0;
    m_hpEnableThreshold = 1;
    m_graphRpm = 0;
    ui->toolButton_Stop->setShortcut(Qt::Key_F1);
    ui->toolButton_Start->setShortcut(Qt::Key_F2);
    ui->toolButton_Direct->setShortcut(Qt::Key_F3);
    ui->toolButton_RpmInc->setShortcut(Qt::Key_F4);
    ui->toolButton_RpmDec->setShortcut(Qt::Key_F5);
    ui->toolButton_HP_Inc->setShortcut(Qt::Key_F6);
    ui->toolButton_HP_Dec->setShortcut(Qt::Key_F7);
    m_graphMode = 0;

    ui->label_tank_empty->setStyleSheet(kTankGreyStyle);
    for (QWidget* w : Widgets{ui->label_angl, ui->label_angl2, ui->butt_fuel, ui->label_heat, ui->label_cooling})
        w->hide();

    m_testPlan = new TestPlan(this);
    m_pollCount = 0;
    m_lastAnswerPoll = 0;

    // No check sweep runs: the plots stay hidden until a Check button shows them.
    on_pushButton_check_lp1_toggled(false);
    on_pushButton_check_lp2_toggled(false);
    ui->label_14->hide();
    ui->checkBox_print_graph->hide();

    // The stop key reaches the panel also while one of its dialogs is up.
    qApp->installEventFilter(this);
}

CPTester::~CPTester()
{
    CPTester::saveSettingsGroup();
    delete ui;
}

void CPTester::saveSettingsGroup()
{
    m_settingsDialog->saveSettings(kConfigFile);
}

QString CPTester::deviceName()
{
    return QStringLiteral("CPTester");
}

void CPTester::announceComPorts()
{
    // Only the test bench announces ports.
}

void CPTester::setLanguage(int code)
{
    language = code;
    m_settingsDialog->setLanguage(code);
    applyCaptions(this, kCPTesterTexts, kCPTesterTextCount, code);
    // The compact layout sizes the HP captions to their texts and places the
    // readings after them; no resize follows a language change, so the
    // layout runs here for the new texts.
    if (m_compact)
        layoutForScreen(m_layoutScreen);
}

void CPTester::setTnvdButtonVisible(bool visible)
{
    partnerButton2()->setVisible(visible);
}

void CPTester::setCpFmButtonVisible(bool visible)
{
    partnerButton3()->setVisible(visible);
}

void CPTester::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
}

bool CPTester::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isStopKeyInModalDialog(watched, *static_cast<QKeyEvent*>(event))) {
        onStopClicked();
        return true;
    }
    return DevicePanel::eventFilter(watched, event);
}

bool CPTester::isStopKeyInModalDialog(QObject* watched, const QKeyEvent& key) const
{
    if (key.key() != Qt::Key_F1 || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // The main window has F1 on its Stop buttons; a modal dialog, whoever
    // opened it (a panel, the main window, a run's box), keeps the key from
    // them, and the stand must stop all the same.
    return widget && widget->window() == QApplication::activeModalWidget();
}

// ---- exchange ------------------------------------------------------------

void CPTester::RxTxHandler()
{
    ++m_pollCount;
    if (m_pollCount > m_lastAnswerPoll + silentPollLimit) {
        logLine(QStringLiteral("USB CON REFUSED"));
        setConnectedIcon(false);
        // The partners' answer may close our link right here; the exchange
        // below then finds no link and ends at once.
        emit con_state(LinkCode::NotConnected);
    }
    runExchangeGuarded([this] {
        try {
            exchange();
        } catch (...) {
            dataValid = false;
            throw;
        }
    });
    // A USB link whose transfer failed is lost as a serial port that went
    // away is: polling a dead handle would never reach the board again,
    // also once it is back.
    serialLinkLost();
}

void CPTester::exchange()
{
    if (m_graphMode < kFirstPageTick)
        normalExchange();
    else
        fetchGraphPage();
}

bool CPTester::serialLinkOpen() const
{
    return connection()->isSerialLinkOpen();
}

void CPTester::normalExchange()
{
    QThread::msleep(pauseBeforeExchangeMs);
    if (m_graphMode != 0)
        ++m_graphMode;
    if (sendRequest() < 0)
        return;
    // Judged by the link open now: a serial link just tries again next tick.
    const bool usb = !serialLinkOpen();
    if (readStatus() == 1) {
        m_lastAnswerPoll = m_pollCount;
        refreshView(dataValid);
        return;
    }
    if (usb)
        dataValid = false;
}

void CPTester::fetchGraphPage()
{
    Connection* link = connection();
    const int page = m_graphMode == kSecondPageTick ? 1 : 0;
    link->send(CPTesterGraph::pageRequest(m_graphRpm, page));
    const bool serial = serialLinkOpen();
    if (serial)
        QThread::msleep(kPauseBeforeSerialPageMs);
    const uint8_t* data = nullptr;
    uint16_t count = 0;
    link->receive(data, count);
    // A failed transfer brought no page, only the zeros it left: the curve
    // under way is dropped, and the next one begins anew.
    if (link->isLinkLost()) {
        logLine(QStringLiteral("graph_error  BBBBBB"));
        m_graphMode = 1;
        return;
    }
    // Read out of the link's buffer before the dialog runs any code.
    const CPTesterGraph::Page got = CPTesterGraph::readPage(data, count, serial);
    if (!data || count < CPTesterGraph::completePageBytes)
        logLine(QStringLiteral("graph_error  BBBBBB"));
    if (m_graphMode == kFirstPageTick)
        m_graphDialog->clearSamples();
    for (quint16 sample : got.samples)
        m_graphDialog->addSample(sample);
    if (m_graphMode == kSecondPageTick) {
        m_graphDialog->draw();
        m_graphMode = 1;
    } else {
        m_graphMode = kSecondPageTick;
    }
    // What a short page brought is shown, but it is no proof the board is there.
    if (got.complete)
        dataValid = true;
    logLine(QStringLiteral("graph"));
}

bool CPTester::exchangeOnce()
{
    return sendRequest() >= 0 && readStatus() == 1;
}

bool CPTester::readOnce()
{
    return readStatus() == 1;
}

bool CPTester::requestDrives() const
{
    return m_request.drives();
}

bool CPTester::requestHolds() const
{
    return m_request.drives() || m_request.holdsFrequency();
}

int CPTester::sendRequest()
{
    // No rail pressure, no HP set point: the regulator must not start
    // against a pump that does not turn.
    if (m_measuredHp < m_hpEnableThreshold)
        m_request.hpPressure = 0;
    m_lp1Sweep.overrideRequest(m_request.lp1Duty, m_request.lp1Mode);
    m_lp2Sweep.overrideRequest(m_request.lp2Duty, m_request.lp2Mode);
    const int sent = connection()->send(m_request.encode());
    if (sent >= 0)
        requestSent();
    return sent;
}

int CPTester::readStatus()
{
    Connection* link = connection();
    const uint8_t* data = nullptr;
    uint16_t count = 0;
    link->receive(data, count);
    // Checked and copied out of the link's buffer before anything can run:
    // a partner's echo may close and reopen the link, and the buffer with it.
    const CPTesterReply reply = CPTesterReply::check(data, count, serialLinkOpen(), kCPTesterSerialLength);
    switch (reply.result) {
    case CPTesterReply::Taken:
        m_status = *reply.status;
        m_statusSinceConnect = true;
        dataValid = true;
        m_run.testerLink.statusTaken(m_linkClock.elapsed());
        requestConfirmed();
        return 1;
    case CPTesterReply::NoData:
        logLine(deviceName() + QStringLiteral("[ERR] data  read"));
        return -1;
    case CPTesterReply::WrongLength:
        logLine(deviceName() + QStringLiteral("[ERR] indata len"));
        return -2;
    case CPTesterReply::BadCheckByte:
        logLine(deviceName() + QStringLiteral("[ERR] USB packet CRC"));
        return -3;
    default:
        // Nothing came back at all.
        return -3;
    }
}

// ---- readings ------------------------------------------------------------

double CPTester::movingAverage(Ring ring, double sample, int window)
{
    return m_rings[ring].add(sample, window);
}

int CPTester::averageWindow() const
{
    return connection()->interfaceType() == 0 ? kUsbAverageWindow : kSerialAverageWindow;
}

int CPTester::moduleAverageWindow() const
{
    return connection()->interfaceType() == 0 ? kUsbModuleWindow : kSerialModuleWindow;
}

double CPTester::showLowPressure(Ring ring, uint16_t setCurrent, uint16_t setDuty, uint16_t current, uint16_t duty,
                                 QLabel* currentText, QLabel* dutyText)
{
    using namespace CPTesterReadings;
    if (setCurrent == 0 && setDuty == 0) {
        currentText->setText(QStringLiteral("---"));
        dutyText->setText(QStringLiteral("---"));
        return 0;
    }
    const double amps = movingAverage(ring, lpCurrentAmps(current), averageWindow());
    currentText->setText(lpCurrentText(amps));
    dutyText->setText(lpDutyText(duty));
    return amps;
}

void CPTester::refreshView(bool)
{
    using namespace CPTesterReadings;
    ui->label_rp2->setText(speedText(m_status.pumpRpm));
    ui->hp_skvaj_in->setText(hpDutyText(m_status.hpDuty));
    m_lp1Amps = showLowPressure(Lp1Ring, m_request.lp1Current, m_request.lp1Duty, m_status.lp1Current,
                                m_status.lp1Duty, ui->lp1_current_in, ui->lp1_skvaj_in);
    sweepStep(1, m_lp1Amps);
    m_lp2Amps = showLowPressure(Lp2Ring, m_request.lp2Current, m_request.lp2Duty, m_status.lp2Current,
                                m_status.lp2Duty, ui->lp2_current_in, ui->lp2_skvaj_in);
    sweepStep(2, m_lp2Amps);

    m_measuredHp = int(std::trunc(movingAverage(RailRing, m_status.railPressure, averageWindow())));
    ui->hp_pressure_in->setText(QString::number(m_measuredHp));
    m_gauge->setValue(m_measuredHp / 1000.0);

    if (m_status.calibrationAck == 1)
        m_request.calibrationWrite = 0;
    // May make the partners ask us to reconnect, inside this very call.
    reportConnectedAtStart();
}

// ---- what the partners tell -----------------------------------------------

void CPTester::set_fl1_flow(const QString& flow)
{
    // The flow meter sends its flows with every status that passed its checks.
    m_run.meterLink.statusTaken(m_linkClock.elapsed());
    ui->fl1_flow_in->setText(flow);
    // A flow with a decimal part reads as no whole number: the bar shows 0.
    ui->progressBar_flow1->setValue(flow.toInt());
}

void CPTester::set_fl2_flow(const QString& flow)
{
    m_run.meterLink.statusTaken(m_linkClock.elapsed());
    ui->fl2_flow_in->setText(flow);
    ui->progressBar_flow2->setValue(flow.toInt());
}

void CPTester::set_fl1_middleflow(const QString& flow)
{
    ui->fl1_middleflow_in->setText(flow);
}

void CPTester::set_fl2_middleflow(const QString& flow)
{
    ui->fl2_middleflow_in->setText(flow);
}

void CPTester::setRpm(int rpm)
{
    logLine(QStringLiteral("SetRPM"));
    // The bench's own value: nothing goes back to it.
    const QSignalBlocker quiet(ui->rpm);
    ui->rpm->setValue(rpm);
}

void CPTester::setpoint_rpm(int rpm)
{
    // The bench sends its speed with every status that passed its checks.
    m_run.benchLink.statusTaken(m_linkClock.elapsed());
    // The direction may change only while the motor stands.
    ui->toolButton_Direct->setEnabled(rpm <= 1);
    m_graphRpm = rpm;
    ui->label_rpms->setText(QString::number(rpm));
}

void CPTester::setpoint_temp(double degrees)
{
    ui->doubleSpinBox_temp_tnvd->setValue(degrees);
}

void CPTester::on_doubleSpinBox_temp_tnvd_valueChanged(double degrees)
{
    emit cpt_temperature(degrees);
}

void CPTester::real_temp(int degrees)
{
    ui->label_temperat_2->setText(QString::number(degrees));
}

void CPTester::full_tank(int level)
{
    if (level < 0 || level >= int(std::size(kTankLevels)))
        return;
    const TankLevel& shown = kTankLevels[level];
    ui->label_tank_empty->setStyleSheet(QString::fromUtf8(shown.style));
    if (language >= 0 && language <= 2)
        ui->label_tank_empty->setText(QString::fromUtf8(shown.texts[language]));
}

void CPTester::state_hot_cold(unsigned int word)
{
    ui->label_tank_heat->setVisible(word & 0x1);
    ui->label_tank_cold->setVisible(word & 0x2);
}

void CPTester::state_t_temp1(unsigned int value)
{
    ui->label_t_temp1->setText(QString::number(value / 10));
}

void CPTester::state_t_temp2(unsigned int value)
{
    ui->label_t_temp2->setText(QString::number(value / 10));
}

void CPTester::showModulePressure(Ring ring, unsigned int value, QLabel* label)
{
    // Signed: a module below its zero shows a negative pressure, not a huge one.
    const double relative = double(qint64(value) - kModulePressureOffset);
    const double mean = movingAverage(ring, relative, moduleAverageWindow());
    label->setText(QString::number(qint64(std::trunc(mean))));
}

void CPTester::state_t_press1(unsigned int value)
{
    showModulePressure(Module1Ring, value, ui->label_t_press1);
}

void CPTester::state_t_press2(unsigned int value)
{
    showModulePressure(Module2Ring, value, ui->label_t_press2);
}

void CPTester::inv_stop(bool)
{
    onStopClicked();
}

void CPTester::onStopClicked()
{
    stopRun();
    logLine(QStringLiteral("Cp tester stop pressed"));
    resetForm(rest::stop);
}

void CPTester::resetForm(const OutputRest& rule)
{
    logLine(QStringLiteral("cp tester reset form"));
    bringToRest(rule);
    ui->label_test_plan->setText(RunTexts::planInfo.pick(language));
    greyFlowBars();
}

void CPTester::bringToRest(const OutputRest& rule)
{
    if (rule.sweepsOff)
        switchSweepsOff();
    zeroSetPoints();
    if (rule.currentRegulation) {
        ui->lp1_current_radioButt->setChecked(true);
        ui->lp2_current_radioButt->setChecked(true);
    }
    if (rule.frequenciesOff) {
        ui->edit_freq->setValue(0);
        m_request.hpPwm = 0;
        m_request.lp1Pwm = 0;
        m_request.lp2Pwm = 0;
    }
    if (rule.benchStopped) {
        emit cpt_pump_on(false);
        emit cpt_stop();
        emit set_t_press(TnvdRequest::pressureAtRest);
        emit set_t_press2(TnvdRequest::pressureAtRest);
    }
    if (rule.speedZero) {
        ui->rpm->setValue(0);
        emit rpmChanged(0);
        setRpm(0);
    }
    // A board that went out of reach while driving gets the rest once the
    // whole stop has been applied.
    if (rule.benchStopped)
        reachBoardLeftDrivingSoon();
}

void CPTester::zeroSetPoints()
{
    for (int regulator : {1, 2}) {
        const LpControls lp = lpControls(regulator);
        lp.currentOut->setValue(0);
        lp.dutyOut->setValue(0);
        lp.requestCurrent = 0;
        lp.requestDuty = 0;
        lp.currentLcd->display(0);
        lp.dutyLcd->display(0);
    }
    ui->hp_pressure_out->setValue(0);
    m_request.hpPressure = uint16_t(ui->hp_pressure_out->value());
}

void CPTester::changed_com_cp_tester_nums(const QString& port)
{
    Connection* link = connection();
    link->setComPortCpTester(port);
    link->setInterface(false);
    if (tryConnect())
        return;
    // openLink() closed the link that was polling: stop ticking on nothing
    // and let the partners hear that the link is down.
    if (exchangeTimer()->isActive())
        disconnectLink();
}

// ---- link state ------------------------------------------------------------

void CPTester::onConnected()
{
    m_statusSinceConnect = false;
}

void CPTester::onDisconnected()
{
    m_statusSinceConnect = false;
}

void CPTester::onLinkLost()
{
    // The readings' own text for "nothing to show"; the gauge keeps its
    // needle, a reading of 0 would read as a rail without pressure.
    for (QLabel* reading : {ui->label_rp2, ui->hp_skvaj_in, ui->lp1_current_in, ui->lp1_skvaj_in, ui->lp2_current_in,
                            ui->lp2_skvaj_in, ui->hp_pressure_in})
        reading->setText(noReadingText);
}

void CPTester::onDisconnectTimeout()
{
    logLine(QStringLiteral("cp tester disconnect timeout"));
}

void CPTester::onConnectionToggled(bool on)
{
    if (on) {
        m_pollCount = 0;
        m_lastAnswerPoll = 0;
    }
    logLine(QStringLiteral("cp tester connection toggled"));
}

void CPTester::onPartnerDisconnectRequest()
{
    connectionToggled(false);
}

namespace {

// Whether a partner's code says its link is down (closed, or still not
// connected) or up again; nothing for a code that tells neither.
std::optional<bool> partnerLinkDown(int code)
{
    if (code == LinkCode::Connected)
        return false;
    if (code == LinkCode::NotConnected || code == LinkCode::Disconnecting)
        return true;
    return std::nullopt;
}

} // namespace

void CPTester::tnvd_con_state(int code)
{
    // What the bench's panel shows of its link, for the run's checks; its
    // readings here are not current while it is down.
    if (const std::optional<bool> down = partnerLinkDown(code)) {
        m_run.benchLink.setLinkShownLost(*down);
        if (*down)
            showNoBenchReadings();
    }
    handlePartnerCode(partnerButton2(), code, LinkCode::Partner3On, LinkCode::Partner3Off);
}

void CPTester::cpfm_con_state(int code)
{
    // What the flow meter's panel shows of its link, for the run's checks;
    // its flows here are not current while it is down.
    if (const std::optional<bool> down = partnerLinkDown(code)) {
        m_run.meterLink.setLinkShownLost(*down);
        if (*down)
            showNoFlowReadings();
    }
    handlePartnerCode(partnerButton3(), code, LinkCode::Partner3On, LinkCode::Partner3Off);
}

// The readings' own text for "nothing to show", until the board's next
// status brings them again.
void CPTester::showNoFlowReadings()
{
    for (QLabel* flow : {ui->fl1_flow_in, ui->fl2_flow_in, ui->fl1_middleflow_in, ui->fl2_middleflow_in})
        flow->setText(noReadingText);
    // A bar shows no flow and no verdict without a current one.
    for (QProgressBar* bar : {ui->progressBar_flow1, ui->progressBar_flow2})
        bar->reset();
    greyFlowBars();
}

void CPTester::showNoBenchReadings()
{
    for (QLabel* reading : {ui->label_rpms, ui->label_temperat_2, ui->label_t_temp1, ui->label_t_temp2,
                            ui->label_t_press1, ui->label_t_press2, ui->label_tank_empty})
        reading->setText(noReadingText);
    ui->label_tank_empty->setStyleSheet(kTankGreyStyle);
    ui->label_tank_heat->hide();
    ui->label_tank_cold->hide();
}

// ---- calibration and display settings --------------------------------------

void CPTester::showCalibrationRefusal()
{
    const Refusal& r = kRefusals[language >= 0 && language <= 2 ? language : 0];
    msg::information(nullptr, QString::fromUtf8(r.title), QString::fromUtf8(r.text));
}

void CPTester::openCalibrations(bool)
{
    // Only words the board itself reported since this connect may be shown
    // and written back.
    if (!isConnected() || !m_statusSinceConnect) {
        showCalibrationRefusal();
        return;
    }
    CPTesterSettingsRecord* record = m_settingsDialog->settingsRecord();
    record->setCalibrationWords(m_status.calibration);
    m_settingsDialog->loadSettings(QString());
    m_settingsDialog->setModal(true);
    m_settingsDialog->exec();
    // An end signal closed the dialog: nobody confirmed the words, and the
    // close under way brings the board to rest and saves the panel's group.
    if (closingForEndSignal())
        return;

    applyVisibility();
    m_request.hpPwm = 0;
    m_request.lp1Pwm = 0;
    m_request.lp2Pwm = 0;
    ui->edit_freq->setValue(0);
    m_request.calibration = record->calibrationWords();
    m_request.calibrationWrite = 1;
    resizeEvent(nullptr);
    m_settingsDialog->saveSettings(kConfigFile);
}

void CPTester::applyVisibility()
{
    const CPTesterSettingsRecord& r = *m_settingsDialog->settingsRecord();
    for (QWidget* w : Widgets{ui->label_rp2, ui->label_12, ui->frame_rpm_2, ui->label_angl, ui->label_angl2})
        w->setVisible(r.angl);
    ui->frame_temperature->setVisible(r.temp);
    ui->doubleSpinBox_temp_tnvd->setVisible(r.temp);
    ui->frame_rpm->setVisible(r.rpms);
    ui->frame_tank->setVisible(r.tank);
    ui->label_tank_empty->setVisible(r.level);
    ui->frame_t->setVisible(r.lowpresspump);
}

void CPTester::on_pushButton_data_client_clicked()
{
    m_clientShown = !m_clientShown;
    ui->plainTextEdit_client->setVisible(m_clientShown);
    ui->checkBox_print_graph->setVisible(m_clientShown);
    if (m_clientShown) {
        ui->checkBox_print_graph->move(320, 150);
        // Its place lies within the client text, which the form stacks above
        // it: raised, the box can be ticked.
        ui->checkBox_print_graph->raise();
    }
}

void CPTester::on_pushButton_clicked()
{
    m_graphMode = 1;
    m_graphDialog->exec();
    m_graphMode = 0;
}

// ---- layout ------------------------------------------------------------------

void CPTester::resizeEvent(QResizeEvent*)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        layoutForScreen(screen->geometry().size());
}

void CPTester::layoutForScreen(const QSize& screen)
{
    m_layoutScreen = screen;
    // The function keys keep their height: every run of the layout gives
    // the same result.
    ui->frame_f_buttons->resize(ui->frame_f_buttons->width(), kFunctionKeysHeight);
    const bool compact = placeGroups(screen);
    if (!compact && !m_compact)
        return;
    // Once compact, the window stays so: the hidden fuel group must not
    // leave a gap over the keys when a later run finds the shrunk groups fit.
    m_compact = true;
    // The compact steps shrink groups around widgets they have just moved
    // and centre the shrunk column anew; a second pass settles all of it,
    // so every later run finds each group where this one left it.
    for (int pass = 0; pass < 2; ++pass) {
        applyCompactLayout();
        placeGroups(screen);
    }
    ui->frame_f_buttons->move(ui->frame_f_buttons->x(),
                              ui->cp_tester_frame->y() + ui->cp_tester_frame->height() + 2);
}

bool CPTester::placeGroups(const QSize& screen)
{
    const CPTesterLayout l = layOutCPTester({screen, ui->frame_buttons->geometry(), ui->frame_tp->size(),
                                             ui->cp_tester_frame->size(), ui->frame_t->size(),
                                             ui->frame_f_buttons->size()});
    ui->frame_tp->move(l.frameTp);
    ui->cp_tester_frame->move(l.cpTesterFrame);
    ui->frame_t->move(l.frameT);
    ui->frame_f_buttons->move(l.frameFButtons);
    return l.compact;
}

void CPTester::applyCompactLayout()
{
    m_gauge->hide();
    ui->label_angle_8->move(ui->frame_angle->width() / 2, 0);
    ui->label_angle_8->adjustSize();
    ui->pushButton->move(250, ui->label_angle_8->height() + 5);
    ui->label_angle_9->move(10, 10);
    ui->label_angle_9->adjustSize();
    ui->hp_pressure_in->move(ui->label_angle_9->width() + 20, 10);
    ui->label_angle_3->move(10, ui->label_angle_9->height() + 30);
    ui->label_angle_3->adjustSize();
    ui->hp_skvaj_in->move(ui->label_angle_3->width() + 20, ui->label_angle_3->y());
    ui->hp_pressure_out->move(ui->hp_pressure_out->x(), 5);
    ui->hp_pressure_out->resize(ui->hp_pressure_out->width(), 60);
    ui->label_angle_36->move(ui->label_angle_36->x(), 0);
    ui->label_angle_44->move(ui->label_angle_44->x(), 0);
    for (QWidget* w : Widgets{ui->frame_angle_2, ui->frame_angle_3, ui->widget_2, ui->frame, ui->frame_angle})
        w->adjustSize();
    ui->frame_t->hide();
    ui->frame_angle->resize(ui->widget_2->width(), ui->frame_angle->height());
    ui->widget_2->move(ui->frame->x(), ui->frame->y() + ui->frame->height());
    ui->cp_tester_frame->adjustSize();
    ui->frame_buttons->adjustSize();
}
