// The flow meter's status check on the bytes a link hands out.

#include "cpfm/cpfmblocks.h"
#include "statusreplytarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzStatusReply<CPFmStatus>(data, size, kCPFmSerialLength);
    return 0;
}
