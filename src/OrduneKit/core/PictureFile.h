#pragma once

#include "OrduneKit/core/Result.h"

#include <QImage>
#include <QString>

// Opening a picture the user chose: any format Qt reads (JPEG, PNG, …) and HEIC/HEIF through
// libheif, recognised by its content rather than its name. Pure functions of the file; callable
// from any thread.
namespace OrduneKit::PictureFile {

// Decodes the picture at `path` upright (its orientation tag applied once) with its longer side
// at most `longestSide` pixels, scaled while decoding where the format allows and never enlarged.
// The image comes back in QImage::Format_RGB32, or Format_ARGB32_Premultiplied when the picture
// has transparency, in sRGB: a picture that carries another colour space (a phone's Display P3)
// is converted, and the result carries no colour space of its own.
//
// Fails, with the file and the reason in plain words, when the file is missing or unreadable, is
// not a picture, is truncated, has no pixels, or is larger than the reader will allocate
// (QImageReader::allocationLimit()). `longestSide` must be at least 1.
Result<QImage> load(const QString &path, int longestSide);

} // namespace OrduneKit::PictureFile
