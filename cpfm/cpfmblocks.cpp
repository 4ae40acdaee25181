#include "cpfm/cpfmblocks.h"

#include "link/crc.h"
#include "link/lebytes.h"

using namespace le;

namespace {

constexpr int kRequestCalibrationAt = 2;
constexpr int kStatusCalibrationAt = 21;
constexpr int kCheckByte = CPFmStatus::size - 1;

} // namespace

QByteArray CPFmRequest::encode() const
{
    QByteArray out(size, '\0');
    putU16(out, 0, command);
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

CPFmReply CPFmReply::check(const uint8_t* data, size_t count, bool serialLink)
{
    CPFmReply reply;
    if (count == 0) {
        reply.result = Nothing;
        return reply;
    }
    if (!data) {
        reply.result = NoData;
        return reply;
    }
    // A serial reply must be a whole frame; a USB report must at least reach
    // the end of the status, or the check would read past what arrived.
    const size_t needed = serialLink ? size_t(serialFrameSize) : size_t(statusOffset + CPFmStatus::size);
    if (count < needed) {
        reply.result = TooShort;
        return reply;
    }
    const uint8_t* block = data + statusOffset;
    if (!serialLink && !CPFmStatus::checkByteMatches(block, size_t(CPFmStatus::size))) {
        reply.result = BadCheckByte;
        return reply;
    }
    reply.status = CPFmStatus::decode(block, size_t(CPFmStatus::size));
    reply.result = Taken;
    return reply;
}
