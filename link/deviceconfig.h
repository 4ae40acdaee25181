#pragma once
// The settings every panel and the main window share: widget style, timing
// periods and the test bench's sensor settings. The test bench panel fills
// it from "./config.ini" while it is constructed; the others read it after.

#include "base/platform.h"

#include <QString>
#include <cstdint>

struct DeviceConfig {
    // Without a STYLE in "./config.ini" the platform's own style, quietly:
    // naming one the platform lacks would raise a warning at every start.
    QString style = platform::defaultStyleName();
    uint16_t statusBarTimeout = 6000;       // ms
    QString tnvdInterface = QStringLiteral("USB");
    uint16_t sendTimeout = 150;             // ms, test bench exchange period
    uint16_t connectCheckTimeout = 5000;    // ms, every panel's link-check period
    uint16_t pressButtTimeout = 150;        // ms, press-and-hold repeat
    uint8_t termoSensorType = 0;            // 1 NTC, 0 PTC
    uint16_t encoderImpulseCnt = 1024;
    QString cpfmInterface;
    QString cptesterInterface;

    // Stored periods outside 1..64000 fall back to the field's default, so no
    // timer ever gets the interval 0 from this record.
    static uint16_t periodOrDefault(long long stored, uint16_t fallback);
};

// The one record of the running program. Tests may assign a fresh
// DeviceConfig{} to start from the defaults again.
DeviceConfig& sharedDeviceConfig();
