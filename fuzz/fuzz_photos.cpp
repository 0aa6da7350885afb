// A photo of the board or a capture picture: its upright size from the tags, decoded upright and
// scaled, and read as grey and colour pixels for the capture checks.
#include "FuzzSupport.h"

#include "OrduneKit/capture/CaptureReader.h"
#include "OrduneKit/photos/PhotoFile.h"

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = Fuzz::writeFile(QStringLiteral("photo"), Fuzz::bytes(data, size));
    (void)PhotoFile::uprightSize(path);
    (void)PhotoFile::load(path, 128);
    (void)CaptureReader::loadGrey(path);
    (void)CaptureReader::loadRGB(path, 128);
    return 0;
}
