#include "link/devicepanel.h"

#include "base/log.h"
#include "link/connection.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QIcon>
#include <QThread>
#include <QTimer>
#include <exception>

const QString DevicePanel::powerOnIcon = QStringLiteral(":/new/icon/pics/power_on.png");
const QString DevicePanel::powerOffIcon = QStringLiteral(":/new/icon/pics/power_off.png");

namespace {

// Long enough for the device to let go of the old handle, short enough that
// the window hardly notices.
constexpr int kDefaultReconnectPauseMs = 200;
int g_reconnectPauseMs = kDefaultReconnectPauseMs;

// Partners report their link as connected this many times after start, so
// panels wired after the constructors' connect attempts still hear it.
constexpr int kStartRefreshReports = 10;

// The last request goes again until it is answered, for about this long: a
// reply that missed its read window on a busy machine is no board that did
// not hear it. The wait before each new try gives such a machine its time.
constexpr qint64 kLastRequestTriesMs = 1000;
constexpr int kLastRequestRetryPauseMs = 50;

void qtFatal(const QString& line)
{
    qFatal("%s", qPrintable(line));
}

DevicePanel::FatalHandler& fatalHandler()
{
    static DevicePanel::FatalHandler handler = qtFatal;
    return handler;
}

} // namespace

PartnerAction partnerAction(int code, int connectCode, int disconnectCode)
{
    if (code == LinkCode::Connected)
        return PartnerAction::ShowConnected;
    if (code == LinkCode::NotConnected)
        return PartnerAction::ShowDisconnected;
    if (code == connectCode)
        return PartnerAction::Connect;
    if (code == disconnectCode)
        return PartnerAction::Disconnect;
    return PartnerAction::None;
}

DevicePanel::DevicePanel(QWidget* parent, int disconnectPeriodMs)
    : QWidget(parent)
    , m_exchangeTimer(new QTimer(this))
    , m_linkCheckTimer(new QTimer(this))
    , m_disconnectTimer(new QTimer(this))
{
    m_disconnectTimer->setInterval(disconnectPeriodMs);
    connect(m_linkCheckTimer, &QTimer::timeout, this, &DevicePanel::noConnection);
    connect(m_disconnectTimer, &QTimer::timeout, this, &DevicePanel::disconnect_timeout);
    m_reachTimer = new QTimer(this);
    m_reachTimer->setSingleShot(true);
    m_reachTimer->setInterval(0);
    connect(m_reachTimer, &QTimer::timeout, this, &DevicePanel::reachBoardLeftDriving);
}

void DevicePanel::setConnection(Connection* connection)
{
    m_connection = connection;
    // Queued: the port is closed from the event loop, and by the time this
    // runs the link may have been closed or opened anew.
    connect(connection, &Connection::linkLost, this, &DevicePanel::serialLinkLost, Qt::QueuedConnection);
}

void DevicePanel::setLinkButtons(QAbstractButton* own, QAbstractButton* partner2, QAbstractButton* partner3)
{
    m_linkButton = own;
    m_partner2 = partner2;
    m_partner3 = partner3;
    connect(m_linkButton, &QAbstractButton::toggled, this, &DevicePanel::connectionToggled);
}

void DevicePanel::setExchangePeriod(int ms)
{
    m_exchangeTimer->setInterval(ms);
}

void DevicePanel::setLinkCheckPeriod(int ms)
{
    m_linkCheckTimer->setInterval(ms);
}

void DevicePanel::setDisconnectPeriod(int ms)
{
    m_disconnectTimer->setInterval(ms);
}

int DevicePanel::connectDevice()
{
    if (!m_connection)
        return -1;
    if (m_connection->openLink() != 1) {
        logLine(deviceName() + QStringLiteral("[WARN]: _connect() fail."));
        return -2;
    }
    m_exchangeTimer->start();
    m_disconnectTimer->stop();
    onConnected();
    emit con_state(LinkCode::Connected);
    return 1;
}

int DevicePanel::disconnectDevice()
{
    m_exchangeTimer->stop();
    if (m_connection)
        m_connection->closeLink();
    onDisconnected();
    emit con_state(LinkCode::Disconnecting);
    // A running timer starts over.
    m_disconnectTimer->start();
    return 1;
}

void DevicePanel::setConnectedIcon(bool on)
{
    m_connected = on;
    if (m_linkButton)
        m_linkButton->setIcon(QIcon(on ? powerOnIcon : powerOffIcon));
}

bool DevicePanel::tryConnect()
{
    setConnectedIcon(false);
    if (connectDevice() != 1)
        return false;
    // The code 1 sent inside connectDevice() may have made a partner ask
    // for a connect once more, and that reopen may have failed: only a link
    // still open counts as connected.
    if (!m_connection->isLinkOpen())
        return false;
    logLine(QStringLiteral("[Ok] Connect device"));
    setConnectedIcon(true);
    return true;
}

void DevicePanel::disconnectLink()
{
    disconnectDevice();
    setConnectedIcon(false);
}

void DevicePanel::connectionToggled(bool on)
{
    onConnectionToggled(on);
    if (!on) {
        disconnectLink();
        return;
    }
    m_linkCheckTimer->start();
    if (tryConnect())
        return;
    // openLink() closed whatever was open before it failed. Unchecking the
    // button disconnects through this very slot; when nobody had checked it
    // (a partner's request, the reconnect) the panel must still end up
    // disconnected, or its exchange timer would keep ticking on a closed
    // link and its partners would never hear code 3.
    if (m_linkButton && m_linkButton->isChecked())
        m_linkButton->setChecked(false);
    else
        disconnectLink();
}

void DevicePanel::noConnection()
{
    dataValid = false;
}

void DevicePanel::disconnect_timeout()
{
    onDisconnectTimeout();
    emit con_state(LinkCode::NotConnected);
}

void DevicePanel::on_buttConnect_2_toggled(bool on)
{
    emit con_state(on ? LinkCode::Partner2On : LinkCode::Partner2Off);
}

void DevicePanel::on_buttConnect_3_toggled(bool on)
{
    emit con_state(on ? LinkCode::Partner3On : LinkCode::Partner3Off);
}

void DevicePanel::BoardMayHave::sent(bool gives)
{
    lastSentGives = gives;
    if (gives)
        may = true;
}

void DevicePanel::BoardMayHave::answered()
{
    if (!lastSentGives)
        may = false;
}

void DevicePanel::requestSent()
{
    m_driving.sent(requestDrives());
    m_holding.sent(requestHolds());
}

void DevicePanel::requestConfirmed()
{
    m_driving.answered();
    m_holding.answered();
}

bool DevicePanel::isLinkUp() const
{
    return m_connection && m_connection->isLinkOpen() && !m_connection->isLinkLost();
}

bool DevicePanel::sendLastRequest()
{
    // A port whose far end went away is taken down as its loss would take
    // it, before it is opened anew here: the panel must not go on polling a
    // link this closes again.
    serialLinkLost();
    const bool linkUp = isLinkUp();
    if (!linkUp && !m_driving.may && !m_holding.may)
        return true;
    if (!m_connection)
        return !m_driving.may;
    // The board may still hold what it was last given: the link it was
    // driven on is opened for this one exchange and left as it was found.
    if (!linkUp && m_connection->reopenLastLink() != 1) {
        logLine(deviceName() + QStringLiteral("[WARN]: board left driving, link cannot be opened"));
        return !m_driving.may;
    }
    exchangeLastRequest();
    if (!linkUp)
        m_connection->closeLink();
    return !m_driving.may;
}

bool DevicePanel::exchangeLastRequest()
{
    QElapsedTimer clock;
    clock.start();
    for (int pauseMs = pauseBeforeExchangeMs;; pauseMs = kLastRequestRetryPauseMs) {
        QThread::msleep(static_cast<unsigned long>(pauseMs));
        // A late reply to an earlier request would pass for this one's
        // answer, or spoil it: from here on every reply answers this request.
        m_connection->discardUnreadReplies();
        if (exchangeOnce())
            return true;
        if (clock.elapsed() >= kLastRequestTriesMs)
            return false;
        // A transfer that failed lost the link: the next try goes over the
        // link the board was driven on, opened anew.
        if (!isLinkUp()) {
            if (m_connection->reopenLastLink() != 1)
                return false;
            continue;
        }
        // A serial reply that missed the read window may be arriving now,
        // and it answers this request as well as the next would.
        if (m_connection->isSerialLinkOpen() && readOnce())
            return true;
    }
}

void DevicePanel::reachBoardLeftDrivingSoon()
{
    if (m_driving.may)
        m_reachTimer->start();
}

void DevicePanel::reachBoardLeftDriving()
{
    if (m_driving.may && !isLinkUp() && !sendLastRequest())
        emit lastRequestUnanswered();
}

void DevicePanel::serialLinkLost()
{
    if (!m_connection || !m_connection->isLinkLost())
        return;
    if (m_connection->isSerialLinkOpen())
        logLine(deviceName() + QStringLiteral("[ERR] COM port lost: ") + m_connection->openPortName());
    else
        logLine(deviceName() + QStringLiteral("[ERR] USB link lost"));
    dataValid = false;
    onLinkLost();
    // As a failed connect ends: through the button when it is on, so that
    // one click opens the link again.
    if (m_linkButton && m_linkButton->isChecked())
        m_linkButton->setChecked(false);
    else
        disconnectLink();
}

void DevicePanel::handlePartnerCode(QAbstractButton* button, int code, int connectCode, int disconnectCode)
{
    switch (partnerAction(code, connectCode, disconnectCode)) {
    case PartnerAction::ShowConnected:
        // A change of state runs the button's own handler, as a click would.
        button->setIcon(QIcon(powerOnIcon));
        button->setChecked(true);
        break;
    case PartnerAction::ShowDisconnected:
        button->setIcon(QIcon(powerOffIcon));
        button->setChecked(false);
        break;
    case PartnerAction::Connect:
        connectionToggled(true);
        break;
    case PartnerAction::Disconnect:
        onPartnerDisconnectRequest();
        break;
    case PartnerAction::None:
        break;
    }
}

void DevicePanel::reportConnectedAtStart()
{
    if (m_refreshCount >= kStartRefreshReports)
        return;
    // Counted before the emit: the partners' echo may bring us back here.
    ++m_refreshCount;
    emit con_state(LinkCode::Connected);
}

void DevicePanel::reconnectAfterFailedExchange()
{
    // A transfer that failed lost the link: what the board showed last is
    // not current, also when a board answers the reopened link later.
    const bool lost = m_connection && m_connection->isLinkLost();
    disconnectLink();
    pauseBeforeReconnect();
    connectionToggled(true);
    if (lost || !isLinkUp()) {
        dataValid = false;
        onLinkLost();
    }
}

void DevicePanel::setReconnectPauseMs(int ms)
{
    g_reconnectPauseMs = ms < 0 ? 0 : ms;
}

int DevicePanel::reconnectPauseMs()
{
    return g_reconnectPauseMs;
}

void DevicePanel::pauseBeforeReconnect()
{
    if (g_reconnectPauseMs > 0)
        QThread::msleep(static_cast<unsigned long>(g_reconnectPauseMs));
}

void DevicePanel::setFatalHandler(FatalHandler handler)
{
    fatalHandler() = handler ? std::move(handler) : FatalHandler(qtFatal);
}

void DevicePanel::runExchangeGuarded(const std::function<void()>& exchange)
{
    try {
        exchange();
    } catch (const std::exception&) {
        fatalHandler()(QStringLiteral("Error 1"));
    } catch (...) {
        fatalHandler()(QStringLiteral("Error 2"));
    }
}
