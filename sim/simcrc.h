#pragma once
// The stand's own copies of the two check sums. The simulated boards do not
// share Korvane's code, so a fault on either side shows up as a failed check
// instead of cancelling out.

#include <cstddef>
#include <cstdint>

namespace sim {

// CRC-8: polynomial 0x31, start 0xFF, no reflection, no final XOR.
uint8_t crc8(const uint8_t* data, size_t length);

// The boards' CRC-16: polynomial 0x1021, start 0xFFFF, each byte enters the
// low half of the register.
uint16_t crc16(const uint8_t* data, size_t length);

} // namespace sim
