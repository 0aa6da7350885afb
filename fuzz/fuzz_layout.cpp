// A board's layout file. What loads encodes and loads back the same.
#include "FuzzSupport.h"

#include "OrduneKit/photos/BoardLayout.h"

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto layout = BoardLayout::load(Fuzz::writeFile(QStringLiteral("layout.json"), Fuzz::bytes(data, size)));
    if (!layout)
        return 0;
    const auto again = BoardLayout::load(Fuzz::writeFile(QStringLiteral("again.json"), BoardLayout::encode(*layout)));
    FUZZ_CHECK(again.has_value() && *again == *layout);
    return 0;
}
