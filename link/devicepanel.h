#pragma once
// The link state every device panel shares (test bench, flow meter, CP
// tester): its own link button, the two partner buttons, the exchange,
// link-check and disconnect timers, the connected flag, the refresh counter
// and the link-state codes of con_state(int).
//
// How a panel uses it:
//
//     class CPFm : public DevicePanel {
//         CPFm(QWidget* parent) : DevicePanel(parent, 1500) {
//             ui->setupUi(this);            // by-name wiring reaches on_buttConnect_2/3_toggled here
//             m_link = new Connection(this, vid, pid, 2);   // the flow meter's device index
//             setConnection(m_link);
//             setLinkButtons(ui->buttConnect, ui->buttConnect_2, ui->buttConnect_3);
//             connect(exchangeTimer(), &QTimer::timeout, this, &CPFm::RxTxHandler);
//             setExchangePeriod(287);
//             setLinkCheckPeriod(sharedDeviceConfig().connectCheckTimeout);
//             ...
//             tryConnect();                  // starts neither the link-check nor the disconnect timer
//         }
//         void tnvd_con_state(int code)      { handlePartnerCode(partnerButton2(), code, 5, 6); }
//         void cptester_con_state(int code)  { handlePartnerCode(partnerButton3(), code, 7, 8); }
//         void setTnvdButtonVisible(bool on) { partnerButton2()->setVisible(on); }
//     };
//
// Interface (stable; later additions only):
// - DevicePanel(parent, disconnectPeriodMs): makes the three timers, none running.
// - setConnection(Connection*), connection(); setLinkButtons(own, partner2, partner3)
//   connects own's toggled to connectionToggled(bool); partnerButton2/3(), linkButton().
// - exchangeTimer(), linkCheckTimer(), disconnectTimer(); setExchangePeriod(ms),
//   setLinkCheckPeriod(ms), setDisconnectPeriod(ms).
// - connectDevice()/disconnectDevice() (AbstractDevice), tryConnect(), disconnectLink(),
//   setConnectedIcon(bool), isConnected().
// - slots connectionToggled(bool), noConnection(), disconnect_timeout(),
//   on_buttConnect_2_toggled(bool), on_buttConnect_3_toggled(bool) (wired by name:
//   a panel never declares them again); signal con_state(int).
// - handlePartnerCode(button, code, connectCode, disconnectCode) for the receiving slots;
//   partnerAction(...) is the same decision without widgets.
// - reportConnectedAtStart(): the first-ten-refreshes rule, called once per refresh.
// - reconnectAfterFailedExchange(): disconnectLink(), the bounded pause, connectionToggled(true).
// - runExchangeGuarded(fn): "Error 1"/"Error 2" through the fatal seam when an exception escapes.
// - hooks: onConnected(), onDisconnected(), onDisconnectTimeout(), onConnectionToggled(bool),
//   onPartnerDisconnectRequest() (default disconnectLink()), onLinkLost(),
//   requestDrives(), requestHolds(), exchangeOnce(), readOnce().
// - the board left driving: requestSent(), requestConfirmed() around each
//   exchange; sendLastRequest() at the end (exchangeOnce(), and readOnce() for
//   a late serial reply), reachBoardLeftDrivingSoon() after a stop.
// - serialLinkLost(): a serial port whose far end went away, or a USB link
//   whose transfers failed, is a lost link (dataValid cleared, link down,
//   button off), for every panel alike; lastRequestUnanswered() when a board
//   left driving over such a link could not be reached after a stop.
// - seams for tests: setReconnectPauseMs(ms), setFatalHandler(fn).

#include "link/abstractdevice.h"

#include <QString>
#include <QWidget>
#include <functional>

class Connection;
class QAbstractButton;
class QTimer;

// The link-state codes that travel in con_state(int).
namespace LinkCode {
constexpr int Disconnecting = 0;
constexpr int Connected = 1;
constexpr int NotConnected = 3;
constexpr int Partner2On = 5;
constexpr int Partner2Off = 6;
constexpr int Partner3On = 7;
constexpr int Partner3Off = 8;
}

// What a receiving slot does with one code from its partner.
enum class PartnerAction {
    None,
    ShowConnected,      // partner button checked, power-on icon
    ShowDisconnected,   // partner button unchecked, power-off icon
    Connect,            // this panel connects its own link
    Disconnect,         // this panel disconnects its own link
};
PartnerAction partnerAction(int code, int connectCode, int disconnectCode);

class DevicePanel : public QWidget, public AbstractDevice {
    Q_OBJECT
public:
    static const QString powerOnIcon;    // ":/new/icon/pics/power_on.png"
    static const QString powerOffIcon;   // ":/new/icon/pics/power_off.png"

    DevicePanel(QWidget* parent, int disconnectPeriodMs);

    // Opens the link: 1 on success (exchange timer running, disconnect
    // timer stopped, code 1 sent), -1 without a Connection, -2 when the
    // link could not be opened (logged with the device tag).
    int connectDevice() override;
    // Stops exchanging, closes the link, sends code 0 and (re)starts the
    // disconnect timer. Always 1.
    int disconnectDevice() override;

    // Connects and shows the outcome on the link button's icon: connected
    // only when the link is still open once the connect's own code 1 and
    // its echoes have been handled.
    bool tryConnect();
    // Disconnects and shows the link as off.
    void disconnectLink();
    // The connected flag and the link button's icon; the checked state of
    // the button is left alone.
    void setConnectedIcon(bool on);
    bool isConnected() const { return m_connected; }

    Connection* connection() const { return m_connection; }
    QTimer* exchangeTimer() const { return m_exchangeTimer; }
    QTimer* linkCheckTimer() const { return m_linkCheckTimer; }
    QTimer* disconnectTimer() const { return m_disconnectTimer; }
    QAbstractButton* linkButton() const { return m_linkButton; }
    QAbstractButton* partnerButton2() const { return m_partner2; }
    QAbstractButton* partnerButton3() const { return m_partner3; }
    int refreshCount() const { return m_refreshCount; }
    // Counts the first refreshes after start anew. The main window calls it
    // once the panels are wired: refreshes made before, while a start-up box
    // was open, told partners that could not hear them yet.
    void restartStartReports() { m_refreshCount = 0; }

    // The last request before the link closes or the program ends, with
    // the request as it stands: over the open link, or, for a board left
    // driving over a link that went down, over the link it was driven on
    // (whatever the choice says now), opened anew for it and closed again;
    // also for a board that may hold something the end takes off. Sent
    // again, for about a second at most, until a status that passed its
    // checks answers it. True unless the board may still be driving: a
    // request of ours that drives something may have reached it, and no
    // request at rest has been answered since.
    bool sendLastRequest();
    bool boardMayBeDriving() const { return m_driving.may; }

    // The panel's settings group into "./config.ini", as the panel keeps it
    // for the next start: at its end, and at every other end of the program.
    virtual void saveSettingsGroup() {}

    // The pause before every exchange with a board, in every panel.
    static constexpr int pauseBeforeExchangeMs = 20;

    // The pause between closing and reopening a USB link after a failed
    // exchange, for every panel; tests set 0.
    static void setReconnectPauseMs(int ms);
    static int reconnectPauseMs();

    // Where an exchange's escaped exception ends the program. The default
    // is Qt's fatal message, which aborts; tests put a recorder in its place.
    using FatalHandler = std::function<void(const QString& line)>;
    static void setFatalHandler(FatalHandler handler);   // empty restores the default
    // Runs `exchange`; an exception escaping it ends the program with
    // "Error 1" (a standard exception) or "Error 2" (any other).
    static void runExchangeGuarded(const std::function<void()>& exchange);

signals:
    void con_state(int code);
    // After a stop, the board left driving over a link that was down could
    // not be reached: it may still be driving.
    void lastRequestUnanswered();

public slots:
    // The link button's handler: on starts the link-check timer and
    // connects; off disconnects. A connect attempt that fails always leaves
    // the panel disconnected, whoever asked for it.
    void connectionToggled(bool on);
    // The link-check timer: the latest status is no longer current.
    void noConnection();
    // The disconnect timer: tells the partners the link is still down.
    void disconnect_timeout();
    // The partner buttons ask their partners to connect or disconnect.
    void on_buttConnect_2_toggled(bool on);
    void on_buttConnect_3_toggled(bool on);
    // The serial port closed because its far end went away, or a USB
    // transfer failed (a board pulled out, or one that stopped answering):
    // the link is lost. One log line names the port, or the USB link; the
    // readings are no longer current; the link goes down with its button
    // off, and its partners hear code 3 from the disconnect timer. A click
    // on the link button opens it again; the last request opens it anew
    // for a board left driving. Nothing when the link is not lost (any
    // more).
    void serialLinkLost();

protected:
    // Also has a serial port that vanishes treated as a lost link.
    void setConnection(Connection* connection);
    void setLinkButtons(QAbstractButton* own, QAbstractButton* partner2, QAbstractButton* partner3);
    void setExchangePeriod(int ms);
    void setLinkCheckPeriod(int ms);
    void setDisconnectPeriod(int ms);

    // One code from a partner, for the receiving slot that shows that
    // partner on `button`.
    void handlePartnerCode(QAbstractButton* button, int code, int connectCode, int disconnectCode);
    // Sends code 1 at each of the first ten refreshes after start.
    void reportConnectedAtStart();
    // After a failed USB exchange: close, pause briefly, open again. The
    // readings are no longer current when a transfer failed or no board is
    // there again; a reply that only failed its checks leaves them.
    void reconnectAfterFailedExchange();
    // The bounded pause of reconnectAfterFailedExchange().
    static void pauseBeforeReconnect();

    // What a panel adds to the shared pattern.
    virtual void onConnected() {}            // link open, before code 1 goes out
    virtual void onDisconnected() {}         // link closed, before code 0 goes out
    virtual void onDisconnectTimeout() {}    // before code 3 goes out
    virtual void onConnectionToggled(bool) {}   // first thing in connectionToggled
    virtual void onLinkLost() {}             // the readings shown are no longer current
    virtual void onPartnerDisconnectRequest() { disconnectLink(); }

    // Whether the panel's request, as it stands, drives something on the
    // board (a motor, a regulator); a board that drives nothing is never
    // left driving.
    virtual bool requestDrives() const { return false; }
    // Whether it leaves the board holding anything the end of the program
    // takes off, driving or not (a PWM frequency). A board that may hold
    // such a thing is reached at the end even when its link is down.
    virtual bool requestHolds() const { return requestDrives(); }
    // One exchange of the panel's request and the board's status, outside
    // the exchange timer; true when a status passed its checks.
    virtual bool exchangeOnce() { return false; }
    // The read of exchangeOnce() alone, of a reply to a request already
    // sent; true when a status passed its checks.
    virtual bool readOnce() { return false; }
    // The panel's request went out on the link; a status that passed its
    // checks answered it.
    void requestSent();
    void requestConfirmed();
    // After a stop: a board left driving over a link that is down is
    // reached once, from the event loop, once the whole stop is in the
    // request. Over a link that is up the next exchange carries it.
    void reachBoardLeftDrivingSoon();

private:
    // The link is open and not lost (its serial port still there, its USB
    // transfers never failed).
    bool isLinkUp() const;
    void reachBoardLeftDriving();
    // The last request over the open link, tried again for about a second
    // until a status that passed its checks answers it; true when one did.
    bool exchangeLastRequest();

    Connection* m_connection = nullptr;
    QAbstractButton* m_linkButton = nullptr;
    QAbstractButton* m_partner2 = nullptr;
    QAbstractButton* m_partner3 = nullptr;
    QTimer* m_exchangeTimer = nullptr;
    QTimer* m_linkCheckTimer = nullptr;
    QTimer* m_disconnectTimer = nullptr;
    bool m_connected = false;
    int m_refreshCount = 0;
    // Whether the board may still have what a request of ours gave it: a
    // request that gives it went out, and none that does not has been
    // answered since.
    struct BoardMayHave {
        bool may = false;
        bool lastSentGives = false;
        void sent(bool gives);
        void answered();
    };
    BoardMayHave m_driving;   // something driven (requestDrives)
    BoardMayHave m_holding;   // something the end takes off (requestHolds)
    QTimer* m_reachTimer = nullptr;
};
