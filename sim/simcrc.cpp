/*
 * Both checks are computed bit by bit, most significant bit first: after each byte enters the
 * register, eight shifts fold in the polynomial whenever the top bit was set.
 */
#include "simcrc.h"

namespace sim {

uint8_t crc8(const uint8_t* data, size_t length)
{
    unsigned reg = 0xFF;
    for (size_t i = 0; i < length; ++i) {
        reg ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x80) ? ((reg << 1) ^ 0x31) & 0xFF : (reg << 1) & 0xFF;
    }
    return uint8_t(reg);
}

uint16_t crc16(const uint8_t* data, size_t length)
{
    unsigned reg = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        reg ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x8000) ? ((reg << 1) ^ 0x1021) & 0xFFFF : (reg << 1) & 0xFFFF;
    }
    return uint16_t(reg);
}

} // namespace sim
