// The CP tester's status check on the bytes a link hands out: a serial frame
// of at least 45 bytes, a USB report whose block ends in its CRC-8.

#include "cptester/cptesterblocks.h"
#include "statusreplytarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzStatusReply<CPTesterStatus>(data, size, kCPTesterSerialLength);
    return 0;
}
