#pragma once
// The serial link's frame, apart from the port: FF 01, the payload, then the
// CRC-16 of those bytes, high byte first. Both directions use it. A received
// frame is judged on its CRC-16 alone; its lead bytes are the panels' affair.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace SerialFrame {

constexpr int leadSize = 2;   // FF 01
constexpr int crcSize = 2;
// Fewer bytes than this cannot hold a CRC-16 behind anything.
constexpr size_t minimumSize = 3;
// A read hands out its length as a 16-bit count.
constexpr size_t maximumSize = 0xFFFF;

// The frame around `length` payload bytes.
QByteArray wrap(const uint8_t* payload, uint8_t length);

struct Check {
    enum Result {
        Accepted,
        WrongLength,   // too short for a CRC-16, or too long to hand out
        BadCrcHigh,    // the second-to-last byte is not the CRC-16's high byte
        BadCrcLow,     // the last byte is not its low byte
    };
    Result result = WrongLength;
    // For a bad CRC byte: the byte the CRC-16 asks for, and the byte that came.
    uint8_t expected = 0;
    uint8_t coming = 0;

    bool accepted() const { return result == Accepted; }
};

// Whether the `size` bytes that arrived form a frame the link hands on.
Check check(const uint8_t* bytes, size_t size);

} // namespace SerialFrame
