// A photo opened for the board screen: JPEG, PNG and HEIC, told by their content. A picture opens
// only when its header is within the bounds, and then comes out no larger than asked.
#include "FuzzSupport.h"

#include "OrduneKit/core/PictureFile.h"

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = Fuzz::writeFile(QStringLiteral("photo"), Fuzz::bytes(data, size));
    const Result<PictureFile::Header> header = PictureFile::header(path);
    const Result<QImage> image = PictureFile::load(path, 256);
    FUZZ_CHECK(!image || header);
    if (header)
        FUZZ_CHECK(qint64(header->stored.width()) * header->stored.height() <= PictureFile::pixelLimit);
    if (image)
        FUZZ_CHECK(image->width() <= 256 && image->height() <= 256 && !image->isNull());
    return 0;
}
