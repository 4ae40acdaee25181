#pragma once
// The two check sums of the stand's protocols.

#include <cstdint>

// CRC-8, polynomial 0x31, initial 0xFF, MSB first, no final XOR: the last
// byte of every device status block. `length` is a byte count, so one call
// covers at most 255 bytes.
uint8_t crc8(const uint8_t* data, uint8_t length);

// The stand's CRC-16: polynomial 0x1021, initial 0xFFFF, but each byte is
// XORed into the LOW half of the register before its eight shifts. That is
// not CRC-16/CCITT-FALSE (which XORs into the high half), so no library
// routine can stand in for it. Closes every serial frame, high byte first.
uint16_t crc16(const uint8_t* data, uint16_t length);
