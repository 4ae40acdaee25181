// The test bench's status check on the bytes a link hands out.

#include "statusreplytarget.h"
#include "tnvd/tnvdblocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzStatusReply<TnvdStatus>(data, size, kTnvdSerialLength);
    return 0;
}
