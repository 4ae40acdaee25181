#pragma once
// What the main window and the partner panels rely on in each device panel
// (test bench, flow meter, CP tester). A panel inherits it after QWidget.

#include <QString>

class AbstractDevice {
public:
    virtual ~AbstractDevice() = default;

    // Opens the panel's link: 1 open, -1 no Connection, -2 openLink failed.
    virtual int connectDevice() = 0;
    // Stops exchanging, closes the link, emits code 0; always 1.
    virtual int disconnectDevice() = 0;
    // The panel's log tag: "Tnvd", "CPFm" or "CPTester".
    virtual QString deviceName() = 0;
    // Tells the other panels the serial port names (the test bench only).
    virtual void announceComPorts() = 0;
    // Shows the latest accepted status block.
    virtual void refreshView(bool valid) = 0;

    // Set by each status block that passed its checks, cleared by every
    // expiry of the panel's link-check timer.
    bool dataValid = false;
};
