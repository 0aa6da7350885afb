// The settings record. What decodes encodes and decodes back the same.
#include "FuzzSupport.h"

#include "OrduneKit/shell/OrduneStyle.h"

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Result<OrduneStyle> style = OrduneStyle::fromJson(Fuzz::bytes(data, size));
    if (!style)
        return 0;
    const Result<OrduneStyle> again = OrduneStyle::fromJson(style.value().toJson());
    FUZZ_CHECK(again.has_value() && again.value() == style.value());
    return 0;
}
