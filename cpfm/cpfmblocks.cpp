/*
 * Packs the request into its 28 bytes and unpacks a 48-byte status field by field at fixed offsets
 * through the little-endian helpers. decode() does not test the check byte: checkByteMatches()
 * does that on the same bytes, apart from it.
 */
#include "cpfm/cpfmblocks.h"

#include "link/crc.h"
#include "link/lebytes.h"

using namespace le;

namespace {

constexpr int kRequestCalibrationAt = 2;
// The 13 status words fill bytes 21..46 (21 + 26 = 47) and end just before the check byte at 47.
constexpr int kStatusCalibrationAt = 21;
constexpr int kCheckByte = CPFmStatus::size - 1;

} // namespace

QByteArray CPFmRequest::encode() const
{
    QByteArray out(size, '\0');
    putU16(out, 0, command);
    // Command at 0, then 13 words from offset 2 up to byte 27: together they fill all 28 bytes.
    for (int word = 0; word < kCPFmCalibrationWords; ++word)
        putU16(out, kRequestCalibrationAt + 2 * word, calibration[size_t(word)]);
    return out;
}

std::optional<CPFmStatus> CPFmStatus::decode(const uint8_t* bytes, size_t length)
{
    if (!bytes || length < size_t(size))
        return std::nullopt;
    CPFmStatus s;
    s.temperature1 = i16(bytes, 0);
    s.flow1First = u32(bytes, 2);
    s.temperature2 = i16(bytes, 6);
    s.flow2 = u32(bytes, 8);
    // Bytes 12 and 13 carry nothing Korvane uses.
    s.flow1Second = u32(bytes, 14);
    s.sensorSelect = bytes[18];
    s.acknowledgement = u16(bytes, 19);
    for (int word = 0; word < kCPFmCalibrationWords; ++word)
        s.calibration[size_t(word)] = u16(bytes, kStatusCalibrationAt + 2 * word);
    s.checkByte = bytes[kCheckByte];
    return s;
}

bool CPFmStatus::checkByteMatches(const uint8_t* bytes, size_t length)
{
    if (!bytes || length < size_t(size))
        return false;
    return crc8(bytes, uint8_t(kCheckByte)) == bytes[kCheckByte];
}
