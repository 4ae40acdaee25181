#pragma once
// A panel's link to its board: USB by vendor and product ID, or a serial port
// by name, chosen in "./config.ini". It opens and closes the link and carries
// the panel's request and status blocks. It is also the test bench's
// connection and settings dialog "Con": the interface and port of each of the
// three devices, and the bench's sensor, encoder, calibration and display
// settings (TnvdSettings).

#include "base/operatoredits.h"
#include "link/tnvdsettings.h"

#include <QDialog>
#include <QList>
#include <QSerialPortInfo>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class QAbstractSpinBox;
class QComboBox;
class QShowEvent;
class QSpinBox;
class UartProt;
class UsbProt;

namespace Ui {
class Connection;
}

// The entries of one of the dialog's port lists: the scanned ports, an empty
// entry, the list's own extra entries, and the chosen port's name at the end
// when it is none of these (an unplugged adapter, a pseudo-terminal), so a
// choice is never lost by a scan.
QStringList portListEntries(const QStringList& scanned, const QStringList& extras, const QString& chosen);

class Connection : public QDialog {
    Q_OBJECT
public:
    Connection(QWidget* parent, uint16_t vendorId, uint16_t productId, int deviceIndex);
    ~Connection() override;

    // Where a link reaches its board: over USB (by this Connection's IDs)
    // or on a serial port by name.
    struct Place {
        bool usb = true;
        QString port;   // on serial only
        bool operator==(const Place& other) const { return usb == other.usb && (usb || port == other.port); }
        bool operator!=(const Place& other) const { return !(*this == other); }
    };

    // Opens the link where the choice says (interface, and port on serial);
    // while the settings dialog shows, where it was when the dialog came up
    // (see done()). 1 open; -1 USB without IDs; -2 the USB device could not
    // be opened; -3 the serial port could not be opened. Always closes
    // first.
    int openLink();
    // Opens the link as it was last opened (its interface, and its port on
    // serial), whatever the choice says now: the dialog changes the choice
    // at once, and a board left driving must get its last request over the
    // link it was driven on, never over whatever answers on the new one.
    // openLink()'s codes; -4 when no link was ever opened.
    int reopenLastLink();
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
    // The type alone: interfaceName() stays as it was. The flow meter's
    // panel switches its link to serial this way when the bench announces
    // its port, and keeps treating a failed exchange by the name it had.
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
    // Whether the open link carries nothing until it is opened anew: its
    // serial port was closed because its far end went away, or a USB
    // transfer on it failed (a board pulled out, or one that stopped
    // answering). linkLost() tells when it happens.
    bool isLinkLost() const;
    // The serial port the open link was opened on; empty on USB or closed.
    QString openPortName() const;
    // The link the panel exchanges over: the one open now, else the one last
    // opened, else the choice. The dialog's edits change the choice, not
    // this: a panel tells a USB link from a serial one (its checks, its
    // reconnect after a failed exchange) by this.
    Place linkPlace() const;
    bool usesUsbLink() const { return linkPlace().usb; }
    // Where openLink() opens the link by the choice as it stands.
    Place chosenPlace() const;
    // Drops what the open serial link's port holds and has not been read: a
    // reply that came too late for its read, which would spoil the next.
    void discardUnreadReplies();

    // The test bench's settings block; the pointer lives as long as the
    // Connection.
    TnvdSettings* settings() { return &m_tnvdSettings; }

    // Whether the operator changed a value the bench keeps (sensor type,
    // encoder count, calibration points and values, hysteresis), by hand or
    // with "default", since the last clearCalibrationEdited().
    bool calibrationEdited() const { return m_calibrationEdited; }
    void clearCalibrationEdited() { m_calibrationEdited = false; }

    // The group TNVD of the INI file at `path` (a relative path is taken in
    // the application folder) into the dialog, the port names and, for this
    // device index, the interface; the block's values into their widgets.
    void loadSettings(const QString& path);
    // The dialog's choices and the port names into the group TNVD of the INI
    // file at `path`, written through to the disk; false when it could not be
    // (the operator has then been told).
    bool saveSettings(const QString& path);

    // The dialog's texts: 0 English, 1 Russian, 2 Italian; another code
    // changes nothing.
    void setLanguage(int language);

    const QList<QSerialPortInfo>& ports() const { return m_ports; }

public slots:
    void scanPorts();
    // The USB/RS232 pairs of the three rows.
    void setInterfaceName1();
    void setInterfaceName2();
    void setInterfaceName3();
    void setTermoSensType();
    void setEncoderImpCnt(int index);
    void calDotChanged();
    void on_checkBox_angle_toggled(bool on);
    void on_checkBox_pump_toggled(bool on);
    void on_checkBox_cycles_toggled(bool on);
    void on_portBox_tnvd_activated(const QString& name);
    void on_portBox_cpfm_activated(const QString& name);
    void on_portBox_cp_tester_activated(const QString& name);
    void on_doubleSpinBox_editingFinished();
    void on_pushButton_default_clicked();

    // Closing the dialog, by any way, reopens the link with the choices
    // just made; aboutToReopen() comes first, while the link is as it was.
    // Closed by an end signal, it leaves the link where it was: nobody
    // chose to apply its edits, and the boards' last requests go over the
    // links they were driven on until the program has ended.
    void done(int result) override;

signals:
    void aboutToReopen();
    // The open link was lost (isLinkLost()): a serial port's far end went
    // away, emitted from the event loop; or a USB transfer failed, emitted
    // once per link by the exchange that found it. Take it queued: the
    // exchange may have closed or opened the link anew by the time it runs.
    void linkLost();

protected:
    // From its showing until done() the dialog edits the choice alone: the
    // link stays where it is, also when it is opened anew meanwhile (a
    // reconnect after a failed exchange, a partner's request).
    void showEvent(QShowEvent* event) override;

private:
    static QString resolvedPath(const QString& path);
    static Place placeOf(int type, const QString& port);
    void wireForm();
    // Row 1..3 (test bench, flow meter, CP tester) was set to USB or RS232.
    void rowChosen(int row);
    void showSettingsBlock();
    void showSensorType();
    void showPortChoice(QComboBox* list, const QStringList& extras, const QString& chosen);
    void showPortChoices();
    void setCalibrationWord(uint16_t& field, int newValue);
    void takeBoxEdit(const QAbstractSpinBox* box, uint16_t& field, int shownValue);
    // This device's port by the choice, logged as openLink() logs it.
    QString serialPortName();
    QString chosenPortName() const;
    // openLink() on `type`; on serial on `port`, or on this device's port
    // when it is null.
    int openLinkAs(int type, const QString* port);
    // Tells linkLost() once when the open USB link's transfers have failed.
    void noteUsbFailure();

    int m_deviceIndex;
    int m_interfaceType = 0;
    QString m_comPortTnvd;
    QString m_comPortCpFm;
    QString m_comPortCpTester;
    Ui::Connection* ui;
    QList<QSerialPortInfo> m_ports;
    UartProt* m_uartProt = nullptr;
    UsbProt* m_usbProt = nullptr;
    bool m_usbFailureTold = false;
    QString m_interfaceText;
    // The link last opened: its interface type (-1 never) and serial port.
    int m_lastOpenedType = -1;
    QString m_lastOpenedPort;
    // Where the link is held while the dialog shows.
    std::optional<Place> m_heldPlace;
    uint16_t m_vendorId;
    uint16_t m_productId;
    TnvdSettings m_tnvdSettings;
    bool m_calibrationEdited = false;
    // Tells the operator's changes to the calibration and hysteresis boxes
    // from the focus merely leaving them.
    OperatorEdits m_operatorEdits;
};
