#pragma once
// The two blocks the test bench controller speaks, as they travel: little-
// endian, packed, many 16-bit fields at odd offsets. Each field is written
// and read byte by byte, never through an overlaid struct.

#include "link/statusreply.h"

#include <QByteArray>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Host to bench, 34 bytes, sent whole at every exchange; no check sum.
struct TnvdRequest {
    uint8_t run = 0;                // 1 run the motor
    uint8_t direction = 0;          // 0 or 1
    uint16_t rpm = 0;               // speed set point, rev/min
    uint8_t shieldOpen = 0;
    uint8_t shieldClose = 0;
    uint16_t cycles = 0;
    uint16_t temperature = 0;       // set point, degC
    uint8_t angleZero = 0;          // until the status acknowledges it
    uint8_t fuelPump = 0;
    uint16_t pressure1 = 0;         // as the CP tester gave them
    uint16_t pressure2 = 0;
    uint16_t calibrationWrite = 0;  // 1: store the calibration words below
    // The calibration words, in the order the controller keeps them.
    uint16_t encoderImpulses = 0;
    uint16_t sensorType = 0;        // 1 NTC, 0 PTC
    uint16_t calPoint1 = 0;
    uint16_t calValue1 = 0;
    uint16_t calPoint2 = 0;
    uint16_t calValue2 = 0;
    uint16_t hysteresis = 0;        // degC
    uint16_t temperatureCopy = 0;   // the controller reads the set point here too

    static constexpr int size = 34;
    // A pressure module's set point for no pressure: its zero lies 100 up.
    static constexpr uint16_t pressureAtRest = 100;

    // Whether the bench, given this request, drives something: the motor,
    // the fuel pump or a pressure module above its rest.
    bool drives() const;

    QByteArray encode() const;
};

// Bench to host, 90 bytes, taken from the received bytes at offset 2.
struct TnvdStatus {
    uint8_t invStart = 0;                 // REAL_INV_start
    uint8_t invDirect = 0;                // REAL_INV_direct
    uint16_t rpm = 0;                     // REAL_inv_rpm_val, rev/min
    uint8_t shieldOpen = 0;               // REAL_shield_open
    uint16_t cycles = 0;                  // REAL_cycle_val, still to run
    int16_t temperatureTenths = 0;        // REAL_temperat_val, 0.1 degC
    uint16_t module1Pressure = 0;         // raw
    uint16_t module1Temperature = 0;      // raw
    uint16_t module2Pressure = 0;         // raw
    uint16_t module2Temperature = 0;      // raw
    uint8_t angleZeroAck = 0;             // 1: the zero request was taken
    std::array<uint16_t, 12> injectionAngles{};   // PZ1..PZ12, 0.01 deg
    uint8_t din1 = 0;                     // tank: 0 minimum level
    uint8_t din2 = 0;                     // stop: 0 stop button pressed
    uint8_t din3 = 0;
    uint8_t encA = 0;
    uint8_t encB = 0;
    uint8_t encZ = 0;
    uint16_t angle = 0;                   // shaft angle, 0.01 deg
    uint16_t error = 0;
    uint32_t heatCool = 0;                // bit 0 heater, bit 1 cooler
    uint16_t calibrationAck = 0;          // 1: the calibration write was taken
    // The calibration words the controller keeps, in the request's order.
    std::array<uint16_t, 7> storedCalibration{};
    int16_t deviceTemperatureSetPoint = 0;   // degC
    uint8_t checkByte = 0;                // CRC-8 over bytes 0..88

    static constexpr int size = 90;

    bool tankAtMinimum() const { return din1 == 0; }
    bool stopPressed() const { return din2 == 0; }

    // The block from its first `length` bytes; empty when fewer than `size`.
    static std::optional<TnvdStatus> decode(const uint8_t* bytes, size_t length);
    // Whether byte 89 is the CRC-8 of bytes 0..88; false for a short block.
    static bool checkByteMatches(const uint8_t* bytes, size_t length);
};

// A reply of the bench: a serial frame must be exactly one whole frame.
using TnvdReply = StatusReply<TnvdStatus>;
constexpr SerialLength kTnvdSerialLength = SerialLength::Exact;
