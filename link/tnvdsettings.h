#pragma once
// The test bench's own settings, carried by its Connection: the values the
// bench controller keeps (sensor, encoder, calibration, hysteresis) and the
// display flags of the bench's settings dialog.

#include <cstdint>

struct TnvdSettings {
    uint8_t sensorType = 0;          // 1 NTC, 0 PTC
    uint16_t encoderImpulses = 1024; // impulses per turn
    uint16_t calPoint1 = 0;
    uint16_t calPoint2 = 0;
    uint16_t calValue1 = 0;
    uint16_t calValue2 = 0;
    uint16_t tempHysteresis = 0;
    bool angleOn = false;
    bool pumpOn = false;
    bool cyclesOn = false;
};
