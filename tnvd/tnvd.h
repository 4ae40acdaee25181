#pragma once
// The TEST BENCH panel: polls the bench controller on its exchange timer,
// keeps the request it sends and the last status that passed its checks,
// shows the bench's readings, takes the operator's and the CP tester's set
// points, and tells the other panels its link state and readings. Its
// settings command edits the bench's calibration and the links of all three
// devices, then ends the program.

#include "link/devicepanel.h"
#include "tnvd/movingaverage.h"
#include "tnvd/tnvdblocks.h"

#include <QTimer>

struct LanguageText;

class Limb;
class QLabel;
class QLineEdit;
class QProgressBar;
class QResizeEvent;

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
    // How many exchanges the settings command waits for the device to
    // confirm a calibration write.
    static constexpr int calibrationAckExchanges = 5;

    explicit Tnvd(QWidget* parent = nullptr);
    ~Tnvd() override;

    QString deviceName() override;
    void saveSettingsGroup() override;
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

    // In the request the bench gets next: the motor stopped as the Stop
    // button stops it with no speed set point, the fuel pump off and both
    // pressure modules at rest, as the CP tester's Stop leaves them.
    void takeOutputsOff();

    // The texts of 0 English, 1 Russian, 2 Italian, also in the settings
    // dialog; another code is stored and changes no text.
    void setLanguage(int language);
    int languageCode() const { return language; }

    // The settings command (the Settings button, F12, the main window's
    // Configuration > TEST BENCH): edit the bench's calibration and the
    // links, send and save them, and end the program.
    void on_Settings_Clicked(bool checked);
    // The dial dialog, modal.
    void on_Limb_Clicked(bool checked);
    // Asks the bench to zero the shaft angle.
    void on_AngleCalibrate_Clicked(bool checked);
    // Show or hide the injection angles and the cycle displays.
    void on_checkBox_angle_ok_toggled(bool on);
    void on_checkBox_cycles_ok_toggled(bool on);

    Limb* limb() const { return m_limb; }
    int shieldCountdown() const { return m_shieldCountdown; }
    bool anglesHeld() const { return m_holdAngles; }
    QTimer* pressRepeatTimer() { return &m_pressRepeatTimer; }

signals:
    void rpmChanged(int rpm);
    void rpm_setpoint(int rpm);
    void temp_setpoint(double degrees);
    void temp_real(int degrees);
    void tank_full(int level);
    void hot_cold_state(unsigned int word);
    void t_temp1_state(unsigned int value);
    void t_press1_state(unsigned int value);
    void t_temp2_state(unsigned int value);
    void t_press2_state(unsigned int value);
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

    // The dial's zero button.
    void limb_set_zero();

private slots:
    void on_spinBox_Rpm_valueChanged(int value);
    void invRpmChanged();
    void on_toolButton_RpmInc_clicked();
    void on_toolButton_RpmDec_clicked();
    void shieldOpen();
    void shieldClose();
    void cyclesChanged(int value);
    void on_toolButton_CyclInc_clicked();
    void on_toolButton_CyclDec_clicked();
    void temperatChanged(int value);
    void on_spinBox_Temperat_valueChanged(int value);
    void directionChanged();
    void holdAngles(bool on);
    void progressBarUpdate();
    void pressButton();
    void checkDataCurrent();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void onConnected() override;
    void onDisconnected() override;
    void onDisconnectTimeout() override;
    bool requestDrives() const override;
    bool exchangeOnce() override;
    bool readOnce() override;

private:
    void wireControls();
    void wireGlasses();
    void setShortcuts();
    void exchange();
    void applyInputs();
    void showTankLevel();
    void showDirection();
    void showNoCurrentData();
    void stepRpm(int steps);
    void stepCycles(int steps);
    // The stop button on the bench was pressed: the motor goes off.
    void stopForStopInput();
    bool serialLinkOpen() const;
    // The settings command's parts.
    bool takeCalibrationForDialog();
    void putCalibrationIntoRequest();
    void tellCalibration(const LanguageText& text);
    bool waitForCalibrationAck();

    Ui::Tnvd* ui;
    int language = 1;
    Limb* m_limb = nullptr;
    uint8_t m_shieldCountdown = 0;
    bool m_holdAngles = false;
    TnvdRequest m_request;
    TnvdStatus m_status;
    QTimer m_pressRepeatTimer;
    MovingAverage m_speedAverage;
    // Set by each connect: the next refresh tells the CP tester the set
    // point the device itself holds.
    bool m_sendTemperatureOnce = false;
    // Whether a status was accepted since the link was last connected, and
    // since the link-check timer last ran out.
    bool m_statusSinceConnect = false;
    bool m_statusSinceCheck = false;
    // Exchanges ticked so far; the settings command counts them.
    quint64 m_exchangeTicks = 0;
    bool m_settingsRunning = false;
    QList<QLineEdit*> m_glassEdits;
    QList<QProgressBar*> m_glassBars;
    QList<QLabel*> m_injectionAngles;
};
