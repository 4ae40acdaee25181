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
    Bytes frame{0xFF, 0x01};
    frame.insert(frame.end(), payload.begin(), payload.end());
    const uint16_t crc = crc16(frame.data(), frame.size());
    frame.push_back(uint8_t(crc >> 8));
    frame.push_back(uint8_t(crc & 0xFF));
    return frame;
}

} // namespace sim
