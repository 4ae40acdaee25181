#pragma once
// A board that answers every request with a block made from it, for checking
// the links end to end: "ECHO", an exchange counter, the request's length,
// its first 16 bytes (zero-padded) and the block's CRC-8 as the last byte,
// 23 bytes in all.

#include "../board.h"

namespace sim {

class EchoBoard : public Board {
public:
    static constexpr size_t kEchoedBytes = 16;
    static constexpr size_t kStatusSize = 4 + 1 + 1 + kEchoedBytes + 1;

    Bytes answer(const Bytes& request) override;
    bool value(const std::string& name, double& out) const override;

    // The block the board gives for `request` as its `exchange`-th answer
    // (counting from 1, wrapping at 256); tests build their expectation here.
    static Bytes statusFor(const Bytes& request, unsigned exchange);

private:
    unsigned m_exchanges = 0;
};

} // namespace sim
