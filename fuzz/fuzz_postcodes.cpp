// A table of POST codes ("postcodes.json").
#include "FuzzSupport.h"

#include "OrduneKit/beeps/Lights.h"

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)Lights::decode(Fuzz::bytes(data, size), QStringLiteral("postcodes.json"));
    return 0;
}
