// A table of beep codes.
#include "FuzzSupport.h"

#include "OrduneKit/beeps/Beeps.h"

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)Beeps::decode(Fuzz::bytes(data, size), QStringLiteral("beeps.json"));
    return 0;
}
