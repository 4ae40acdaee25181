#pragma once
// Little-endian fields at any offset of a device block. The blocks put
// 16- and 32-bit fields at odd offsets, so they are read and written byte
// by byte and never through an overlaid structure.

#include <QByteArray>
#include <cstdint>

namespace le {

inline void putU8(QByteArray& out, int at, uint8_t value)
{
    out[at] = char(value);
}

inline void putU16(QByteArray& out, int at, uint16_t value)
{
    out[at] = char(value & 0xFF);
    out[at + 1] = char(value >> 8);
}

inline void putU32(QByteArray& out, int at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((value >> (8 * i)) & 0xFF);
}

inline uint16_t u16(const uint8_t* bytes, int at)
{
    return uint16_t(bytes[at] | (bytes[at + 1] << 8));
}

inline int16_t i16(const uint8_t* bytes, int at)
{
    return int16_t(u16(bytes, at));
}

inline uint32_t u32(const uint8_t* bytes, int at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16
           | uint32_t(bytes[at + 3]) << 24;
}

} // namespace le
