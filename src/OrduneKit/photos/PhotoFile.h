#pragma once

#include "OrduneKit/core/Result.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// Reading the user's board photos (JPEG, PNG and the other formats Qt reads, and HEIC through
// libheif). Pure functions of the file; callable from any thread.
namespace OrduneKit::PhotoFile {

// A photo turned upright by its orientation tag and scaled down while decoding.
struct Picture
{
    // The scaled upright picture in QImage::Format_RGBX8888 (bytes red, green, blue and one unused
    // byte a pixel, rows of exactly 4 × width bytes), in sRGB: a photo that carries another colour
    // space (a phone's Display P3) is converted.
    QImage image;
    // The full photo's upright size in pixels, before scaling.
    QSize upright;
};

// The photo's upright size in pixels, read from its stored size and orientation tag without
// decoding the pixels: a tag that swaps the axes (5 to 8) gives (height, width). None when the file
// cannot be opened or is not a picture.
std::optional<QSize> uprightSize(const QString &path);

// Decodes the photo upright with its longest side at most `side` pixels (never enlarged), scaling
// while decoding where the format allows. A HEIC photo is turned by libheif itself, never twice.
// Fails with a worded reason when the file is missing, truncated, not a picture, or larger than the
// reader will allocate.
Result<Picture> load(const QString &path, int side);

} // namespace OrduneKit::PhotoFile
