#pragma once
// The FLOW METER panel: polls the flow meter on its exchange timer, keeps the
// request it sends and the last status that passed its checks, shows both
// flows in L/h and L/min with their running averages and the two
// temperatures, plots the flows, passes them on to the CP tester, opens the
// calibration dialog and writes the calibration into the meter until the
// meter acknowledges it, and tells the other panels its link state.

#include "cpfm/cpfmblocks.h"
#include "cpfm/cpfmreadings.h"
#include "link/devicepanel.h"

#include <utility>

class CPFmSettings;
class QLabel;

namespace Ui {
class CPFm;
}

class CPFm : public DevicePanel {
    Q_OBJECT
public:
    static constexpr uint16_t vendorId = 0x1251;
    static constexpr uint16_t productId = 0x5201;
    static constexpr int linkDeviceIndex = 2;
    static constexpr int exchangePeriodMs = 287;
    // How long the flow meter's disconnect timer repeats code 3.
    static constexpr int disconnectPeriodMs = 1500;

    explicit CPFm(QWidget* parent = nullptr);
    ~CPFm() override;

    QString deviceName() override;
    void saveSettingsGroup() override;
    void announceComPorts() override;
    // Shows the held status; the argument is not read.
    void refreshView(bool valid) override;

    // The request as it goes out next, and the last accepted status (all
    // zeros until a block has passed every check).
    const CPFmRequest& request() const { return m_request; }
    const CPFmStatus& status() const { return m_status; }

    // The two halves of one exchange.
    void sendRequest();
    // 1 accepted; -1 no data; -2 too short; -3 bad CRC-8 on USB; -4 nothing.
    int readStatus();
    // The checks and the log line of readStatus() for what the link handed
    // out: `count` bytes at `data`.
    int takeStatus(const uint8_t* data, uint16_t count);

    // Puts `values` into the request and asks the meter to store them: every
    // exchange repeats the write until a status block acknowledges it.
    void requestCalibrationWrite(const CPFmCalibration& values);

    // The Configuration menu's FLOW METER command: the calibration dialog
    // with the meter's words, then the write of what it shows when it
    // closes. The argument is not read.
    void openCalibrations(bool checked = false);
    // The calibration dialog; the main window loads it from "./config.ini".
    CPFmSettings* settingsDialog() const { return m_settings; }
    // True once a status block has passed its checks since the link last
    // opened: only then does the panel know the meter's calibration words.
    bool hasStatusSinceConnect() const { return m_statusSinceConnect; }

    // Texts of the panel and of its calibration dialog: 0 English,
    // 1 Russian, 2 Italian; any other code is stored and changes no text.
    void setLanguage(int language);
    int languageCode() const { return m_language; }

    // The averages' readings and the graph's curves, for looking at.
    const cpfm::FlowHistory& history1() const { return m_history1; }
    const cpfm::FlowHistory& history2() const { return m_history2; }
    const cpfm::FlowSeries& flowSeries() const { return m_series; }

signals:
    // Flows and their running averages in L/h, as the value labels show them.
    void fl1_flow(const QString& text);
    void fl1_middleflow_in(const QString& text);
    void fl2_flow(const QString& text);
    void fl2_middleflow_in(const QString& text);

public slots:
    // Empties both averages' readings (both reset buttons, and the CP
    // tester's fl1_reset() and fl2_reset()).
    void resetMiddleVal();
    // Link-state codes of the CP tester and of the test bench.
    void cptester_con_state(int code);
    void tnvd_con_state(int code);
    // The test bench announces the flow meter's serial port: switch to it.
    void changed_com_cp_fm_nums(const QString& port);

    void setTnvdButtonVisible(bool visible);
    void setCpTesterButtonVisible(bool visible);

private slots:
    // The exchange tick.
    void RxTxHandler();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void onConnected() override;
    void onDisconnected() override;
    void onLinkLost() override;

private:
    void exchange();
    // Adds the newest readings to the averages and gives the two means.
    std::pair<uint64_t, uint64_t> updateAverages();
    void plotFlows(double flow1, double flow2);
    // The value labels of one flow channel.
    struct ChannelLabels {
        QLabel* perHour;
        QLabel* perMinute;
        QLabel* meanPerHour;
        QLabel* meanPerMinute;
        QLabel* temperature;
    };
    void showChannel(const ChannelLabels& labels, const cpfm::FlowTexts& texts, int16_t temperature);
    // Every value label of both channels shows that it holds no reading.
    void showNoReadings();
    void showNotConnected();

    Ui::CPFm* ui;
    CPFmSettings* m_settings = nullptr;
    CPFmRequest m_request;
    CPFmStatus m_status;
    bool m_statusSinceConnect = false;
    cpfm::FlowHistory m_history1;
    cpfm::FlowHistory m_history2;
    cpfm::FlowSeries m_series;
    // The main window sets it at start-up; the form's texts are Russian.
    int m_language = 1;
};
