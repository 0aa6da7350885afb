// A photo opened for the board screen: JPEG, PNG, HEIC and what else the image readers take.
#include "FuzzSupport.h"

#include "OrduneKit/core/PictureFile.h"


using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)PictureFile::load(Fuzz::writeFile(QStringLiteral("photo"), Fuzz::bytes(data, size)), 256);
    return 0;
}
