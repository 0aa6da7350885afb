// The technician's connections file of a board. What decodes encodes and decodes back the same.
#include "FuzzSupport.h"

#include "OrduneKit/schematic/SchematicLocal.h"

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Result<SchematicLocal::File> file = SchematicLocal::File::fromJson(Fuzz::bytes(data, size));
    if (!file)
        return 0;
    const Result<SchematicLocal::File> again = SchematicLocal::File::fromJson(file.value().toJson());
    FUZZ_CHECK(again.has_value() && again.value() == file.value());
    return 0;
}
