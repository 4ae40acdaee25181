#pragma once
// The checks every panel makes of a reply its link handed out, before it
// takes the status block in it. The block starts at byte 2 on both links
// (behind FF 01 in a serial frame, behind the report ID and one byte in a
// USB report). A serial frame has passed its CRC-16 already, so there only
// its length is judged; a USB report must end in the block's CRC-8. Nothing
// is read past what arrived, and the block is decoded into a copy, so the
// link's buffer may go away as soon as this returns.

#include <cstddef>
#include <cstdint>
#include <optional>

// How a serial frame's length is judged: a whole frame exactly, or a frame
// at least that long whose tail is ignored.
enum class SerialLength { Exact, AtLeast };

template <class Status>
struct StatusReply {
    enum Result {
        Taken = 1,          // passed every check
        NoData = -1,        // a count without a buffer
        WrongLength = -2,   // not the length a whole status needs
        BadCheckByte = -3,  // USB: the CRC-8 does not match
        Nothing = -4,       // nothing received
    };

    static constexpr int statusOffset = 2;
    static constexpr int serialFrameSize = statusOffset + Status::size + 2;

    int result = Nothing;
    std::optional<Status> status;

    static StatusReply check(const uint8_t* data, size_t count, bool serialLink, SerialLength rule)
    {
        StatusReply reply;
        if (count == 0)
            return reply;
        if (!data) {
            reply.result = NoData;
            return reply;
        }
        if (!lengthFits(count, serialLink, rule)) {
            reply.result = WrongLength;
            return reply;
        }
        const uint8_t* block = data + statusOffset;
        if (!serialLink && !Status::checkByteMatches(block, size_t(Status::size))) {
            reply.result = BadCheckByte;
            return reply;
        }
        reply.status = Status::decode(block, size_t(Status::size));
        reply.result = Taken;
        return reply;
    }

private:
    static bool lengthFits(size_t count, bool serialLink, SerialLength rule)
    {
        if (!serialLink)
            return count >= size_t(statusOffset + Status::size);
        if (rule == SerialLength::Exact)
            return count == size_t(serialFrameSize);
        return count >= size_t(serialFrameSize);
    }
};
