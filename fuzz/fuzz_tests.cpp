// The library's "TESTS.md".
#include "FuzzSupport.h"

#include "OrduneKit/library/Boards.h"

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)Library::parseTests(QString::fromUtf8(Fuzz::bytes(data, size)));
    return 0;
}
