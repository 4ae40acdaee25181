// What a serial read window gathers: the link's frame check, and what the
// bench and flow-meter panels make of a frame the link hands on. The same
// bytes then go out as a payload: every frame the link makes must pass its
// own check, and no damaged byte may slip through the CRC-16.

#include "cpfm/cpfmblocks.h"
#include "fuzzcheck.h"
#include "link/serialframe.h"
#include "tnvd/tnvdblocks.h"

namespace {

void checkAsThePanelsDo(const uint8_t* frame, size_t size)
{
    const TnvdReply bench = TnvdReply::check(frame, size, true, kTnvdSerialLength);
    FUZZ_CHECK((bench.result == TnvdReply::Taken) == bench.status.has_value());
    const CPFmReply meter = CPFmReply::check(frame, size, true, kCPFmSerialLength);
    FUZZ_CHECK((meter.result == CPFmReply::Taken) == meter.status.has_value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const SerialFrame::Check arrived = SerialFrame::check(data, size);
    if (arrived.accepted()) {
        checkAsThePanelsDo(data, size);
        // A whole frame with its lead bytes is what the link makes of its payload.
        constexpr size_t framing = SerialFrame::leadSize + SerialFrame::crcSize;
        if (size >= framing && size <= framing + 255 && data[0] == 0xFF && data[1] == 0x01) {
            const QByteArray again = SerialFrame::wrap(data + SerialFrame::leadSize, uint8_t(size - framing));
            FUZZ_CHECK(again == QByteArray(reinterpret_cast<const char*>(data), int(size)));
        }
    } else if (arrived.result != SerialFrame::Check::WrongLength) {
        FUZZ_CHECK(arrived.expected != arrived.coming);
    }

    if (size > 255)
        return 0;
    QByteArray frame = SerialFrame::wrap(data, uint8_t(size));
    FUZZ_CHECK(frame.size() == int(size) + 4);
    const auto* bytes = reinterpret_cast<const uint8_t*>(frame.constData());
    FUZZ_CHECK(SerialFrame::check(bytes, size_t(frame.size())).accepted());
    checkAsThePanelsDo(bytes, size_t(frame.size()));

    // One byte damaged anywhere in the frame, lead bytes and CRC included.
    const uint8_t damage = size > 0 ? uint8_t(data[0] | 1) : 0x5A;
    const int at = int((size * 7 + 3) % size_t(frame.size()));
    frame[at] = char(uint8_t(frame.at(at)) ^ damage);
    FUZZ_CHECK(!SerialFrame::check(reinterpret_cast<const uint8_t*>(frame.constData()), size_t(frame.size())).accepted());
    return 0;
}
