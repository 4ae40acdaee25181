#pragma once
// The FLOW METER panel: polls the flow meter on its exchange timer, keeps the
// request it sends and the last status that passed its checks, writes the
// calibration into the meter until the meter acknowledges it, and tells the
// other panels its link state.

#include "cpfm/cpfmblocks.h"
#include "link/devicepanel.h"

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

public slots:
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

private:
    void exchange();
    bool usbLinkOpen() const;

    Ui::CPFm* ui;
    CPFmRequest m_request;
    CPFmStatus m_status;
};
