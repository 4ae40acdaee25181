#include "board.h"

#include "simcrc.h"

#include <algorithm>

namespace sim {

Bytes Board::answerReport(const Bytes& report)
{
    const Bytes request(report.size() > 3 ? report.begin() + 3 : report.end(), report.end());
    const Bytes status = answer(request);
    m_lastStatusSize = std::min(status.size(), kReportSize - 2);
    Bytes reply(kReportSize, 0);
    reply[1] = 0x01;
    std::copy_n(status.begin(), std::min(status.size(), kReportSize - 2), reply.begin() + 2);
    return reply;
}

bool Board::setInput(const std::string& name, double value)
{
    const auto it = m_inputs.find(name);
    if (it == m_inputs.end())
        return false;
    it->second = value;
    return true;
}

bool Board::value(const std::string& name, double& out) const
{
    const auto it = m_inputs.find(name);
    if (it == m_inputs.end())
        return false;
    out = it->second;
    return true;
}

double Board::secondsSinceLastCall()
{
    const auto now = std::chrono::steady_clock::now();
    const double seconds = m_called ? std::chrono::duration<double>(now - m_lastCall).count() : 0.0;
    m_lastCall = now;
    m_called = true;
    return seconds;
}

const BoardType* findBoardType(const std::string& kind)
{
    for (const BoardType& type : boardTypes())
        if (type.kind == kind)
            return &type;
    return nullptr;
}

const BoardType* findBoardTypeByIds(uint16_t vendorId, uint16_t productId)
{
    if (vendorId == 0 && productId == 0)
        return nullptr;
    for (const BoardType& type : boardTypes())
        if (type.vendorId == vendorId && type.productId == productId)
            return &type;
    return nullptr;
}

std::unique_ptr<Board> makeBoard(const std::string& kind)
{
    const BoardType* type = findBoardType(kind);
    return type ? type->make() : nullptr;
}

Bytes serialFrame(const Bytes& payload)
{
    // Laid out at its whole size at once. Grown from two bytes by insert(),
    // it made GCC 12 warn (-Warray-bounds, optimised builds) of a copy past
    // the two bytes: the part after the insertion point, which is empty, so
    // nothing was ever read there.
    const size_t crcAt = 2 + payload.size();
    Bytes frame(crcAt + 2);
    frame[0] = 0xFF;
    frame[1] = 0x01;
    std::copy(payload.begin(), payload.end(), frame.begin() + 2);
    const uint16_t crc = crc16(frame.data(), crcAt);
    frame[crcAt] = uint8_t(crc >> 8);
    frame[crcAt + 1] = uint8_t(crc & 0xFF);
    return frame;
}

} // namespace sim
