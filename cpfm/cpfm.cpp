#include "cpfm/cpfm.h"
#include "ui_cpfm.h"

#include "base/log.h"
#include "link/connection.h"
#include "link/deviceconfig.h"

#include <QThread>
#include <QTimer>

namespace {

// The meter wants a moment between two exchanges.
constexpr int kPauseBeforeExchangeMs = 20;

} // namespace

CPFm::CPFm(QWidget* parent)
    : DevicePanel(parent, disconnectPeriodMs)
    , ui(new Ui::CPFm)
{
    ui->setupUi(this);

    connect(exchangeTimer(), &QTimer::timeout, this, &CPFm::RxTxHandler);
    setExchangePeriod(exchangePeriodMs);
    // The bench panel has read "./config.ini" into the shared record by now.
    setLinkCheckPeriod(sharedDeviceConfig().connectCheckTimeout);
    setLinkButtons(ui->buttConnect, ui->buttConnect_2, ui->buttConnect_3);

    // The interface and port come from the group TNVD of "./config.ini".
    auto* link = new Connection(this, vendorId, productId, linkDeviceIndex);
    setConnection(link);
    sharedDeviceConfig().cpfmInterface = link->interfaceName();
    logLine(QString());
    logLine(QStringLiteral("fm connetion type = ") + link->interfaceName());
    logLine(QString());

    m_request.command = 0;

    tryConnect();

    ui->label_14->hide();
}

CPFm::~CPFm()
{
    delete ui;
}

QString CPFm::deviceName()
{
    return QStringLiteral("CPFm");
}

void CPFm::announceComPorts()
{
    // Only the test bench announces ports.
}

// ---- exchange ------------------------------------------------------------

void CPFm::RxTxHandler()
{
    QThread::msleep(kPauseBeforeExchangeMs);
    runExchangeGuarded([this] { exchange(); });
}

bool CPFm::usbLinkOpen() const
{
    const Connection* link = connection();
    return link->isLinkOpen() && !link->isSerialLinkOpen();
}

void CPFm::exchange()
{
    // Judged by the link open now, not by the interface choice: the choice
    // changes when the bench announces a port, before the link follows it.
    const bool usb = usbLinkOpen();
    sendRequest();
    if (readStatus() == CPFmReply::Taken) {
        refreshView(dataValid);
        return;
    }
    // A serial link just tries again at the next tick.
    if (!usb)
        return;
    reconnectAfterFailedExchange();
    logLine(deviceName() + QStringLiteral("[ERR] R_CONNECT!!"));
}

void CPFm::sendRequest()
{
    connection()->send(m_request.encode());
}

int CPFm::readStatus()
{
    const uint8_t* data = nullptr;
    uint16_t count = 0;
    connection()->receive(data, count);
    return takeStatus(data, count);
}

int CPFm::takeStatus(const uint8_t* data, uint16_t count)
{
    Connection* link = connection();
    // Checked and copied out of the link's buffer before anything can run:
    // a partner's echo may close and reopen the link, and the buffer with it.
    CPFmReply reply = CPFmReply::check(data, count, link->isSerialLinkOpen(), kCPFmSerialLength);
    switch (reply.result) {
    case CPFmReply::Taken:
        // Only a block that passed every check replaces the held one.
        m_status = *reply.status;
        dataValid = true;
        break;
    case CPFmReply::NoData:
        logLine(deviceName() + QStringLiteral("[ERR] data  read"));
        break;
    case CPFmReply::WrongLength:
        logLine(deviceName() + QStringLiteral("[ERR] indata len"));
        break;
    case CPFmReply::BadCheckByte:
        logLine(deviceName() + QStringLiteral("[ERR] USB packet CRC"));
        break;
    default:
        break;
    }
    return reply.result;
}

void CPFm::refreshView(bool)
{
    if (m_status.acknowledgement == 1)
        m_request.command = 0;
    // May make the partners ask us to reconnect, inside this very call.
    reportConnectedAtStart();
}

void CPFm::requestCalibrationWrite(const CPFmCalibration& values)
{
    m_request.calibration = values;
    m_request.command = 1;
}

// ---- link state ------------------------------------------------------------

void CPFm::tnvd_con_state(int code)
{
    handlePartnerCode(partnerButton2(), code, LinkCode::Partner2On, LinkCode::Partner2Off);
}

void CPFm::cptester_con_state(int code)
{
    handlePartnerCode(partnerButton3(), code, LinkCode::Partner3On, LinkCode::Partner3Off);
}

void CPFm::setTnvdButtonVisible(bool visible)
{
    partnerButton2()->setVisible(visible);
}

void CPFm::setCpTesterButtonVisible(bool visible)
{
    partnerButton3()->setVisible(visible);
}

void CPFm::changed_com_cp_fm_nums(const QString& port)
{
    logLine(QStringLiteral("CPFM COM ") + port);
    Connection* link = connection();
    link->setComPortCpFm(port);
    link->setInterfaceType(1);
    if (tryConnect())
        return;
    // openLink() closed the link that was polling: stop ticking on nothing
    // and let the partners hear that the link is down.
    if (exchangeTimer()->isActive())
        disconnectLink();
}
