#pragma once
// One fuzz target per board for the status-reply check: the bytes a link
// hands out go through the panel's check as they would on a serial and on a
// USB link. A reply is taken only when it holds the whole block (and, on
// serial, the frame's CRC-16 behind it); a block taken from USB must carry
// its CRC-8, and the same block with any one byte damaged must not be taken.

#include "fuzzcheck.h"
#include "link/statusreply.h"

#include <cstring>
#include <memory>

template <class Status>
void fuzzStatusReply(const uint8_t* data, size_t size, SerialLength serialRule)
{
    using Reply = StatusReply<Status>;
    for (const bool serialLink : {true, false}) {
        const Reply reply = Reply::check(data, size, serialLink, serialRule);
        FUZZ_CHECK((reply.result == Reply::Taken) == reply.status.has_value());
        if (!reply.status)
            continue;
        const size_t crc16 = serialLink ? 2 : 0;
        FUZZ_CHECK(size >= size_t(Reply::statusOffset + Status::size) + crc16);
        const uint8_t* block = data + Reply::statusOffset;
        FUZZ_CHECK(reply.status->checkByte == block[Status::size - 1]);
        if (serialLink)
            continue;
        FUZZ_CHECK(Status::checkByteMatches(block, size_t(Status::size)));

        std::unique_ptr<uint8_t[]> damaged(new uint8_t[size]);
        std::memcpy(damaged.get(), data, size);
        const size_t at = Reply::statusOffset + size % size_t(Status::size);
        damaged[at] ^= uint8_t(data[0] | 1);
        FUZZ_CHECK(Reply::check(damaged.get(), size, false, serialRule).result == Reply::BadCheckByte);
    }
}
