// A board file of the library.
#include "FuzzSupport.h"

#include "OrduneKit/library/Boards.h"

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)BoardProfile::fromJson(Fuzz::bytes(data, size), QStringLiteral("iici.json"));
    return 0;
}
