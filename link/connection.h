#pragma once
// A panel's link to its board: USB by vendor and product ID, or a serial port
// by name, chosen in "./config.ini". It opens and closes the link and carries
// the panel's request and status blocks. It is also the test bench's
// connection and settings dialog; until that form is built, the values the
// dialog shows live in ConnectionFormState.

#include "link/tnvdsettings.h"

#include <QDialog>
#include <QList>
#include <QSerialPortInfo>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class UartProt;
class UsbProt;

// One of the dialog's port lists: its entries and the selected one.
struct PortList {
    QStringList entries;
    int current = -1;

    QString currentText() const { return current >= 0 && current < entries.size() ? entries.at(current) : QString(); }
    // Selects the entry with this text; a text not in the list leaves the
    // selection as it is.
    void select(const QString& text);
    void selectLast() { current = entries.size() - 1; }
    void clear()
    {
        entries.clear();
        current = -1;
    }
};

// What the dialog's widgets hold, by their names on the form.
struct ConnectionFormState {
    bool checkBoxAngle = false;
    bool checkBoxCycles = false;
    bool checkBoxPump = false;
    bool checkBoxCyclesVisible = true;
    bool checkBoxPumpVisible = true;
    PortList portBoxTnvd;
    PortList portBoxCpfm;
    PortList portBoxCpTester;
    // rb_rs232_1..3 and rb_USB_1..3, by row (test bench, flow meter, CP tester).
    std::array<bool, 3> rbRs232{};
    std::array<bool, 3> rbUsb{};
    QString encoderText = QStringLiteral("1024");   // cb_enc_imp_cnt
    int calDotP1 = 0;                                // cal_dot_p1 .. cal_data_p2
    int calDotP2 = 0;
    int calDataP1 = 0;
    int calDataP2 = 0;
    double hysteresis = 0;                           // doubleSpinBox
};

class Connection : public QDialog {
    Q_OBJECT
public:
    Connection(QWidget* parent, uint16_t vendorId, uint16_t productId, int deviceIndex);
    ~Connection() override;

    // 1 open; -1 USB without IDs; -2 the USB device could not be opened;
    // -3 the serial port could not be opened. Always closes first.
    int openLink();
    void closeLink();

    // Hands a block to the open link: on USB 0 (or -1 when the device could
    // not be reopened), on serial the bytes taken (or -1). -1 without a link;
    // a negative code for a block the link cannot carry (above 255 bytes,
    // above 253 on USB), which is not sent.
    int send(const uint8_t* data, int length);
    int send(const QByteArray& block);
    // The open link's reply: on USB the 256-byte report, on serial the
    // accepted frame or nothing. Without a link `data` is left alone and
    // `length` is 0; look at `length` first. Never keep `data` across an
    // emit or an event loop: the next exchange replaces it.
    void receive(const uint8_t*& data, uint16_t& length);

    QString interfaceName() const { return m_interfaceText; }
    void setUsbInterface();
    void setInterface(bool usb);
    int interfaceType() const { return m_interfaceType; }
    // Also keeps interfaceName() in step: 0 "USB", anything else "COM".
    void setInterfaceType(int type);

    QString comPortTnvd() const { return m_comPortTnvd; }
    QString comPortCpFm() const { return m_comPortCpFm; }
    void setComPortCpFm(const QString& name) { m_comPortCpFm = name; }
    QString comPortCpTester() const { return m_comPortCpTester; }
    void setComPortCpTester(const QString& name) { m_comPortCpTester = name; }
    int deviceIndex() const { return m_deviceIndex; }
    void setDeviceIndex(int index) { m_deviceIndex = index; }
    bool isLinkOpen() const { return m_uartProt || m_usbProt; }
    // Whether the link open now is a serial one, whatever the interface
    // choice says (it may have changed since the link was opened).
    bool isSerialLinkOpen() const { return m_uartProt != nullptr; }

    // The test bench's settings block; the pointer lives as long as the
    // Connection.
    TnvdSettings* settings() { return &m_tnvdSettings; }

    // The group TNVD of the INI file at `path` (a relative path is taken in
    // the application folder) into the dialog, the port names and, for this
    // device index, the interface.
    void loadSettings(const QString& path);
    // The dialog's choices into the group TNVD of the INI file at `path`.
    void saveSettings(const QString& path);

    const ConnectionFormState& formState() const { return m_form; }
    ConnectionFormState& formState() { return m_form; }
    const QList<QSerialPortInfo>& ports() const { return m_ports; }

public slots:
    void scanPorts();

protected:
    // Closing the dialog (its Close button or the window's close control)
    // reopens the link with the choices just made.
    void closeEvent(QCloseEvent* event) override;

private:
    static QString resolvedPath(const QString& path);
    void setAngleChecked(bool on);
    void setCyclesChecked(bool on);
    void setPumpChecked(bool on);
    void showSettingsBlock();
    QString serialPortName();

    int m_deviceIndex;
    int m_interfaceType = 0;
    QString m_comPortTnvd;
    QString m_comPortCpFm;
    QString m_comPortCpTester;
    ConnectionFormState m_form;
    QList<QSerialPortInfo> m_ports;
    UartProt* m_uartProt = nullptr;
    UsbProt* m_usbProt = nullptr;
    QString m_interfaceText;
    uint16_t m_vendorId;
    uint16_t m_productId;
    TnvdSettings m_tnvdSettings;
};
