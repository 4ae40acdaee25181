#pragma once
// The TEST BENCH panel: polls the bench controller on its exchange timer,
// keeps the request it sends and the last status that passed its checks,
// and tells the other panels its link state and readings.

#include "link/devicepanel.h"
#include "tnvd/movingaverage.h"
#include "tnvd/tnvdblocks.h"

namespace Ui {
class Tnvd;
}

class Tnvd : public DevicePanel {
    Q_OBJECT
public:
    static constexpr uint16_t vendorId = 0xC251;
    static constexpr uint16_t productId = 0x1701;
    // How long the bench's disconnect timer repeats code 3.
    static constexpr int disconnectPeriodMs = 3000;

    explicit Tnvd(QWidget* parent = nullptr);
    ~Tnvd() override;

    QString deviceName() override;
    void announceComPorts() override;
    void refreshView(bool valid) override;

    // The request as it goes out next, and the last accepted status.
    const TnvdRequest& request() const { return m_request; }
    const TnvdStatus& status() const { return m_status; }

    // The request out through the link, with the set point's copy in place.
    void sendRequest();
    // 1 accepted; -1 no data; -2 wrong length; -3 bad CRC-8 on USB;
    // -4 nothing received.
    int readStatus();
    // The checks and the log line of readStatus() for what the link handed
    // out: `count` bytes at `data`.
    int takeStatus(const uint8_t* data, uint16_t count);
    // The running mean of the measured speed over `window` exchanges.
    double movingAverage(double sample, int window);

    // Stores the language code; the tank texts follow it.
    void setLanguage(int language);
    int languageCode() const { return language; }

signals:
    void rpm_setpoint(int rpm);
    void temp_setpoint(double degrees);
    void temp_real(int degrees);
    void tank_full(int level);
    void stop_inv(bool stop);
    void com_cp_fm_nums_changed(const QString& port);
    void com_cp_tester_nums_changed(const QString& port);

public slots:
    // The exchange tick.
    void RxTxHandler();

    // Link-state codes of the flow meter and of the CP tester.
    void cpfm_con_state(int code);
    void cptester_con_state(int code);
    void setCpFmButtonVisible(bool visible);
    void setCpTesterButtonVisible(bool visible);

    // What the CP tester drives.
    void startInvertor();
    void stopInvertor();
    void setRpm(int rpm);
    void cpt_temp(double degrees);
    void cpt_direction_r(bool left);
    void cpt_pump(bool on);
    void t_press_set(int value);
    void t_press_set2(int value);

private slots:
    void on_spinBox_Rpm_valueChanged(int value);
    void temperatChanged(int value);
    void on_spinBox_Temperat_valueChanged(int value);

protected:
    void onConnected() override;
    void onDisconnected() override;
    void onDisconnectTimeout() override;

private:
    void exchange();
    void applyInputs();
    void showTankLevel();
    // The stop button on the bench was pressed: the motor goes off.
    void stopForStopInput();
    bool serialLinkOpen() const;

    int language = 1;
    Ui::Tnvd* ui;
    TnvdRequest m_request;
    TnvdStatus m_status;
    MovingAverage m_speedAverage;
    // Set by each connect: the next refresh tells the CP tester the set
    // point the device itself holds.
    bool m_sendTemperatureOnce = false;
};
