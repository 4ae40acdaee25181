/*
 * Computes both check sums bit by bit, eight shifts per byte and no lookup table, each starting
 * from an all-ones register; they differ only in width, polynomial and which top bit decides the
 * XOR.
 */
#include "link/crc.h"

uint8_t crc8(const uint8_t* data, uint8_t length)
{
    uint8_t crc = 0xFF;
    for (unsigned i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? static_cast<uint8_t>((crc << 1) ^ 0x31) : static_cast<uint8_t>(crc << 1);
    }
    return crc;
}

uint16_t crc16(const uint8_t* data, uint16_t length)
{
    uint16_t crc = 0xFFFF;
    for (unsigned i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}
