#pragma once
// The test bench's own settings, carried by its Connection: the values the
// bench controller keeps (sensor, encoder, calibration, hysteresis) and the
// display flags of the bench's settings dialog.

#include <QString>
#include <array>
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

    // The seven words the bench keeps, in the order they travel: encoder
    // count, sensor type, point 1, value 1, point 2, value 2, hysteresis.
    std::array<uint16_t, 7> calibrationWords() const;
    void setCalibrationWords(const std::array<uint16_t, 7>& words);
};

// Reads the group TNVD of the defaults file at `path` ("tnvd.ini") into
// `settings`: CDOT_P1, CDOT_P2, CDATA_P1, CDATA_P2, DIFF_TEMP and ENC_CNT,
// each kept in 16 bits. A key that is missing or not a number leaves its
// field as it was. Returns how many keys were taken, or -1 when there is no
// such file or QSettings cannot read it (nothing is taken then).
int readTnvdDefaults(const QString& path, TnvdSettings& settings);
