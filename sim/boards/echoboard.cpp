/*
 * Builds the echo block from the request and the exchange count alone. The same static statusFor
 * serves both answer and tests, so a test predicts each answer exactly.
 */
#include "echoboard.h"

#include "../simcrc.h"

#include <algorithm>

namespace sim {

Bytes EchoBoard::statusFor(const Bytes& request, unsigned exchange)
{
    // Only the counter's low byte is sent, so the 256th answer carries 0. A 300-byte request
    // reports a length of 255.
    Bytes status{'E', 'C', 'H', 'O', uint8_t(exchange & 0xFF), uint8_t(std::min<size_t>(request.size(), 255))};
    for (size_t i = 0; i < kEchoedBytes; ++i)
        status.push_back(i < request.size() ? request[i] : 0);
    // The CRC covers the 22 bytes before it.
    status.push_back(crc8(status.data(), status.size()));
    return status;
}

Bytes EchoBoard::answer(const Bytes& request)
{
    ++m_exchanges;
    return statusFor(request, m_exchanges);
}

bool EchoBoard::value(const std::string& name, double& out) const
{
    if (name != "exchanges")
        return false;
    out = m_exchanges;
    return true;
}

} // namespace sim
