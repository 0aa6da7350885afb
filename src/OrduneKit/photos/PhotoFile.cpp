#include "OrduneKit/photos/PhotoFile.h"

#include "OrduneKit/core/PictureFile.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace OrduneKit::PhotoFile {

std::optional<QSize> uprightSize(const QString &path)
{
    const Result<PictureFile::Header> header = PictureFile::header(path);
    return header ? std::optional<QSize>(header->upright) : std::nullopt;
}

Result<Picture> load(const QString &path, int side)
{
    Result<QImage> image = PictureFile::load(path, side);
    if (!image)
        return fail(image.error());
    const std::optional<QSize> upright = uprightSize(path);
    if (!upright)
        return fail(QDir::toNativeSeparators(path) + u": the picture's size cannot be read."_s);
    return Picture{image->convertToFormat(QImage::Format_RGBX8888), *upright};
}

} // namespace OrduneKit::PhotoFile
