#include "tnvd/tnvd.h"
#include "ui_tnvd.h"

#include "base/log.h"
#include "link/connection.h"
#include "link/deviceconfig.h"

#include <QThread>
#include <QTimer>
#include <cmath>

namespace {

// The bench wants a moment between two exchanges.
constexpr int kPauseBeforeExchangeMs = 20;
// The running mean follows the link: a USB link polls faster than a serial one.
constexpr int kUsbAverageWindow = 25;
constexpr int kSerialAverageWindow = 5;

const QString kConfigFile = QStringLiteral("./config.ini");
const QString kSpinBoxArrows = QStringLiteral(
    "QSpinBox::up-arrow {  width: 15px;  height: 20px; }QSpinBox::down-arrow {  width: 15px;  height: 20px; }");

// The tank label, by level and language (0 English, 1 Russian, 2 Italian).
struct TankTexts {
    const char* minimum[3];
    const char* normal[3];
};
const TankTexts kTankTexts = {
    {"Minimum\nlevel", "Уровень\nминимум", "Livelo\nminimo"},
    {"Normal\nlevel", "Уровень\nнорм", "Livelo\nnormale"},
};
const QString kTankMinimumStyle = QStringLiteral("QLabel#label_tank_empty{background-color: rgb(241, 0, 0);} ");
const QString kTankNormalStyle = QStringLiteral("QLabel#label_tank_empty{background-color: rgb(0, 241, 0);} ");

} // namespace

Tnvd::Tnvd(QWidget* parent)
    : DevicePanel(parent, disconnectPeriodMs)
    , ui(new Ui::Tnvd)
{
    ui->setupUi(this);
    ui->spinBox_Rpm->setStyleSheet(kSpinBoxArrows);
    ui->spinBox_Temperat->setStyleSheet(kSpinBoxArrows);

    setLinkButtons(ui->buttConnect, ui->buttConnect_2, ui->buttConnect_3);
    connect(exchangeTimer(), &QTimer::timeout, this, &Tnvd::RxTxHandler);
    connect(ui->spinBox_Temperat, QOverload<int>::of(&QSpinBox::valueChanged), this, &Tnvd::temperatChanged);

    auto* link = new Connection(this, vendorId, productId, 0);
    link->setDeviceIndex(1);
    link->setInterface(true);
    setConnection(link);
    sharedDeviceConfig().tnvdInterface = link->interfaceName();

    ui->butt_fuel->setEnabled(false);
    stopInvertor();
    m_request.calibrationWrite = 0;

    link->loadSettings(kConfigFile);
    // The configuration reader fills sharedDeviceConfig() here, before the
    // timers take their periods from it.
    const DeviceConfig& config = sharedDeviceConfig();
    setLinkCheckPeriod(config.connectCheckTimeout);
    setExchangePeriod(config.sendTimeout);

    tryConnect();

    ui->spinBox_Temperat->setEnabled(true);
    ui->butt_fuel->hide();
}

Tnvd::~Tnvd()
{
    delete ui;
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
}

// ---- exchange ------------------------------------------------------------

void Tnvd::RxTxHandler()
{
    QThread::msleep(kPauseBeforeExchangeMs);
    runExchangeGuarded([this] { exchange(); });
}

void Tnvd::exchange()
{
    sendRequest();
    if (readStatus() == 1) {
        refreshView(dataValid);
        return;
    }
    // A serial link just tries again at the next tick.
    if (connection()->interfaceName().contains(QStringLiteral("USB"))) {
        logLine(deviceName() + QStringLiteral("[ERR] R_CONNECT!!"));
        reconnectAfterFailedExchange();
    }
}

void Tnvd::sendRequest()
{
    m_request.temperatureCopy = m_request.temperature;
    connection()->send(m_request.encode());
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
    stopInvertor();
}

void Tnvd::showTankLevel()
{
    const bool minimum = m_status.tankAtMinimum();
    ui->label_tank_empty->setStyleSheet(minimum ? kTankMinimumStyle : kTankNormalStyle);
    if (language >= 0 && language <= 2) {
        const char* text = minimum ? kTankTexts.minimum[language] : kTankTexts.normal[language];
        ui->label_tank_empty->setText(QString::fromUtf8(text));
    }
    emit tank_full(minimum ? 0 : 1);
}

double Tnvd::movingAverage(double sample, int window)
{
    return m_speedAverage.add(sample, window);
}

void Tnvd::refreshView(bool valid)
{
    if (m_status.angleZeroAck == 1)
        m_request.angleZero = 0;

    const int window = connection()->interfaceType() == 0 ? kUsbAverageWindow : kSerialAverageWindow;
    const int speed = int(std::trunc(movingAverage(m_status.rpm, window)));
    ui->label_rpm->setText(valid ? QString::number(speed) : QStringLiteral("--"));

    if (m_status.calibrationAck == 1)
        m_request.calibrationWrite = 0;

    emit rpm_setpoint(speed);
    emit temp_real(m_status.temperatureTenths / 10);

    // May make the partners ask us to reconnect, inside this very call.
    reportConnectedAtStart();

    if (m_sendTemperatureOnce) {
        m_sendTemperatureOnce = false;
        emit temp_setpoint(double(m_status.deviceTemperatureSetPoint));
    }

    if (m_status.stopPressed()) {
        stopForStopInput();
        emit stop_inv(true);
    }
}

// ---- link state ------------------------------------------------------------

void Tnvd::onConnected()
{
    ui->butt_fuel->setEnabled(true);
    m_request.temperature = uint16_t(ui->spinBox_Temperat->value() & 0xFF);
    m_sendTemperatureOnce = true;
}

void Tnvd::onDisconnected()
{
    ui->butt_fuel->setEnabled(false);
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

// ---- set points ------------------------------------------------------------

void Tnvd::startInvertor()
{
    m_request.run = 1;
}

void Tnvd::stopInvertor()
{
    m_request.run = 0;
}

void Tnvd::setRpm(int rpm)
{
    ui->spinBox_Rpm->setValue(rpm);
    // The device gets the value as given; the spin box shows it clamped.
    m_request.rpm = uint16_t(rpm);
}

void Tnvd::cpt_temp(double degrees)
{
    const int lowByte = int(std::trunc(degrees)) & 0xFF;
    ui->spinBox_Temperat->setValue(lowByte);
    m_request.temperature = uint16_t(lowByte);
}

void Tnvd::cpt_direction_r(bool left)
{
    m_request.direction = left ? 0 : 1;
}

void Tnvd::cpt_pump(bool on)
{
    m_request.fuelPump = on ? 1 : 0;
}

void Tnvd::t_press_set(int value)
{
    m_request.pressure1 = uint16_t(value);
}

void Tnvd::t_press_set2(int value)
{
    m_request.pressure2 = uint16_t(value);
}

void Tnvd::on_spinBox_Rpm_valueChanged(int value)
{
    m_request.rpm = uint16_t(value);
}

void Tnvd::temperatChanged(int value)
{
    m_request.temperature = uint16_t(value & 0xFF);
}

void Tnvd::on_spinBox_Temperat_valueChanged(int value)
{
    emit temp_setpoint(double(value));
}
