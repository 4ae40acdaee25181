/*
 * Packs the host's request into its 54-byte little-endian block, unpacks the 41-byte status block
 * and checks its CRC-8 byte, and builds and reads the pages of the rail-pressure curve. Each field
 * goes in or out at a fixed offset through putU16, putU32 and u16. decode does not look at the
 * check byte; checkByteMatches does that on its own.
 */
#include "cptester/cptesterblocks.h"

#include "link/crc.h"
#include "link/lebytes.h"

using namespace le;

namespace {

// The 12 calibration words follow calibrationWrite: 30 + 2 × 11 = 52, so the last word fills bytes
// 52 and 53, the request's end.
constexpr int kRequestCalibrationAt = 30;
// Here they follow calibrationAck and end at byte 39, leaving byte 40 for the check byte.
constexpr int kStatusCalibrationAt = 16;
constexpr int kCheckByte = CPTesterStatus::size - 1;
constexpr size_t kSerialCrcBytes = 2;

} // namespace

bool CPTesterRequest::drives() const
{
    return hpPressure != 0 || lp1Duty != 0 || lp1Current != 0 || lp2Duty != 0 || lp2Current != 0;
}

QByteArray CPTesterRequest::encode() const
{
    QByteArray out(size, '\0');
    putU16(out, 0, hpPressure);
    putU32(out, 2, hpPwm);
    putU32(out, 6, lp1Pwm);
    putU16(out, 10, lp1Duty);
    putU16(out, 12, lp1Current);
    putU16(out, 14, lp1Mode);
    putU32(out, 16, lp2Pwm);
    putU16(out, 20, lp2Duty);
    putU16(out, 22, lp2Current);
    putU16(out, 24, lp2Mode);
    putU16(out, 26, flags);
    putU16(out, 28, calibrationWrite);
    for (int word = 0; word < kCPTesterCalibrationWords; ++word)
        putU16(out, kRequestCalibrationAt + 2 * word, calibration[size_t(word)]);
    return out;
}

std::optional<CPTesterStatus> CPTesterStatus::decode(const uint8_t* bytes, size_t length)
{
    if (!bytes || length < size_t(size))
        return std::nullopt;
    CPTesterStatus s;
    s.pumpRpm = u16(bytes, 0);
    s.railPressure = u16(bytes, 2);
    s.hpDuty = u16(bytes, 4);
    s.lp1Current = u16(bytes, 6);
    s.lp1Duty = u16(bytes, 8);
    s.lp2Current = u16(bytes, 10);
    s.lp2Duty = u16(bytes, 12);
    s.calibrationAck = u16(bytes, 14);
    for (int word = 0; word < kCPTesterCalibrationWords; ++word)
        s.calibration[size_t(word)] = u16(bytes, kStatusCalibrationAt + 2 * word);
    s.checkByte = bytes[kCheckByte];
    return s;
}

bool CPTesterStatus::checkByteMatches(const uint8_t* bytes, size_t length)
{
    if (!bytes || length < size_t(size))
        return false;
    // The CRC-8 covers bytes 0..39 and is compared with byte 40.
    return crc8(bytes, uint8_t(kCheckByte)) == bytes[kCheckByte];
}

namespace CPTesterGraph {

QByteArray pageRequest(int rpm, int page)
{
    QByteArray out(requestSize, '\0');
    out[0] = char(0xFF);
    out[1] = char(0x02);
    // The speed goes high byte first, unlike the blocks: 1500 rev/min is sent as 05 DC.
    out[2] = char((rpm >> 8) & 0xFF);
    out[3] = char(rpm & 0xFF);
    out[4] = char(page);
    return out;
}

Page readPage(const uint8_t* data, size_t count, bool serialLink)
{
    Page page;
    if (!data)
        return page;
    page.complete = count >= size_t(completePageBytes);
    const size_t start = size_t(serialLink ? serialSampleStart : usbSampleStart);
    // A serial frame's last two bytes are its CRC-16 and are left out; a frame of two bytes or
    // fewer yields no samples.
    const size_t end = serialLink ? (count > kSerialCrcBytes ? count - kSerialCrcBytes : 0) : count;
    // For a 256-byte USB reply, words are read at 6, 8, … 254, which gives 125 samples.
    for (size_t at = start; at + 1 < end && page.samples.size() < samplesPerPage; at += 2)
        page.samples.append(u16(data, int(at)));
    return page;
}

} // namespace CPTesterGraph
