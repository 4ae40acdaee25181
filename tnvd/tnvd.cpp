#include "tnvd/tnvd.h"
#include "ui_tnvd.h"

#include "base/log.h"
#include "base/messagebox.h"
#include "base/seams.h"
#include "link/connection.h"
#include "link/deviceconfig.h"
#include "tnvd/limb.h"
#include "tnvd/tnvdconfig.h"
#include "tnvd/tnvdtexts.h"
#include "tnvd/tnvdview.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QIntValidator>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QThread>
#include <cmath>

namespace {

// The bench wants a moment between two exchanges.
// The running mean follows the link: a USB link polls faster than a serial one.
constexpr int kUsbAverageWindow = 25;
constexpr int kSerialAverageWindow = 5;
// Start Counter keeps the shield open for this many refreshes whatever the
// cycles read, so the bench has time to start counting.
constexpr uint8_t kShieldRefreshes = 5;
// The +/- buttons move their set point by this much per click.
constexpr int kClickSteps = 10;

const QString kConfigFile = QStringLiteral("./config.ini");
const QString kSpinBoxArrows = QStringLiteral(
    "QSpinBox::up-arrow {  width: 15px;  height: 20px; }QSpinBox::down-arrow {  width: 15px;  height: 20px; }");
const QString kTankMinimumStyle = QStringLiteral("QLabel#label_tank_empty{background-color: rgb(241, 0, 0);} ");
const QString kTankNormalStyle = QStringLiteral("QLabel#label_tank_empty{background-color: rgb(0, 241, 0);} ");
const QString kDirectionPictures[] = {QStringLiteral(":/new/icon/pics/rotate_dir1.png"),
                                      QStringLiteral(":/new/icon/pics/rotate_dir2.png")};
const QString kDirectionLetters[] = {QStringLiteral("L"), QStringLiteral("R")};

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

Tnvd::Tnvd(QWidget* parent)
    : DevicePanel(parent, disconnectPeriodMs)
    , ui(new Ui::Tnvd)
{
    ui->setupUi(this);
    for (QSpinBox* box : {ui->spinBox_Cycles, ui->spinBox_Rpm, ui->spinBox_Temperat})
        box->setStyleSheet(kSpinBoxArrows);
    dataValid = false;

    connect(ui->toolButton_Settings, &QToolButton::clicked, this, &Tnvd::on_Settings_Clicked);
    connect(ui->toolButton_Limb, &QToolButton::clicked, this, &Tnvd::on_Limb_Clicked);
    connect(ui->toolButton_Calibrate, &QToolButton::clicked, this, &Tnvd::on_AngleCalibrate_Clicked);
    connect(ui->toolButton_CalibrateClone, &QToolButton::clicked, this, &Tnvd::on_AngleCalibrate_Clicked);

    setLinkButtons(ui->buttConnect, ui->buttConnect_2, ui->buttConnect_3);
    connect(linkCheckTimer(), &QTimer::timeout, this, &Tnvd::checkDataCurrent);
    connect(&m_pressRepeatTimer, &QTimer::timeout, this, &Tnvd::pressButton);
    connect(exchangeTimer(), &QTimer::timeout, this, &Tnvd::RxTxHandler);
    wireControls();
    wireGlasses();

    auto* link = new Connection(this, vendorId, productId, 0);
    link->setDeviceIndex(1);
    link->setInterface(true);
    setConnection(link);
    sharedDeviceConfig().tnvdInterface = link->interfaceName();

    m_limb = new Limb(this);

    ui->toolButton_Stop->setEnabled(false);
    ui->toolButton_StopCnt->setEnabled(false);
    ui->butt_fuel->setEnabled(false);
    stopInvertor();
    directionChanged();
    m_request.calibrationWrite = 0;

    link->loadSettings(kConfigFile);
    readConfig(kConfigFile, sharedDeviceConfig());
    const DeviceConfig& config = sharedDeviceConfig();
    setLinkCheckPeriod(config.connectCheckTimeout);
    m_pressRepeatTimer.setInterval(config.pressButtTimeout);
    setExchangePeriod(config.sendTimeout);

    on_checkBox_angle_ok_toggled(link->settings()->angleOn);
    on_checkBox_cycles_ok_toggled(link->settings()->cyclesOn);
    for (QWidget* w : {static_cast<QWidget*>(ui->spinBox_Cycles), static_cast<QWidget*>(ui->toolButton_CyclInc),
                       static_cast<QWidget*>(ui->toolButton_CyclDec)})
        w->setEnabled(true);

    tryConnect();

    setShortcuts();
    for (QWidget* w : {ui->label_tank_heat, ui->label_tank_cold, ui->label_cooling, ui->label_heat})
        w->hide();
    ui->spinBox_Temperat->setEnabled(true);
    directionChanged();
    ui->butt_fuel->hide();

    connect(m_limb, &Limb::set_zero_limb, this, &Tnvd::limb_set_zero);
    ui->label_22->hide();
}

Tnvd::~Tnvd()
{
    Tnvd::saveSettingsGroup();
    delete ui;
}

void Tnvd::saveSettingsGroup()
{
    connection()->saveSettings(kConfigFile);
}

void Tnvd::wireControls()
{
    const QToolButton* const stepButtons[] = {ui->toolButton_RpmInc, ui->toolButton_RpmDec, ui->toolButton_CyclInc,
                                              ui->toolButton_CyclDec};
    for (const QToolButton* button : stepButtons) {
        connect(button, &QToolButton::pressed, &m_pressRepeatTimer, QOverload<>::of(&QTimer::start));
        connect(button, &QToolButton::released, &m_pressRepeatTimer, &QTimer::stop);
    }
    connect(ui->toolButton_Start, &QToolButton::clicked, this, &Tnvd::startInvertor);
    connect(ui->toolButton_Stop, &QToolButton::clicked, this, &Tnvd::stopInvertor);
    connect(ui->spinBox_Cycles, QOverload<int>::of(&QSpinBox::valueChanged), this, &Tnvd::cyclesChanged);
    connect(ui->spinBox_Rpm, &QSpinBox::editingFinished, this, &Tnvd::invRpmChanged);
    connect(ui->spinBox_Temperat, QOverload<int>::of(&QSpinBox::valueChanged), this, &Tnvd::temperatChanged);
    connect(ui->toolButton_Direct, &QToolButton::clicked, this, &Tnvd::directionChanged);
    connect(ui->toolButton_StartCnt, &QToolButton::clicked, this, &Tnvd::shieldOpen);
    connect(ui->toolButton_StopCnt, &QToolButton::clicked, this, &Tnvd::shieldClose);
    connect(ui->pushButton_stopAngles, &QPushButton::toggled, this, &Tnvd::holdAngles);
}

void Tnvd::wireGlasses()
{
    auto* validator = new QIntValidator(0, tnvdview::kGlassMax, this);
    for (int glass = 1; glass <= 12; ++glass) {
        const QString number = QStringLiteral("%1").arg(glass, 2, 10, QLatin1Char('0'));
        auto* edit = findChild<QLineEdit*>(QStringLiteral("lineEdit_") + number);
        auto* bar = findChild<QProgressBar*>(QStringLiteral("progressBar_") + number);
        edit->setValidator(validator);
        connect(edit, &QLineEdit::textChanged, this, &Tnvd::progressBarUpdate);
        m_glassEdits << edit;
        m_glassBars << bar;
        m_injectionAngles << findChild<QLabel*>(QStringLiteral("label_angle%1").arg(glass));
    }
}

void Tnvd::setShortcuts()
{
    QToolButton* const keys[] = {ui->toolButton_Stop,     ui->toolButton_Start,    ui->toolButton_Direct,
                                 ui->toolButton_RpmInc,   ui->toolButton_RpmDec,   ui->toolButton_StartCnt,
                                 ui->toolButton_StopCnt,  ui->toolButton_CyclInc,  ui->toolButton_CyclDec,
                                 ui->toolButton_Calibrate, ui->toolButton_Limb,    ui->toolButton_Settings};
    for (int i = 0; i < 12; ++i)
        keys[i]->setShortcut(QKeySequence(Qt::Key_F1 + i));
}

QString Tnvd::deviceName()
{
    return QStringLiteral("Tnvd");
}

void Tnvd::announceComPorts()
{
    Connection* link = connection();
    if (link->interfaceType() == 0)
        return;
    logLine(QStringLiteral("Emited change coms:"));
    logLine(link->comPortCpFm());
    logLine(link->comPortCpTester());
    logLine(QStringLiteral("--------------------------------------"));
    emit com_cp_fm_nums_changed(link->comPortCpFm());
    emit com_cp_tester_nums_changed(link->comPortCpTester());
}

void Tnvd::setLanguage(int code)
{
    language = code;
    connection()->setLanguage(code);
    applyCaptions(this, tnvdtexts::captions, tnvdtexts::captionCount, code);
}

// ---- exchange ------------------------------------------------------------

void Tnvd::RxTxHandler()
{
    ++m_exchangeTicks;
    QThread::msleep(pauseBeforeExchangeMs);
    runExchangeGuarded([this] { exchange(); });
}

void Tnvd::exchange()
{
    sendRequest();
    if (readStatus() == 1) {
        refreshView(dataValid);
        return;
    }
    // A serial link just tries again at the next tick. The link is told by
    // what it is, not by the choice the settings dialog may be editing.
    if (connection()->usesUsbLink()) {
        logLine(deviceName() + QStringLiteral("[ERR] R_CONNECT!!"));
        reconnectAfterFailedExchange();
    }
}

void Tnvd::sendRequest()
{
    m_request.temperatureCopy = m_request.temperature;
    if (connection()->send(m_request.encode()) >= 0)
        requestSent();
}

bool Tnvd::exchangeOnce()
{
    sendRequest();
    return readStatus() == 1;
}

bool Tnvd::readOnce()
{
    return readStatus() == 1;
}

bool Tnvd::requestDrives() const
{
    return m_request.drives();
}

bool Tnvd::serialLinkOpen() const
{
    return connection()->isSerialLinkOpen();
}

int Tnvd::readStatus()
{
    const uint8_t* data = nullptr;
    uint16_t count = 0;
    connection()->receive(data, count);
    return takeStatus(data, count);
}

int Tnvd::takeStatus(const uint8_t* data, uint16_t count)
{
    // The length is judged by the link really open, and the block is copied
    // out before anything can run: a partner's echo may close and reopen the
    // link, and with it the buffer `data` points into.
    const TnvdReply reply = TnvdReply::check(data, count, serialLinkOpen(), kTnvdSerialLength);
    switch (reply.result) {
    case TnvdReply::Taken:
        break;
    case TnvdReply::NoData:
        logLine(QStringLiteral("TNVD read data is zero lengh ERROR"));
        return reply.result;
    case TnvdReply::BadCheckByte:
        logLine(QStringLiteral("TNVD old crc8 ERROR"));
        return reply.result;
    default:
        return reply.result;
    }
    m_status = *reply.status;
    dataValid = true;
    m_statusSinceConnect = true;
    m_statusSinceCheck = true;
    requestConfirmed();
    applyInputs();
    return 1;
}

void Tnvd::applyInputs()
{
    if (m_status.stopPressed()) {
        logLine(QStringLiteral("Stop button triggered"));
        stopForStopInput();
    }
    showTankLevel();
}

void Tnvd::stopForStopInput()
{
    ui->spinBox_Rpm->setValue(0);
    m_request.run = 0;
    stopInvertor();
}

void Tnvd::showTankLevel()
{
    const bool minimum = m_status.tankAtMinimum();
    ui->label_tank_empty->setStyleSheet(minimum ? kTankMinimumStyle : kTankNormalStyle);
    if (isKnownLanguage(language))
        ui->label_tank_empty->setText((minimum ? tnvdtexts::tankMinimum : tnvdtexts::tankNormal).pick(language));
    emit tank_full(minimum ? 0 : 1);
}

double Tnvd::movingAverage(double sample, int window)
{
    return m_speedAverage.add(sample, window);
}

void Tnvd::refreshView(bool valid)
{
    using namespace tnvdview;
    if (m_status.angleZeroAck == 1) {
        m_request.angleZero = 0;
        ui->toolButton_Calibrate->setChecked(false);
        ui->toolButton_CalibrateClone->setChecked(false);
    }

    const int window = connection()->usesUsbLink() ? kUsbAverageWindow : kSerialAverageWindow;
    const int speed = int(std::trunc(movingAverage(m_status.rpm, window)));
    ui->label_rpm->setText(valid ? QString::number(speed) : noReading());
    ui->label_cycles->setText(valid ? QString::number(m_status.cycles) : noReading());

    if (m_shieldCountdown > 0)
        --m_shieldCountdown;
    else if (m_status.cycles == 0)
        shieldClose();

    ui->label_angle->setText(shaftAngleText(m_status.angle, speed, valid));
    m_limb->setAngle(wholeDegrees(m_status.angle));

    const int temperature = temperatureDegrees(m_status.temperatureTenths);
    ui->label_temperat->setText(valid ? QString::number(temperature) : noReading());

    if (!m_holdAngles)
        for (int channel = 0; channel < 12; ++channel)
            m_injectionAngles.at(channel)->setText(injectionAngleText(m_status.injectionAngles[size_t(channel)]));

    if (m_status.calibrationAck == 1)
        m_request.calibrationWrite = 0;

    ui->toolButton_Direct->setEnabled(speed == 0);

    emit rpm_setpoint(speed);
    emit temp_real(temperature);

    // May make the partners ask us to reconnect, inside this very call.
    reportConnectedAtStart();

    ui->label_tank_heat->setVisible(m_status.heatCool & 1u);
    ui->label_tank_cold->setVisible(m_status.heatCool & 2u);

    emit hot_cold_state(m_status.heatCool);
    emit t_temp1_state(m_status.module1Temperature);
    emit t_press1_state(m_status.module1Pressure);
    emit t_temp2_state(m_status.module2Temperature);
    emit t_press2_state(m_status.module2Pressure);

    if (m_sendTemperatureOnce) {
        m_sendTemperatureOnce = false;
        emit temp_setpoint(double(m_status.deviceTemperatureSetPoint));
    }

    if (m_status.stopPressed()) {
        stopForStopInput();
        emit stop_inv(true);
    }
}

// The readings stand for the bench as it is now only while statuses arrive:
// once a whole link-check period has passed without one, or the link is
// down, the readings give way to "--".
void Tnvd::checkDataCurrent()
{
    if (!m_statusSinceCheck)
        showNoCurrentData();
    m_statusSinceCheck = false;
}

void Tnvd::showNoCurrentData()
{
    for (QLabel* reading : {ui->label_rpm, ui->label_cycles, ui->label_angle, ui->label_temperat})
        reading->setText(tnvdview::noReading());
}

// ---- link state ------------------------------------------------------------

void Tnvd::onConnected()
{
    ui->butt_fuel->setEnabled(true);
    m_request.temperature = uint16_t(ui->spinBox_Temperat->value() & 0xFF);
    m_sendTemperatureOnce = true;
    m_statusSinceConnect = false;
}

void Tnvd::onDisconnected()
{
    ui->butt_fuel->setEnabled(false);
    m_statusSinceConnect = false;
    showNoCurrentData();
}

void Tnvd::onDisconnectTimeout()
{
    // While the link is down nothing may spin the motor up when it returns.
    ui->spinBox_Rpm->setValue(0);
    m_request.rpm = 0;
}

void Tnvd::cpfm_con_state(int code)
{
    handlePartnerCode(partnerButton2(), code, LinkCode::Partner2On, LinkCode::Partner2Off);
}

void Tnvd::cptester_con_state(int code)
{
    handlePartnerCode(partnerButton3(), code, LinkCode::Partner2On, LinkCode::Partner2Off);
}

void Tnvd::setCpFmButtonVisible(bool visible)
{
    partnerButton2()->setVisible(visible);
}

void Tnvd::setCpTesterButtonVisible(bool visible)
{
    partnerButton3()->setVisible(visible);
}

// ---- motor, direction, speed -------------------------------------------------

void Tnvd::startInvertor()
{
    ui->toolButton_Start->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(ui->toolButton_Stop), static_cast<QWidget*>(ui->toolButton_RpmDec),
                       static_cast<QWidget*>(ui->toolButton_RpmInc), static_cast<QWidget*>(ui->spinBox_Cycles),
                       static_cast<QWidget*>(ui->spinBox_Temperat), static_cast<QWidget*>(ui->toolButton_CyclInc),
                       static_cast<QWidget*>(ui->toolButton_CyclDec)})
        w->setEnabled(true);
    m_request.run = 1;
    // The direction display is drawn anew from the byte, which stays as it is.
    directionChanged();
    directionChanged();
}

void Tnvd::stopInvertor()
{
    ui->toolButton_Start->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(ui->toolButton_Stop), static_cast<QWidget*>(ui->spinBox_Cycles),
                       static_cast<QWidget*>(ui->toolButton_CyclInc), static_cast<QWidget*>(ui->toolButton_CyclDec),
                       static_cast<QWidget*>(ui->toolButton_RpmDec), static_cast<QWidget*>(ui->toolButton_RpmInc)})
        w->setEnabled(false);
    m_request.run = 0;
    // A bench that went out of reach with its motor running is told too.
    reachBoardLeftDrivingSoon();
}

void Tnvd::takeOutputsOff()
{
    stopInvertor();
    setRpm(0);
    cpt_pump(false);
    t_press_set(TnvdRequest::pressureAtRest);
    t_press_set2(TnvdRequest::pressureAtRest);
}

void Tnvd::directionChanged()
{
    m_request.direction = m_request.direction == 0 ? 1 : 0;
    showDirection();
    logLine(QStringLiteral("dir changed"));
}

void Tnvd::showDirection()
{
    const int shown = m_request.direction == 1 ? 1 : 0;
    ui->label_direction->setPixmap(QPixmap(kDirectionPictures[shown]));
    ui->label_dir->setText(kDirectionLetters[shown]);
}

void Tnvd::cpt_direction_r(bool left)
{
    m_request.direction = left ? 0 : 1;
    showDirection();
}

void Tnvd::cpt_pump(bool on)
{
    m_request.fuelPump = on ? 1 : 0;
}

// Beyond what the speed field carries the bench would read a wrapped value.
void Tnvd::setRpm(int rpm)
{
    const int setPoint = tnvdview::speedSetPoint(rpm);
    ui->spinBox_Rpm->setValue(setPoint);
    m_request.rpm = uint16_t(setPoint);
}

void Tnvd::on_spinBox_Rpm_valueChanged(int value)
{
    m_request.rpm = uint16_t(value);
}

void Tnvd::invRpmChanged()
{
    const int value = ui->spinBox_Rpm->value();
    m_request.rpm = uint16_t(value);
    logLine(QStringLiteral("INV_RPM = ") + QString::number(value));
    emit rpmChanged(value);
}

// One click moves the set point by ten, and the CP tester hears the value
// the bench is given, once.
void Tnvd::stepRpm(int steps)
{
    ui->spinBox_Rpm->stepBy(steps);
    const int value = ui->spinBox_Rpm->value();
    m_request.rpm = uint16_t(value);
    emit rpmChanged(value);
}

void Tnvd::on_toolButton_RpmInc_clicked()
{
    stepRpm(kClickSteps);
}

void Tnvd::on_toolButton_RpmDec_clicked()
{
    stepRpm(-kClickSteps);
}

void Tnvd::pressButton()
{
    // Holding a +/- button down does no more than its click.
}

// ---- pressure modules --------------------------------------------------------

void Tnvd::t_press_set(int value)
{
    m_request.pressure1 = uint16_t(tnvdview::speedSetPoint(value));
}

void Tnvd::t_press_set2(int value)
{
    m_request.pressure2 = uint16_t(tnvdview::speedSetPoint(value));
}

// ---- cycles and shield -------------------------------------------------------

void Tnvd::shieldOpen()
{
    m_shieldCountdown = kShieldRefreshes;
    ui->toolButton_StartCnt->setEnabled(false);
    ui->toolButton_StopCnt->setEnabled(true);
    m_request.shieldOpen = 1;
    m_request.shieldClose = 0;
}

void Tnvd::shieldClose()
{
    m_shieldCountdown = 0;
    ui->toolButton_StartCnt->setEnabled(true);
    ui->toolButton_StopCnt->setEnabled(false);
    m_request.shieldOpen = 0;
    m_request.shieldClose = 1;
}

void Tnvd::cyclesChanged(int value)
{
    m_request.cycles = uint16_t(value);
}

void Tnvd::stepCycles(int steps)
{
    ui->spinBox_Cycles->stepBy(steps);
    m_request.cycles = uint16_t(ui->spinBox_Cycles->value());
}

void Tnvd::on_toolButton_CyclInc_clicked()
{
    stepCycles(kClickSteps);
}

void Tnvd::on_toolButton_CyclDec_clicked()
{
    stepCycles(-kClickSteps);
}

// ---- temperature -------------------------------------------------------------

void Tnvd::temperatChanged(int value)
{
    m_request.temperature = uint16_t(value & 0xFF);
}

void Tnvd::on_spinBox_Temperat_valueChanged(int value)
{
    emit temp_setpoint(double(value));
}

// A set point the bench cannot take (NaN, or outside 5..60) never goes out
// as a wrapped byte.
void Tnvd::cpt_temp(double degrees)
{
    int setPoint = 0;
    if (!tnvdview::temperatureSetPoint(degrees, setPoint))
        return;
    ui->spinBox_Temperat->setValue(setPoint);
    m_request.temperature = uint16_t(setPoint);
}

// ---- angles ------------------------------------------------------------------

void Tnvd::on_AngleCalibrate_Clicked(bool)
{
    m_request.angleZero = 1;
}

void Tnvd::limb_set_zero()
{
    m_request.angleZero = 1;
}

void Tnvd::on_Limb_Clicked(bool)
{
    m_limb->exec();
}

void Tnvd::holdAngles(bool on)
{
    m_holdAngles = on;
    logLine(QStringLiteral("hold_angels = ") + (on ? QStringLiteral("true") : QStringLiteral("false")));
}

void Tnvd::on_checkBox_angle_ok_toggled(bool on)
{
    for (QLabel* label : qAsConst(m_injectionAngles))
        label->setVisible(on);
    ui->label_20->setVisible(on);
    ui->pushButton_stopAngles->setVisible(on);
}

void Tnvd::on_checkBox_cycles_ok_toggled(bool on)
{
    ui->frame_2->setVisible(on);
    ui->spinBox_Cycles->setVisible(on);
}

// ---- measuring glasses -------------------------------------------------------

void Tnvd::progressBarUpdate()
{
    for (int glass = 0; glass < m_glassEdits.size(); ++glass) {
        if (sender() && sender() != m_glassEdits.at(glass))
            continue;
        m_glassBars.at(glass)->setValue(tnvdview::glassLevel(m_glassEdits.at(glass)->text()));
    }
}

// ---- layout ------------------------------------------------------------------

void Tnvd::resizeEvent(QResizeEvent* event)
{
    DevicePanel::resizeEvent(event);
    const tnvdview::BenchLayout layout = tnvdview::benchLayout(
        event->size(), ui->frame_f_buttons->size(), ui->frame_tnvd->size(), ui->groupBox_angles->geometry());
    ui->frame_tnvd->move(layout.benchFrame);
    ui->frame_f_buttons->move(layout.buttons);
}

// ---- settings command ----------------------------------------------------------

void Tnvd::on_Settings_Clicked(bool)
{
    if (m_settingsRunning)
        return;
    m_settingsRunning = true;
    Connection* link = connection();
    DeviceConfig& config = sharedDeviceConfig();
    config.tnvdInterface = link->interfaceName();

    const bool fromDevice = takeCalibrationForDialog();
    const Connection::Place readOver = link->linkPlace();
    link->loadSettings(kConfigFile);
    link->clearCalibrationEdited();
    // Every way out of here ends the program. What must come before that
    // (the stand brought to rest) comes while the links are still those the
    // boards were driven on: closing the dialog reopens the bench's link
    // with the new choices, and the other panels take their new ports.
    // From the rest to the end nothing the window offers may drive the
    // stand again: the wait for the bench's confirmation and the boxes keep
    // the exchanges going, but the window takes no input from the moment
    // of the rest, also none that comes as the dialog goes.
    QWidget* window = this->window();
    const auto enableAgain = qScopeGuard([this, window] {
        m_settingsRunning = false;
        window->setEnabled(true);
    });
    const QMetaObject::Connection restFirst = connect(link, &Connection::aboutToReopen, this, [window] {
        runBeforeExit();
        window->setEnabled(false);
    });
    link->exec();
    disconnect(restFirst);
    // An end signal closed the dialog: its close is under way and saves
    // every panel; nobody confirmed the calibration, and nobody is there to
    // restart the program.
    if (closingForEndSignal())
        return;

    on_checkBox_angle_ok_toggled(link->settings()->angleOn);
    on_checkBox_cycles_ok_toggled(link->settings()->cyclesOn);
    config.tnvdInterface = link->interfaceName();
    // The seven words go back only as the bench reported them since the
    // connect, with what the operator changed. Without them the block holds
    // zeros in place of the words never read: an edit sends none of them.
    // They go back only to the bench they were read from: over another link
    // another device may answer.
    const bool movedAway = link->chosenPlace() != readOver;
    const bool written = fromDevice && !movedAway;
    if (written)
        putCalibrationIntoRequest();
    else if (fromDevice)
        tellCalibration(tnvdtexts::calibrationNotSentElsewhere);
    else if (link->calibrationEdited())
        tellCalibration(tnvdtexts::calibrationNotRead);
    announceComPorts();
    // A save that fails has told the operator itself.
    link->saveSettings(kConfigFile);

    if (written && !waitForCalibrationAck())
        tellCalibration(tnvdtexts::calibrationNotConfirmed);
    msg::information(nullptr, utf8("Конфигурация"), utf8("Перезагрузите программу"));
    exitNow(0);
}

// The dialog starts from the calibration the bench reported since this
// connect; without such a status there is nothing to start from.
bool Tnvd::takeCalibrationForDialog()
{
    TnvdSettings* settings = connection()->settings();
    if (isConnected() && m_statusSinceConnect) {
        settings->setCalibrationWords(m_status.storedCalibration);
        return true;
    }
    if (isKnownLanguage(language))
        msg::information(nullptr, tnvdtexts::calibrationsTitle.pick(language),
                         tnvdtexts::cannotReadCalibrations.pick(language));
    settings->setCalibrationWords({});
    return false;
}

// In the panel's language, English for a code without texts.
void Tnvd::tellCalibration(const LanguageText& text)
{
    const int shown = isKnownLanguage(language) ? language : 0;
    msg::warning(nullptr, tnvdtexts::calibrationsTitle.pick(shown), text.pick(shown));
}

void Tnvd::putCalibrationIntoRequest()
{
    const TnvdSettings& settings = *connection()->settings();
    DeviceConfig& config = sharedDeviceConfig();
    config.termoSensorType = settings.sensorType;
    config.encoderImpulseCnt = settings.encoderImpulses;
    m_request.encoderImpulses = settings.encoderImpulses;
    m_request.sensorType = settings.sensorType;
    m_request.calPoint1 = settings.calPoint1;
    m_request.calValue1 = settings.calValue1;
    m_request.calPoint2 = settings.calPoint2;
    m_request.calValue2 = settings.calValue2;
    m_request.hysteresis = settings.tempHysteresis;
    m_request.calibrationWrite = 1;
}

// The exchange goes on meanwhile; the device's acknowledgement clears the
// write request at a refresh. A few exchanges are enough for a bench that
// answers; when no exchange ticks at all (the link is closed), the wait ends
// after some periods of time.
bool Tnvd::waitForCalibrationAck()
{
    const int periodMs = exchangeTimer()->interval();
    const qint64 limitMs = qBound(2000, 2 * calibrationAckExchanges * periodMs + 1000, 30000);
    const quint64 firstTick = m_exchangeTicks;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        const bool ticksDone = m_exchangeTicks - firstTick >= quint64(calibrationAckExchanges) + 1;
        if (m_request.calibrationWrite == 0 || ticksDone || clock.elapsed() > limitMs)
            loop.quit();
    });
    poll.start();
    if (m_request.calibrationWrite != 0)
        loop.exec();
    return m_request.calibrationWrite == 0;
}
