// A page of the CP tester's rail-pressure curve as the panel reads it from
// the bytes a link hands out, on a serial and on a USB link: never more than
// a page of samples, none from a serial frame's CRC-16, each the
// little-endian word at its place, and complete only once a whole page's
// bytes arrived.

#include "cptester/cptesterblocks.h"
#include "fuzzcheck.h"

namespace {

void checkPage(const uint8_t* data, size_t size, bool serialLink)
{
    using namespace CPTesterGraph;
    const Page page = readPage(data, size, serialLink);
    FUZZ_CHECK(page.complete == (size >= size_t(completePageBytes)));
    FUZZ_CHECK(page.samples.size() <= samplesPerPage);

    const size_t start = size_t(serialLink ? serialSampleStart : usbSampleStart);
    // The bytes that may hold samples: a serial frame's last two are its CRC-16.
    const size_t usable = serialLink ? (size > 2 ? size - 2 : 0) : size;
    const size_t available = usable > start ? (usable - start) / 2 : 0;
    FUZZ_CHECK(size_t(page.samples.size()) == std::min(available, size_t(samplesPerPage)));
    for (int k = 0; k < page.samples.size(); ++k) {
        const size_t at = start + 2 * size_t(k);
        FUZZ_CHECK(at + 1 < usable);
        FUZZ_CHECK(page.samples.at(k) == quint16(data[at] | data[at + 1] << 8));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkPage(data, size, true);
    checkPage(data, size, false);
    // A count without a buffer gives nothing.
    FUZZ_CHECK(CPTesterGraph::readPage(nullptr, size, true).samples.isEmpty());
    return 0;
}
