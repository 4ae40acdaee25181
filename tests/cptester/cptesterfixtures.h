#pragma once
// CP tester blocks laid out by hand from the block tables, with their CRC-8
// worked out bit by bit here rather than with Korvane's routine, and the
// serial frames around them as the stand makes them.

#include "support/testsupport.h"

#include "board.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace cptestertest {

constexpr int kStatusSize = 41;

inline void sealStatus(QByteArray& block)
{
    block[40] = char(korvanetest::referenceCrc8(block, 40));
}

inline void putWord(QByteArray& block, int at, int value)
{
    block[at] = char(value & 0xFF);
    block[at + 1] = char((value >> 8) & 0xFF);
}

// The 16-bit field at `at`, low byte first, as putWord lays it.
inline int wordAt(const QByteArray& block, int at)
{
    return int(quint8(block[at])) | int(quint8(block[at + 1])) << 8;
}

// A value of its own at every field, each word with both bytes non-zero so
// a swapped or shifted read shows.
inline QByteArray handMadeStatus(int acknowledgement = 0x0201)
{
    QByteArray s(kStatusSize, '\0');
    putWord(s, 0, 1500);      // pump speed
    putWord(s, 2, 1234);      // rail pressure, bar
    putWord(s, 4, 9000);      // HP duty, 1/180 %: 50 %
    putWord(s, 6, 1240);      // LP1 current, 0.01 A
    putWord(s, 8, 455);       // LP1 duty, 0.1 %
    putWord(s, 10, 0x0302);   // LP2 current
    putWord(s, 12, 0x0504);   // LP2 duty
    putWord(s, 14, acknowledgement);
    for (int word = 0; word < 12; ++word)
        putWord(s, 16 + 2 * word, (0x30 + word) << 8 | (0x10 + word));
    sealStatus(s);
    return s;
}

// Calibration word i of handMadeStatus().
inline uint16_t handMadeCalibration(int word)
{
    return uint16_t((0x30 + word) << 8 | (0x10 + word));
}

// FF 01, the payload and its CRC-16, as the stand frames it.
inline QByteArray serialFrame(const QByteArray& payload)
{
    const sim::Bytes frame = sim::serialFrame(sim::Bytes(payload.begin(), payload.end()));
    return QByteArray(reinterpret_cast<const char*>(frame.data()), int(frame.size()));
}

// Exactly the bytes given, on the heap without a spare byte behind them, so
// a read past the end shows under AddressSanitizer.
inline std::vector<uint8_t> exactBytes(const QByteArray& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace cptestertest
