#include "link/connection.h"

#include "base/log.h"
#include "base/seams.h"
#include "link/uartprot.h"
#include "link/usbprot.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

namespace {
const QString kConfigFile = QStringLiteral("./config.ini");
const QString kGroup = QStringLiteral("TNVD");
const QString kAngleKey = QStringLiteral("CHECKBOX_ANGLE_ON");
const QString kCyclesKey = QStringLiteral("CHECKBOX_CYCLES_ON");
const QString kPumpKey = QStringLiteral("CHECKBOX_PUMP_ON");
const QString kComTnvdKey = QStringLiteral("CHECKBOX_COM_TNVD");
const QString kComCpFmKey = QStringLiteral("CHECKBOX_COM_CPFM");
const QString kComCpTesterKey = QStringLiteral("CHECKBOX_COM_CPTESTER");
const QString kInterfaceKeyStem = QStringLiteral("CHECKBOX_USB_OR_COM_");

// The impulse counts the encoder list offers.
const QStringList kEncoderCounts = {
    "32", "50", "96", "100", "192", "200", "250", "256", "360", "400", "500", "512",
    "540", "720", "900", "1000", "1024", "1250", "2000", "2048", "2500", "4000", "4096", "5000"};

constexpr int kCalibrationMax = 64000;
constexpr double kHysteresisMax = 20;
}

void PortList::select(const QString& text)
{
    const int at = entries.indexOf(text);
    if (at >= 0)
        current = at;
}

Connection::Connection(QWidget* parent, uint16_t vendorId, uint16_t productId, int deviceIndex)
    : QDialog(parent)
    , m_deviceIndex(deviceIndex)
    , m_vendorId(vendorId)
    , m_productId(productId)
{
    setWindowTitle(QStringLiteral("Con"));
    setUsbInterface();
    scanPorts();
    m_form.encoderText = QStringLiteral("1024");
    m_tnvdSettings.encoderImpulses = 1024;
    m_form.checkBoxPumpVisible = false;
    setUsbInterface();
    loadSettings(kConfigFile);
    setCyclesChecked(true);
    m_form.checkBoxCyclesVisible = false;
    for (PortList* list : {&m_form.portBoxTnvd, &m_form.portBoxCpfm, &m_form.portBoxCpTester}) {
        list->entries << QString();
        list->selectLast();
    }
}

Connection::~Connection()
{
    closeLink();
}

int Connection::openLink()
{
    closeLink();
    if (m_interfaceType == 0) {
        logLine(QStringLiteral("Try to open usb"));
        if (m_vendorId == 0 || m_productId == 0)
            return -1;
        auto* usb = new UsbProt(this, m_vendorId, m_productId);
        if (usb->open() != 0) {
            delete usb;
            return -2;
        }
        m_usbProt = usb;
    } else {
        logLine(QStringLiteral("Try to open com"));
        auto* uart = new UartProt(this);
        const QString name = serialPortName();
        logLine(QStringLiteral("Try to open COM port: ") + name);
        if (uart->open(name) != 0) {
            logLine(QStringLiteral("COM port error opening: ") + name);
            delete uart;
            return -3;
        }
        m_uartProt = uart;
    }
    logLine(QStringLiteral("PORT: OPEN"));
    return 1;
}

QString Connection::serialPortName()
{
    switch (m_deviceIndex) {
    case 1:
        logLine(QStringLiteral("TNVD COM"));
        return m_comPortTnvd;
    case 2:
        logLine(QStringLiteral("CP FM COM ") + m_comPortCpFm);
        return m_comPortCpFm;
    case 3:
        logLine(QStringLiteral("CP TESTER COM"));
        return m_comPortCpTester;
    default:
        return QString();
    }
}

void Connection::closeLink()
{
    if (m_usbProt) {
        m_usbProt->close();
        delete m_usbProt;
        m_usbProt = nullptr;
        logLine(QStringLiteral("USB: CLOSED"));
    } else if (m_uartProt) {
        m_uartProt->close();
        delete m_uartProt;
        m_uartProt = nullptr;
        logLine(QStringLiteral("RS232: CLOSED"));
    }
}

int Connection::send(const uint8_t* data, int length)
{
    if (!m_usbProt && !m_uartProt)
        return -1;
    // A longer block would lose its upper part on the way: refuse it whole.
    if (length < 0 || length > 255)
        return -2;
    if (m_usbProt)
        return m_usbProt->write(data, uint8_t(length));
    return m_uartProt->write(data, uint8_t(length));
}

int Connection::send(const QByteArray& block)
{
    return send(reinterpret_cast<const uint8_t*>(block.constData()), block.size());
}

void Connection::receive(const uint8_t*& data, uint16_t& length)
{
    length = 0;
    if (m_usbProt)
        m_usbProt->read(data, length);
    else if (m_uartProt)
        m_uartProt->read(data, length);
}

void Connection::closeEvent(QCloseEvent* event)
{
    openLink();
    QDialog::closeEvent(event);
}

void Connection::setUsbInterface()
{
    m_interfaceText = QStringLiteral("USB");
    m_interfaceType = 0;
}

void Connection::setInterface(bool usb)
{
    if (usb) {
        setUsbInterface();
        return;
    }
    m_interfaceText = QStringLiteral("COM");
    m_interfaceType = 1;
}

void Connection::setInterfaceType(int type)
{
    m_interfaceType = type;
    m_interfaceText = type == 0 ? QStringLiteral("USB") : QStringLiteral("COM");
}

void Connection::scanPorts()
{
    m_ports = QSerialPortInfo::availablePorts();
    logLine(QStringLiteral("ports cnt: ") + QString::number(m_ports.size()));
    PortList* lists[] = {&m_form.portBoxTnvd, &m_form.portBoxCpfm, &m_form.portBoxCpTester};
    for (PortList* list : lists)
        list->clear();
    for (const QSerialPortInfo& port : qAsConst(m_ports))
        for (PortList* list : lists)
            list->entries << port.portName();
    for (PortList* list : lists)
        list->entries << QString();
    m_form.portBoxCpfm.entries << QStringLiteral("COM1") << QStringLiteral("COM2");
    for (PortList* list : lists)
        list->selectLast();
}

QString Connection::resolvedPath(const QString& path)
{
    return QFileInfo(path).isAbsolute() ? path : appPath(path);
}

void Connection::setAngleChecked(bool on)
{
    m_form.checkBoxAngle = on;
    m_tnvdSettings.angleOn = on;
}

void Connection::setCyclesChecked(bool on)
{
    m_form.checkBoxCycles = on;
    m_tnvdSettings.cyclesOn = on;
}

void Connection::setPumpChecked(bool on)
{
    m_form.checkBoxPump = on;
    m_tnvdSettings.pumpOn = on;
}

// The widgets show the block's values within their ranges; the block keeps
// the values as they are.
void Connection::showSettingsBlock()
{
    m_form.calDotP1 = std::min<int>(m_tnvdSettings.calPoint1, kCalibrationMax);
    m_form.calDotP2 = std::min<int>(m_tnvdSettings.calPoint2, kCalibrationMax);
    m_form.calDataP1 = std::min<int>(m_tnvdSettings.calValue1, kCalibrationMax);
    m_form.calDataP2 = std::min<int>(m_tnvdSettings.calValue2, kCalibrationMax);
    m_form.hysteresis = std::min<double>(m_tnvdSettings.tempHysteresis, kHysteresisMax);
    const QString encoder = QString::number(m_tnvdSettings.encoderImpulses);
    if (kEncoderCounts.contains(encoder))
        m_form.encoderText = encoder;
}

void Connection::loadSettings(const QString& path)
{
    showSettingsBlock();
    QSettings ini(resolvedPath(path), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.beginGroup(kGroup);
    setAngleChecked(ini.value(kAngleKey, false).toBool());
    setCyclesChecked(true);
    setPumpChecked(ini.value(kPumpKey, false).toBool());
    m_comPortTnvd = ini.value(kComTnvdKey).toString();
    m_comPortCpFm = ini.value(kComCpFmKey).toString();
    m_comPortCpTester = ini.value(kComCpTesterKey).toString();
    m_form.portBoxTnvd.select(m_comPortTnvd);
    m_form.portBoxCpfm.select(m_comPortCpFm);
    m_form.portBoxCpTester.select(m_comPortCpTester);
    std::array<bool, 3> serial{};
    for (int row = 0; row < 3; ++row) {
        serial[size_t(row)] = ini.value(kInterfaceKeyStem + QString::number(row + 1), false).toBool();
        m_form.rbRs232[size_t(row)] = serial[size_t(row)];
        m_form.rbUsb[size_t(row)] = !serial[size_t(row)];
    }
    ini.endGroup();
    if (m_deviceIndex >= 1 && m_deviceIndex <= 3)
        setInterface(!serial[size_t(m_deviceIndex - 1)]);
}

void Connection::saveSettings(const QString& path)
{
    QSettings ini(resolvedPath(path), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.beginGroup(kGroup);
    ini.setValue(kAngleKey, m_form.checkBoxAngle);
    ini.setValue(kCyclesKey, m_form.checkBoxCycles);
    ini.setValue(kPumpKey, m_form.checkBoxPump);
    ini.setValue(kComTnvdKey, m_form.portBoxTnvd.currentText());
    ini.setValue(kComCpFmKey, m_form.portBoxCpfm.currentText());
    ini.setValue(kComCpTesterKey, m_form.portBoxCpTester.currentText());
    for (int row = 0; row < 3; ++row)
        ini.setValue(kInterfaceKeyStem + QString::number(row + 1), m_form.rbRs232[size_t(row)]);
    ini.endGroup();
    ini.sync();
}
