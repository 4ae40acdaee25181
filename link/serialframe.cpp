/*
 * Builds outgoing serial frames and judges incoming ones by their CRC-16. check() recomputes it
 * over everything before the last two bytes and reports only the first mismatching byte, high
 * before low.
 */
#include "link/serialframe.h"

#include "link/crc.h"

namespace SerialFrame {

QByteArray wrap(const uint8_t* payload, uint8_t length)
{
    QByteArray frame;
    frame.reserve(leadSize + length + crcSize);
    frame.append(char(0xFF)).append(char(0x01));
    if (length > 0)
        frame.append(reinterpret_cast<const char*>(payload), length);
    // The CRC also covers the lead bytes FF 01, not the payload alone.
    const uint16_t crc = crc16(reinterpret_cast<const uint8_t*>(frame.constData()), uint16_t(frame.size()));
    frame.append(char(crc >> 8)).append(char(crc & 0xFF));
    return frame;
}

Check check(const uint8_t* bytes, size_t size)
{
    Check c;
    if (!bytes || size < minimumSize || size > maximumSize)
        return c;
    // Because size is capped at 0xFFFF, the count fits in 16 bits; for a 5-byte frame the sum
    // covers bytes 0..2.
    const uint16_t crc = crc16(bytes, uint16_t(size - crcSize));
    const uint8_t high = uint8_t(crc >> 8);
    const uint8_t low = uint8_t(crc & 0xFF);
    if (high != bytes[size - 2]) {
        c.result = Check::BadCrcHigh;
        c.expected = high;
        c.coming = bytes[size - 2];
    } else if (low != bytes[size - 1]) {
        c.result = Check::BadCrcLow;
        c.expected = low;
        c.coming = bytes[size - 1];
    } else {
        c.result = Check::Accepted;
    }
    return c;
}

} // namespace SerialFrame
