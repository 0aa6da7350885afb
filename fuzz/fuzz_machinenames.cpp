// The machine's own description, read for its pretty name.
#include "FuzzSupport.h"

#include "OrduneKit/capture/MachineNames.h"

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)MachineNames::prettyHostName(Fuzz::bytes(data, size));
    return 0;
}
