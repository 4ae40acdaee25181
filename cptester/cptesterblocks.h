#pragma once
// The blocks the CP tester board speaks, as they travel: little-endian and
// packed, with 32-bit frequencies and 16-bit words at offsets that are no
// multiple of their width. Every field is written and read byte by byte,
// never through an overlaid struct. Besides the control and status blocks
// the board hands out the rail-pressure curve in pages of sample words.

#include "link/statusreply.h"

#include <QByteArray>
#include <QVector>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// The calibration table the board keeps, in the same order in the request,
// the status and the settings dialog: pressure point 1, value at point 1,
// point 2, value at point 2; the same four for current 1 (LP1) and for
// current 2 (LP2).
constexpr int kCPTesterCalibrationWords = 12;
using CPTesterCalibration = std::array<uint16_t, kCPTesterCalibrationWords>;

// Host to board, 54 bytes, sent whole at every normal exchange; no check sum.
struct CPTesterRequest {
    uint16_t hpPressure = 0;        // bar
    uint32_t hpPwm = 0;             // Hz; always 0 in this release
    uint32_t lp1Pwm = 0;            // Hz
    uint16_t lp1Duty = 0;           // %
    uint16_t lp1Current = 0;        // 0.01 A
    uint16_t lp1Mode = 0;           // 1 current regulation, 0 duty
    uint32_t lp2Pwm = 0;            // Hz
    uint16_t lp2Duty = 0;           // %
    uint16_t lp2Current = 0;        // 0.01 A
    uint16_t lp2Mode = 0;           // 1 current regulation, 0 duty
    uint16_t flags = 0;             // bit 0 24 V supply, bit 1 HP0 test, bit 2 CR/CP2 test
    // 1 while the calibration words below are to be stored; stays 1 until a
    // status block acknowledges them.
    uint16_t calibrationWrite = 0;
    CPTesterCalibration calibration{};

    static constexpr int size = 54;
    // The bits of `flags`.
    static constexpr uint16_t supply24VFlag = 0x1;
    static constexpr uint16_t hp0Flag = 0x2;
    static constexpr uint16_t crCp2Flag = 0x4;

    // Whether the board, given this request, drives a regulator: an HP set
    // point or an LP current or duty. A PWM frequency alone drives nothing.
    bool drives() const;
    // Whether it leaves a PWM frequency set, driving or not: a run's own
    // stops keep them, only the end of the program takes them off.
    bool holdsFrequency() const { return hpPwm != 0 || lp1Pwm != 0 || lp2Pwm != 0; }
    QByteArray encode() const;
};

// Board to host, 41 bytes, taken from the received bytes at offset 2.
struct CPTesterStatus {
    uint16_t pumpRpm = 0;           // rev/min
    uint16_t railPressure = 0;      // bar
    uint16_t hpDuty = 0;            // 1/180 %
    uint16_t lp1Current = 0;        // 0.01 A
    uint16_t lp1Duty = 0;           // 0.1 %
    uint16_t lp2Current = 0;        // 0.01 A
    uint16_t lp2Duty = 0;           // 0.1 %
    uint16_t calibrationAck = 0;    // 1: the calibration words were taken
    CPTesterCalibration calibration{};   // the words the board keeps
    uint8_t checkByte = 0;          // CRC-8 over bytes 0..39

    static constexpr int size = 41;

    // The block from its first `length` bytes; empty when fewer than `size`.
    static std::optional<CPTesterStatus> decode(const uint8_t* bytes, size_t length);
    // Whether byte 40 is the CRC-8 of bytes 0..39; false for a short block.
    static bool checkByteMatches(const uint8_t* bytes, size_t length);
};

// A reply of the board: a serial frame must hold the two lead bytes, a whole
// status and the frame's CRC-16 at least (45 bytes).
using CPTesterReply = StatusReply<CPTesterStatus>;
constexpr SerialLength kCPTesterSerialLength = SerialLength::AtLeast;

// One page of the rail-pressure curve. The request is FF 02, the bench
// speed high byte first, and the page number (0 or 1); the reply carries up
// to 125 little-endian sample words from byte 6 of a USB report or byte 5 of
// a serial frame.
namespace CPTesterGraph {

constexpr int requestSize = 5;
constexpr int samplesPerPage = 125;
// A page shorter than this did not come whole.
constexpr int completePageBytes = 250;
constexpr int usbSampleStart = 6;
constexpr int serialSampleStart = 5;

QByteArray pageRequest(int rpm, int page);

struct Page {
    QVector<quint16> samples;
    // At least a whole page's bytes arrived.
    bool complete = false;
};

// The samples of one reply of `count` bytes. A serial frame ends in its
// CRC-16, which is never read as a sample.
Page readPage(const uint8_t* data, size_t count, bool serialLink);

} // namespace CPTesterGraph
