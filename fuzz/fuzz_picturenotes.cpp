// Camera notes stripped from a photo before it is shared. Stripping what was stripped changes
// nothing.
#include "FuzzSupport.h"

#include "OrduneKit/capture/PictureNotes.h"

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    (void)PictureNotes::stripJPEG(bytes);
    (void)PictureNotes::stripPNG(bytes);
    if (const auto sent = PictureNotes::forSending(bytes)) {
        const auto again = PictureNotes::forSending(*sent);
        FUZZ_CHECK(again.has_value() && *again == *sent);
    }
    return 0;
}
