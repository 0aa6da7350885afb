// A recording of the board's beeps, in any format the decoder library takes, held to a few
// seconds of sound so that one unit stays short.
#include "FuzzSupport.h"

#include "OrduneKit/beeps/AudioFile.h"

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)AudioFile::read(Fuzz::writeFile(QStringLiteral("recording"), Fuzz::bytes(data, size)), 48000 * 4);
    return 0;
}
