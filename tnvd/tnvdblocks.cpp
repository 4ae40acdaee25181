/*
 * Turns the request into its 34 wire bytes and the 90-byte status back into fields, each at a
 * fixed little-endian offset. encode and decode move fields one by one, so field order in the
 * structs has no effect on the bytes. decode does not test the check byte; checkByteMatches is a
 * separate test on the same received bytes.
 */
#include "tnvd/tnvdblocks.h"

#include "link/crc.h"
#include "link/lebytes.h"

using namespace le;

namespace {

// Byte 89: the check byte's index and also the number of bytes the CRC covers (0..88).
constexpr int kCheckByte = TnvdStatus::size - 1;

} // namespace

bool TnvdRequest::drives() const
{
    // A pressure set point counts only above its rest value: 100 leaves drives() false, 101 makes
    // it true.
    return run != 0 || fuelPump != 0 || pressure1 > pressureAtRest || pressure2 > pressureAtRest;
}

QByteArray TnvdRequest::encode() const
{
    // Starts zeroed, but the fields fill offsets 0..33, so every byte is written.
    QByteArray out(size, '\0');
    putU8(out, 0, run);
    putU8(out, 1, direction);
    putU16(out, 2, rpm);
    putU8(out, 4, shieldOpen);
    putU8(out, 5, shieldClose);
    putU16(out, 6, cycles);
    putU16(out, 8, temperature);
    putU8(out, 10, angleZero);
    putU8(out, 11, fuelPump);
    putU16(out, 12, pressure1);
    putU16(out, 14, pressure2);
    putU16(out, 16, calibrationWrite);
    putU16(out, 18, encoderImpulses);
    putU16(out, 20, sensorType);
    putU16(out, 22, calPoint1);
    putU16(out, 24, calValue1);
    putU16(out, 26, calPoint2);
    putU16(out, 28, calValue2);
    putU16(out, 30, hysteresis);
    putU16(out, 32, temperatureCopy);
    return out;
}

std::optional<TnvdStatus> TnvdStatus::decode(const uint8_t* bytes, size_t length)
{
    // A null pointer or fewer than 90 bytes gives no status; bytes past 90 are ignored.
    if (!bytes || length < size_t(size))
        return std::nullopt;
    TnvdStatus s;
    s.invStart = bytes[0];
    s.invDirect = bytes[1];
    s.rpm = u16(bytes, 2);
    s.shieldOpen = bytes[4];
    // Offset 5, since shieldOpen takes byte 4; bytes 13..14, 20 and 45..56 go into no field.
    s.cycles = u16(bytes, 5);
    s.temperatureTenths = i16(bytes, 7);
    s.module1Pressure = u16(bytes, 9);
    s.module1Temperature = u16(bytes, 11);
    s.module2Pressure = u16(bytes, 15);
    s.module2Temperature = u16(bytes, 17);
    s.angleZeroAck = bytes[19];
    // Channel k sits at 21+2k, so channel 11 ends at byte 44.
    for (int channel = 0; channel < 12; ++channel)
        s.injectionAngles[size_t(channel)] = u16(bytes, 21 + 2 * channel);
    s.din1 = bytes[57];
    s.din2 = bytes[58];
    s.din3 = bytes[59];
    s.encA = bytes[60];
    s.encB = bytes[61];
    s.encZ = bytes[62];
    s.angle = u16(bytes, 63);
    s.error = u16(bytes, 65);
    s.heatCool = u32(bytes, 67);
    s.calibrationAck = u16(bytes, 71);
    for (int word = 0; word < 7; ++word)
        s.storedCalibration[size_t(word)] = u16(bytes, 73 + 2 * word);
    s.deviceTemperatureSetPoint = i16(bytes, 87);
    // Only copied here, never compared.
    s.checkByte = bytes[kCheckByte];
    return s;
}

bool TnvdStatus::checkByteMatches(const uint8_t* bytes, size_t length)
{
    if (!bytes || length < size_t(size))
        return false;
    // For an intact block, CRC-8 over bytes 0..88 equals byte 89.
    return crc8(bytes, uint8_t(kCheckByte)) == bytes[kCheckByte];
}
