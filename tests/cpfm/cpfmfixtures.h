#pragma once
// Flow meter status blocks laid out by hand from the block table, with their
// CRC-8 worked out bit by bit here rather than with Korvane's routine.

#include "support/testsupport.h"

#include <QByteArray>
#include <cstdint>

namespace cpfmtest {

inline uint8_t checkByteOf(const QByteArray& block)
{
    return korvanetest::referenceCrc8(block, 47);
}

inline void sealStatus(QByteArray& block)
{
    block[47] = char(checkByteOf(block));
}

// A value of its own at every field; `acknowledgement` as given.
inline QByteArray handMadeStatus(uint16_t acknowledgement = 0x0201)
{
    QByteArray s(48, '\0');
    auto put = [&s](int at, std::initializer_list<int> values) {
        for (int v : values)
            s[at++] = char(v);
    };
    put(0, {0xDA, 0xFD});                 // temperature 1: -550, -5.5 degC
    put(2, {0x40, 0xE2, 0x01, 0x00});     // flow 1, first sensor: 123456 mL/min
    put(6, {0x29, 0x09});                 // temperature 2: 2345
    put(8, {0x40, 0x0D, 0x03, 0x00});     // flow 2: 200000
    put(12, {0xEE, 0xEE});                // not read
    put(14, {0xEF, 0xCD, 0xAB, 0x89});    // flow 1, second sensor: top bit set
    put(18, {0x02});                      // sensor select
    put(19, {acknowledgement & 0xFF, acknowledgement >> 8});
    for (int word = 0; word < 13; ++word)
        put(21 + 2 * word, {0x10 + word, 0x30 + word});
    sealStatus(s);
    return s;
}

// Calibration word i of handMadeStatus().
inline uint16_t handMadeCalibration(int word)
{
    return uint16_t((0x30 + word) << 8 | (0x10 + word));
}

} // namespace cpfmtest
