#pragma once
// The two blocks the flow meter speaks, as they travel: little-endian and
// packed, with 32-bit flows and 16-bit words at offsets that are no multiple
// of their width. Every field is written and read byte by byte, never through
// an overlaid struct.

#include "link/statusreply.h"

#include <QByteArray>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// How many calibration words the meter keeps: two points for each of three
// flow sensors, then the value at which flow 1 switches sensors.
constexpr int kCPFmCalibrationWords = 13;
using CPFmCalibration = std::array<uint16_t, kCPFmCalibrationWords>;

// Host to meter, 28 bytes, sent whole at every exchange; no check sum.
struct CPFmRequest {
    // 0 poll only; 1 store the calibration words below. Stays 1 until a
    // status block acknowledges the write.
    uint16_t command = 0;
    // FLOW1_IMP, FLOW1_IMP2, FLOW1_IMP3, FLOW1_IMP4, FLOW2_IMP .. FLOW2_IMP4,
    // FLOW3_IMP .. FLOW3_IMP4, FLOW1_SWITCH: the calibration dialog's order.
    CPFmCalibration calibration{};

    static constexpr int size = 28;

    QByteArray encode() const;
};

// Meter to host, 48 bytes, taken from the received bytes at offset 2.
struct CPFmStatus {
    int16_t temperature1 = 0;      // 0.01 degC
    uint32_t flow1First = 0;       // mL/min, flow 1 from the first sensor
    int16_t temperature2 = 0;      // 0.01 degC
    uint32_t flow2 = 0;            // mL/min
    uint32_t flow1Second = 0;      // mL/min, flow 1 from the second sensor
    uint8_t sensorSelect = 0;      // 0: the first sensor gives flow 1
    uint16_t acknowledgement = 0;  // 1: the calibration write was taken
    CPFmCalibration calibration{}; // the words the meter keeps, request order
    uint8_t checkByte = 0;         // CRC-8 over bytes 0..46

    static constexpr int size = 48;

    // Flow 1 from whichever sensor the meter reports as active.
    uint32_t flow1() const { return sensorSelect != 0 ? flow1Second : flow1First; }

    // The block from its first `length` bytes; empty when fewer than `size`.
    static std::optional<CPFmStatus> decode(const uint8_t* bytes, size_t length);
    // Whether byte 47 is the CRC-8 of bytes 0..46; false for a short block.
    static bool checkByteMatches(const uint8_t* bytes, size_t length);
};

// A reply of the meter: a serial frame must hold a whole status at least
// (a longer one is taken from its byte 2 on).
using CPFmReply = StatusReply<CPFmStatus>;
constexpr SerialLength kCPFmSerialLength = SerialLength::AtLeast;
