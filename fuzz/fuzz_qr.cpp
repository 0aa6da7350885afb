// The QR symbol of a board log's tag text: any bytes up to the limit make a symbol, more make none.
#include "FuzzSupport.h"

#include "OrduneKit/boardlog/QR.h"

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    FUZZ_CHECK(QR::encodeBytes(bytes).has_value() == (bytes.size() <= 62));
    return 0;
}
