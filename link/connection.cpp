/*
 * Carries a panel's request and status blocks over one link, USB or a serial port, and serves as
 * the test bench's connection and settings dialog. openLink, reopenLastLink and openLinkAs each
 * close any open link first and create exactly one protocol object, so at most one of m_usbProt
 * and m_uartProt is set; send and receive go to whichever exists. While the dialog shows,
 * showEvent pins the link's place in m_heldPlace, and done() drops that hold and reopens the link
 * by the choices just made. The widgets edit m_tnvdSettings and raise m_calibrationEdited only on
 * a real change, and loadSettings and saveSettings move the choices through group TNVD of an INI
 * file.
 */
#include "link/connection.h"
#include "ui_connection.h"

#include "base/configfile.h"
#include "base/inifile.h"
#include "base/log.h"
#include "base/messagebox.h"
#include "base/seams.h"
#include "base/windowtexts.h"
#include "link/uartprot.h"
#include "link/usbprot.h"

#include <QFileInfo>
#include <QSettings>
#include <QShowEvent>
#include <algorithm>

namespace {
// Relative, so resolvedPath looks for it in the application folder; the constructor loads it.
const QString kConfigFile = QStringLiteral("./config.ini");
const QString kDefaultsFile = QStringLiteral("tnvd.ini");
const QString kGroup = QStringLiteral("TNVD");
const QString kAngleKey = QStringLiteral("CHECKBOX_ANGLE_ON");
const QString kCyclesKey = QStringLiteral("CHECKBOX_CYCLES_ON");
const QString kPumpKey = QStringLiteral("CHECKBOX_PUMP_ON");
const QString kComTnvdKey = QStringLiteral("CHECKBOX_COM_TNVD");
const QString kComCpFmKey = QStringLiteral("CHECKBOX_COM_CPFM");
const QString kComCpTesterKey = QStringLiteral("CHECKBOX_COM_CPTESTER");
// Row number 1..3 is appended, e.g. "CHECKBOX_USB_OR_COM_2" for the flow meter row; true means the
// row is set to RS232.
const QString kInterfaceKeyStem = QStringLiteral("CHECKBOX_USB_OR_COM_");

// The flow meter's list offers these besides the scanned ports.
const QStringList kCpFmExtraPorts = {QStringLiteral("COM1"), QStringLiteral("COM2")};

const QString kEncoderDefault = QStringLiteral("1024");
// Upper bound for the hysteresis shown in doubleSpinBox; the block itself may hold more.
constexpr int kHysteresisMax = 20;

// The texts setLanguage switches; every other text keeps the form's.
const CaptionRow kTexts[] = {
    {"groupBox", {"Connetion type", "тип подключения", "Tipo di connessione"}},
    {"groupBox_2", {"Thermosensor type", "тип термодатчика", "Tipo di termosensore"}},
    {"label", {"Low calib point p1", "Нижняя калиб. точка p1", "Punto più basso di calibrazione 1"}},
    {"label_2", {"Low calib point p2", "нижняя калиб. точка p2", "Punto più basso di calibrazione 2"}},
    {"label_4", {"Calib value p1", "значение калибр-ки p1", "Valore di calibrazione 1"}},
    {"label_5", {"Calib value p2", "значение калибр-ки p2", "Valore di calibrazione 2"}},
    {"groupBox_3", {"Encoder imp count", "кол-во импульсов энкодера", "Conteggio degli impulsi dell'encoder"}},
    {"checkBox_angle", {"Angles", "углы", "Angoli"}},
    {"checkBox_pump", {"Pump", "насос подкачки", "Pompa"}},
    {"checkBox_cycles", {"Cycles", "циклы", "Cicli"}},
};
}

// Example: scanned {"COM3"}, extras {"COM1","COM2"}, chosen "COM7" gives
// {"COM3","","COM1","COM2","COM7"}. An empty choice already matches the empty entry, so it is not
// added twice.
QStringList portListEntries(const QStringList& scanned, const QStringList& extras, const QString& chosen)
{
    QStringList entries = scanned;
    entries << QString();
    entries << extras;
    if (!entries.contains(chosen))
        entries << chosen;
    return entries;
}

// setupUi must come before wireForm, which connects the form's widgets. loadSettings runs last so
// the file's port names and interface rows override the USB default set here.
Connection::Connection(QWidget* parent, uint16_t vendorId, uint16_t productId, int deviceIndex)
    : QDialog(parent)
    , m_deviceIndex(deviceIndex)
    , ui(new Ui::Connection)
    , m_vendorId(vendorId)
    , m_productId(productId)
{
    ui->setupUi(this);
    wireForm();
    setUsbInterface();
    scanPorts();
    ui->cb_enc_imp_cnt->setCurrentText(kEncoderDefault);
    m_tnvdSettings.encoderImpulses = 1024;
    ui->checkBox_pump->hide();
    setUsbInterface();
    loadSettings(kConfigFile);
    // The cycles option is forced on and hidden, whatever the file held.
    ui->checkBox_cycles->setChecked(true);
    ui->checkBox_cycles->hide();
}

Connection::~Connection()
{
    // Frees the protocol object before the form goes.
    closeLink();
    delete ui;
}

void Connection::wireForm()
{
    connect(ui->pButt_close, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->pButt_scan_ports, &QPushButton::clicked, this, &Connection::scanPorts);
    for (QRadioButton* button : {ui->rb_USB_1, ui->rb_rs232_1})
        connect(button, &QRadioButton::clicked, this, &Connection::setInterfaceName1);
    for (QRadioButton* button : {ui->rb_USB_2, ui->rb_rs232_2})
        connect(button, &QRadioButton::clicked, this, &Connection::setInterfaceName2);
    for (QRadioButton* button : {ui->rb_USB_3, ui->rb_rs232_3})
        connect(button, &QRadioButton::clicked, this, &Connection::setInterfaceName3);
    for (QRadioButton* button : {ui->rb_NTC, ui->rb_PTC})
        connect(button, &QRadioButton::clicked, this, &Connection::setTermoSensType);
    connect(ui->cb_enc_imp_cnt, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Connection::setEncoderImpCnt);
    // Registered with m_operatorEdits so takeBoxEdit can tell a real edit from focus merely
    // leaving the box.
    for (QSpinBox* box : {ui->cal_dot_p1, ui->cal_dot_p2, ui->cal_data_p1, ui->cal_data_p2}) {
        m_operatorEdits.watch(box);
        connect(box, &QSpinBox::editingFinished, this, &Connection::calDotChanged);
    }
    // This box's editingFinished reaches on_doubleSpinBox_editingFinished by its slot name, not
    // through a connect here.
    m_operatorEdits.watch(ui->doubleSpinBox);
}

// ---- link ------------------------------------------------------------------

int Connection::openLink()
{
    // While the dialog shows, the held place wins over the choice: a held USB place opens type 0,
    // a serial one type 1 on the held port.
    if (m_heldPlace) {
        const Place held = *m_heldPlace;
        return openLinkAs(held.usb ? 0 : 1, &held.port);
    }
    return openLinkAs(m_interfaceType, nullptr);
}

int Connection::reopenLastLink()
{
    // m_lastOpenedType is set only by a successful open, so -1 here means no link has ever opened.
    if (m_lastOpenedType < 0)
        return -4;
    const QString port = m_lastOpenedPort;
    return openLinkAs(m_lastOpenedType, &port);
}

int Connection::openLinkAs(int type, const QString* port)
{
    // On any failure below, the link stays closed and the last-opened record keeps its earlier
    // values.
    closeLink();
    QString name;
    if (type == 0) {
        logLine(QStringLiteral("Try to open usb"));
        // Zero IDs count as unconfigured and are refused before any device is touched.
        if (m_vendorId == 0 || m_productId == 0)
            return -1;
        auto* usb = new UsbProt(this, m_vendorId, m_productId);
        if (usb->open() != 0) {
            delete usb;
            return -2;
        }
        m_usbProt = usb;
        // A fresh USB link may report its own failure once again through noteUsbFailure.
        m_usbFailureTold = false;
    } else {
        logLine(QStringLiteral("Try to open com"));
        auto* uart = new UartProt(this);
        // A null port means this device's choice, e.g. m_comPortCpFm for device index 2.
        name = port ? *port : serialPortName();
        logLine(QStringLiteral("Try to open COM port: ") + name);
        if (uart->open(name) != 0) {
            logLine(QStringLiteral("COM port error opening: ") + name);
            delete uart;
            return -3;
        }
        m_uartProt = uart;
        // A serial port's loss is passed straight on as this object's linkLost.
        connect(uart, &UartProt::portLost, this, &Connection::linkLost);
    }
    m_lastOpenedType = type;
    // For USB, name is still empty, so the record holds no port.
    m_lastOpenedPort = name;
    logLine(QStringLiteral("PORT: OPEN"));
    return 1;
}

QString Connection::serialPortName()
{
    switch (m_deviceIndex) {
    case 1:
        logLine(QStringLiteral("TNVD COM"));
        break;
    case 2:
        logLine(QStringLiteral("CP FM COM ") + m_comPortCpFm);
        break;
    case 3:
        logLine(QStringLiteral("CP TESTER COM"));
        break;
    default:
        break;
    }
    return chosenPortName();
}

// An index outside 1..3 gives an empty name.
QString Connection::chosenPortName() const
{
    switch (m_deviceIndex) {
    case 1:
        return m_comPortTnvd;
    case 2:
        return m_comPortCpFm;
    case 3:
        return m_comPortCpTester;
    default:
        return QString();
    }
}

Connection::Place Connection::placeOf(int type, const QString& port)
{
    Place place;
    place.usb = type == 0;
    // The port is kept only for serial, so USB places compare equal whatever was passed.
    if (!place.usb)
        place.port = port;
    return place;
}

Connection::Place Connection::linkPlace() const
{
    if (m_lastOpenedType >= 0)
        return placeOf(m_lastOpenedType, m_lastOpenedPort);
    return chosenPlace();
}

Connection::Place Connection::chosenPlace() const
{
    return placeOf(m_interfaceType, chosenPortName());
}

// Does nothing when no link is open; openLinkAs ensures only one branch can apply.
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

bool Connection::isLinkLost() const
{
    return (m_uartProt && !m_uartProt->isPortOpen()) || (m_usbProt && m_usbProt->failed());
}

void Connection::noteUsbFailure()
{
    // m_usbFailureTold limits linkLost to one emit per opened USB link.
    if (!m_usbProt || !m_usbProt->failed() || m_usbFailureTold)
        return;
    m_usbFailureTold = true;
    emit linkLost();
}

QString Connection::openPortName() const
{
    return m_uartProt ? m_uartProt->portName() : QString();
}

void Connection::discardUnreadReplies()
{
    if (m_uartProt)
        m_uartProt->discardInput();
}

int Connection::send(const uint8_t* data, int length)
{
    if (!m_usbProt && !m_uartProt)
        return -1;
    // A longer block would lose its upper part on the way: refuse it whole.
    if (length < 0 || length > 255)
        return -2;
    if (m_usbProt) {
        const int sent = m_usbProt->write(data, uint8_t(length));
        // Checked after every USB write so a failed transfer raises linkLost from the exchange
        // that found it.
        noteUsbFailure();
        return sent;
    }
    return m_uartProt->write(data, uint8_t(length));
}

int Connection::send(const QByteArray& block)
{
    return send(reinterpret_cast<const uint8_t*>(block.constData()), block.size());
}

void Connection::receive(const uint8_t*& data, uint16_t& length)
{
    // Zeroed first, so with no link the caller sees 0 and data is untouched.
    length = 0;
    if (m_usbProt)
        m_usbProt->read(data, length);
    else if (m_uartProt)
        m_uartProt->read(data, length);
}

void Connection::showEvent(QShowEvent* event)
{
    // Only the first show records the place; a later show before done() keeps the original hold.
    if (!m_heldPlace)
        m_heldPlace = linkPlace();
    QDialog::showEvent(event);
}

void Connection::done(int result)
{
    // Emitted before any reopening, while the link is still where it was.
    emit aboutToReopen();
    // On an end signal the hold stays and the link is not moved.
    if (!closingForEndSignal()) {
        m_heldPlace.reset();
        openLink();
    }
    QDialog::done(result);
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
}

// ---- the dialog's choices ----------------------------------------------------

void Connection::scanPorts()
{
    // Only the lists are rebuilt; the chosen names stay, and showPortChoice keeps each one as an
    // entry.
    m_ports = QSerialPortInfo::availablePorts();
    logLine(QStringLiteral("ports cnt: ") + QString::number(m_ports.size()));
    showPortChoices();
}

void Connection::showPortChoice(QComboBox* list, const QStringList& extras, const QString& chosen)
{
    QStringList scanned;
    for (const QSerialPortInfo& port : qAsConst(m_ports))
        scanned << port.portName();
    // Keeps the list's signals quiet while it is cleared and refilled.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(portListEntries(scanned, extras, chosen));
    // portListEntries always contains chosen, so the exact, case-sensitive search finds it; an
    // empty choice selects the empty entry.
    list->setCurrentIndex(list->findText(chosen, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

// The lists show the ports chosen so far; a scan never replaces a choice.
void Connection::showPortChoices()
{
    showPortChoice(ui->portBox_tnvd, {}, m_comPortTnvd);
    showPortChoice(ui->portBox_cpfm, kCpFmExtraPorts, m_comPortCpFm);
    showPortChoice(ui->portBox_cp_tester, {}, m_comPortCpTester);
}

void Connection::on_portBox_tnvd_activated(const QString& name)
{
    // activated comes only from the operator's pick, so showPortChoice's refills never change
    // these names.
    m_comPortTnvd = name;
}

void Connection::on_portBox_cpfm_activated(const QString& name)
{
    m_comPortCpFm = name;
}

void Connection::on_portBox_cp_tester_activated(const QString& name)
{
    m_comPortCpTester = name;
}

void Connection::setInterfaceName1()
{
    logLine(QStringLiteral("Interface1"));
    logLine(ui->rb_rs232_1->isChecked() ? QStringLiteral("COM test bench") : QStringLiteral("USB test bench"));
    rowChosen(1);
    // The port list is enabled whichever button of the pair was clicked.
    ui->portBox_tnvd->setEnabled(true);
}

void Connection::setInterfaceName2()
{
    logLine(QStringLiteral("Interface2"));
    logLine(ui->rb_rs232_2->isChecked() ? QStringLiteral("COM fm") : QStringLiteral("USB fm"));
    rowChosen(2);
    ui->portBox_cpfm->setEnabled(true);
}

void Connection::setInterfaceName3()
{
    logLine(QStringLiteral("Interface3"));
    logLine(ui->rb_rs232_3->isChecked() ? QStringLiteral("COM cp tester") : QStringLiteral("USB cp tester"));
    rowChosen(3);
    ui->portBox_cp_tester->setEnabled(true);
}

// Each row is one device's choice: it changes this Connection's own choice
// only when the row is its device, and the link follows it when the dialog
// closes. The other rows are saved for the other panels and never move the
// bench's link.
void Connection::rowChosen(int row)
{
    // Example: the flow meter's Connection (index 2) ignores row 1 and row 3 clicks; those buttons
    // still reach the file through saveSettings.
    if (row != m_deviceIndex)
        return;
    const QRadioButton* serial[] = {ui->rb_rs232_1, ui->rb_rs232_2, ui->rb_rs232_3};
    // Row 2 reads rb_rs232_2; a checked RS232 button means the serial interface.
    setInterface(!serial[row - 1]->isChecked());
}

void Connection::on_checkBox_angle_toggled(bool on)
{
    m_tnvdSettings.angleOn = on;
}

void Connection::on_checkBox_pump_toggled(bool on)
{
    m_tnvdSettings.pumpOn = on;
}

void Connection::on_checkBox_cycles_toggled(bool on)
{
    m_tnvdSettings.cyclesOn = on;
}

// ---- the bench's values ------------------------------------------------------

// A word set to the value it holds is no edit: the encoder list reports the
// entry the dialog selects to show the device's count.
void Connection::setCalibrationWord(uint16_t& field, int newValue)
{
    // The int is compared before it is narrowed, and the edit flag is raised only on a real
    // change.
    if (newValue == field)
        return;
    field = uint16_t(newValue);
    m_calibrationEdited = true;
}

// A box's end of editing sets its word only when the operator changed the
// box; the focus leaving it (at the dialog's close too) leaves the word as
// the device reported it, also one the box cannot show. A value typed over
// the shown one is his choice as well.
void Connection::takeBoxEdit(const QAbstractSpinBox* box, uint16_t& field, int shownValue)
{
    if (!m_operatorEdits.edited(box))
        return;
    // Narrowed to 16 bits; the spin boxes' ranges decide what actually arrives.
    field = uint16_t(shownValue);
    m_calibrationEdited = true;
}

void Connection::setTermoSensType()
{
    // PTC maps to 0 and NTC to 1, the same mapping showSensorType reads back.
    const uint8_t type = ui->rb_PTC->isChecked() ? 0 : 1;
    if (type == m_tnvdSettings.sensorType)
        return;
    m_tnvdSettings.sensorType = type;
    m_calibrationEdited = true;
}

void Connection::setEncoderImpCnt(int)
{
    bool ok = false;
    const uint number = ui->cb_enc_imp_cnt->currentText().toUInt(&ok);
    // A list text that is not a number is ignored and the count stays.
    if (ok)
        setCalibrationWord(m_tnvdSettings.encoderImpulses, int(number));
}

void Connection::calDotChanged()
{
    const struct {
        QSpinBox* box;
        uint16_t TnvdSettings::*field;
    } fields[] = {
        {ui->cal_dot_p1, &TnvdSettings::calPoint1},
        {ui->cal_dot_p2, &TnvdSettings::calPoint2},
        {ui->cal_data_p1, &TnvdSettings::calValue1},
        {ui->cal_data_p2, &TnvdSettings::calValue2},
    };
    for (const auto& f : fields) {
        // Called directly, with no sender, all four boxes are taken; from a signal, only the box
        // that sent it.
        if (sender() && sender() != f.box)
            continue;
        takeBoxEdit(f.box, m_tnvdSettings.*f.field, f.box->value());
    }
}

// The box shows at most 20; a larger hysteresis the bench reported stays in
// the block until the operator changes the box, even by typing the shown 20:
// that is his choice.
void Connection::on_doubleSpinBox_editingFinished()
{
    // The fraction is dropped: 12.7 is stored as 12.
    takeBoxEdit(ui->doubleSpinBox, m_tnvdSettings.tempHysteresis, int(ui->doubleSpinBox->value()));
}

void Connection::on_pushButton_default_clicked()
{
    logLine(QStringLiteral("tnvd.ini opened"));
    const int taken = readTnvdDefaults(appPath(kDefaultsFile), m_tnvdSettings);
    // A negative result means the defaults file could not be read; the operator is told and the
    // widgets are not refreshed.
    if (taken < 0) {
        msg::information(this, QString::fromUtf8("Конфигурация"),
                         QString::fromUtf8("Ошибка чтения файла конфигурации: ") + kDefaultsFile);
        return;
    }
    // Only defaults that were actually taken count as an edit.
    if (taken > 0)
        m_calibrationEdited = true;
    showSettingsBlock();
}

// The widgets show the block's values within their ranges; the block keeps
// the values as they are.
void Connection::showSettingsBlock()
{
    m_operatorEdits.show(ui->cal_dot_p1, m_tnvdSettings.calPoint1);
    m_operatorEdits.show(ui->cal_dot_p2, m_tnvdSettings.calPoint2);
    m_operatorEdits.show(ui->cal_data_p1, m_tnvdSettings.calValue1);
    m_operatorEdits.show(ui->cal_data_p2, m_tnvdSettings.calValue2);
    // Example: a stored 35 is shown as 20, and the block keeps 35 until the operator edits the
    // box.
    m_operatorEdits.show(ui->doubleSpinBox, std::min<int>(m_tnvdSettings.tempHysteresis, kHysteresisMax));
    const int entry = ui->cb_enc_imp_cnt->findText(QString::number(m_tnvdSettings.encoderImpulses));
    // A count missing from the list, e.g. 2000 if it is not an entry, leaves the list's selection
    // as it is.
    if (entry >= 0)
        ui->cb_enc_imp_cnt->setCurrentIndex(entry);
    showSensorType();
}

// The sensor buttons show the type the block holds.
void Connection::showSensorType()
{
    QRadioButton* shown = m_tnvdSettings.sensorType == 1 ? ui->rb_NTC : ui->rb_PTC;
    shown->setChecked(true);
}

// ---- settings file -----------------------------------------------------------

QString Connection::resolvedPath(const QString& path)
{
    return QFileInfo(path).isAbsolute() ? path : appPath(path);
}

void Connection::loadSettings(const QString& path)
{
    // Done first, so the widgets show the block even when the file cannot be read.
    showSettingsBlock();
    QSettings ini(resolvedPath(path), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    // An unreadable file leaves the dialog as it is.
    if (!iniFileReadable(ini))
        return;
    ini.beginGroup(kGroup);
    ui->checkBox_angle->setChecked(ini.value(kAngleKey, false).toBool());
    ui->checkBox_cycles->setChecked(true);
    ui->checkBox_pump->setChecked(ini.value(kPumpKey, false).toBool());
    m_tnvdSettings.angleOn = ui->checkBox_angle->isChecked();
    // kCyclesKey is written by saveSettings but never read; cycles stay on.
    m_tnvdSettings.cyclesOn = true;
    m_tnvdSettings.pumpOn = ui->checkBox_pump->isChecked();
    // Missing keys give empty port names, which portListEntries maps to the empty entry.
    m_comPortTnvd = ini.value(kComTnvdKey).toString();
    m_comPortCpFm = ini.value(kComCpFmKey).toString();
    m_comPortCpTester = ini.value(kComCpTesterKey).toString();
    showPortChoices();
    QRadioButton* const serialButtons[] = {ui->rb_rs232_1, ui->rb_rs232_2, ui->rb_rs232_3};
    QRadioButton* const usbButtons[] = {ui->rb_USB_1, ui->rb_USB_2, ui->rb_USB_3};
    bool serial[3] = {};
    for (int row = 0; row < 3; ++row) {
        // A missing key reads as false, i.e. USB for that row.
        serial[row] = ini.value(kInterfaceKeyStem + QString::number(row + 1), false).toBool();
        (serial[row] ? serialButtons[row] : usbButtons[row])->setChecked(true);
    }
    ini.endGroup();
    // Only this device's own row sets its interface; other indexes leave it as it was.
    if (m_deviceIndex >= 1 && m_deviceIndex <= 3)
        setInterface(!serial[m_deviceIndex - 1]);
}

bool Connection::saveSettings(const QString& path)
{
    IniValues values{
        {kAngleKey, ui->checkBox_angle->isChecked()},
        {kCyclesKey, ui->checkBox_cycles->isChecked()},
        {kPumpKey, ui->checkBox_pump->isChecked()},
        // The names chosen, not the lists' texts: a port that is not plugged
        // in now, or a pseudo-terminal, survives the save.
        {kComTnvdKey, m_comPortTnvd},
        {kComCpFmKey, m_comPortCpFm},
        {kComCpTesterKey, m_comPortCpTester},
    };
    const QRadioButton* const serialButtons[] = {ui->rb_rs232_1, ui->rb_rs232_2, ui->rb_rs232_3};
    // Each row's RS232 button is stored as true, its USB button as false.
    for (int row = 0; row < 3; ++row)
        values.append({kInterfaceKeyStem + QString::number(row + 1), serialButtons[row]->isChecked()});
    // Succeeds only when the write reports NoError.
    return saveConfigGroup(resolvedPath(path), kGroup, values) == QSettings::NoError;
}

void Connection::setLanguage(int language)
{
    applyCaptions(this, kTexts, language);
}
