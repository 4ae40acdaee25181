#pragma once
// Little-endian fields of the boards' blocks, for the board models. The
// stand keeps its own copy of these few lines on purpose: it shares no code
// with Korvane, so a misread offset on either side shows up in a test.

#include "../board.h"

#include <algorithm>
#include <string>

namespace sim {

// Reads past the end of a short request give 0: a board answers whatever
// it is sent.
inline uint8_t get8(const Bytes& b, size_t at)
{
    return at < b.size() ? b[at] : 0;
}

inline uint16_t get16(const Bytes& b, size_t at)
{
    return at + 1 < b.size() ? uint16_t(b[at] | (b[at + 1] << 8)) : 0;
}

inline void put16(Bytes& b, size_t at, int value)
{
    const auto v = uint16_t(value);
    b[at] = uint8_t(v & 0xFF);
    b[at + 1] = uint8_t(v >> 8);
}

inline void put32(Bytes& b, size_t at, uint32_t v)
{
    for (size_t i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// The number behind `prefix` in a value name such as "stored7", when the
// name is exactly that and the number lies below `count`.
inline bool indexedName(const std::string& name, const std::string& prefix, size_t count, size_t& index)
{
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size())
        return false;
    const std::string digits = name.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 2)
        return false;
    index = size_t(std::stoi(digits));
    return index < count;
}

// The value names every board with a calibration table answers:
// "request<k>" (word k of the last request) and "stored<k>" (word k kept).
template <class Words>
bool calibrationValue(const std::string& name, const Words& request, const Words& stored, double& out)
{
    size_t word = 0;
    if (indexedName(name, "request", request.size(), word)) {
        out = request[word];
        return true;
    }
    if (indexedName(name, "stored", stored.size(), word)) {
        out = stored[word];
        return true;
    }
    return false;
}

} // namespace sim
