#pragma once

#include "OrduneKit/core/Result.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// The board photos as the outline finder and the tone cache need them: the upright size read from
// the file's header, and the upright picture scaled down with that size beside it. Decoding is the
// shared picture reader's (core/PictureFile: JPEG, PNG and what else Qt reads, HEIC through
// libheif, orientation applied once, other colour spaces converted to sRGB). Pure functions of the
// file; callable from any thread.
namespace OrduneKit::PhotoFile {

// A photo turned upright by its orientation tag and scaled down while decoding.
struct Picture
{
    // The scaled upright picture in QImage::Format_RGBX8888: bytes red, green, blue and one unused
    // byte a pixel, rows of exactly 4 × width bytes, in sRGB.
    QImage image;
    // The full photo's upright size in pixels, before scaling.
    QSize upright;
};

// The photo's upright size in pixels, read from its stored size and orientation tag without
// decoding the pixels: a tag that swaps the axes (5 to 8) gives (height, width); a HEIC photo's
// size is after its own rotation. None when the file cannot be opened, is not a picture, or is too
// large to open (see PictureFile::header).
std::optional<QSize> uprightSize(const QString &path);

// Decodes the photo upright with its longest side at most `side` pixels (never enlarged). Fails
// with the shared reader's worded reason when the file is missing, cut short, not a picture, or
// larger than the reader will allocate.
Result<Picture> load(const QString &path, int side);

} // namespace OrduneKit::PhotoFile
